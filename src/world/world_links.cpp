/*
 * Carries the world's reads and requests to the rest of the program through the pointers in
 * g_worldHost, the message callbacks in g_worldOutputs and three network function pointers. A null
 * entry turns a request into nothing and a flag into 0, so the world can run before they are
 * installed. The getters for the console, the notification tables and the camera's position,
 * angles and shake hand their pointer on as it is, so their callers must expect null.
 */
#include "world/world_links.h"

#include "net/client.h"
#include "world/game_world.h"
#include "world/world_outputs.h"

WorldHost g_worldHost{};

namespace {

uint8_t Byte(const uint8_t* value) { return value ? *value : 0; }

// Gives WorldViewPlane something to point at without a host, so its callers can read four floats
// with no null test. With a, b, c and d all 0 the plane equation gives 0 for every point.
const float NO_VIEW_PLANE[4] = {0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

double WorldNow() { return g_worldHost.now ? g_worldHost.now() : 0.0; }
uint8_t WorldMenuHold() { return Byte(g_worldHost.menuHold); }
uint8_t WorldEditorActive() { return Byte(g_worldHost.editorMode); }
uint8_t WorldClientConnected() { return g_client.IsConnected() ? 1 : 0; }
// The client keeps no player table yet, so no slot has a known gang.
int32_t WorldClientPlayerGang(int32_t) { return -1; }
uint8_t WorldEngineStarted() { return Byte(g_worldHost.started); }
CConsole* WorldConsole() { return g_worldHost.console; }

uint8_t WorldPaused() { return g_worldHost.paused ? *g_worldHost.paused : 0; }

// The fallback is 1 and not 0 because movement is scaled by this factor: at 0 FlyMissile would
// hold a missile still.
float WorldFrameFactor() { return g_worldHost.frameFactor ? static_cast<float>(*g_worldHost.frameFactor) : 1.0f; }

void WorldSetPaused(uint8_t paused) {
    if (g_worldHost.paused) *g_worldHost.paused = paused;
}

NotificationTables* WorldNotifications() { return g_worldHost.notifications; }

void PostNotification(const char* text, const float position[3], const float colour[4]) {
    if (g_worldOutputs.postNotification) g_worldOutputs.postNotification(text, position, colour);
}

void PostGameMessage(const char* text, uint8_t style, const float position[3]) {
    if (g_worldOutputs.postGameMessage) g_worldOutputs.postGameMessage(text, style, position);
}

void PostCenterMessage(const char* text, const float colour[4]) {
    if (g_worldOutputs.postCenterMessage) g_worldOutputs.postCenterMessage(text, colour);
}

float* WorldCameraPosition() { return g_worldHost.cameraPosition; }
float* WorldCameraAngles() { return g_worldHost.cameraAngles; }
const float* WorldViewPlane() { return g_worldHost.viewPlane ? g_worldHost.viewPlane : NO_VIEW_PLANE; }
float* WorldCameraShake() { return g_worldHost.cameraShake; }
float WorldViewZoom() { return g_worldHost.viewZoom ? g_worldHost.viewZoom() : 0.0f; }

void WorldSetCameraHeight(float height) {
    if (g_worldHost.cameraHeight) *g_worldHost.cameraHeight = height;
}

void WorldClearGameOver() {
    if (g_worldHost.gameOver) *g_worldHost.gameOver = 0;
}

// With no callback the result is false and neither matrix is written, so callers must test it
// before they read them.
bool WorldViewTransforms(gfx::Matrix* projection, gfx::Matrix* view) {
    return g_worldHost.viewTransforms && g_worldHost.viewTransforms(projection, view);
}

bool WorldScreenSize(int32_t* width, int32_t* height) {
    return g_worldHost.screenSize && g_worldHost.screenSize(width, height);
}

void WorldUpdateView(float headingDegrees) {
    if (g_worldHost.updateView) g_worldHost.updateView(headingDegrees);
}

void WorldUpdateSkyColours() {
    if (g_worldHost.updateSkyColours) g_worldHost.updateSkyColours();
}

void (*WorldHitSender)(void*, int32_t, int32_t, float, float, float) = nullptr;
void (*WorldKillReporter)(int32_t, int32_t) = nullptr;

void WorldReportKill(int32_t actorIndex, int32_t reason) {
    if (WorldKillReporter) WorldKillReporter(actorIndex, reason);
}

void WorldSendHit(void* server, int32_t actorIndex, int32_t damage, float x, float y, float z) {
    if (WorldHitSender) WorldHitSender(server, actorIndex, damage, x, y, z);
}

void (*WorldSpeakRequestSender)(const char*, int32_t, uint8_t) = nullptr;

void WorldSendSpeakRequest(const char* text, int32_t actorIndex, uint8_t value) {
    if (WorldSpeakRequestSender) WorldSpeakRequestSender(text, actorIndex, value);
}
