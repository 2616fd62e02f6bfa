// One actor's state as the actor-info message carries it, kept by the server
// per player (what it last sent that player) and by the client (what it has
// received): the delta encoding compares two of these, and both sides hash
// their tables with the same routine so a log can show that they agree.
#pragma once

#include <cstdint>

#include "net/protocol_streams.h"

struct ActorStateCopy {
    uint8_t inUse;  // 1 once the actor was sent (server) or received (client)
    uint8_t kind;
    float position[3];
    float speed;
    float heading;
    uint8_t activity;
    uint8_t item;
    int8_t health;
    uint8_t state;
    uint8_t fired;
};

// The ActorInfoField bits of the fields in which `now` differs from `sent`;
// floats compare by their bits, so a value sent is the value received. Every
// field when `sent` is not in use.
uint16_t ChangedActorFields(const ActorStateCopy& sent, const ActorStateCopy& now);
// Every field's bit.
constexpr uint16_t ALL_ACTOR_FIELDS =
    AI_KIND | AI_X | AI_Y | AI_Z | AI_SPEED | AI_HEADING | AI_ACTIVITY | AI_ITEM | AI_HEALTH | AI_STATE;
// An entry for `index` with the fields of `changed` taken from `now`.
void FillActorEntry(ActorInfoEntry* entry, int32_t index, const ActorStateCopy& now, uint16_t changed);
// Writes the entry's present fields (and its fired bit) into the copy, which is then in use.
void ApplyActorEntry(ActorStateCopy* copy, const ActorInfoEntry& entry);

// A hash of the rows in use (index and every field, floats by their bits).
// With `near` set only rows whose position lies within `radius` of `pointOfView`
// on the ground count. FNV-1a, 32 bits; 2166136261 for no row.
uint32_t HashActorCopies(const ActorStateCopy* rows, int32_t count, const float* pointOfView, float radius);
// The same for the vehicle message's copies: the rows whose `inUse` byte is set,
// each with its index and every field (floats by their bits; `changed` left out).
uint32_t HashVehicleCopies(const VehicleInfoEntry* rows, const uint8_t* inUse, int32_t count);
// BX_MIRROR_HASH_EVERY: every how many messages the mirror hashes are logged; 0 never.
int32_t MirrorHashEvery();
