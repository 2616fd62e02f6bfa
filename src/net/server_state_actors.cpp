// Message 58 to each player: the actors near its point of view with the fields
// that changed since the copy last sent to that player; every 9000 ms every
// actor in use, whole. Lists longer than one message holds go out in several.
#include <cmath>
#include <cstring>

#include "net/server_game.h"
#include "net/server_state.h"
#include "net/server_state_copies.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/net_time.h"

namespace {

// 255 stands for every item that does not fit: -1 and 300 both give 255, while 254 is the highest
// item kept.
uint8_t ItemByte(int32_t item) { return item < 0 || item > 254 ? 255 : uint8_t(item); }

// Clamped before the cast; a bare cast would turn 200 into -56.
int8_t HealthByte(int32_t health) { return int8_t(health < -128 ? -128 : health > 127 ? 127 : health); }

// Leaves out the height (index 1), so an actor far above or below still counts as near.
float GroundDistance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Sends the collected entries and empties the list for reuse. An empty list sends nothing, so the
// closing call in SendActorInfo needs no check.
void FlushActorInfo(int32_t slot, ActorInfoMessage* m) {
    if (m->count == 0) return;
    netlib::BitStream out;
    WriteActorInfo(*m, &out);
    SendStateMessage(slot, out.GetData(), uint32_t(out.GetNumberOfBytesUsed()));
    ++g_sentCopies[slot].actorMessages;
    g_sentCopies[slot].lastStamp = m->time;
    m->count = 0;
}

}  // namespace

ActorStateCopy ActorStateOf(const CActor& actor) {
    ActorStateCopy c{};
    c.inUse = actor.m_bInUse;
    c.kind = actor.m_iKind;
    std::memcpy(c.position, actor.m_vPosition, sizeof(c.position));
    c.speed = actor.m_fSpeed;
    c.heading = actor.m_vRotation[1];
    c.activity = actor.m_iActivity;
    c.item = ItemByte(actor.m_Items[0].item);
    c.health = HealthByte(actor.m_iHealth);
    c.state = actor.m_iState;
    c.fired = actor.m_bFired ? 1 : 0;
    return c;
}

void SendActorInfo(int32_t slot, double nowMs) {
    SentCopies& copies = g_sentCopies[slot];
    const bool refresh = nowMs - copies.lastRefresh >= SERVER_ACTOR_REFRESH_MS;
    if (refresh) copies.lastRefresh = nowMs;
    ServerPointOfView(slot, copies.pointOfView);
    // One buffer shared by successive calls, so the time and count must be set anew for each
    // player.
    static ActorInfoMessage m;
    m.time = netlib::GetTime();
    m.count = 0;
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        const CActor& actor = g_world.m_actors[row];
        if (!actor.m_bInUse) {
            // 9999 lies beyond the near distance of 300, so an unused row never counts as near.
            copies.actorDistance[row] = SERVER_UNIT_NOT_IN_USE;
            continue;
        }
        const ActorStateCopy now = ActorStateOf(actor);
        copies.actorDistance[row] = GroundDistance(now.position, copies.pointOfView);
        // A skipped far actor keeps its old sent copy, so everything that changed meanwhile is
        // found once it comes near.
        if (!refresh && !(copies.actorDistance[row] < SERVER_ACTOR_NEAR_DISTANCE)) continue;
        ActorStateCopy& sent = copies.actors[row];
        const uint16_t changed = refresh ? ALL_ACTOR_FIELDS : ChangedActorFields(sent, now);
        // A change of `fired` alone still sends an entry, with no changed fields.
        if (changed == 0 && sent.fired == now.fired) continue;
        FillActorEntry(&m.entries[m.count++], row, now, changed);
        // Updated from the entry rather than from `now`, so the copy holds what the message
        // carried. It must precede the flush, which resets the count.
        ApplyActorEntry(&sent, m.entries[m.count - 1]);
        if (m.count == MAX_ACTOR_INFO_ENTRIES) FlushActorInfo(slot, &m);
    }
    FlushActorInfo(slot, &m);
}

// Near rows are measured from the point of view stored by the last SendActorInfo, not the player's
// current one. An invalid slot gives 0.
uint32_t ServerMirrorHash(int32_t slot, bool nearOnly) {
    if (slot < 0 || slot >= SERVER_PLAYER_SLOTS) return 0;
    const SentCopies& copies = g_sentCopies[slot];
    return HashActorCopies(copies.actors, WORLD_ACTOR_COUNT, nearOnly ? copies.pointOfView : nullptr,
                           SERVER_ACTOR_NEAR_DISTANCE);
}
