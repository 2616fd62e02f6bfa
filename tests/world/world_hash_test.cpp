// Repeatable runs: the fixed seed of BX_SEED wins over the clock's, and a world
// started from the same seed reaches the same state hash, another seed another.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/random_seed.h"
#include "world/world_hash.h"
#include "world/world_objects.h"
#include "world_fixture.h"

namespace {

class WorldHash : public WorldFixture {
protected:
    // Starts a game from the seed and lets it run for a game hour.
    uint64_t RunFrom(uint32_t seed) {
        HireableGangsters.sortColumn = -1;  // as a fresh start leaves the list
        SeedRandom(seed);
        ClearWorldObjects();  // as a map start leaves them
        ResetWorld();
        SpawnAll();
        for (int frame = 0; frame < 60 * 16; ++frame) {
            Advance(33.333);
            WorldTick();
        }
        return WorldStateHash();
    }
};

TEST_F(WorldHash, TheSameSeedGivesTheSameWorldAndAnotherSeedAnother) {
    unsetenv("BX_SEED");
    const uint64_t first = RunFrom(1234);
    EXPECT_EQ(g_world.m_clock.gameHour, 8);
    EXPECT_EQ(RunFrom(1234), first);
    EXPECT_NE(RunFrom(4321), first);
}

TEST_F(WorldHash, AFixedSeedOverridesTheClocksSeed) {
    setenv("BX_SEED", "77", 1);
    const uint64_t fixed = RunFrom(1);
    EXPECT_EQ(RunFrom(2), fixed);
    uint32_t seed = 0;
    EXPECT_TRUE(FixedRandomSeed(&seed));
    EXPECT_EQ(seed, 77u);
    for (const char* bad : {"-3", "12x", "99999999999", ""}) {
        setenv("BX_SEED", bad, 1);
        EXPECT_FALSE(FixedRandomSeed(&seed)) << bad;
    }
    unsetenv("BX_SEED");
}

TEST_F(WorldHash, CosmeticDrawsLeaveTheWorldsSequenceAlone) {
    unsetenv("BX_SEED");
    SeedRandom(99);
    const int plain[3] = {std::rand(), std::rand(), std::rand()};
    int32_t cosmetic[4];
    SeedRandom(99);
    for (int32_t& value : cosmetic) value = CosmeticRandom();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::rand(), plain[i]) << i;
    SeedRandom(99);
    for (int i = 0; i < 4; ++i) {
        const int32_t again = CosmeticRandom();
        EXPECT_EQ(again, cosmetic[i]) << i;
        EXPECT_GE(again, 0);
        EXPECT_LE(again, 32767);
    }
    float unit = CosmeticRandomUnit();
    EXPECT_GE(unit, 0.0f);
    EXPECT_LT(unit, 1.0f);
}

// The infantry's generator repeats with the seed, differs between seeds, and
// neither it nor the shared generator moves the other's sequence.
TEST_F(WorldHash, TheInfantrysGeneratorFollowsTheSeedApartFromTheSharedOne) {
    unsetenv("BX_SEED");
    auto draw = [](uint32_t seed, int32_t out[8]) {
        SeedRandom(seed);
        for (int i = 0; i < 8; ++i) out[i] = InfantryRandom();
    };
    int32_t first[8], again[8], other[8];
    draw(5, first);
    draw(5, again);
    draw(6, other);
    int same = 0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(again[i], first[i]) << i;
        EXPECT_GE(first[i], 0);
        same += other[i] == first[i];
    }
    EXPECT_LT(same, 2);
    SeedRandom(5);
    const int plain[3] = {std::rand(), std::rand(), std::rand()};
    SeedRandom(5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(InfantryRandom(), first[i]) << i;
        EXPECT_EQ(std::rand(), plain[i]) << i;
    }
}

}  // namespace
