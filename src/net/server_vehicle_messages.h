// The server's vehicle message (66) to each player: the in-use flags that
// changed since the last message to that player (every one on a refresh), then
// the vehicles near the player's point of view with the fields that
// changed since the copy last sent to that player. A vehicle goes out only
// within 300 units; beyond 145 units at most every 500 ms. Every 10,000 ms a
// full refresh sends every field of the vehicles that go out. The world gives
// the vehicles' state; this file keeps the copies and builds the message.
#pragma once

#include <cstdint>

#include "net/game_state_record.h"
#include "net/protocol_streams.h"

constexpr float VEHICLE_SEND_RANGE = 300.0f;
constexpr float VEHICLE_SEND_NEAR = 145.0f;
constexpr uint32_t VEHICLE_FAR_INTERVAL_MS = 500;
constexpr uint32_t VEHICLE_FULL_REFRESH_MS = 10000;
constexpr float VEHICLE_FIELD_EPSILON = 0.00001f;
constexpr float VEHICLE_ENGINE_UNIT = 40.0f;  // engine speed per unit of the engine byte
constexpr int SERVER_VEHICLE_ROWS = PROTOCOL_VEHICLE_ROWS;
static_assert(SERVER_VEHICLE_ROWS <= MAX_VEHICLE_INFO_ENTRIES, "one message lists every vehicle row");

// One vehicle as the world gives it to the sender.
struct VehicleSnapshot {
    uint8_t inUse;
    float position[3];
    float rotation[4];  // quaternion
    float drive;
    uint8_t type;
    uint8_t body;
    float engineSpeed;
    uint8_t flagA, flagB;
    float distance;  // from the receiving player's point of view; 9999 when not in use
};

// What was last sent of one vehicle to one player.
struct VehicleSentCopy {
    uint8_t sent;  // 0: the next message sends it whole
    VehicleInfoEntry entry;
    uint32_t time;
    float distance;
    uint8_t useKnown;  // the player has been told the in-use flag below
    uint8_t useSent;
};

struct ServerVehicleCopies {
    VehicleSentCopy copies[PROTOCOL_SLOTS][SERVER_VEHICLE_ROWS];
    uint32_t messages[PROTOCOL_SLOTS];  // vehicle messages built for each player
    uint32_t lastFullRefresh;
};

extern ServerVehicleCopies g_serverVehicleCopies;

// Every copy forgotten, the refresh clock at 0.
void ResetServerVehicleCopies();
// Every player's copy of one vehicle forgotten (a vehicle removed or spawned);
// an index outside the pool changes nothing.
void ForgetSentVehicle(int32_t vehicle);
// Whether a full refresh is due at `now`; when it is, the refresh clock moves on.
bool TakeVehicleFullRefresh(uint32_t now);
// The message for the player of `slot` from the `count` vehicles (at most the
// pool's rows), and its copies brought up to date. Returns false for a slot or
// count out of range (nothing built).
bool BuildVehicleInfo(int32_t slot, const VehicleSnapshot* vehicles, int32_t count, uint32_t now, bool fullRefresh,
                      VehicleInfoMessage* out);
// The engine byte of an engine speed: speed / 40, within 0 .. 255.
uint8_t EngineByte(float engineSpeed);
// A copy takes the fields an entry carries (and its flags): the server's after
// sending, the client's after receiving, so both hold the same.
void ApplyVehicleEntry(VehicleInfoEntry* copy, const VehicleInfoEntry& entry);
// The hash of what the player of `slot` was last sent (the vehicles it holds);
// with BX_MIRROR_HASH_EVERY set, logged every N-th message as "Vehicle mirror
// hash [slot s] [message n] [stamp t] all H vehicles c".
uint32_t ServerVehicleMirrorHash(int32_t slot, int32_t* vehicles);
void LogVehicleMirrorHash(int32_t slot, uint32_t stamp);
