// The world's decal ring fitted on the height grid, its smoke points, and the
// tyre-track ring's strips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "city/city.h"
#include "city/height_grid.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "world/decal_ring.h"
#include "world/game_world.h"

namespace {

// Ground that rises one unit for every 8 along x: grid column i stands at
// height i - 200 (0 below column 200), so world x = 4 (column 257) is at 57.
class DecalRing : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWorldHost(&g_engine);
        g_engine.m_logging = 1;
        for (int i = 0; i < HEIGHT_GRID_SIZE; ++i) {
            const int h = i < 200 ? 0 : (i - 200 > 255 ? 255 : i - 200);
            for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) g_heightGrid.heights[i * HEIGHT_GRID_SIZE + j] = uint8_t(h);
        }
        g_city.smokePointCount = 0;
        ResetDecals();
    }
    static float GroundAt(float x) { return (x + 2052.0f) / 8.0f - 200.0f; }
};

TEST_F(DecalRing, ADecalIsFittedToTheSlopeWithItsCornersHalfAUnitUp) {
    AddDecal(4.0f, 57.0f, 20.0f, 8.0f, 4.0f, 1);
    const Decal& d = g_world.m_decals[0];
    ASSERT_EQ(d.active, 1);
    EXPECT_EQ(d.kind, 1);
    EXPECT_EQ(d.vertexCount, 4);
    EXPECT_EQ(d.triangleCount, 2);
    const float len = std::sqrt(1.0f + 64.0f);
    EXPECT_NEAR(d.normal[0], -1.0f / len, 1e-5f);
    EXPECT_NEAR(d.normal[1], 8.0f / len, 1e-5f);
    EXPECT_NEAR(d.normal[2], 0.0f, 1e-5f);
    struct Corner {
        float x, z, u, v;
    };
    const Corner corners[4] = {{0.0f, 18.0f, 0, 1}, {8.0f, 18.0f, 0, 0}, {8.0f, 22.0f, 1, 0}, {0.0f, 22.0f, 1, 1}};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(d.positions[c][0], corners[c].x);
        EXPECT_FLOAT_EQ(d.positions[c][2], corners[c].z);
        EXPECT_NEAR(d.positions[c][1], GroundAt(corners[c].x) + 0.5f, 1e-4f);
        EXPECT_FLOAT_EQ(d.texCoords[c][0], corners[c].u);
        EXPECT_FLOAT_EQ(d.texCoords[c][1], corners[c].v);
    }
    const uint16_t triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d.triangles[t].corners[k], triangles[t][k]);
        EXPECT_EQ(d.triangles[t].kind, 1);
    }
    EXPECT_EQ(g_world.m_decalWrite, 1);
}

