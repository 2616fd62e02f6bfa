/*
 * Turns received actor entries into moving actors in the world's pool. Each entry is checked
 * whole, merged into its row's copy, and its position shifted from latest to previous; the world
 * row is then filled from the copy. A per-frame pass afterwards places the actors between those
 * two positions by receive time. All of it shares g_actorMirror, where zeroed memory means an
 * empty row, and the hash reads the unblended copies.
 */
#include "net/client_state_mirror.h"

#include <cmath>
#include <cstring>

#include "net/client.h"
#include "world/actor_damage.h"
#include "world/picking.h"

ActorMirror g_actorMirror{};

namespace {

bool WorldValue(float v) { return std::isfinite(v) && std::fabs(v) <= MIRROR_WORLD_LIMIT; }

// Runs before anything is merged, so one bad field refuses the whole entry. Fields whose change
// bit is clear are not examined.
bool EntryValuesValid(const ActorInfoEntry& e) {
    if ((e.changed & AI_X) && !WorldValue(e.x)) return false;
    if ((e.changed & AI_Y) && !WorldValue(e.y)) return false;
    if ((e.changed & AI_Z) && !WorldValue(e.z)) return false;
    if ((e.changed & AI_SPEED) && !WorldValue(e.speed)) return false;
    if ((e.changed & AI_HEADING) && !WorldValue(e.heading)) return false;
    if ((e.changed & AI_STATE) && e.state > ACTOR_STATE_TALKING) return false;
    return true;
}

// The other players who steer this actor turn it with their view.
void TakeSteeringView(int32_t row, float rotation[3]) {
    for (int32_t slot = 0; slot < PROTOCOL_SLOTS; ++slot) {
        // The local player's slot is passed over. If several slots steer the same row, the highest
        // slot wins.
        if (slot != PLAYER_GANG && g_client.m_slotActor[slot] == row) rotation[0] = g_client.m_slotViewB[slot];
    }
}

// The world's row takes every mirrored field, so a row emptied by a world reset
// or by the mirror and used again by the server comes back whole.
void WriteActorFromMirror(int32_t row, bool itemChanged) {
    ActorMirrorRow& m = g_actorMirror.rows[row];
    CActor& actor = g_world.m_actors[row];
    // A row not in use starts directly at the latest position, and its item is written even if the
    // entry carried none. For a row in use the position is left to UpdateActorMirror. m_iState is
    // not written here; the callers set it.
    if (!actor.m_bInUse) {
        std::memcpy(actor.m_vPosition, m.latestPosition, sizeof(actor.m_vPosition));
        std::memcpy(actor.m_vRotation, m.latestRotation, sizeof(actor.m_vRotation));
        itemChanged = true;
    }
    actor.m_iKind = m.copy.kind;
    actor.m_fSpeed = m.copy.speed;
    actor.m_iActivity = m.copy.activity;
    if (itemChanged) {
        // Item 255 means none and becomes -1. Writing an item also sets the selection back to 0,
        // so it is done only on a change.
        actor.m_Items[0].item = m.copy.item == 255 ? -1 : m.copy.item;
        actor.m_iSelectedItem = 0;
    }
    actor.m_iHealth = m.copy.health;
    // The actor this client controls keeps its own fired flag.
    if (&actor != ControlledActor) actor.m_bFired = m.copy.fired;
    actor.m_bInUse = 1;
    actor.m_bNearViewer = 0;
    actor.m_iIndex = row;
    actor.m_iGang = MirroredActorGang(row);
    m.freed = 0;
}

}  // namespace

void ResetActorMirror() {
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        // Has to run before the wipe below, which clears the inUse flags it reads.
        if (g_actorMirror.rows[row].copy.inUse) ResetActor(&g_world.m_actors[row]);
    }
    std::memset(&g_actorMirror, 0, sizeof(g_actorMirror));
}

int32_t MirroredActorGang(int32_t row) {
    if (row < 0 || row >= WORLD_ACTOR_COUNT || row >= WORLD_GANG_COUNT * MIRROR_ACTORS_PER_GANG) return -1;
    // Integer division: row 49 gives gang 0, row 50 gives gang 1 and row 120 gives gang 2.
    return row / MIRROR_ACTORS_PER_GANG;
}

