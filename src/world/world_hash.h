// A hash of the world's state (pools, gangs, clock) for repeatable scripted runs:
// with BX_WORLD_HASH_EVERY=N the world tick logs it every N ticks.
#pragma once

#include <cstdint>

uint64_t WorldStateHash();
// Called once per world tick.
void LogWorldHashWhenDue();
