// The player's keys beyond the camera: starting a chat line, and driving the
// robot the player controls (throttle, steering, handbrake, lights and
// switching robots), and the test-ragdoll key.
#pragma once

#include <cstdint>

class CGameEngine;

constexpr int PAD_STICK_DRIVE = 8000;  // left stick beyond this drives and steers
constexpr double ROBOT_LIGHTS_DEBOUNCE_MS = 250.0;
// A held [ or ] switches robots again after this much engine time.
constexpr unsigned ROBOT_SWITCH_WAIT_MS = 60;
constexpr unsigned CHAT_KEY_WAIT_MS = 125;
constexpr float ROBOT_REVERSE_SPEED = 10.0f;
constexpr float ROBOT_REVERSE_PUSH = 200.0f;
constexpr uint8_t PAD_TRIGGER_FIRE = 80;  // the right trigger fires from here on
constexpr int MOUSE_FIRE = 0;             // left button
constexpr int MOUSE_GUN_VIEW = 1;         // right button
constexpr int MOUSE_HOLD_AIM = 2;         // middle button
constexpr unsigned RAGDOLL_KEY_WAIT_MS = 10;

// Set while the controlled robot is slow enough to reverse.
extern uint8_t RobotReverse;

// Y starts a chat line to everyone, U to the player's gang (not while
// spectating): only when no line is being typed, no GUI text box takes the
// keys and the client is in the game.
void HandleChatKeys(CGameEngine* engine);
// Q drops a test ragdoll that belongs to no human, then waits 10 ms.
void HandleRagdollKey();
// One frame of driving input for the controlled robot, while the GUI does not
// take the input: a paused game or a dead robot stops throttle and handbrake;
// [ and ] switch to the previous or next robot.
void DriveControlledRobot(CGameEngine* engine);
