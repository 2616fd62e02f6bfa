// What an actor does with the fire control held: with an empty hand it strikes
// the actor it chases when that one stands within reach, once per 600 ms, for
// 10 damage; with an item in hand it uses the item (UseItem, world/items.h).
#pragma once

#include <cstdint>

struct CActor;

// One frame of the fire control; `server` is the hosting game server or null.
void ActorFire(CActor* actor, void* server);
// Milliseconds between two uses of what the actor holds.
double ActorFireInterval(const CActor* actor);
// How near the actor must stand to its target to use what it holds.
float ActorReach(const CActor* actor);
