/*
 * Turns the world's vehicle snapshots into one delta message per player and keeps, for each player
 * and vehicle, what that player was last told. BuildVehicleInfo decides which vehicles go out,
 * ChangedEntry marks the differing fields, and ApplyVehicleEntry writes just those fields back
 * into the copy. The mirror hash is taken over these copies, so it describes the player's view and
 * not the world. The refresh clock is shared by the players: ask TakeVehicleFullRefresh once per
 * round and pass its answer to each build.
 */
#include "net/server_vehicle_messages.h"

#include <cmath>
#include <cstring>

#include "net/actor_state_copy.h"
#include "net/server_output.h"

ServerVehicleCopies g_serverVehicleCopies;

namespace {

// Written as a negated less-than so that a NaN counts as different. With the epsilon of 0.00001, a
// step of 0.000005 is ignored, but slow drift still goes out once its sum since the last sending
// reaches the epsilon.
bool Differs(float a, float b) { return !(std::fabs(a - b) < VEHICLE_FIELD_EPSILON); }

// The entry of a vehicle with the fields that differ from the copy (all of them
// for a first sending or a refresh).
VehicleInfoEntry ChangedEntry(int32_t index, const VehicleSnapshot& v, const VehicleSentCopy& copy, bool whole) {
    VehicleInfoEntry e{};
    e.vehicle = index;
    std::memcpy(e.position, v.position, sizeof(e.position));
    std::memcpy(e.rotation, v.rotation, sizeof(e.rotation));
    e.drive = v.drive;
    e.type = v.type;
    e.body = v.body;
    // The engine is compared as its byte, so a change from speed 80 to 119 stays at 2 and causes
    // no sending.
    e.engine = EngineByte(v.engineSpeed);
    e.flagA = v.flagA;
    e.flagB = v.flagB;
    const VehicleInfoEntry& old = copy.entry;
    uint16_t changed = 0;
    for (int k = 0; k < 3; ++k) {
        if (whole || Differs(e.position[k], old.position[k])) changed |= uint16_t(VI_X << k);
    }
    for (int k = 0; k < 4; ++k) {
        if (whole || Differs(e.rotation[k], old.rotation[k])) changed |= uint16_t(VI_ROTATION_0 << k);
    }
    if (whole || Differs(e.drive, old.drive)) changed |= VI_DRIVE;
    if (whole || e.type != old.type) changed |= VI_TYPE;
    if (whole || e.body != old.body) changed |= VI_BODY;
    if (whole || e.engine != old.engine) changed |= VI_ENGINE;
    // The two flags have no bit in this mask, so BuildVehicleInfo has to compare them itself.
    e.changed = changed;
    return e;
}

}  // namespace

// Fields without their bit keep the old value, while the flags are taken every time. The mask is
// cleared at the end because the copy is a state, not a delta.
void ApplyVehicleEntry(VehicleInfoEntry* copy, const VehicleInfoEntry& sent) {
    copy->vehicle = sent.vehicle;
    for (int k = 0; k < 3; ++k) {
        if (sent.changed & (VI_X << k)) copy->position[k] = sent.position[k];
    }
    for (int k = 0; k < 4; ++k) {
        if (sent.changed & (VI_ROTATION_0 << k)) copy->rotation[k] = sent.rotation[k];
    }
    if (sent.changed & VI_DRIVE) copy->drive = sent.drive;
    if (sent.changed & VI_TYPE) copy->type = sent.type;
    if (sent.changed & VI_BODY) copy->body = sent.body;
    if (sent.changed & VI_ENGINE) copy->engine = sent.engine;
    copy->flagA = sent.flagA;
    copy->flagB = sent.flagB;
    copy->changed = 0;
}

void ResetServerVehicleCopies() { std::memset(&g_serverVehicleCopies, 0, sizeof(g_serverVehicleCopies)); }

// Clears the in-use knowledge too, so the next message to each player states the flag again and a
// vehicle in use is sent whole.
void ForgetSentVehicle(int32_t vehicle) {
    if (!IsVehicleRow(vehicle)) return;
    for (auto& player : g_serverVehicleCopies.copies) player[vehicle] = VehicleSentCopy{};
}

// The unsigned difference stays right when the clock wraps: from 4294967000 to 9704 is 10000, so a
// refresh is due. A second call with the same time returns false.
bool TakeVehicleFullRefresh(uint32_t now) {
    if (now - g_serverVehicleCopies.lastFullRefresh < VEHICLE_FULL_REFRESH_MS) return false;
    g_serverVehicleCopies.lastFullRefresh = now;
    return true;
}

