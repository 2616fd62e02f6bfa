// What the world reads and writes of the program around it: the engine timer,
// the menu hold, the editor, the network connection, the console, the HUD's
// notification tables, the camera and the view. The top of the program installs
// the host at start-up; until then the world runs on safe defaults (time 0, no
// menu, no console, no camera).
#pragma once

#include <cstdint>

class CConsole;
struct NotificationTables;
namespace gfx {
struct Matrix;
}

struct WorldHost {
    double (*now)();      // engine-timer milliseconds
    uint8_t* menuHold;    // 1 while an open menu window holds the world
    uint8_t* editorMode;  // 1 while the city editor runs
    uint8_t* gameOver;
    uint8_t* spectatorMode;
    uint8_t* started;  // 1 once start-up has begun
    uint8_t* paused;
    CConsole* console;
    NotificationTables* notifications;
    float* cameraPosition;      // 3 floats, the negated world position
    float* cameraAngles;        // pitch, yaw, roll in degrees
    const float* viewPlane;     // a, b, c, d through the camera along the view
    float* cameraShake;         // 3 floats
    float* cameraHeight;        // the strategy camera's target height (more negative = higher)
    const double* frameFactor;  // the last frame's ms / 33.3333 (1 at 30 frames per second)
    float (*viewZoom)();
    void (*updateView)(float headingDegrees);
    bool (*viewTransforms)(gfx::Matrix* projection, gfx::Matrix* view);
    bool (*screenSize)(int32_t* width, int32_t* height);
    void (*updateSkyColours)();
};
extern WorldHost g_worldHost;

double WorldNow();
uint8_t WorldMenuHold();
uint8_t WorldEditorActive();
uint8_t WorldClientConnected();
// The client's gang for a player slot while connected; -1 when unknown.
int32_t WorldClientPlayerGang(int32_t player);
uint8_t WorldEngineStarted();
CConsole* WorldConsole();
void WorldSetPaused(uint8_t paused);
uint8_t WorldPaused();
// The last frame's length in 1/30-second frames; 1 without a host.
float WorldFrameFactor();

// The HUD's texts: a floating notification, a game message (the console gets it
// too) and the centre message. Nothing without the tables.
NotificationTables* WorldNotifications();
void PostNotification(const char* text, const float position[3], const float colour[4]);
void PostGameMessage(const char* text, uint8_t style, const float position[3]);
void PostCenterMessage(const char* text, const float colour[4]);

// The camera: its stored (negated) position and angles, the view plane, the
// shake offsets; null without a camera.
float* WorldCameraPosition();
float* WorldCameraAngles();
const float* WorldViewPlane();
float* WorldCameraShake();
float WorldViewZoom();
// Sets the strategy camera's target height; nothing without a camera.
void WorldSetCameraHeight(float height);
// Clears the game-over byte that the server's game-over message sets.
void WorldClearGameOver();
bool WorldViewTransforms(gfx::Matrix* projection, gfx::Matrix* view);
bool WorldScreenSize(int32_t* width, int32_t* height);
// Rebuilds the view from the camera at the given heading.
void WorldUpdateView(float headingDegrees);
void WorldUpdateSkyColours();

// The network's side of a hit and of a speech line: a hosting server sends the
// hit to its clients, the client asks the server to show a line of its gangster.
void WorldSendHit(void* server, int32_t actorIndex, int32_t damage, float x, float y, float z);
// The hosting server's senders of hits and deaths; the server's game installs them.
extern void (*WorldHitSender)(void* server, int32_t actorIndex, int32_t damage, float x, float y, float z);
extern void (*WorldKillReporter)(int32_t actorIndex, int32_t reason);
// An actor's death, told to the players when this program hosts the game.
void WorldReportKill(int32_t actorIndex, int32_t reason);
// A line of the local gang's gangster asked of the server (message 71) through
// the client's sender, which the client installs; nothing while none is installed.
void WorldSendSpeakRequest(const char* text, int32_t actorIndex, uint8_t value);
extern void (*WorldSpeakRequestSender)(const char* text, int32_t actorIndex, uint8_t value);