TEST_F(DecalRing, ADecalTooFarFromTheGroundLeavesItsSlotFreeButTheRingMovesOn) {
    struct Case {
        float above;
        uint8_t placed;
    };
    const Case cases[] = {{10.0f, 1}, {-10.0f, 1}, {10.01f, 0}, {-10.01f, 0}, {0.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        ResetDecals();
        g_city.smokePointCount = 0;
        g_world.m_decals[0].active = 1;  // an older decal in the slot
        AddDecal(4.0f, 57.0f + c.above, 0.0f, 2.0f, 2.0f, 0);
        EXPECT_EQ(g_world.m_decals[0].active, c.placed);
        EXPECT_EQ(g_world.m_decalWrite, 1);
        EXPECT_EQ(g_city.smokePointCount, c.placed);  // only a placed decal makes a smoke point
    }
}

TEST_F(DecalRing, TheRingWrapsAndNothingIsWrittenBeforeStartUp) {
    g_engine.m_logging = 0;
    AddDecal(4.0f, 57.0f, 0.0f, 2.0f, 2.0f, 2);
    EXPECT_EQ(g_world.m_decals[0].active, 0);
    EXPECT_EQ(g_world.m_decalWrite, 0);
    EXPECT_EQ(AddTyreTrack(nullptr, 1.0f, 2.0f, 3.0f), nullptr);

    g_engine.m_logging = 1;
    for (int i = 0; i < WORLD_DECAL_COUNT; ++i) AddDecal(4.0f, 57.0f, float(i), 2.0f, 2.0f, 2);
    EXPECT_EQ(g_world.m_decalWrite, 0);
    AddDecal(4.0f, 57.0f, 900.0f, 2.0f, 2.0f, 3);  // the 251st replaces the first
    EXPECT_EQ(g_world.m_decals[0].kind, 3);
    EXPECT_FLOAT_EQ(g_world.m_decals[0].positions[0][2], 899.0f);
    EXPECT_EQ(g_world.m_decalWrite, 1);

    ResetDecals();
    for (const Decal& d : g_world.m_decals) {
        EXPECT_EQ(d.active, 0);
        EXPECT_EQ(d.kind, -1);
        EXPECT_EQ(d.triangleCount, 0);
    }
    EXPECT_EQ(g_world.m_decalWrite, 0);
}

TEST_F(DecalRing, SmokePointsFillTheCitysListThenReplaceTheOldestWithoutWritingPast) {
    for (int i = 0; i < CITY_SMOKE_POINT_LIMIT; ++i) AddDecal(4.0f, 57.0f, float(i), 2.0f, 2.0f, 1);
    EXPECT_EQ(g_city.smokePointCount, CITY_SMOKE_POINT_LIMIT);
    EXPECT_FLOAT_EQ(g_city.smokePoints[CITY_SMOKE_POINT_LIMIT - 1].z, float(CITY_SMOKE_POINT_LIMIT - 1));
    // Further decals replace the points in turn and the count stays at the limit.
    const int32_t countAfter = g_city.smokePointCount;
    const int32_t nextField = g_city.worldCounters[0];
    for (int i = 0; i < CITY_SMOKE_POINT_LIMIT + 5; ++i) AddDecal(4.0f, 57.0f, 1000.0f + float(i), 2.0f, 2.0f, 1);
    EXPECT_EQ(g_city.smokePointCount, countAfter);
    EXPECT_EQ(g_city.worldCounters[0], nextField);  // nothing written past the list
    bool sawNew = false;
    for (int i = 0; i < CITY_SMOKE_POINT_LIMIT; ++i) sawNew = sawNew || g_city.smokePoints[i].z >= 1000.0f;
    EXPECT_TRUE(sawNew);
}

TEST_F(DecalRing, TyreTrackPointsChainIntoStrips) {
    TyreTrackPoint* a = AddTyreTrack(nullptr, 0.0f, 1.0f, 0.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->previous, nullptr);
    TyreTrackPoint* b = AddTyreTrack(a, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->previous, a);
    EXPECT_FLOAT_EQ(b->x, 1.0f);
    EXPECT_EQ(g_world.m_tyreTrackWrite, 2);

    // A point from outside the ring starts a new strip.
    TyreTrackPoint stranger{};
    TyreTrackPoint* c = AddTyreTrack(&stranger, 2.0f, 1.0f, 0.0f);
    EXPECT_EQ(c->previous, nullptr);
    EXPECT_EQ(stranger.next, nullptr);

    ResetTyreTracks();
    EXPECT_EQ(g_world.m_tyreTrackWrite, 0);
    EXPECT_EQ(g_world.m_tyreTracks[1].previous, nullptr);
}

TEST_F(DecalRing, AStripNeverJoinsAPointWhoseSlotWasOverwritten) {
    // Wheel A leaves one point and stops; wheel B then drives a whole ring's worth.
    TyreTrackPoint* wheelA = AddTyreTrack(nullptr, 5.0f, 1.0f, 5.0f);
    TyreTrackPoint* wheelB = nullptr;
    for (int i = 0; i < WORLD_TYRE_TRACK_COUNT + 3; ++i) wheelB = AddTyreTrack(wheelB, float(i), 1.0f, 0.0f);
    // Slot 0 now holds B's point 700, already continued by B's next point.
    ASSERT_NE(wheelA->next, nullptr);
    TyreTrackPoint* resumed = AddTyreTrack(wheelA, 9.0f, 1.0f, 9.0f);
    EXPECT_EQ(resumed->previous, nullptr);
    EXPECT_NE(wheelA->next, resumed);

    // The strip whose oldest point was overwritten no longer points back into it.
    for (const TyreTrackPoint& p : g_world.m_tyreTracks) {
        if (p.previous) {
            EXPECT_EQ(p.previous->next, &p);
        }
        if (p.next) {
            EXPECT_EQ(p.next->previous, &p);
        }
    }

    // The caller's previous point is the very slot being written next.
    ResetTyreTracks();
    TyreTrackPoint* only = nullptr;
    for (int i = 0; i < WORLD_TYRE_TRACK_COUNT; ++i) only = AddTyreTrack(nullptr, 0.0f, 0.0f, 0.0f);
    TyreTrackPoint* first = &g_world.m_tyreTracks[0];
    TyreTrackPoint* again = AddTyreTrack(first, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->previous, nullptr);
    EXPECT_EQ(again->next, nullptr);
    (void)only;
}

}  // namespace
