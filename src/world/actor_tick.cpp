/*
 * Advances an actor by one frame through a fixed chain of steps that hand results on in the
 * actor's own fields. UpdateVisibility fills the distance that DecideNear compares, and DecideNear
 * sets the flag that decides whether Move acts. FollowActorPath and ApplyStateSpeed choose
 * heading, path node and speed; Move turns heading and speed into a new position. On a connected
 * client ExecuteActorOrder stops after the weapon state, so death, regeneration, behaviour and
 * movement are left to the server.
 */
#include "world/actor_tick.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/geometry.h"
#include "city/city.h"
#include "city/terrain.h"
#include "world/actor.h"
#include "world/actor_combat.h"
#include "world/actor_damage.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/world_links.h"

double GameSpeed = 1.0;

namespace {

constexpr float TWO_PI = 6.2831853f;
constexpr float HALF_PI = 1.5707964f;
constexpr float VISIBLE_REACH = 140.0f;
constexpr double WEAPON_COOL_EXTRA_MS = 90.0;
constexpr float PARTNER_STOP_DISTANCE = 10.0f;
constexpr float BASEMENT_HEIGHT = 1.2f;
constexpr float NEAR_VIEW_SCALE = 8.0f * 0.03f;
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Visibility and camera distance: a program without a camera (the server) sees nothing.
void UpdateVisibility(CActor* actor) {
    actor->m_bVisible = 0;
    // Both fields start as not visible, so each early return leaves a consistent answer.
    // m_fCameraDistance holds a real distance only for a visible actor, while m_fCameraDistanceRaw
    // keeps the measured one even when the actor is hidden.
    actor->m_fCameraDistance = ACTOR_NOT_VISIBLE_DISTANCE;
    const float* camera = WorldCameraPosition();
    const float* plane = WorldViewPlane();
    if (!camera || !plane) return;
    const float* p = actor->m_vPosition;
    // The camera stores x and z negated but y as it is, hence the mixed signs.
    const float distance = GetPointDistance(-camera[0], camera[1], -camera[2], p[0], p[1], p[2]);
    actor->m_fCameraDistanceRaw = distance;
    const MapTile* tile = GetTile(&g_city, actor->m_iTileX, actor->m_iTileY);
    const bool inFront = plane[0] * p[0] + plane[2] * p[2] + plane[3] > 0.0f;
    bool visible = tile && inFront;
    // The reach limit applies only while an actor is controlled, and never to that actor itself.
    // The free view has no such limit.
    if (ControlledActor && distance >= VISIBLE_REACH && actor != ControlledActor) visible = false;
    if (!visible) return;
    actor->m_bVisible = 1;
    actor->m_fCameraDistance = distance;
}

void Aim(CActor* actor) {
    // The heading becomes degrees and is turned back by 90, as in Move, so the aim points along
    // the walking direction. The random part adds -3.0 to 2.9 degrees here and -5.0 to 4.9 degrees
    // of pitch below, drawn anew each frame.
    const float yaw = actor->m_vRotation[1] * 57.29578f - 90.0f + float(std::rand() % 60 - 30) * 0.1f;
    const float pitch = float(std::rand() % 100 - 50) * 0.1f;
    const float cy = std::cos(-yaw * 0.017453292f), sy = std::sin(-yaw * 0.017453292f);
    const float cp = std::cos(-pitch * 0.017453292f), sp = std::sin(-pitch * 0.017453292f);
    // (1, 0, 0) turned by -pitch about z, then by -yaw about y.
    const float x = cp, y = sp;
    actor->m_vAimDir[0] = x * cy;
    actor->m_vAimDir[1] = y;
    actor->m_vAimDir[2] = -x * sy;
    actor->m_vAimDir[3] = 1.0f;
}

void CompleteOrder(CActor* actor) {
    actor->m_pTargetActor = nullptr;
    actor->m_iOrder = ORDER_NONE;
    if (actor == ControlledActor) PostCenterMessage("Order Complete!", WHITE);
    std::printf("order complete\n");
    ReleaseActorPath(actor);
    actor->m_iPathState = -1;
    actor->m_fSpeed = 0.0f;
    actor->m_iActivity = 0;
    // A dead actor keeps its state; setting it to idle would bring the body back to life.
    if (actor->m_iState != ACTOR_STATE_DEAD) actor->m_iState = ACTOR_STATE_IDLE;
    if (WorldEngineStarted() && actor->m_iGang == LocalGangIndex()) {
        PostNotification("Order Complete!", actor->m_vPosition, WHITE);
    }
}

void CheckOrderCompletion(CActor* actor) {
    if (actor->m_iOrder == ORDER_NONE || !ActorAlive(actor)) return;
    // An attack order with a target ends when that target is no longer alive. Without a target it
    // falls to the next test and stays open.
    if (actor->m_iOrder == ORDER_ATTACK && actor->m_pTargetActor) {
        if (!ActorAlive(actor->m_pTargetActor)) CompleteOrder(actor);
        return;
    }
    if (actor->m_iOrder != ORDER_MOVE && actor->m_iOrder != ORDER_RUSH) return;
    float target[3];
    GetOrderTargetPosition(actor, target);
    // Heights are passed as 0, so arrival is judged on the ground alone and a slope cannot keep an
    // order open.
    const float distance = GetDistance(target[0], 0.0f, target[2], actor->m_vPosition[0], 0.0f, actor->m_vPosition[2]);
    if (distance < ORDER_ARRIVAL_DISTANCE) CompleteOrder(actor);
}

// A player-steered actor's next path point: the one after the nearest.
void CatchUpPathNode(CActor* actor) {
    // A steered actor may leave its path or skip points, so the node is searched anew each frame.
    // With pointCount 5, nearest point 2 gives node 3 and nearest point 5 stays at 5, since
    // pointCount is itself the last valid index.
    GridPath* path = actor->m_pPath;
    if (!path) return;
    float best = 1e30f;
    int32_t nearest = -1;
    for (int32_t i = 0; i <= path->pointCount && i < int32_t(path->worldPoints.size()); ++i) {
        const Vec3& p = path->worldPoints[size_t(i)];
        const float d = GetDistance(p.x, 0.0f, p.z, actor->m_vPosition[0], 0.0f, actor->m_vPosition[2]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest >= 0) actor->m_iPathNode = nearest + 1 > path->pointCount ? path->pointCount : nearest + 1;
}

void Regenerate(CActor* actor, double now) {
    if (!ActorAlive(actor) || WorldClientConnected()) return;
    if (now - actor->m_fLastDamageTime > ACTOR_REGENERATION_MS && actor->m_iHealth < ACTOR_FULL_HEALTH) {
        // One point is added per call, so the speed of healing follows the number of frames and
        // not the elapsed time.
        ++actor->m_iHealth;
    }
}

void DecideNear(CActor* actor, int32_t nearFlag) {
    if (nearFlag != NEAR_FLAG_DECIDE) {
        actor->m_bNearViewer = nearFlag != 0 ? 1 : 0;
    } else {
        // NEAR_VIEW_SCALE is 0.24, so a view distance of 100 gives a reach of 24.
        const float reach = ConsoleVariables[GV_VIEWDISTANCE].value * NEAR_VIEW_SCALE;
        const bool seen = actor == ControlledActor || (actor->m_bVisible && actor->m_fCameraDistance < reach);
        actor->m_bNearViewer = seen && !actor->m_pChildVehicle && actor->m_iState != ACTOR_STATE_DEAD ? 1 : 0;
    }
    // This overrides even a flag given by the caller. Move skips an actor whose flag is set, so at
    // these game speeds the clearing hands the movement back to Move.
    if (GameSpeed >= 2.0 || GameSpeed <= 0.5 || WorldClientConnected()) actor->m_bNearViewer = 0;
}

void MoveToBasement(CActor* actor) {
    // A coordinate of -1 means that no basement tile is set. The pending flag is not cleared here,
    // so the actor is put back on the tile centre in each frame until something else clears it.
    if (!actor->m_bBasementPending || actor->m_fBasementTileX == -1.0f || actor->m_fBasementTileY == -1.0f) return;
    const int32_t tx = int32_t(actor->m_fBasementTileX), ty = int32_t(actor->m_fBasementTileY);
    SetActorPosition(actor, TileCentre(tx), BASEMENT_HEIGHT, TileCentre(ty));
}

void FacePartner(CActor* actor) {
    if (!actor->m_bFollowPartner || !actor->m_pPartner) return;
    // Runs before RunBehaviour, so near its partner an actor enters its behaviour idle and already
    // turned.
    if (ActorGroundDistance(actor, actor->m_pPartner) < PARTNER_STOP_DISTANCE) {
        actor->m_iState = ACTOR_STATE_IDLE;
        RotateYawDegrees(actor, actor->m_pPartner->m_vPosition[0], actor->m_pPartner->m_vPosition[2]);
    }
}

void RunBehaviour(CActor* actor, uint8_t controlled, void* server) {
    if (controlled || actor == ControlledActor || !ActorAlive(actor)) return;
    // The order of the kinds matters: those above GANG_TYPE_POLICE are civilians and those below
    // it are gangsters, so a new kind must be numbered on the right side.
    if (actor->m_iKind > GANG_TYPE_POLICE) {
        CivilianBehaviour(actor);
    } else if (actor->m_iKind == GANG_TYPE_POLICE) {
        PoliceBehaviour(actor);
    } else {
        GangsterBehaviour(actor, server);
    }
}

// The step along the heading: the heading that RotateYawDegrees gives a point
// is the ground angle to it plus 90 degrees, so the step turns back by 90.
void Move(CActor* actor) {
    if (actor->m_bNearViewer) return;
    const float angle = actor->m_vRotation[1] - HALF_PI;
    // At speed 3.5, with game speed and frame factor both 1, the step is 3.5 * 0.018 = 0.063
    // units.
    const float step = actor->m_fSpeed * ACTOR_STEP_SCALE * float(GameSpeed) * WorldFrameFactor();
    actor->m_vPosition[0] += std::cos(angle) * step;
    actor->m_vPosition[2] += std::sin(angle) * step;
    // A standing actor gets its ground height only on frames where the animation clock reads
    // exactly 0; a moving one gets it in each frame.
    if (std::fabs(actor->m_fSpeed) >= 0.01f || g_engineCore.m_animTime == 0.0f) {
        actor->m_vPosition[1] = GetTerrainHeight(actor->m_vPosition[0], actor->m_vPosition[2]) + ACTOR_GROUND_LIFT;
    }
}

void WrapHeading(CActor* actor) {
    float& heading = actor->m_vRotation[1];
    // NaN fails both comparisons below and would stay in the heading for good.
    if (!std::isfinite(heading)) heading = 0.0f;
    // At most one turn is corrected per call: 7.0 becomes about 0.717 and -0.5 about 5.783. A
    // heading several turns out needs several frames.
    if (heading > TWO_PI) heading -= TWO_PI;
    if (heading < 0.0f) heading += TWO_PI;
}

}  // namespace

int32_t ActorAnimCount() { return int32_t(g_engineCore.m_animTime); }

float ActorGroundDistance(const CActor* a, const CActor* b) {
    return GetDistance(a->m_vPosition[0], 0.0f, a->m_vPosition[2], b->m_vPosition[0], 0.0f, b->m_vPosition[2]);
}

void ApplyStateSpeed(CActor* actor) {
    const float factor = WorldFrameFactor();
    // The default covers the dead state too, so a call on a dead actor would overwrite the death
    // reason that KillActor keeps in m_iActivity.
    switch (actor->m_iState) {
        case ACTOR_STATE_WALKING:
            actor->m_iActivity = 1;
            actor->m_fSpeed = ACTOR_WALK_SPEED * factor;
            break;
        case ACTOR_STATE_RUNNING:
            actor->m_iActivity = 2;
            actor->m_fSpeed = ACTOR_RUN_SPEED * factor;
            break;
        default:
            actor->m_iActivity = 0;
            actor->m_fSpeed = 0.0f;
            break;
    }
}

bool FollowActorPath(CActor* actor, bool* arrived) {
    *arrived = false;
    GridPath* path = actor->m_pPath;
    // Only path state 0 is walked. Arrival sets it to -1, so `arrived` is reported once and later
    // calls return false.
    if (!path || actor->m_iPathState != 0) return false;
    // The node is held to 1..pointCount because it indexes worldPoints directly. The list must
    // therefore hold pointCount + 1 points.
    if (actor->m_iPathNode < 1) actor->m_iPathNode = 1;
    if (actor->m_iPathNode > path->pointCount) actor->m_iPathNode = path->pointCount;
    const Vec3& point = path->worldPoints[size_t(actor->m_iPathNode)];
    const float distance = GetDistance(point.x, 0.0f, point.z, actor->m_vPosition[0], 0.0f, actor->m_vPosition[2]);
    // The reach grows with frame time and game speed, as the step does. At factor 1 a running step
    // is 19 * 0.018 = 0.342, less than 0.4, so a runner does not jump over a point.
    const float reach = 0.4f * WorldFrameFactor() * float(GameSpeed);
    if (distance < reach) {
        if (actor->m_iPathNode >= path->pointCount) {
            *arrived = true;
            actor->m_iPathState = -1;
            return true;
        }
        ++actor->m_iPathNode;
        const Vec3& next = path->worldPoints[size_t(actor->m_iPathNode)];
        RotateYawDegrees(actor, next.x, next.z);
    } else if (ActorAnimCount() % 3 == 0) {
        RotateYawDegrees(actor, point.x, point.z);
    }
    return true;
}

void ExecuteActorOrder(CActor* actor, int32_t nearFlag, uint8_t controlled, void* server) {
    UpdateActorTile(actor);
    // Slots given up by a gibbed actor or an expired corpse arrive here on their next frame and
    // are reset.
    if (!actor->m_bInUse) {
        ResetActor(actor);
        return;
    }
    UpdateVisibility(actor);
    const double now = WorldNow();
    actor->m_vFacing[0] = std::sin(actor->m_vRotation[1]);
    actor->m_vFacing[1] = 0.0f;
    actor->m_vFacing[2] = std::cos(actor->m_vRotation[1]);
    if (ActorAlive(actor)) {
        actor->m_vMuzzle[0] = actor->m_vMuzzle[1] = actor->m_vMuzzle[2] = 0.0f;
        actor->m_vMuzzle[3] = 1.0f;
        if (actor == ControlledActor) actor->m_fOrderTime = now;
        // Aim comes before ActorFire so that a shot finds this frame's direction in m_vAimDir.
        Aim(actor);
        if (actor->m_bFiring) ActorFire(actor, server);
    }
    CheckOrderCompletion(actor);
    if (controlled && actor->m_pPath) CatchUpPathNode(actor);
    if (ActorAlive(actor))
        actor->m_iWeaponState = now - actor->m_fLastFireTime <= ActorFireInterval(actor) + WEAPON_COOL_EXTRA_MS;
    // A client's actors follow the server's messages, not this simulation.
    if (WorldClientConnected()) return;
    // Death is settled before Regenerate, which could otherwise lift a health of 0 back to 1 and
    // save the actor.
    if (ActorAlive(actor) && actor->m_iHealth < 1) KillActor(actor, DEATH_REASON_KILLED, 0.0f, 0.0f, 0.0f);
    Regenerate(actor, now);
    // The slot is only marked free here. State goes back to idle and the path is released now; the
    // rest is reset on the next frame.
    if (actor->m_iState == ACTOR_STATE_DEAD && now - actor->m_fDeathTime >= ACTOR_CORPSE_MS) {
        actor->m_bInUse = 0;
        actor->m_bVisible = 0;
        actor->m_iState = ACTOR_STATE_IDLE;
        ReleaseActorPath(actor);
        return;
    }
    DecideNear(actor, nearFlag);
    MoveToBasement(actor);
    FacePartner(actor);
    RunBehaviour(actor, controlled, server);
    Move(actor);
    WrapHeading(actor);
}
