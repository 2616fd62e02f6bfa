/*
 * Spreads each decoded vehicle message over the world's vehicle pool, its network state, the wheel
 * table and a separate mirror used for hashing. A message first advances the clock, then ends
 * vehicles no longer in use, refills the wheel table and finally takes the entries. Taking an
 * entry keeps the former received position and rotation beside the new ones, so there are two ends
 * to blend between. The mirror merges only accepted entries and never sees blended values.
 */
#include "net/client_vehicle_messages.h"

#include <cmath>
#include <cstring>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "city/city.h"
#include "net/actor_state_copy.h"
#include "net/client.h"
#include "net/protocol_messages.h"
#include "net/protocol_streams.h"
#include "net/server_vehicle_messages.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/vehicle.h"
#include "world/vehicle_movement.h"
#include "world/vehicle_network.h"
#include "world/vehicle_types.h"
#include "world/world_links.h"

static_assert(WORLD_VEHICLE_COUNT == PROTOCOL_VEHICLE_ROWS, "the message's vehicle rows are the pool's");

namespace {

constexpr float ENGINE_SPEED_MIN = 1000.0f;
constexpr float ENGINE_UNIT = 40.0f;

// The decoded message is large: one static copy.
VehicleInfoMessage g_received;

// What the client holds of each vehicle as the messages carried it (before any
// blending), hashed against the server's copies of what it sent.
struct VehicleMirror {
    VehicleInfoEntry copies[WORLD_VEHICLE_COUNT];
    uint8_t held[WORLD_VEHICLE_COUNT];
    uint32_t messages;
};
VehicleMirror g_vehicleMirror;

void LogMirrorHash(uint32_t stamp) {
    const int32_t every = MirrorHashEvery();
    // Zero or less turns the log off. The count is raised before this call, so a value of 10 logs
    // at messages 10, 20 and so on.
    if (every <= 0 || g_vehicleMirror.messages % uint32_t(every) != 0) return;
    int32_t vehicles = 0;
    const uint32_t hash = ClientVehicleMirrorHash(&vehicles);
    WriteLog("Vehicle mirror hash [slot %d] [message %u] [stamp %u] all %08x vehicles %d", int(PLAYER_GANG),
             unsigned(g_vehicleMirror.messages), unsigned(stamp), unsigned(hash), int(vehicles));
}

int32_t TileOf(float world) {
    // A tile is 8 world units wide and world 0 lies at the middle of the city. With a CitySize of
    // 256, world 20 gives 2.5 + 128 + 0.5 = 131.
    const float t = world * 0.125f + float(CitySize / 2) + 0.5f;
    // Written as a negation so that a NaN also ends at tile 0. Both bounds are tested as floats,
    // since converting an out-of-range float to an integer is undefined.
    if (!(t >= 0.0f)) return 0;
    if (t >= float(CitySize - 1)) return CitySize > 0 ? CitySize - 1 : 0;
    return int32_t(t);
}

// Both refusals come before the first write, so a refused entry leaves the vehicle and its network
// state as they were.
bool TakeEntry(const VehicleInfoEntry& e, double now) {
    CVehicle* vehicle = VehicleAt(e.vehicle);
    if (!vehicle) return false;
    if ((e.changed & VI_TYPE) && (e.type >= VEHICLE_TYPE_COUNT)) return false;
    VehicleNetState& net = g_vehicleNet[e.vehicle];
    const bool fresh = vehicle->m_iIndex != e.vehicle;  // newly mirrored: no blend from an old place
    net.present = 1;
    float position[3] = {vehicle->m_vPosition[0], vehicle->m_vPosition[1], vehicle->m_vPosition[2]};
    for (int k = 0; k < 3; ++k) {
        // A component that is unsent or not finite keeps its present value; the rest of the entry
        // is still taken.
        if ((e.changed & (VI_X << k)) && std::isfinite(e.position[k])) position[k] = e.position[k];
    }
    // A fresh vehicle gets the same position at both ends. Otherwise the last received position
    // must be saved here before the next line overwrites it.
    std::memcpy(net.prevPosition, fresh ? position : net.position, sizeof(net.prevPosition));
    std::memcpy(net.position, position, sizeof(net.position));
    net.prevReceiveTime = net.receiveTime;
    net.receiveTime = now;
    vehicle->m_iTileX = TileOf(position[0]);
    vehicle->m_iTileY = TileOf(position[2]);
    float q[4] = {net.rotation.x, net.rotation.y, net.rotation.z, net.rotation.w};
    for (int k = 0; k < 4; ++k) {
        if ((e.changed & (VI_ROTATION_0 << k)) && std::isfinite(e.rotation[k])) q[k] = e.rotation[k];
    }
    // The same rule for rotation: a fresh vehicle does not turn in from whatever the row held
    // before.
    net.prevRotation = fresh ? Quaternion{q[0], q[1], q[2], q[3]} : net.rotation;
    net.rotation = Quaternion{q[0], q[1], q[2], q[3]};
    QuaternionToMatrix(net.prevRotation, &net.prevRotationMatrix);
    QuaternionToMatrix(net.rotation, &net.rotationMatrix);
    vehicle->m_qRotation = net.rotation;
    if ((e.changed & VI_DRIVE) && std::isfinite(e.drive)) vehicle->m_fDriveValue = e.drive;
    if (e.changed & VI_TYPE) vehicle->m_iType = e.type;
    if (e.changed & VI_BODY) {
        vehicle->m_iBodyValue = e.body;
        vehicle->m_fHealth = float(e.body);
    }
    // An engine value of 50 gives 2000; 20 gives 800, which the limit below raises to 1000.
    if (e.changed & VI_ENGINE) vehicle->m_fEngineSpeed = ENGINE_UNIT * float(e.engine);
    // The flags have no change bit here and are copied from every accepted entry.
    vehicle->m_bFlagA = e.flagA;
    vehicle->m_bFlagB = e.flagB;
    vehicle->m_bDriven = e.flagB;
    vehicle->m_iIndex = e.vehicle;
    vehicle->m_bInUse = 1;
    // Only a fresh vehicle is placed at once; for others m_vPosition is not written here. Clearing
    // m_bDestroyed also lets the flagA test below act on a reused row.
    if (fresh) {
        std::memcpy(vehicle->m_vPosition, position, sizeof(position));
        std::memcpy(vehicle->m_vPrevPosition, position, sizeof(position));
        vehicle->m_bDestroyed = 0;
    }
    // Looked up after the type was stored, so the limit is that of the new type. The maximum is
    // applied last and wins over the minimum: a type with 900 ends at 900, and a missing type at
    // 0.
    const VehicleType* type = VehicleTypeAt(vehicle->m_iType);
    const float maximum = type ? type->m_fEngineValue : 0.0f;
    if (vehicle->m_fEngineSpeed < ENGINE_SPEED_MIN) vehicle->m_fEngineSpeed = ENGINE_SPEED_MIN;
    if (vehicle->m_fEngineSpeed > maximum) vehicle->m_fEngineSpeed = maximum;
    // The second test keeps a repeated flagA from destroying a vehicle already marked destroyed.
    if (e.flagA && !vehicle->m_bDestroyed) DestroyVehicle(vehicle, 0);
    return true;
}

}  // namespace

