// The behaviours by kind: gangsters hunt the nearest enemy and hit back at their
// attackers, police chase their target or patrol the streets, civilians wander,
// run when scared and stop to talk.
#include <cstdlib>

#include "base/geometry.h"
#include "city/city.h"
#include "world/actor.h"
#include "world/actor_combat.h"
#include "world/actor_tick.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/street_dialogue.h"
#include "world/world_links.h"

namespace {

constexpr float STOP_CHASE_DISTANCE = 10.0f;
constexpr float POLICE_STAND_DISTANCE = 2.0f;
constexpr float TALK_WALK_DISTANCE = 2.0f;
constexpr float TALK_END_DISTANCE = 25.0f;
constexpr double TALK_LIMIT_MS = 10000.0;
constexpr double TALK_ANSWER_PAUSE_MS = 300.0;
constexpr double ORDER_HOLD_MS = 15000.0;
// Start value for the nearest search, which an actor must beat to be chosen.
constexpr float NO_TARGET_DISTANCE = 99999.0f;
constexpr float WANDER_HEIGHT = 1.4f;

// The behaviours test this before they wander: with no nodes, the modulo in WanderToRandomPoint
// would divide by zero.
bool HasWanderPoints() { return g_city.humanNodes.count > 0 && g_city.humanNodes.items; }

bool WanderToRandomPoint(CActor* actor) {
    const HumanNode& node = g_city.humanNodes.items[std::rand() % g_city.humanNodes.count];
    return SetActorWaypoint(actor, node.position[0], WANDER_HEIGHT, node.position[2]) != 0;
}

// Keeps the path record but marks it as not followed. The memory is freed by the next successful
// waypoint, a reset or the destructor.
void Stop(CActor* actor) {
    actor->m_iActivity = 0;
    actor->m_fSpeed = 0.0f;
    actor->m_iState = ACTOR_STATE_IDLE;
    actor->m_iPathState = -1;
}

void FaceActor(CActor* actor, const CActor* target) {
    RotateYawDegrees(actor, target->m_vPosition[0], target->m_vPosition[2]);
}

// The nearest living actor of another gang, searched once per animation-clock wrap.
void SearchTarget(CActor* actor) {
    CActor* best = nullptr;
    float bestDistance = NO_TARGET_DISTANCE;
    const bool thinOut = WorldMenuHold() != 0;
    for (CActor& other : g_world.m_actors) {
        // Actors without a gang are skipped too, so civilians and others with gang -1 are not
        // hunted.
        if (&other == actor || !ActorAlive(&other) || other.m_iGang == -1 || other.m_iGang == actor->m_iGang) continue;
        // While the menu hold is set, each candidate is passed over half the time, so the pick may
        // not be the nearest.
        if (thinOut && std::rand() % 100 >= 50) continue;
        const float distance = ActorGroundDistance(actor, &other);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &other;
        }
    }
    // With no candidate this stores null and 99999, and Chase then returns at once.
    actor->m_pFollowTarget = best;
    actor->m_fFollowDistance = bestDistance;
}

// Returns true when the chase took this frame.
bool Chase(CActor* actor) {
    CActor* target = actor->m_pFollowTarget;
    if (!target || actor->m_pChildVehicle || actor->m_bBasementPending) return false;
    if (!ActorAlive(target)) {
        actor->m_pFollowTarget = nullptr;
        return false;
    }
    // Measured on about one call in seven; the reach test below may use an older value in between.
    if (std::rand() % 7 == 0) actor->m_fFollowDistance = ActorGroundDistance(actor, target);
    const float reach = ActorReach(actor);
    if (actor->m_fFollowDistance <= reach) {
        // The follow distance is measured only now and then: the target may have
        // left since. The gangster stands (also when the target is still near,
        // or he would run on past it) and fires only while it is really in reach.
        FaceActor(actor, target);
        Stop(actor);
        actor->m_bFiring = ActorGroundDistance(actor, target) <= reach ? 1 : 0;
        return true;
    }
    // The draw comes first, so the path search runs on about one call in ten.
    if (std::rand() % 10 == 0 &&
        SetActorWaypoint(actor, target->m_vPosition[0], WANDER_HEIGHT, target->m_vPosition[2])) {
        // A new path drops the follow target; the chase goes on.
        actor->m_pFollowTarget = target;
        actor->m_iState = ACTOR_STATE_RUNNING;
    }
    // False even while a chase is on: this function only lays the path, and GangsterBehaviour
    // walks it in the same frame.
    return false;
}

}  // namespace

void GangsterBehaviour(CActor* actor, void*) {
    if (!HasWanderPoints()) return;
    // Cleared on each call, so firing lasts only while Chase keeps confirming that the target is
    // in reach.
    actor->m_bFiring = 0;
    const bool free = !actor->m_pChildVehicle && !actor->m_bBasementPending;
    // A gangster under an order picks no target of his own: the chase would take
    // over his path before he arrives.
    if (ActorAnimCount() == 0 && !actor->m_pFollowTarget && !actor->m_pLastAttacker && free &&
        actor->m_iOrder == ORDER_NONE) {
        SearchTarget(actor);
    }
    CActor* attacker = actor->m_pLastAttacker;
    // A living attacker from another gang replaces the current target, even under an order.
    if (attacker && free && attacker->m_iGang != actor->m_iGang && ActorAlive(attacker)) {
        actor->m_pFollowTarget = attacker;
        actor->m_fFollowDistance = ActorGroundDistance(actor, attacker);
    }
    // One hit redirects the gangster once. In a vehicle or with a basement pending, the attacker
    // is remembered until he is free again.
    if (free) actor->m_pLastAttacker = nullptr;
    if (Chase(actor)) return;
    if (actor->m_pChildVehicle || !actor->m_pPath || actor->m_iPathState != 0) return;
    // Without an order, state and speed stay as they are until 15000 ms after m_fOrderTime.
    if (WorldNow() - actor->m_fOrderTime >= ORDER_HOLD_MS || actor->m_iOrder != ORDER_NONE) {
        actor->m_iState = actor->m_iOrder == ORDER_MOVE ? ACTOR_STATE_WALKING : ACTOR_STATE_RUNNING;
        ApplyStateSpeed(actor);
        // Must follow ApplyStateSpeed, whose speed it replaces for a plain move order.
        if (actor->m_iOrder == ORDER_MOVE) actor->m_fSpeed = ACTOR_ORDER_WALK_SPEED * WorldFrameFactor();
    }
    bool arrived = false;
    FollowActorPath(actor, &arrived);
    if (arrived) Stop(actor);
}