// Speed 100 gives 2.5 and so 2; speeds from 10200 up give 255. Negative values and NaN fail the
// first test and give 0, which keeps the conversion within the byte's range.
uint8_t EngineByte(float engineSpeed) {
    const float value = engineSpeed / VEHICLE_ENGINE_UNIT;
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return uint8_t(value);
}

bool BuildVehicleInfo(int32_t slot, const VehicleSnapshot* vehicles, int32_t count, uint32_t now, bool fullRefresh,
                      VehicleInfoMessage* out) {
    // Checked before anything is written, so a refused call leaves the output, the copies and the
    // message counter as they were.
    if (slot < 0 || slot >= PROTOCOL_SLOTS || !vehicles || count < 0 || count > SERVER_VEHICLE_ROWS || !out) {
        return false;
    }
    std::memset(out, 0, sizeof(*out));
    out->time = now;
    ++g_serverVehicleCopies.messages[slot];
    for (int32_t v = 0; v < count; ++v) {
        const VehicleSnapshot& vehicle = vehicles[v];
        VehicleSentCopy& copy = g_serverVehicleCopies.copies[slot][v];
        copy.distance = vehicle.inUse ? vehicle.distance : 9999.0f;
        const uint8_t inUse = vehicle.inUse ? 1 : 0;
        // Stands before the distance tests, so a player learns that a vehicle is in use even if it
        // is too far away for its state to be sent.
        if (fullRefresh || !copy.useKnown || copy.useSent != inUse) {
            out->use[out->useCount++] = VehicleInUse{v, inUse};
            copy.useKnown = 1;
            copy.useSent = inUse;
        }
        if (!inUse) {
            // The player drops a vehicle that leaves use: a new one in its row goes out whole.
            copy.sent = 0;
            copy.entry = VehicleInfoEntry{};
            continue;
        }
        // A distance of exactly 300 or NaN is left out. The copy is kept, so on its return just
        // the differences are sent.
        if (!(vehicle.distance < VEHICLE_SEND_RANGE)) continue;
        // A first sending does not wait. A vehicle at 200 units sent at time 1000 is next
        // considered at 1500.
        if (vehicle.distance > VEHICLE_SEND_NEAR && copy.sent && now - copy.time < VEHICLE_FAR_INTERVAL_MS) continue;
        const VehicleInfoEntry entry = ChangedEntry(v, vehicle, copy, fullRefresh || !copy.sent);
        if (entry.changed == 0 && entry.flagA == copy.entry.flagA && entry.flagB == copy.entry.flagB) continue;
        out->entries[out->entryCount++] = entry;
        // Going through the mask matters: assigning the whole entry would also store differences
        // below the epsilon, which the player was not told about.
        ApplyVehicleEntry(&copy.entry, entry);
        copy.sent = 1;
        copy.time = now;
    }
    return true;
}

// The count pointer may be null. A slot out of range returns 0 and leaves the count unwritten.
uint32_t ServerVehicleMirrorHash(int32_t slot, int32_t* vehicles) {
    if (slot < 0 || slot >= PROTOCOL_SLOTS) return 0;
    static VehicleInfoEntry rows[SERVER_VEHICLE_ROWS];
    static uint8_t held[SERVER_VEHICLE_ROWS];
    int32_t count = 0;
    for (int32_t v = 0; v < SERVER_VEHICLE_ROWS; ++v) {
        const VehicleSentCopy& copy = g_serverVehicleCopies.copies[slot][v];
        rows[v] = copy.entry;
        held[v] = copy.sent;
        count += copy.sent ? 1 : 0;
    }
    if (vehicles) *vehicles = count;
    return HashVehicleCopies(rows, held, SERVER_VEHICLE_ROWS);
}

void LogVehicleMirrorHash(int32_t slot, uint32_t stamp) {
    const int32_t every = MirrorHashEvery();
    // Testing every first avoids a remainder by zero below.
    if (every <= 0 || slot < 0 || slot >= PROTOCOL_SLOTS) return;
    const uint32_t messages = g_serverVehicleCopies.messages[slot];
    if (messages % uint32_t(every) != 0) return;
    int32_t vehicles = 0;
    const uint32_t hash = ServerVehicleMirrorHash(slot, &vehicles);
    ServerPrint("Vehicle mirror hash [slot %d] [message %u] [stamp %u] all %08x vehicles %d\n", int(slot),
                unsigned(messages), unsigned(stamp), unsigned(hash), int(vehicles));
}
