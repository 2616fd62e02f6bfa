/*
 * Clears actor records, looks them up by index and turns orders into states, targets and paths.
 * GiveOrder only records an order and, for an attack, whom to follow; SetActorWaypoint runs the
 * path search and installs the result. Both clear m_pFollowTarget, so code that chases along a
 * path must set it again after a successful waypoint. An actor owns its m_pPath, which is freed
 * before it is replaced, on reset and on destruction. World positions count 8 units to a tile,
 * with x and z on the ground.
 */
#include "world/actor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/geometry.h"
#include "city/city.h"
#include "world/game_city.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/grid_paths.h"
#include "world/world_links.h"

namespace {

constexpr double RADIANS_TO_DEGREES = 57.29577951309679;
constexpr float ORDER_TARGET_HEIGHT = 0.6f;
constexpr int RANDOM_ORDER_DRAWS = 1000;
constexpr int32_t ACTOR_MESSAGE_INDEX_LIMIT = 300;

// Indexed by order kind: entry 0 is ORDER_MOVE, 1 ORDER_RUSH and 2 ORDER_ATTACK, so moving an
// entry would rename orders.
const char* const ORDER_NAMES[ORDER_NAME_COUNT] = {
    "Move Here",     "Rush Here",   "Attack",      "Intimidate Business", "Extort Area", "Plant Bomb",
    "Enter Vehicle", "Patrol Area", "Defend Area", "Sell Drugs in Area",  "Follow",      "Rob",
};

void ReleasePath(CActor* actor) { ReleaseActorPath(actor); }

bool Living(const CActor& actor) { return ActorAlive(&actor); }

}  // namespace

bool ActorAlive(const CActor* actor) { return actor && actor->m_bInUse && actor->m_iState != ACTOR_STATE_DEAD; }

// Nulling the pointer makes a second call harmless. m_iPathState is left alone, so the caller must
// set it where it matters.
void ReleaseActorPath(CActor* actor) {
    if (actor->m_pPath) FreePath(actor->m_pPath);
    actor->m_pPath = nullptr;
}

CActor::CActor() {
    // Zeroing the raw bytes works only while the record holds plain data; a member with its own
    // constructor would be overwritten. The fields set afterwards are those where 0 already has a
    // meaning, such as ORDER_MOVE or a path being followed.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    m_iGang = -1;
    m_iDealState = -1;
    m_iSeat = 255;
    m_iOrder = ORDER_NONE;
    m_iPathState = -1;
    for (ActorItemSlot& slot : m_Items) slot.item = -1;
}

CActor::~CActor() { ReleasePath(this); }

const char* OrderName(int32_t kind) {
    if (kind < 0 || kind >= ORDER_NAME_COUNT) return "";
    return ORDER_NAMES[kind];
}

CActor* ActorAt(int32_t index) {
    if (index < 0 || index >= WORLD_ACTOR_COUNT) return nullptr;
    return &g_world.m_actors[index];
}

// Clears selected fields rather than the whole record, so the index, position and health keep
// their values.
int32_t ResetActor(CActor* actor) {
    ReleasePath(actor);
    actor->m_fLastFireTime = 0.0;
    actor->m_pTargetActor = nullptr;
    actor->m_bBasementPending = 0;
    actor->m_bNearViewer = 0;
    actor->m_fLastDamageTime = 0.0;
    actor->m_bInUse = 0;
    actor->m_bSelected = 0;
    actor->m_bVisible = 0;
    actor->m_pGangMember = nullptr;
    actor->m_vOrderTarget[0] = actor->m_vOrderTarget[1] = actor->m_vOrderTarget[2] = 0.0f;
    actor->m_pChildVehicle = nullptr;
    actor->m_iActivity = 0;
    actor->m_iWeaponState = 0;
    actor->m_bFiring = 0;
    actor->m_pPartner = nullptr;
    actor->m_iState = ACTOR_STATE_IDLE;
    actor->m_iOrder = ORDER_NONE;
    actor->m_iGang = -1;
    actor->m_iDealState = -1;
    for (ActorItemSlot& slot : actor->m_Items) slot.item = -1;
    actor->m_iSelectedItem = 0;
    return -1;
}

CActor* GetActorTarget(const CActor* actor) { return actor->m_pTargetActor; }