bool MirrorActorEntry(const ActorInfoEntry& e, uint32_t stamp, double nowMs) {
    if (e.actor < 0 || e.actor >= WORLD_ACTOR_COUNT || !EntryValuesValid(e)) return false;
    const int32_t row = e.actor;
    ActorMirrorRow& m = g_actorMirror.rows[row];
    CActor& actor = g_world.m_actors[row];
    // Read before the merge, which works on the same copy.
    const bool first = !m.copy.inUse;
    ApplyActorEntry(&m.copy, e);
    g_actorMirror.present[row] = 1;

    const bool moved = (e.changed & (AI_X | AI_Y | AI_Z)) != 0;
    if (moved || first) {
        // On a first entry both ends become the new position, so the actor does not slide in from
        // the zeroed origin. Later the old latest becomes the previous: x 10 followed by x 12
        // blends from 10 to 12.
        std::memcpy(m.previousPosition, first ? m.copy.position : m.latestPosition, sizeof(m.previousPosition));
        std::memcpy(m.latestPosition, m.copy.position, sizeof(m.latestPosition));
        m.blend = 0.0f;
    }
    if (((e.changed & AI_HEADING) || first) && !actor.m_bOwnRotation) {
        std::memcpy(m.previousRotation, m.latestRotation, sizeof(m.previousRotation));
        m.latestRotation[0] = 0.0f;
        m.latestRotation[1] = m.copy.heading;
        m.latestRotation[2] = 0.0f;
        TakeSteeringView(row, m.latestRotation);
    }

    WriteActorFromMirror(row, (e.changed & AI_ITEM) != 0);
    // The world row is already filled here, so KillActor gets an actor in use. An actor already
    // dead in the world is not killed again, and its deathTime is not restarted.
    if (m.copy.state == ACTOR_STATE_DEAD && actor.m_iState != ACTOR_STATE_DEAD) {
        KillActor(&actor, DEATH_REASON_KILLED, 0.0f, 50.0f, 0.0f);
        m.deathTime = nowMs;
    } else if (m.copy.state != ACTOR_STATE_DEAD) {
        actor.m_iState = m.copy.state;
        // An actor that is alive again must lose its death time, or UpdateActorMirror would free
        // its row.
        m.deathTime = 0.0;
    }

    if (moved) {
        m.previousReceive = m.latestReceive;
        m.latestReceive = nowMs;
        m.previousStamp = m.latestStamp;
        m.latestStamp = stamp;
    } else {
        m.previousReceive = m.latestReceive;
        // Zero marks an actor that stands still: with a previous receive of 5000 the interval
        // becomes -5000, and UpdateActorMirror snaps to the latest position.
        m.latestReceive = 0.0;
        m.previousStamp = m.latestStamp = stamp;
    }
    return true;
}

void SetHitSegment(const float source[3], const float target[3]) {
    std::memcpy(g_actorMirror.hitSegment[0], source, sizeof(g_actorMirror.hitSegment[0]));
    std::memcpy(g_actorMirror.hitSegment[1], target, sizeof(g_actorMirror.hitSegment[1]));
    g_actorMirror.hitSegmentSet = 1;
}

void UpdateActorMirror(double nowMs, float frameRate) {
    // The flag stays set, so the last segment is added again every frame until ResetActorMirror
    // wipes it.
    if (g_actorMirror.hitSegmentSet) {
        const float(&h)[2][3] = g_actorMirror.hitSegment;
        AddLineVertices(&g_pendingLines.count, g_pendingLines.vertices, h[0][0], h[0][1], h[0][2], h[1][0], h[1][1],
                        h[1][2], 0xFFFF0000u, PENDING_LINE_LIMIT);
    }
    ++g_actorMirror.framesSinceInfo;
    // With framesBetween 3, the second frame gives 2 / 4 = 0.5. The added 1 avoids a division by
    // zero when framesBetween is 0. The positions below use receive times instead.
    const float frames = float(g_actorMirror.framesSinceInfo) / float(g_actorMirror.framesBetween + 1);
    g_actorMirror.actorBlend = frames < 0.0f ? 0.0f : frames > 1.0f ? 1.0f : frames;
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        ActorMirrorRow& m = g_actorMirror.rows[row];
        CActor& actor = g_world.m_actors[row];
        // Freed rows must be skipped, or the refill below would bring the dead actor straight
        // back.
        if (!m.copy.inUse || m.freed) continue;
        if (!actor.m_bInUse) {
            WriteActorFromMirror(row, true);
            actor.m_iState = m.copy.state;
        }
        if (m.deathTime > 0.0 && nowMs - m.deathTime >= MIRROR_DEAD_KEPT_MS) {
            ResetActor(&actor);
            m.deathTime = 0.0;
            // The copy stays, so the hash still covers the row. The next accepted entry for it
            // clears the flag.
            m.freed = 1;
            continue;
        }
        // The steered gangster too: the server walks him from this client's keys.
        const double interval = m.latestReceive - m.previousReceive;
        const double elapsed = nowMs - m.latestReceive;
        float f = 1.0f;
        if (interval <= 0.0 || elapsed > interval || elapsed >= MIRROR_SNAP_AFTER_MS ||
            frameRate <= MIRROR_SNAP_FRAME_RATE) {
            std::memcpy(m.previousPosition, m.latestPosition, sizeof(m.previousPosition));
            std::memcpy(m.previousRotation, m.latestRotation, sizeof(m.previousRotation));
        } else {
            // The interval is above 0 here: 40 ms into an interval of 100 gives 0.4, while 130 ms
            // would have snapped above.
            f = float(elapsed / interval);
            if (f < 0.0f) f = 0.0f;
        }
        m.blend = f;
        for (int k = 0; k < 3; ++k)
            actor.m_vPosition[k] = m.previousPosition[k] + (m.latestPosition[k] - m.previousPosition[k]) * f;
        // Rotation is not blended; it jumps to the latest received one.
        if (!actor.m_bOwnRotation) std::memcpy(actor.m_vRotation, m.latestRotation, sizeof(actor.m_vRotation));
    }
}

uint32_t ClientMirrorHash(const float* pointOfView, float radius) {
    // Gathers the copies into one contiguous array for the hash. Being static, it is shared by all
    // calls, so two must not overlap.
    static ActorStateCopy copies[WORLD_ACTOR_COUNT];
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) copies[row] = g_actorMirror.rows[row].copy;
    return HashActorCopies(copies, WORLD_ACTOR_COUNT, pointOfView, radius);
}
