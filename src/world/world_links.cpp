#include "world/world_links.h"

#include "engine/cameras.h"
#include "engine/game_engine.h"
#include "net/client.h"
#include "ui/notifications.h"
#include "world/game_world.h"
#include "world/waiting_part.h"

double WorldNow() { return g_engine.m_pTimer ? g_engine.m_pTimer->GetTime() : 0.0; }

uint8_t WorldMenuHold() { return g_engine.m_gui.m_menuActive; }

uint8_t WorldEditorActive() { return g_engine.m_editorMode; }

uint8_t WorldClientConnected() { return g_client.IsConnected() ? 1 : 0; }

// The client keeps no player table yet, so no slot has a known gang.
int32_t WorldClientPlayerGang(int32_t) { return -1; }

uint8_t WorldEngineStarted() { return g_engine.m_logging; }

CConsole* WorldConsole() { return &g_engine.m_console; }

NotificationTables* WorldNotifications() { return &g_engine.m_gui.m_notifications; }

void PostNotification(const char* text, const float position[3], const float colour[4]) {
    AddNotification(WorldNotifications(), text, position, colour);
}

void PostGameMessage(const char* text, uint8_t style, const float position[3]) {
    GameMessageContext context{};
    context.accepting = WorldEngineStarted() && !g_engine.m_gameOver && !SpectatorMode && !WorldMenuHold();
    context.now = WorldNow();
    context.hour = g_world.m_clock.gameHour;
    context.minute = g_world.m_clock.gameMinute;
    context.console = WorldConsole();
    AddGameMessage(WorldNotifications(), context, text, style, position);
}

void PostCenterMessage(const char* text, const float colour[4]) {
    SetCenterMessage(WorldNotifications(), text, colour);
}

float* WorldCameraPosition() { return g_engine.m_camPos; }

float* WorldCameraAngles() { return g_engine.m_camAngles; }

const float* WorldViewPlane() { return g_engine.m_viewPlanes[0]; }

void WorldUpdateView(float headingDegrees) {
    g_engine.m_camAngles[1] = headingDegrees;
    UpdateCameraView(&g_engine);
}

void WorldSendHit(void*, int32_t, int32_t, float, float, float) {
    static bool told = false;
    LogWaitingOnce(&told, "Hit messages of a hosting server (SendHitPacket)");
}

void WorldSendSpeakRequest(const char*, int32_t, uint8_t) {
    static bool told = false;
    LogWaitingOnce(&told, "Speech requests to the server (SendActorSpeakRequest)");
}
