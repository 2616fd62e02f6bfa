// One frame of an actor: its tile, visibility and facing, order completion,
// weapon state, death and regeneration, the behaviour of its kind (gangster,
// police officer, civilian) and its movement along its path. The game server's
// simulation step runs it for every actor row.
#pragma once

#include <cstdint>

struct CActor;

constexpr double ACTOR_CORPSE_MS = 15000.0;       // a dead actor's slot is freed after this
constexpr double ACTOR_REGENERATION_MS = 7000.0;  // health returns after this long without damage
constexpr int32_t ACTOR_FULL_HEALTH = 100;
constexpr float ORDER_ARRIVAL_DISTANCE = 2.5f;
constexpr float ACTOR_WALK_SPEED = 3.5f;
constexpr float ACTOR_ORDER_WALK_SPEED = 4.0f;
constexpr float ACTOR_RUN_SPEED = 19.0f;
constexpr float ACTOR_STEP_SCALE = 0.012f * 1.5f;
constexpr float ACTOR_FIST_REACH = 2.0f;
constexpr float ACTOR_WEAPON_REACH = 5.0f;
constexpr double ACTOR_FIST_INTERVAL_MS = 600.0;
constexpr int32_t ACTOR_FIST_DAMAGE = 10;
constexpr int32_t NEAR_FLAG_DECIDE = -1;

// The speed factor of movement (1 normal); the time panel sets it.
extern double GameSpeed;

// Advances the actor by one frame. nearFlag: -1 decide by the view, 0 or 1 given;
// controlled: a player steers the actor (no behaviour runs); server: the hosting
// game server or null.
void ExecuteActorOrder(CActor* actor, int32_t nearFlag, uint8_t controlled, void* server);

// The behaviours by kind, called by ExecuteActorOrder for living actors.
void GangsterBehaviour(CActor* actor, void* server);
void PoliceBehaviour(CActor* actor);
void CivilianBehaviour(CActor* actor);

// Walks the actor along its path; at the last point `arrived` is set and the
// path state becomes -1. Returns false without a path.
bool FollowActorPath(CActor* actor, bool* arrived);
// Sets activity and speed from the state: idle, walking (3.5) or running (19),
// each per 1/30-second frame.
void ApplyStateSpeed(CActor* actor);
// Ground distance between two actors.
float ActorGroundDistance(const CActor* a, const CActor* b);
// The integer part of the animation clock (0 .. 31), which the periodic steps read.
int32_t ActorAnimCount();
