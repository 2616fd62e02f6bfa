// Hits on actors (message 84) go to the players who can see them: every used
// slot whose point of view lies within 350 units of the actor. Deaths (62) go to
// every player.
#include "base/geometry.h"
#include "net/protocol_messages.h"
#include "net/server.h"
#include "net/server_game.h"
#include "net/server_output.h"
#include "world/game_world.h"

void SendHitPacket(CServer* server, int32_t actorIndex, int32_t damage, float x, float y, float z) {
    const CActor* actor = ActorAt(actorIndex);
    if (!server || !server->m_peer || !actor) return;
    HitPacket m{};
    StampMessage(&m);
    m.actor = actorIndex;
    m.damage = int8_t(damage < -128 ? -128 : (damage > 127 ? 127 : damage));
    m.source[0] = x;
    m.source[1] = y;
    m.source[2] = z;
    const float* p = actor->m_vPosition;
    for (int slot = 0; slot < SERVER_PLAYER_SLOTS; ++slot) {
        if (!server->m_record.slotUsed[slot]) continue;
        float view[3];
        ServerPointOfView(slot, view);
        if (GetPointDistance(view[0], view[1], view[2], p[0], p[1], p[2]) > SERVER_HIT_REACH) continue;
        if (SendToPlayer(server->m_peer, &m, sizeof(m), server->m_playerIds[slot])) {
            server->m_bytesOut += int32_t(sizeof(m));
        }
    }
}

void SendActorKilledPacket(int32_t actorIndex, int32_t reason) {
    if (!g_server.m_peer || !ActorAt(actorIndex)) return;
    ActorKilledPacket m{};
    m.id = ID_ACTOR_KILLED;
    m.actor = actorIndex;
    m.reason = reason;
    if (SendToAll(g_server.m_peer, &m, sizeof(m))) g_server.m_bytesOut += int32_t(sizeof(m));
    ServerPrint("Actor %d killed (reason %d)\n", actorIndex, reason);
}