void SetActorVehicle(CActor* actor, CVehicle* vehicle) { actor->m_pChildVehicle = vehicle; }

void SetActorPosition(CActor* actor, float x, float y, float z) {
    actor->m_vPosition[0] = x;
    actor->m_vPosition[1] = y;
    actor->m_vPosition[2] = z;
}

void SetActorRunUntil(CActor* actor, double time) { actor->m_fRunUntil = time; }

void UpdateActorTile(CActor* actor) {
    int32_t half = CitySize / 2;
    // Adding 0.5 before the floor centres tiles on multiples of 8. With CitySize 64, x = 10 gives
    // 1.25 + 32.5 = 33.75, tile 33; x = -300 gives -5, which is clamped to 0.
    int32_t x = static_cast<int32_t>(std::floor(actor->m_vPosition[0] * 0.125f + half + 0.5f));
    int32_t y = static_cast<int32_t>(std::floor(actor->m_vPosition[2] * 0.125f + half + 0.5f));
    actor->m_iTileX = x < 0 ? 0 : (x > CitySize - 1 ? CitySize - 1 : x);
    actor->m_iTileY = y < 0 ? 0 : (y > CitySize - 1 ? CitySize - 1 : y);
}

void FollowActor(CActor* target, CActor* actor) {
    // A null target leaves the current follow target and talk partner in place.
    if (!target) return;
    actor->m_pFollowTarget = target;
    actor->m_fFollowDistance = GetDistance(target->m_vPosition[0], 0.0f, target->m_vPosition[2], actor->m_vPosition[0],
                                           0.0f, actor->m_vPosition[2]);
    actor->m_pPartner = nullptr;
}

void GiveOrder(CActor* actor, float x, float z, int32_t targetIndex, int32_t kind, float x2, float z2) {
    if (WorldClientConnected()) return;
    std::printf("\n\nGiveOrder() Index %d, order %d\n\n\n", actor->m_iIndex, kind);
    actor->m_iOrder = static_cast<int8_t>(kind);
    actor->m_vOrderTarget[0] = x;
    actor->m_vOrderTarget[1] = ORDER_TARGET_HEIGHT;
    actor->m_vOrderTarget[2] = z;
    actor->m_fOrderTime = 0.0;
    actor->m_vOrderTarget2[0] = x2;
    actor->m_vOrderTarget2[1] = 0.0f;
    actor->m_vOrderTarget2[2] = z2;
    actor->m_pTargetActor = nullptr;
    actor->m_pFollowTarget = nullptr;
    if (kind == ORDER_MOVE) {
        actor->m_iState = ACTOR_STATE_WALKING;
    } else if (kind == ORDER_RUSH || kind == ORDER_RUN_TO_POINT) {
        actor->m_iState = ACTOR_STATE_RUNNING;
    } else if (kind == ORDER_ATTACK) {
        // An index outside the pool gives null: the attack order then stands without a target. An
        // attack leaves m_iState unchanged in either case.
        CActor* target = ActorAt(targetIndex);
        if (target) {
            FollowActor(target, actor);
            actor->m_pTargetActor = target;
        }
    }
}