void ProcessServerVehicleInfoPacket(const uint8_t* data, uint32_t length) {
    if (!ReadVehicleInfo(data, length, &g_received)) return;
    const VehicleInfoMessage& m = g_received;
    const double now = WorldNow();
    // Cleared only once the message has been read; TakeEntry sets it again, so it marks the
    // vehicles named by the latest message.
    for (int32_t v = 0; v < WORLD_VEHICLE_COUNT; ++v) g_vehicleNet[v].present = 0;
    VehicleNetClock& clock = g_vehicleNetClock;
    clock.blend = 0.0f;
    // The frame counter and lastInfo must be read before they are overwritten, as they yield the
    // frames and milliseconds since the last message.
    clock.framesBetween = clock.frameCounter;
    clock.frameCounter = 0;
    clock.interval = now - clock.lastInfo;
    clock.lastInfo = now;
    clock.prevServerTime = clock.serverTime;
    clock.serverTime = m.time;
    for (int32_t i = 0; i < m.useCount; ++i) {
        CVehicle* vehicle = VehicleAt(m.use[i].vehicle);
        // A null vehicle means an index outside the pool, so this test also guards the mirror
        // arrays indexed below.
        if (!vehicle || m.use[i].inUse) continue;
        // A vehicle comes into use with its first entry; the list only ends one.
        if (vehicle->m_bInUse) {
            ResetVehicle(vehicle);
            // An index of -1 makes the vehicle's next entry count as fresh.
            vehicle->m_iIndex = -1;
        }
        // Done even if the world row was already empty, so the hash drops the vehicle and a later
        // entry merges into a blank copy.
        g_vehicleMirror.held[m.use[i].vehicle] = 0;
        g_vehicleMirror.copies[m.use[i].vehicle] = VehicleInfoEntry{};
    }
    for (WheelTableEntry& entry : g_wheelTable) {
        // Only the id and valid flag are cleared. The old wheel values stay, because the loop
        // below moves them into the previous ones.
        entry.id = -1;
        entry.valid = 0;
    }
    for (int32_t k = 0; k < m.wheelCount && k < VEHICLE_WHEEL_TABLE_SIZE; ++k) {
        WheelTableEntry& entry = g_wheelTable[k];
        entry.id = m.wheels[k].physicsSlot;
        entry.valid = 1;
        for (int w = 0; w < 4; ++w) {
            std::memcpy(entry.prevRotation[w], entry.rotation[w], sizeof(entry.rotation[w]));
            std::memcpy(entry.prevPosition[w], entry.position[w], sizeof(entry.position[w]));
            std::memcpy(entry.rotation[w], m.wheels[k].wheels[w].rotation, sizeof(entry.rotation[w]));
            std::memcpy(entry.position[w], m.wheels[k].wheels[w].position, sizeof(entry.position[w]));
        }
    }
    if (GetConsoleVariable("gv_log_net_traffic") > 0.0f) {
        ConsolePrint(&g_engineCore.m_console, "Recieved vehicle info from server (%d Vehicles | %d Bytes)",
                     int(m.entryCount), int(length));
    }
    for (int32_t i = 0; i < m.entryCount; ++i) {
        // Refused entries never reach the mirror, and an accepted one has an index within its
        // arrays.
        if (!TakeEntry(m.entries[i], now)) continue;
        ApplyVehicleEntry(&g_vehicleMirror.copies[m.entries[i].vehicle], m.entries[i]);
        g_vehicleMirror.held[m.entries[i].vehicle] = 1;
    }
    g_client.m_bytesIn += int32_t(length);
    ++g_vehicleMirror.messages;
    LogMirrorHash(m.time);
}

// Clears only the hash copies and the message count; the pool and the network state are untouched.
void ResetVehicleMirror() { g_vehicleMirror = VehicleMirror{}; }

uint32_t ClientVehicleMirrorHash(int32_t* vehicles) {
    // The count is optional: a null pointer skips it and the hash is the same.
    if (vehicles) {
        *vehicles = 0;
        for (uint8_t held : g_vehicleMirror.held) *vehicles += held ? 1 : 0;
    }
    return HashVehicleCopies(g_vehicleMirror.copies, g_vehicleMirror.held, WORLD_VEHICLE_COUNT);
}
