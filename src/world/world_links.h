// What the world reads of the engine and the other subsystems' state: the engine
// timer, the menu hold, the editor, the network connection, the console, and the
// HUD's notification tables. One place, so the world's code reads as the world's.
#pragma once

#include <cstdint>

class CConsole;
struct NotificationTables;

// Engine-timer milliseconds.
double WorldNow();
// 1 while an open menu window holds the world.
uint8_t WorldMenuHold();
uint8_t WorldEditorActive();
uint8_t WorldClientConnected();
// The client's gang for a player slot while connected; -1 when unknown.
int32_t WorldClientPlayerGang(int32_t player);
// 1 once start-up has begun.
uint8_t WorldEngineStarted();
CConsole* WorldConsole();

// The HUD's texts: a floating notification, a game message (the console gets it
// too) and the centre message.
NotificationTables* WorldNotifications();
void PostNotification(const char* text, const float position[3], const float colour[4]);
void PostGameMessage(const char* text, uint8_t style, const float position[3]);
void PostCenterMessage(const char* text, const float colour[4]);

// The camera: its stored (negated) position, yaw, the view plane and view wedge.
float* WorldCameraPosition();  // 3 floats, negated world position
float* WorldCameraAngles();    // pitch, yaw, roll in degrees
const float* WorldViewPlane();  // a, b, c, d through the camera
// Rebuilds the view from the camera at the given heading.
void WorldUpdateView(float headingDegrees);

// The network's side of a hit and of a speech line: a hosting server sends the
// hit to its clients, the client asks the server to show a line of its gangster.
void WorldSendHit(void* server, int32_t actorIndex, int32_t damage, float x, float y, float z);
void WorldSendSpeakRequest(const char* text, int32_t actorIndex, uint8_t value);