int32_t SetActorWaypoint(CActor* actor, float x, float y, float z) {
    const bool talk = actor->m_iIndex < ACTOR_MESSAGE_INDEX_LIMIT;
    if (talk) std::printf("SetWaypoint %d\n", actor->m_iIndex);
    // The exact comparison needs the three constants passed unaltered. Stopping returns 0, as a
    // failed search does, so the result alone does not tell the two apart.
    if (x == STOP_POINT_X && y == STOP_POINT_Y && z == STOP_POINT_Z) {
        actor->m_iPathState = -1;
        actor->m_fSpeed = 0.0f;
        actor->m_iActivity = 0;
        actor->m_iState = ACTOR_STATE_IDLE;
        ReleasePath(actor);
        return 0;
    }
    int32_t half = CitySize / 2;
    float gx = x * 0.125f + half + 0.5f;
    float gz = z * 0.125f + half + 0.5f;
    if (talk) std::printf("Goal Tile: (%f %f)\n", gx, gz);
    Vec3 start{actor->m_vPosition[0], actor->m_vPosition[1], actor->m_vPosition[2]};
    Vec3 goal{x, y, z};
    // The path finder's cells are its own 512-cell grid around the world's origin,
    // whatever the city's size: the start is the (clamped) cell under the actor.
    Vec2 startCell{static_cast<float>(PathCellOf(start.x)), static_cast<float>(PathCellOf(start.z))};
    // For x = 10 and a 512-cell grid this gives 1.25 + 256 + 0.5 = 257.75; the fraction is passed
    // on.
    Vec2 goalCell{x * 0.125f + WALKABILITY_SIZE / 2 + 0.5f, z * 0.125f + WALKABILITY_SIZE / 2 + 0.5f};
    GridPath* path = CreatePath(PATH_OWNER_GANGSTER, start, goal, startCell, goalCell);
    if (!path) {
        if (talk) std::printf("Failed to generate path generated sucessfully\n");
        return 0;
    }
    // The old path is released only now that the new one exists, so a failed search above changes
    // nothing.
    ReleasePath(actor);
    std::memcpy(actor->m_vPathStart, actor->m_vPosition, sizeof(actor->m_vPathStart));
    actor->m_vPathGoal[0] = x;
    actor->m_vPathGoal[1] = y;
    actor->m_vPathGoal[2] = z;
    actor->m_pPath = path;
    actor->m_pFollowTarget = nullptr;
    // The exact goal goes into the slot after the counted points, so the array needs room for
    // pointCount + 1 entries. With pointCount 1 this is point 1, which the turn below reads, so
    // the write must come first.
    path->worldPoints[path->pointCount] = goal;
    actor->m_iPathState = 0;
    actor->m_iPathNode = 1;
    RotateYawDegrees(actor, path->worldPoints[1].x, path->worldPoints[1].z);
    if (talk) std::printf("Actor path generated sucessfully %d\n", actor->m_iIndex);
    return 1;
}

void GetOrderTargetPosition(const CActor* actor, float out[3]) {
    const float* from = actor->m_pTargetActor ? actor->m_pTargetActor->m_vPosition : actor->m_vOrderTarget;
    std::memcpy(out, from, 3 * sizeof(float));
}

float HeadingToPoint(const CActor* actor, float x, float z) {
    return static_cast<float>(actor->m_vRotation[1] * RADIANS_TO_DEGREES) -
           HeadingDegrees(x, z, actor->m_vPosition[0], actor->m_vPosition[2]);
}

// Subtracting the difference lands on the wanted heading: at 90 degrees with the point at 30, the
// difference is 60 and 90 - 60 = 30. The result is in radians and is not wrapped.
void RotateYawDegrees(CActor* actor, float x, float z) {
    actor->m_vRotation[1] -= static_cast<float>(HeadingToPoint(actor, x, z) / RADIANS_TO_DEGREES);
}

void PickRandomOrder(CActor* actor) {
    actor->m_vOrderTarget[0] = actor->m_vOrderTarget[1] = actor->m_vOrderTarget[2] = 0.0f;
    actor->m_iOrder = ORDER_NONE;
    actor->m_pTargetActor = nullptr;
    // Each draw picks a kind of target and tries the qualifying actors in pool
    // order; a bounded number of draws keeps a world with no candidate from
    // holding the frame.
    for (int draw = 0; draw < RANDOM_ORDER_DRAWS; ++draw) {
        // Kind 0 looks for gang members outside the player's gang, kinds 1 and 2 for civilians.
        // Only the order and m_pTargetActor are set; no path is made here.
        int kind = std::rand() % 3;
        for (CActor& other : g_world.m_actors) {
            if (!Living(other)) continue;
            bool enemy = other.m_iGang != -1 && other.m_iGang != PLAYER_GANG;
            bool civilian = other.m_iGang == -1;
            if (kind == 0 && enemy && std::rand() % 5 == 0) {
                actor->m_pTargetActor = &other;
                actor->m_iOrder = ORDER_ATTACK;
                return;
            }
            // A lone civilian is taken in 2/3 of the draws at 1 in 25, about 2.7 percent per draw,
            // so 1000 draws almost surely find him. Earlier pool rows are tried first and so are
            // favoured.
            if (kind != 0 && civilian && std::rand() % 25 == 0) {
                actor->m_pTargetActor = &other;
                actor->m_iOrder = kind == 1 ? ORDER_RANDOM_APPROACH : ORDER_RANDOM_PURSUIT;
                return;
            }
        }
    }
}
