/*
 * Carries out one frame of attack. The selected item slot decides the way: a filled slot goes to
 * UseItem, an empty one to a timed fist blow. ActorReach and ActorFireInterval read the same slot,
 * so a caller can judge distance and pace beforehand.
 */
#include "world/actor_combat.h"

#include "world/actor.h"
#include "world/actor_damage.h"
#include "world/actor_tick.h"
#include "world/game_world.h"
#include "world/items.h"
#include "world/world_links.h"

namespace {

// A selection outside the slots falls back to slot 0, so the reference stays valid.
const ActorItemSlot& Hand(const CActor* actor) {
    return actor->m_Items[actor->m_iSelectedItem < ACTOR_ITEM_SLOTS ? actor->m_iSelectedItem : 0];
}

bool EmptyHand(const CActor* actor) { return Hand(actor).item < 0; }

// The nearest living actor of another gang within reach, for a fist thrown with
// no one chased (a player's gangster).
CActor* NearestInReach(const CActor* actor) {
    CActor* best = nullptr;
    float bestDistance = ACTOR_FIST_REACH;
    for (CActor& other : g_world.m_actors) {
        // An actor without a gang may strike anyone; a gang member spares only his own gang.
        if (&other == actor || !ActorAlive(&other) || (actor->m_iGang >= 0 && other.m_iGang == actor->m_iGang))
            continue;
        const float distance = ActorGroundDistance(actor, &other);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = &other;
        }
    }
    return best;
}

}  // namespace

double ActorFireInterval(const CActor* actor) {
    if (EmptyHand(actor)) return ACTOR_FIST_INTERVAL_MS;
    const CItem* item = ItemAt(Hand(actor).item);
    return item ? double(item->m_iFireInterval) : ACTOR_FIST_INTERVAL_MS;
}

float ActorReach(const CActor* actor) { return EmptyHand(actor) ? ACTOR_FIST_REACH : ACTOR_WEAPON_REACH; }

void ActorFire(CActor* actor, void* server) {
    if (!EmptyHand(actor)) {
        UseItem(actor, server);
        return;
    }
    const double now = WorldNow();
    if (now - actor->m_fLastFireTime < ACTOR_FIST_INTERVAL_MS) return;
    // A living chased actor is kept even when out of reach; no nearer one replaces him.
    CActor* target = ActorAlive(actor->m_pFollowTarget) ? actor->m_pFollowTarget : NearestInReach(actor);
    if (!target || ActorGroundDistance(actor, target) > ACTOR_FIST_REACH) return;
    // Set only when a blow lands, so a swing without a target costs no waiting time.
    actor->m_fLastFireTime = now;
    actor->m_bFired = 1;
    DamageActor(server, target, ACTOR_FIST_DAMAGE, actor, actor->m_vPosition[0], actor->m_vPosition[1],
                actor->m_vPosition[2]);
}
