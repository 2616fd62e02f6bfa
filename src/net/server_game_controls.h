// Each player's last control input (message 81) and what it does to the
// gangster that player steers: the heading of its view, the fire button and the
// use key (entering and leaving vehicles). A
// remote player's controls act on that player's gangster only; the server's
// own local player (PLAYER_GANG) is never changed by them. The movement keys
// walk the gangster or drive its vehicle (world/vehicle_controls.h).
#pragma once

#include <cstdint>

#include "net/protocol_streams.h"

constexpr int SERVER_CONTROL_KEYS = 256;
constexpr uint8_t CONTROL_BUTTON_DOWN = 0x80;

struct SlotControls {
    int32_t mouseX, mouseY;
    uint8_t leftButton, rightButton;
    float viewA;  // the camera's yaw in degrees
    uint8_t keys[SERVER_CONTROL_KEYS];
};
extern SlotControls g_slotControls[];

// Stores a checked message 81 of a slot: mouse movement, buttons, the view and
// each listed key change.
void StoreSlotControls(int slot, const ControlInputMessage& m);
// Clears every slot's controls (a new game).
void ResetSlotControls();
// Applies each steering player's controls to its gangster.
void ServerUpdateControls();
