// A hash of the world's state (pools, gangs, clock) for repeatable scripted runs:
// with BX_WORLD_HASH_EVERY=N the world tick logs it every N ticks. What is only
// seen (debris pieces, loose bodies, particles) stays out of it: some of it is
// thrown only near the camera.
#pragma once

#include <cstdint>

uint64_t WorldStateHash();
// Called once per world tick.
void LogWorldHashWhenDue();
