/*
 * Keeps the last input each player sent and, once per update, turns it into weapon, vehicle and
 * use-key actions of the actor that player steers. Messages only fill the slot's stored state, and
 * the update only reads it, so a key stays down until a later message reports it up. Both rely on
 * per-slot arrays that are cleared together.
 */
#include "net/server_game_controls.h"

#include <cmath>
#include <cstring>

#include "net/server.h"
#include "platform/input/key_codes.h"
#include "world/game_world.h"
#include "world/vehicle_controls.h"
#include "world/vehicle_seats.h"

SlotControls g_slotControls[SERVER_PLAYER_SLOTS]{};

namespace {

uint8_t g_useHeld[SERVER_PLAYER_SLOTS];  // each slot's use key at the last frame

}  // namespace

void StoreSlotControls(int slot, const ControlInputMessage& m) {
    if (slot < 0 || slot >= SERVER_PLAYER_SLOTS) return;
    SlotControls& c = g_slotControls[slot];
    // Clamped before the cast, because converting a float outside the int32_t range is undefined;
    // 5e9 is stored as 1000000.
    c.mouseX = int32_t(std::fmax(-1e6f, std::fmin(1e6f, m.mouseX)));
    c.mouseY = int32_t(std::fmax(-1e6f, std::fmin(1e6f, m.mouseY)));
    c.leftButton = m.leftButton;
    c.rightButton = m.rightButton;
    // fmod keeps the sign: 725 becomes 5 and -370 becomes -10.
    c.viewA = std::fmod(m.camera, 360.0f);
    for (int i = 0; i < m.keyCount; ++i) c.keys[m.keys[i].key] = m.keys[i].state;
}

void ResetSlotControls() {
    std::memset(g_slotControls, 0, sizeof(g_slotControls));
    std::memset(g_useHeld, 0, sizeof(g_useHeld));
}

void ServerUpdateControls() {
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!g_server.m_record.slotUsed[slot]) continue;
        CActor* actor = ActorAt(g_server.m_controlledActor[slot]);
        if (!ActorAlive(actor)) continue;
        const SlotControls& c = g_slotControls[slot];
        auto held = [&c](int key) { return uint8_t((c.keys[key] & CONTROL_BUTTON_DOWN) ? 1 : 0); };
        const ActorControls controls{held(input::KEY_W),
                                     held(input::KEY_S),
                                     held(input::KEY_A),
                                     held(input::KEY_D),
                                     held(input::KEY_LSHIFT),
                                     uint8_t((c.leftButton & CONTROL_BUTTON_DOWN) ? 1 : 0),
                                     c.viewA};
        ProcessVehicleWeaponControls(actor, controls);
        // The use key: a press enters the vehicle in reach or leaves the one the gangster sits in.
        const uint8_t use = (c.keys[CONTROL_USE_KEY] & CONTROL_BUTTON_DOWN) ? 1 : 0;
        // Acts on the change from up to down, so a key held for three frames calls ActorIdleTick
        // on the first alone.
        if (use && !g_useHeld[slot]) ActorIdleTick(actor);
        g_useHeld[slot] = use;
    }
}
