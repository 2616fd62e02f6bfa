// The client's mirror of the server's actors: per actor row what the actor
// messages last said (the copy the server keeps of what it sent, so both can
// hash the same thing), the previous and latest received position and heading
// with their receive times, and the per-frame blending that walks each mirrored
// actor from its previous to its latest received position.
#pragma once

#include <cstdint>

#include "net/actor_state_copy.h"
#include "world/game_world.h"

constexpr double MIRROR_SNAP_AFTER_MS = 1000.0;  // a longer silence puts the actor at its latest position
constexpr float MIRROR_SNAP_FRAME_RATE = 15.0f;  // at this rate or below actors are not blended
constexpr double MIRROR_DEAD_KEPT_MS = 15000.0;  // a dead mirrored actor's row is freed after this
constexpr float MIRROR_WORLD_LIMIT = 100000.0f;  // a received coordinate beyond this is refused

struct ActorMirrorRow {
    ActorStateCopy copy;  // the fields as received
    float previousPosition[3], latestPosition[3];
    float previousRotation[3], latestRotation[3];
    double previousReceive, latestReceive;  // engine ms; latest 0 = not moving
    uint32_t previousStamp, latestStamp;    // the server's stamps of the last two updates
    float blend;                            // 0 .. 1 between the previous and latest position
    double deathTime;                       // engine ms the mirror saw the actor die; 0 alive
    uint8_t freed;                          // the dead actor's world row was let go
};

struct ActorMirror {
    ActorMirrorRow rows[WORLD_ACTOR_COUNT];
    uint8_t present[WORLD_ACTOR_COUNT];  // named by the last actor message
    int32_t framesSinceInfo;
    int32_t framesBetween;
    float actorBlend;  // frames since the last actor message / (framesBetween + 1), 0 .. 1
    double lastInfo;
    double infoInterval;
    uint32_t messages;  // actor messages handled since the game started
    uint32_t lastStamp;
    // The last hit on the local player's gangster: its source and the gangster,
    // the segment the debug-line overlay draws.
    float hitSegment[2][3];
    uint8_t hitSegmentSet;
};
extern ActorMirror g_actorMirror;

// Forgets every mirrored actor and frees their world rows.
void ResetActorMirror();
// The gang of a pool row in the server's numbering (gang g's actors are rows
// g x 50 .. g x 50 + 49), -1 for a row past the seventh gang's.
constexpr int32_t MIRROR_ACTORS_PER_GANG = 50;
int32_t MirroredActorGang(int32_t row);
// Writes one actor entry of a received actor message into the mirror and the
// world's actor row. False (nothing written) for a row outside the pool, a
// value that is not a finite world coordinate, speed or heading, or a state
// past the last one an actor has.
bool MirrorActorEntry(const ActorInfoEntry& entry, uint32_t stamp, double nowMs);
// One frame of the mirror: the frame-count blend, then every mirrored actor
// placed between its previous and latest received position, a world row that
// a reset emptied under a mirrored actor filled again from the mirror, and dead
// actors' rows freed after 15 s. `frameRate` is the client's measured rate.
void UpdateActorMirror(double nowMs, float frameRate);
// Keeps the segment from a hit's source to the gangster it hit.
void SetHitSegment(const float source[3], const float target[3]);
// The hash of the mirrored copies (every row, or those within `radius` of the point).
uint32_t ClientMirrorHash(const float* pointOfView, float radius);