void PoliceBehaviour(CActor* actor) {
    if (!HasWanderPoints()) return;
    CActor* target = actor->m_pFollowTarget;
    if (target) {
        // The officer does nothing more this frame and returns to patrolling on the next call.
        if (!ActorAlive(target)) {
            actor->m_pFollowTarget = nullptr;
            return;
        }
        actor->m_bRun = 0;
        FaceActor(actor, target);
        const float distance = ActorGroundDistance(actor, target);
        // At distance 1.5 he stands idle; at 6 the speed is zeroed, then set again for running. No
        // new path is searched within 10 units.
        if (distance <= STOP_CHASE_DISTANCE) {
            actor->m_fSpeed = 0.0f;
            actor->m_iActivity = 0;
            actor->m_iState = distance <= POLICE_STAND_DISTANCE ? ACTOR_STATE_IDLE : ACTOR_STATE_RUNNING;
            if (actor->m_iState == ACTOR_STATE_RUNNING) ApplyStateSpeed(actor);
        } else {
            actor->m_iState = ACTOR_STATE_RUNNING;
            ApplyStateSpeed(actor);
            // Replans when the animation count is a multiple of 10. The target is put back because
            // a new path clears it.
            if (ActorAnimCount() % 10 == 0 &&
                SetActorWaypoint(actor, target->m_vPosition[0], WANDER_HEIGHT, target->m_vPosition[2])) {
                actor->m_pFollowTarget = target;
            }
        }
        return;
    }
    // A failed search is simply tried again on the next call with another random point; a new path
    // is first followed on that call.
    if (!actor->m_pPath || actor->m_iPathState != 0) {
        WanderToRandomPoint(actor);
        return;
    }
    actor->m_iState = actor->m_bRun ? ACTOR_STATE_RUNNING : ACTOR_STATE_WALKING;
    ApplyStateSpeed(actor);
    bool arrived = false;
    FollowActorPath(actor, &arrived);
    if (arrived) {
        // The next path is chosen before the speed is zeroed, so he pauses at the point and sets
        // off on a later call.
        WanderToRandomPoint(actor);
        actor->m_fSpeed = 0.0f;
        actor->m_iActivity = 0;
        actor->m_iOrder = ORDER_NONE;
    }
}

void CivilianBehaviour(CActor* actor) {
    if (!HasWanderPoints()) return;
    const double now = WorldNow();
    if (!actor->m_pPath || actor->m_iPathState != 0) {
        WanderToRandomPoint(actor);
    }
    if (actor->m_bRun && now > actor->m_fRunUntil) actor->m_bRun = 0;
    CActor* partner = actor->m_pPartner;
    // While a partner is set this branch returns before FollowActorPath, so the wander path waits
    // until the talk ends.
    if (partner) {
        FaceActor(actor, partner);
        actor->m_iState = ACTOR_STATE_TALKING;
        const float distance = ActorGroundDistance(actor, partner);
        // Beyond 2 units he walks up to the partner while still in the talking state.
        if (distance > TALK_WALK_DISTANCE) {
            actor->m_iActivity = 1;
            actor->m_fSpeed = ACTOR_WALK_SPEED * WorldFrameFactor();
        } else {
            actor->m_iActivity = 0;
            actor->m_fSpeed = 0.0f;
        }
        // The answer comes a moment after the partner's line has ended.
        if (actor->m_iDealState >= 0 && now - partner->m_fSpeechEnd > TALK_ANSWER_PAUSE_MS) {
            const int32_t code = actor->m_iDealState;
            // Cleared before the call, so a deal state stored during the reply is kept.
            actor->m_iDealState = -1;
            DealingReply(code, actor);
            // The reply may have ended the talk, in which case the checks below no longer apply.
            if (!actor->m_pPartner) {
                actor->m_iState = ACTOR_STATE_IDLE;
                return;
            }
        }
        // The talk ends beyond 25 units or once more than 10000 ms have passed since m_fDealTime.
        // Only this actor's partner link is cleared.
        if (distance > TALK_END_DISTANCE || now - actor->m_fDealTime > TALK_LIMIT_MS) {
            actor->m_pPartner = nullptr;
            actor->m_iDealState = -1;
            actor->m_iState = ACTOR_STATE_IDLE;
        }
        return;
    }
    actor->m_iState = actor->m_bRun ? ACTOR_STATE_RUNNING : ACTOR_STATE_WALKING;
    ApplyStateSpeed(actor);
    bool arrived = false;
    FollowActorPath(actor, &arrived);
    if (arrived) WanderToRandomPoint(actor);
}
