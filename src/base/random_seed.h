// The world's shared random generator is the C library's rand(); the infantry
// draws from a generator of its own (below), seeded with it. rand() is seeded
// from the clock at start-up and each time the main menu is entered, and with the
// server's seed when an online game starts. BX_SEED fixes the seed for scripted
// runs, so two runs with the same seed draw the same numbers.
#pragma once

#include <cstdint>

// Seeds the generator with `seed`, or with BX_SEED when it is set.
void SeedRandom(uint32_t seed);
// True with the seed when BX_SEED holds a whole number; a bad value is logged once
// and ignored.
bool FixedRandomSeed(uint32_t* seed);

// The generator of what only changes the picture (smoke, sparks, weather flicker,
// camera shake): drawing passes and effects draw from it instead of rand(), so
// where the camera is and what is drawn never change what the world does.
// Returns 0 .. 32767; seeded together with the shared generator.
int32_t CosmeticRandom();
// One step of the xorshift generator the cosmetic numbers come from, on a state of
// the caller's (never 0): a picture-only source with a sequence of its own.
// Returns 0 .. 32767.
int32_t XorshiftRandom(uint32_t* state);
// A cosmetic random number in [0, 1).
float CosmeticRandomUnit();

// The infantry's own generator: thousands of soldiers draw several numbers each
// per update, and the C library's rand() takes a lock on every call. It is part
// of the world (a fixed seed repeats the battle), seeded together with the
// shared generator and apart from the cosmetic one. Returns 0 .. 2147483647.
int32_t InfantryRandom();
