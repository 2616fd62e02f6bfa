// The robot battle's world objects: placement on the ground, the base boxes, the
// command-point meters, the missile cycle and the base-health floor, the craft.
#include <gtest/gtest.h>

#include <cmath>

#include "robot_fixture.h"
#include "world/environment_placement.h"
#include "world/infantry.h"
#include "world/world_links.h"

namespace {

// Puts the engine and the world's objects in a known state before each test: unpaused, a frame
// factor of 1, objects and positions cleared. The tests then move the virtual clock and call
// DamageBase or UpdateTransportCraft themselves, so nothing advances between two such calls.
class WorldObjects : public RobotFixture {
protected:
    void SetUp() override {
        RobotFixture::SetUp();
        g_engine.m_frameFactor = 1.0;
        g_engine.m_paused = 0;
        ClearWorldObjects();
        ClearWorldObjectPositions();
        // Only the height is set here, and it comes last so that the clears above cannot undo it.
        for (int b = 0; b < TEAM_BASE_COUNT; ++b) TeamBasePositions[b][1] = GROUND;
    }
    // Frames of 1/30 s through the base update until the predicate holds.
    template <typename Done>
    int RunUntil(Done done, int limit) {
        // The result is the number of frames run before the predicate held. The predicate is not
        // asked again after the last frame, so a result equal to the limit proves nothing and
        // callers check the state themselves afterwards.
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return frame;
            Advance(33.3333);
            DamageBase();
        }
        return limit;
    }
    // Distance over the ground only; the heights are ignored.
    static float GroundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

// A box reaches 30 to either side of its base in x and 130 in z. Offsets of exactly 30 and 130 are
// still inside, 30.5 and 130.5 are outside, and a point in neither box gives -1.
TEST_F(WorldObjects, TheBaseBoxesIncludeTheirEdges) {
    const float* b0 = TeamBasePositions[0];
    const float* b1 = TeamBasePositions[1];
    struct Case {
        float x, z;
        int32_t base;
    } cases[] = {
        {b0[0], b0[2], 0},
        {b0[0] + 30.0f, b0[2], 0},
        {b0[0] - 30.0f, b0[2] + 130.0f, 0},
        {b0[0] + 30.5f, b0[2], -1},
        {b0[0], b0[2] - 130.5f, -1},
        {b1[0] + 30.0f, b1[2] - 130.0f, 1},
        {b1[0] - 31.0f, b1[2], -1},
        {0.0f, 0.0f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(GetBaseAtPoint(c.x, c.z), c.base) << c.x << ", " << c.z;
}

// The full placement is checked first; then the ground is changed and the heights-only mode must
// leave x and z where they were.
TEST_F(WorldObjects, PlacementKeepsItsDistancesAndARecalculationOnlyMovesHeights) {
    PlaceEnvironmentBuildings(ENVIRONMENT_PLACE_FULL);
    EXPECT_EQ(SiloCount, ICBM_COUNT);
    for (int i = 0; i < COMMAND_POINT_COUNT; ++i) {
        const Vec3& p = CommandPoints[i].position;
        EXPECT_LE(std::fabs(p.x), 1536.0f);
        EXPECT_LE(std::fabs(p.z), 1536.0f);
        EXPECT_FLOAT_EQ(p.y, GROUND);
        for (int j = 0; j < i; ++j) EXPECT_GE(GroundDistance(p, CommandPoints[j].position), 300.0f);
        for (const float* base : TeamBasePositions) EXPECT_GE(std::hypot(p.x - base[0], p.z - base[2]), 400.0f);
        // Markers are shifted by one against the points: point 0 is drawn from marker 1.
        EXPECT_FLOAT_EQ(CommandPointMarkers[i + 1].x, p.x);
    }
    for (int i = 0; i < ENVIRONMENT_BUILDING_COUNT; ++i) {
        const EnvironmentBuilding& b = EnvironmentBuildings[i];
        // The kinds cycle through 30 to 35, so building 5 is the first of kind 35 and building 7
        // is of kind 31.
        EXPECT_EQ(b.kind, i % 6 + 30);
        for (int j = 0; j < i; ++j) {
            const EnvironmentBuilding& o = EnvironmentBuildings[j];
            EXPECT_GE(std::hypot(b.position[0] - o.position[0], b.position[2] - o.position[2]), 100.0f);
        }
        for (const float* base : TeamBasePositions) {
            EXPECT_GE(std::hypot(b.position[0] - base[0], b.position[2] - base[2]), 230.0f);
        }
    }
    // The silos hold their missiles 65 below the ground.
    EXPECT_FLOAT_EQ(IcbmRecords[0].launchSite.y, GROUND - 65.0f);
    // The first missile stands at building 5, the first one of kind 35.
    EXPECT_FLOAT_EQ(IcbmRecords[0].launchSite.x, EnvironmentBuildings[5].position[0]);
    EXPECT_FLOAT_EQ(CraftPositions[0].x, TeamBasePositions[0][0] * 0.6f);
    EXPECT_FLOAT_EQ(CraftPositions[2].z, TeamBasePositions[1][2] * 1.5f);

    // Copies, because the second placement writes to the same records.
    const Vec3 point = CommandPoints[2].position;
    const float building[3] = {EnvironmentBuildings[7].position[0], 0.0f, EnvironmentBuildings[7].position[2]};
    // With the whole grid at 120, points, buildings and bases must all come out at 120, and the
    // silo's missile at 120 - 65 = 55.
    std::memset(g_heightGrid.heights, 120, sizeof(g_heightGrid.heights));
    PlaceEnvironmentBuildings(ENVIRONMENT_PLACE_HEIGHTS);
    EXPECT_FLOAT_EQ(CommandPoints[2].position.x, point.x);
    EXPECT_FLOAT_EQ(CommandPoints[2].position.z, point.z);
    EXPECT_FLOAT_EQ(CommandPoints[2].position.y, 120.0f);
    EXPECT_FLOAT_EQ(EnvironmentBuildings[7].position[0], building[0]);
    EXPECT_FLOAT_EQ(EnvironmentBuildings[7].position[2], building[2]);
    EXPECT_FLOAT_EQ(EnvironmentBuildings[7].position[1], 120.0f);
    EXPECT_FLOAT_EQ(IcbmRecords[0].launchSite.y, 120.0f - 65.0f);
    EXPECT_FLOAT_EQ(TeamBasePositions[1][1], 120.0f);
}

TEST_F(WorldObjects, OpenPointsAvoidBasesAndLowGroundAndGiveUpHigh) {
    for (int i = 0; i < 50; ++i) {
        Vec3 p = FindOpenPointInWorld();
        EXPECT_FLOAT_EQ(p.y, GROUND);
        for (const float* base : TeamBasePositions) EXPECT_GE(std::hypot(p.x - base[0], p.z - base[2]), 230.0f);
    }
    // Ground at 40 is too low everywhere, so no point qualifies. The search must end by itself,
    // report the error and return a point at height 500.
    std::memset(g_heightGrid.heights, 40, sizeof(g_heightGrid.heights));
    Vec3 p = FindOpenPointInWorld();
    EXPECT_FLOAT_EQ(p.y, 500.0f);
    EXPECT_TRUE(ConsoleHas("ERROR! FindOpenPointInWorld() timed out!"));
}

// Each robot in use within 200 of a point moves its meter by one a second, up for team 0 and down
// for team 1. Robots 0 and 1 stand 50 and 190 from point 0, which gives 2 on the first call.
TEST_F(WorldObjects, CommandPointMetersCountTheRobotsNearThemOncePerSecond) {
    CommandPoints[0].position = Vec3{500.0f, GROUND, 500.0f};
    CommandPoints[1].position = Vec3{-500.0f, GROUND, 500.0f};
    CommandPoints[2].position = Vec3{0.0f, GROUND, -900.0f};
    Live(0, 0, 550.0f, 500.0f);
    Live(1, 0, 500.0f, 690.0f);
    Live(2, 1, -500.0f, 400.0f);
    Live(3, 0, -450.0f, 500.0f);  // cancels robot 2 at point 1
    Live(4, 1, 500.0f, 701.0f);   // beyond 200
    // Right on point 2 but not in use, so that meter must stay at 0.
    Live(5, 1, 0.0f, -900.0f).m_bInUse = 0;
    DamageBase();
    Advance(999.0);
    DamageBase();  // within the second: no count
    EXPECT_FLOAT_EQ(CommandPoints[0].meter, 2.0f);
    EXPECT_FLOAT_EQ(CommandPoints[1].meter, 0.0f);
    EXPECT_FLOAT_EQ(CommandPoints[2].meter, 0.0f);
    for (int s = 0; s < 200; ++s) {
        // 1001 ms puts each call past the one-second interval, so each one counts.
        Advance(1001.0);
        DamageBase();
    }
    // Two a second for 200 seconds would bring the meter from 2 to 402; it is held at 110.
    EXPECT_FLOAT_EQ(CommandPoints[0].meter, 110.0f);
    g_world.m_robots[0].m_bInUse = g_world.m_robots[1].m_bInUse = 0;
    Live(6, 1, 500.0f, 500.0f);
    // One robot of team 1 needs 220 counts to go from 110 to -110; the remaining 80 show that the
    // lower end holds too.
    for (int s = 0; s < 300; ++s) {
        Advance(1001.0);
        DamageBase();
    }
    EXPECT_FLOAT_EQ(CommandPoints[0].meter, -110.0f);
}

TEST_F(WorldObjects, AMeterPastAHundredLaunchesAMissileThatHitsTheOtherBase) {
    IcbmRecord& missile = IcbmRecords[0];
    SetIcbmPad(&missile, 0.0f, GROUND, 0.0f);
    CommandPoints[0].meter = 100.0f;
    for (int s = 0; s < 5; ++s) {
        Advance(1000.0);
        DamageBase();
    }
    EXPECT_EQ(missile.inFlight, 0);  // exactly 100 does not launch
    CommandPoints[0].meter = 100.5f;
    DamageBase();
    ASSERT_EQ(missile.inFlight, 1);
    EXPECT_TRUE(ConsoleHas("ICBM launched @ ["));
    // A positive meter aims at base 1, with the target's x at most 50 from the base's.
    EXPECT_LE(std::fabs(missile.target.x - TeamBasePositions[1][0]), 50.0f);
    // It waits on the pad, climbs, turns over at 2000 and falls on base 1.
    RunUntil([&] { return missile.phase == ICBM_CLIMBING; }, 400);
    EXPECT_GE(WorldNow() - missile.launchTime, 9100.0);
    EXPECT_FLOAT_EQ(TeamBaseHealth[1], BASE_FULL_HEALTH);
    RunUntil([&] { return missile.phase == ICBM_FALLING; }, 3000);
    ASSERT_EQ(missile.phase, ICBM_FALLING);
    // By the time it falls the missile is already above its target in x.
    EXPECT_FLOAT_EQ(missile.position.x, missile.target.x);
    RunUntil([&] { return missile.inFlight == 0; }, 3000);
    EXPECT_EQ(missile.inFlight, 0);
    EXPECT_FLOAT_EQ(TeamBaseHealth[1], BASE_FULL_HEALTH - 500.0f);
    EXPECT_FLOAT_EQ(TeamBaseHealth[0], BASE_FULL_HEALTH);
    // The message counts bases from 1, so "Base 2" is index 1.
    EXPECT_TRUE(ConsoleHas("Base 2 hit for 500 damage!"));
    EXPECT_FLOAT_EQ(missile.position.y, missile.launchSite.y);  // back in its silo
    // The next launch waits a minute plus the delay.
    DamageBase();
    EXPECT_EQ(missile.inFlight, 0);
}

// The first case takes 500 from a health of 300, which would be -200 and must stop at 0. The
// second moves the aim to open ground, where neither base may lose health.
TEST_F(WorldObjects, ABaseNeverFallsBelowZeroAndAMissOnTheGroundDoesNoDamage) {
    struct Case {
        float meter;
        float health;
        float targetX, targetZ;  // the launch aims at the base; the test moves the aim
        float expected[2];
    } cases[] = {
        {-105.0f, 300.0f, 0.0f, 0.0f, {0.0f, BASE_FULL_HEALTH}},
        {105.0f, 300.0f, 900.0f, -900.0f, {BASE_FULL_HEALTH, BASE_FULL_HEALTH}},
    };
    for (const Case& c : cases) {
        ClearWorldObjects();
        IcbmRecord& missile = IcbmRecords[1];
        SetIcbmPad(&missile, 0.0f, GROUND, 0.0f);
        // The sign of the meter picks the base under fire: negative is base 0, positive is base 1.
        TeamBaseHealth[c.meter < 0 ? 0 : 1] = c.health;
        CommandPoints[1].meter = c.meter;
        // 70 seconds outlast the wait between launches, so the previous case's missile does not
        // hold this one back.
        Advance(70000.0);
        DamageBase();
        ASSERT_EQ(missile.inFlight, 1);
        // A target x of 0 in the table means the aim is left on the base.
        if (c.targetX != 0.0f) missile.target = Vec3{c.targetX, GROUND, c.targetZ};
        RunUntil([&] { return missile.inFlight == 0; }, 6000);
        EXPECT_EQ(missile.inFlight, 0);
        if (c.targetX == 0.0f) {
            EXPECT_FLOAT_EQ(TeamBaseHealth[0], c.expected[0]);
        } else {
            EXPECT_FLOAT_EQ(TeamBaseHealth[1], c.health);  // a miss
            EXPECT_FLOAT_EQ(TeamBaseHealth[0], BASE_FULL_HEALTH);
        }
    }
}

TEST_F(WorldObjects, TheTransportsCrossTheMapAndHoldStillWhilePaused) {
    CraftPositions[0] = Vec3{0.0f, 300.0f, -1000.0f};
    CraftPositions[2] = Vec3{0.0f, 300.0f, 1000.0f};
    // 34 ms is just over the 33 ms step, so each call moves a craft once: 0.5 along z, in opposite
    // directions for the two, and 0.1 up. Ten steps take -1000 to -995 and 300 to 301.
    for (int i = 0; i < 10; ++i) {
        Advance(34.0);
        UpdateTransportCraft();
    }
    EXPECT_FLOAT_EQ(CraftPositions[0].z, -995.0f);
    EXPECT_FLOAT_EQ(CraftPositions[2].z, 995.0f);
    // Repeated tenths do not add up exactly in floating point, hence the tolerance.
    EXPECT_NEAR(CraftPositions[0].y, 301.0f, 1e-3f);
    Advance(10.0);
    UpdateTransportCraft();  // within 33 ms: no step
    EXPECT_FLOAT_EQ(CraftPositions[0].z, -995.0f);
    g_engine.m_paused = 1;
    Advance(100.0);
    UpdateTransportCraft();
    EXPECT_FLOAT_EQ(CraftPositions[0].z, -995.0f);
    g_engine.m_paused = 0;
    // One more step of 0.5 carries it past 3500, where it wraps to -3500 and its drop flag is set.
    CraftPositions[0].z = 3499.8f;
    Advance(34.0);
    UpdateTransportCraft();
    EXPECT_FLOAT_EQ(CraftPositions[0].z, -3500.0f);  // round again, ready to drop
    EXPECT_EQ(TransportDrops[0].dropping, 1);
}

// Low over the field with its drop flag set, each transport brings back one dead
// soldier of its own team per step beside it until its count runs out.
TEST_F(WorldObjects, ALandedTransportDropsItsTeamsDeadSoldiersBesideIt) {
    for (InfantryRecord& soldier : g_world.m_infantry) soldier = InfantryRecord{};
    InfantryCount = 10;  // team 0 holds rows 0 .. 4, team 1 rows 5 .. 9
    for (int32_t i = 0; i < InfantryCount; ++i) g_world.m_infantry[i].m_iState = INFANTRY_DEAD;
    CraftPositions[0] = Vec3{100.0f, GROUND - 1.0f, 20.0f};
    CraftPositions[2] = Vec3{-100.0f, GROUND - 1.0f, -20.0f};
    // Both transports start with the drop flag set and two soldiers to drop; the three steps below
    // leave one to spare.
    for (TransportDrop& drop : TransportDrops) drop = TransportDrop{1, 2};
    for (int step = 0; step < 3; ++step) {
        Advance(34.0);
        UpdateTransportCraft();
    }
    for (int team = 0; team < 2; ++team) {
        EXPECT_EQ(TransportDrops[team].dropping, 0);
        // Team 0 flies craft 0 and team 1 craft 2. The position is read after the steps, so the
        // bounds below are measured from where the craft ended up.
        const Vec3& craft = CraftPositions[team * 2];
        for (int32_t row = team * 5; row < team * 5 + 5; ++row) {
            const InfantryRecord& soldier = g_world.m_infantry[row];
            // Dead rows are taken from the start of the team's range: rows 0 and 1 for team 0,
            // rows 5 and 6 for team 1.
            const bool dropped = row - team * 5 < 2;
            EXPECT_EQ(soldier.m_iState, dropped ? INFANTRY_ADVANCING : INFANTRY_DEAD) << "row " << row;
            if (!dropped) continue;
            EXPECT_EQ(soldier.m_iTeam, team);
            EXPECT_LE(std::fabs(soldier.m_vPosition[0] - craft.x), 25.0f);
            EXPECT_LE(std::fabs(soldier.m_vPosition[2] - craft.z), 111.0f);
        }
    }
}

}  // namespace
