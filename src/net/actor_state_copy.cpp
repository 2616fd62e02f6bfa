/*
 * Finds, packs, applies and hashes the state that delta messages carry. ChangedActorFields
 * compares two copies into a bit mask, FillActorEntry puts the mask and the values into an entry,
 * and ApplyActorEntry writes the flagged fields into the receiver's copy. The hash routines fold a
 * table's used rows into one number in index order, so tables that agree give equal hashes. Apart
 * from the cached setting in MirrorHashEvery, the functions work only on what they are passed.
 */
#include "net/actor_state_copy.h"

#include <cstdlib>
#include <cstring>

namespace {

// Differs from == in two cases: 0.0 and -0.0 count as different, and a NaN equals itself when its
// bits match, so it is not reported as changed each time.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

constexpr uint32_t kFnvStart = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// Continues from the value in *hash, so several calls in a row hash like one call over the joined
// bytes. The multiplication wraps at 32 bits, as FNV-1a expects.
void HashBytes(uint32_t* hash, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        *hash ^= bytes[i];
        *hash *= kFnvPrime;
    }
}

}  // namespace

uint16_t ChangedActorFields(const ActorStateCopy& sent, const ActorStateCopy& now) {
    // The receiver has no earlier values to build on, so even fields that are zero must be sent.
    if (!sent.inUse) return ALL_ACTOR_FIELDS;
    uint16_t changed = 0;
    if (sent.kind != now.kind) changed |= AI_KIND;
    // Each axis has its own bit: an actor that moves on level ground gives AI_X and AI_Z without
    // AI_Y.
    if (!SameBits(sent.position[0], now.position[0])) changed |= AI_X;
    if (!SameBits(sent.position[1], now.position[1])) changed |= AI_Y;
    if (!SameBits(sent.position[2], now.position[2])) changed |= AI_Z;
    if (!SameBits(sent.speed, now.speed)) changed |= AI_SPEED;
    if (!SameBits(sent.heading, now.heading)) changed |= AI_HEADING;
    if (sent.activity != now.activity) changed |= AI_ACTIVITY;
    if (sent.item != now.item) changed |= AI_ITEM;
    if (sent.health != now.health) changed |= AI_HEALTH;
    if (sent.state != now.state) changed |= AI_STATE;
    // `fired` has no bit, so a change in it alone leaves the mask at 0.
    return changed;
}

// Copies all the values whatever the mask says; `changed` alone tells the receiver which of them
// to take.
void FillActorEntry(ActorInfoEntry* entry, int32_t index, const ActorStateCopy& now, uint16_t changed) {
    std::memset(entry, 0, sizeof(*entry));
    entry->actor = index;
    entry->changed = changed;
    entry->kind = now.kind;
    entry->x = now.position[0];
    entry->y = now.position[1];
    entry->z = now.position[2];
    entry->speed = now.speed;
    entry->heading = now.heading;
    entry->activity = now.activity;
    entry->item = now.item;
    entry->health = now.health;
    entry->state = now.state;
    entry->fired = now.fired;
}

// A field without its bit keeps the copy's earlier value. With AI_X and AI_HEALTH set, only
// position[0] and health are replaced, besides `fired` and `inUse`.
void ApplyActorEntry(ActorStateCopy* copy, const ActorInfoEntry& e) {
    if (e.changed & AI_KIND) copy->kind = e.kind;
    if (e.changed & AI_X) copy->position[0] = e.x;
    if (e.changed & AI_Y) copy->position[1] = e.y;
    if (e.changed & AI_Z) copy->position[2] = e.z;
    if (e.changed & AI_SPEED) copy->speed = e.speed;
    if (e.changed & AI_HEADING) copy->heading = e.heading;
    if (e.changed & AI_ACTIVITY) copy->activity = e.activity;
    if (e.changed & AI_ITEM) copy->item = e.item;
    if (e.changed & AI_HEALTH) copy->health = e.health;
    if (e.changed & AI_STATE) copy->state = e.state;
    copy->fired = e.fired;
    copy->inUse = 1;
}

// Fields are hashed one by one rather than as a whole struct, because padding bytes between them
// could differ while the state agrees.
uint32_t HashActorCopies(const ActorStateCopy* rows, int32_t count, const float* pointOfView, float radius) {
    uint32_t hash = kFnvStart;
    for (int32_t i = 0; i < count; ++i) {
        const ActorStateCopy& r = rows[i];
        if (!r.inUse) continue;
        if (pointOfView) {
            const float dx = r.position[0] - pointOfView[0], dz = r.position[2] - pointOfView[2];
            // Height is ignored and the edge is outside: with radius 10, offsets 6 and 8 give 100
            // < 100, so the row is skipped. The negated test also skips a NaN distance.
            if (!(dx * dx + dz * dz < radius * radius)) continue;
        }
        // With the index in the hash, the same state in another row gives a different byte
        // sequence.
        HashBytes(&hash, &i, sizeof(i));
        HashBytes(&hash, &r.kind, 1);
        HashBytes(&hash, r.position, sizeof(r.position));
        HashBytes(&hash, &r.speed, sizeof(r.speed));
        HashBytes(&hash, &r.heading, sizeof(r.heading));
        HashBytes(&hash, &r.activity, 1);
        HashBytes(&hash, &r.item, 1);
        HashBytes(&hash, &r.health, 1);
        HashBytes(&hash, &r.state, 1);
        HashBytes(&hash, &r.fired, 1);
    }
    return hash;
}

// `inUse` runs parallel to `rows` and must hold `count` bytes as well.
uint32_t HashVehicleCopies(const VehicleInfoEntry* rows, const uint8_t* inUse, int32_t count) {
    uint32_t hash = kFnvStart;
    for (int32_t i = 0; i < count; ++i) {
        if (!inUse[i]) continue;
        const VehicleInfoEntry& r = rows[i];
        HashBytes(&hash, &i, sizeof(i));
        HashBytes(&hash, r.position, sizeof(r.position));
        HashBytes(&hash, r.rotation, sizeof(r.rotation));
        HashBytes(&hash, &r.drive, sizeof(r.drive));
        HashBytes(&hash, &r.type, 1);
        HashBytes(&hash, &r.body, 1);
        HashBytes(&hash, &r.engine, 1);
        HashBytes(&hash, &r.flagA, 1);
        HashBytes(&hash, &r.flagB, 1);
    }
    return hash;
}

int32_t MirrorHashEvery() {
    // -1 means not read yet. The environment is read on the first call and later changes to it
    // have no effect.
    static int32_t every = -1;
    if (every < 0) {
        const char* value = std::getenv("BX_MIRROR_HASH_EVERY");
        every = value ? std::atoi(value) : 0;
        // Text that is no number already gives 0; a negative one is raised to 0, which also keeps
        // it from looking unread.
        if (every < 0) every = 0;
    }
    return every;
}
