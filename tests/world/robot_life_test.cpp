// Robot records, placement at the start of a game, spawning, damage and destruction.
#include <gtest/gtest.h>

#include <cmath>

#include "robot_fixture.h"
#include "world/grid_paths.h"

namespace {

using RobotLife = RobotFixture;

// A default robot marks its index, target and part models with -1, since 0 is a valid row. The
// second half checks who holds a path: the copy starts without one, and clearing the source drops
// only the source's own. Two rows pointing at one path would leave the copy with a stale pointer
// after that clear.
TEST_F(RobotLife, ANewRecordIsEmptyAndACopyOwnsNoPath) {
    CRobot robot;
    EXPECT_EQ(robot.m_iIndex, -1);
    EXPECT_EQ(robot.m_iTarget, -1);
    EXPECT_EQ(robot.m_iPathState, ROBOT_PATH_NONE);
    EXPECT_EQ(robot.m_bInUse, 0);
    for (const RobotPartSlot& slot : robot.m_Parts) {
        EXPECT_EQ(slot.m_iModel, -1);
        EXPECT_EQ(slot.m_fYaw, 180.0f);
        EXPECT_EQ(slot.m_vUp.y, 1.0f);
        // One diagonal element stands for each default matrix here and below: 1 on the diagonal,
        // where a zeroed matrix would give 0.
        EXPECT_EQ(slot.m_mLocal.m[2][2], 1.0f);
    }
    EXPECT_EQ(robot.m_mBody.m[3][3], 1.0f);

    CRobot& live = Live(2, 0, 0.0f, 0.0f);
    PhysicsPassCount = 5;
    SetRobotWaypoint(&live, 100.0f, GROUND, 0.0f);
    ASSERT_NE(live.m_pPath, nullptr);
    CopyRobotIntoPool(9, live);
    EXPECT_EQ(g_world.m_robots[9].m_pPath, nullptr);
    // The copy takes the index of the row it lands in, 9, not the 2 of its source, so a row's
    // index keeps matching its place in the pool.
    EXPECT_EQ(g_world.m_robots[9].m_iIndex, 9);
    EXPECT_EQ(g_world.m_robots[9].m_Parts[0].m_iModel, 3);
    EXPECT_NE(live.m_pPath, nullptr);  // the original keeps its path
    ClearRobot(&live);
    EXPECT_EQ(live.m_pPath, nullptr);
    EXPECT_EQ(live.m_bInUse, 0);
    EXPECT_EQ(live.m_Parts[0].m_iModel, -1);
}

TEST_F(RobotLife, AngleToPointFoldsIntoTheHalfTurn) {
    CRobot robot;
    // The angle runs from +z towards +x, in degrees: (0, 10) gives 0, (10, 0) gives 90 and (-10,
    // 0) gives -90.
    EXPECT_NEAR(AngleToPoint(robot, 0.0f, 10.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(AngleToPoint(robot, 10.0f, 0.0f), 90.0f, 1e-4f);
    EXPECT_NEAR(AngleToPoint(robot, -10.0f, 0.0f), -90.0f, 1e-4f);
    // Straight behind, either sign is accepted, so the size is compared. The strict bound on the
    // next line then rules out +180 itself.
    EXPECT_NEAR(std::fabs(AngleToPoint(robot, 0.0f, -10.0f)), 180.0f, 1e-3f);
    EXPECT_LT(AngleToPoint(robot, 0.0f, -10.0f), 180.0f);
}

TEST_F(RobotLife, AGameSplitsTheRobotsIntoTwoTeamsAtOpenPoints) {
    struct Case {
        int32_t count;
        // Team 0 gets the first count / 2 rows, rounded down, and team 1 the rest: 64 ends team 0
        // at row 31, 5 splits into two and three, and a single robot goes to team 1, hence -1.
        int32_t lastTeamZero;
    } cases[] = {{64, 31}, {5, 1}, {1, -1}};
    for (const Case& c : cases) {
        // The cases run from large to small, so rows 5 to 63 would still be in use from the first
        // case if the pool were not emptied here.
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        RobotCount = c.count;
        PlaceRobots();
        for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i) {
            const CRobot& r = g_world.m_robots[i];
            if (i >= c.count) {
                EXPECT_EQ(r.m_bInUse, 0) << c.count << " robot " << i;
                continue;
            }
            EXPECT_EQ(r.m_bInUse, 1);
            EXPECT_EQ(r.m_iIndex, i);
            EXPECT_EQ(r.m_iTeam, i <= c.lastTeamZero ? 0 : 1) << c.count << " robot " << i;
            EXPECT_FLOAT_EQ(r.m_fEnergy, 100.0f);
            EXPECT_EQ(r.m_iFlares, 1000);
            const int32_t chassis = r.m_Parts[0].m_iModel;
            EXPECT_TRUE(chassis == 3 || chassis == 4 || chassis == 5 || chassis == 7) << chassis;
            const int32_t weapon = r.m_Parts[1].m_iModel;
            // The weapon depends on the chassis: 4 comes with 19 alone, the other three with 17 or
            // 18.
            EXPECT_TRUE(chassis == 4 ? weapon == 19 : (weapon == 17 || weapon == 18)) << chassis << " " << weapon;
            EXPECT_FLOAT_EQ(r.m_fArrivalRadius, chassis == 3 ? 5.5f : 2.1f);
            EXPECT_FLOAT_EQ(r.m_vPosition.y, GROUND + 5.0f);
            EXPECT_EQ(GetBaseAtPoint(r.m_vPosition.x, r.m_vPosition.z), -1);
            // Home is the base-relative starting point.
            const float* base = TeamBasePositions[r.m_iTeam];
            EXPECT_FLOAT_EQ(r.m_vHome.x, base[0] + (r.m_iTeam == 0 ? -115.0f : -175.0f));
        }
    }
}

TEST_F(RobotLife, SpawningPutsARobotBesideItsBaseAndThePlayerAtHome) {
    // A spawn may land on either of two x offsets and anywhere in a range of z, so it is repeated
    // to cover more than one outcome.
    for (int round = 0; round < 40; ++round) {
        for (int8_t team : {int8_t(0), int8_t(1)}) {
            CRobot& r = Live(3, team, 0.0f, 0.0f);
            r.m_fEnergy = 0.0f;
            r.m_bInUse = 0;
            r.m_fThrottle = 1.0f;
            SpawnRobot(3);
            const float* base = TeamBasePositions[team];
            const float dx = r.m_vPosition.x - base[0], dz = r.m_vPosition.z - base[2];
            if (team == 0) {
                // The offsets are -120 plus or minus 15 for team 0 and -180 plus or minus 15 for
                // team 1; the respawn tests below rely on the same centres.
                EXPECT_TRUE(dx == -135.0f || dx == -105.0f) << dx;
                EXPECT_GE(dz, -110.0f);
                EXPECT_LE(dz, 100.0f);
            } else {
                EXPECT_TRUE(dx == -195.0f || dx == -165.0f) << dx;
                EXPECT_GE(dz, -105.0f);
                EXPECT_LE(dz, 105.0f);
            }
            EXPECT_FLOAT_EQ(r.m_vPosition.y, GROUND + 5.0f);
            EXPECT_EQ(r.m_bInUse, 1);
            EXPECT_FLOAT_EQ(r.m_fEnergy, 100.0f);
            EXPECT_FLOAT_EQ(r.m_fArmor, 100.0f);
            EXPECT_FLOAT_EQ(r.m_fThrottle, 0.0f);
            EXPECT_EQ(r.m_vForward.x, 1.0f);
        }
    }
    CRobot& player = Live(4, 0, 0.0f, 0.0f);
    // The player's row takes x and z from its home, but not the height: the 0 given here becomes
    // GROUND + 5.
    player.m_vHome = Vec3{300.0f, 0.0f, -200.0f};
    PlayerRobotIndex = 4;
    SpawnRobot(4);
    EXPECT_FLOAT_EQ(player.m_vPosition.x, 300.0f);
    EXPECT_FLOAT_EQ(player.m_vPosition.z, -200.0f);
    EXPECT_FLOAT_EQ(player.m_vPosition.y, GROUND + 5.0f);
}

TEST_F(RobotLife, DamageIsClampedAndOnlyThePlayersHitsShowTheirDirection) {
    CRobot& r = Live(1, 0, 0.0f, 0.0f);
    damageIndicator = 0.0f;
    DamageRobot(1, 30.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(r.m_fEnergy, 70.0f);
    EXPECT_FLOAT_EQ(r.m_fArmor, 70.0f);
    EXPECT_EQ(damageIndicator, 0.0f);
    // Negative damage heals: 70 + 500 is cut back to 100. The hit of 250 below would leave -150
    // and stops at 0.
    DamageRobot(1, -500.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(r.m_fEnergy, 100.0f);
    PlayerRobotIndex = 1;
    DamageRobot(1, 250.0f, 5.0f, 6.0f, 7.0f);
    EXPECT_FLOAT_EQ(r.m_fEnergy, 0.0f);
    EXPECT_FLOAT_EQ(damageIndicator, 0.75f);
    EXPECT_FLOAT_EQ(damageSource.z, 7.0f);
    DamageRobot(64, 10.0f, 0, 0, 0);  // not a robot row: logged, nothing written
    DamageRobot(-1, 10.0f, 0, 0, 0);
}

TEST_F(RobotLife, ADestroyedRobotCountsOneDeathAndReturnsAfterTheDelay) {
    CRobot& r = Live(6, 1, 500.0f, 500.0f);
    Live(7, 0, 900.0f, 900.0f);
    RobotCount = 8;
    r.m_fEnergy = 0.0f;
    RobotAITick();  // energy gone: destroyed
    EXPECT_EQ(r.m_bInUse, 0);
    EXPECT_EQ(r.m_iDeaths, 1);
    DestroyRobot(6);  // already destroyed: no second death
    EXPECT_EQ(r.m_iDeaths, 1);
    // This stops 10 short of the respawn delay and the later 20 passes it by 10, so the two ticks
    // fall on either side of the limit.
    Advance(ConsoleVariables[GV_RESPAWN_DELAY].value - 10.0);
    RobotAITick();
    EXPECT_EQ(r.m_bInUse, 0);
    Advance(20.0);
    RobotAITick();
    EXPECT_EQ(r.m_bInUse, 1);
    EXPECT_FLOAT_EQ(r.m_fEnergy, 100.0f);
    // Respawning refills the energy but keeps the death count.
    EXPECT_EQ(r.m_iDeaths, 1);
    EXPECT_NEAR(r.m_vPosition.x, TeamBasePositions[1][0] - 180.0f, 15.1f);
}

TEST_F(RobotLife, ARobotBelowTheGroundComesBackAtOnceWithoutADeath) {
    CRobot& r = Live(2, 0, 400.0f, 400.0f);
    // Energy stays full, so height alone triggers the return. It happens within one tick, with no
    // delay, and the x check shows a real spawn at the base, not a lift in place.
    r.m_vPosition.y = -10.0f;
    RobotCount = 3;
    RobotAITick();
    EXPECT_EQ(r.m_bInUse, 1);
    EXPECT_EQ(r.m_iDeaths, 0);
    EXPECT_FLOAT_EQ(r.m_vPosition.y, GROUND + 5.0f);
    EXPECT_NEAR(r.m_vPosition.x, TeamBasePositions[0][0] - 120.0f, 15.1f);
}

TEST_F(RobotLife, AClearedRowIsNotBroughtBack) {
    RobotCount = 4;
    // A row that is merely empty must not pass for a destroyed robot whose delay has run out,
    // however much time goes by.
    Advance(60000.0);
    RobotAITick();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_world.m_robots[i].m_bInUse, 0);
}

TEST_F(RobotLife, WhileAMenuHoldsTheWorldNoRobotDiesFallsOrReturns) {
    CRobot& dead = Live(1, 0, 500.0f, 500.0f);
    DestroyRobot(1);
    CRobot& spent = Live(2, 1, 600.0f, 600.0f);
    spent.m_fEnergy = 0.0f;
    CRobot& fallen = Live(3, 0, 700.0f, 700.0f);
    fallen.m_vPosition.y = -20.0f;
    RobotCount = 4;
    // The delay runs out before the menu opens, so each of the three rows is due for a change and
    // only the menu flag holds it back.
    Advance(ConsoleVariables[GV_RESPAWN_DELAY].value + 10.0);
    g_engine.m_gui.m_menuActive = 1;
    RobotAITick();
    EXPECT_EQ(dead.m_bInUse, 0);
    EXPECT_EQ(spent.m_bInUse, 1);
    EXPECT_EQ(spent.m_iDeaths, 0);
    EXPECT_FLOAT_EQ(fallen.m_vPosition.y, -20.0f);
    // The menu closed, the match goes on where it stood.
    g_engine.m_gui.m_menuActive = 0;
    // No time is added: one tick carries out all three held changes, and the spent robot's death
    // is counted once although two ticks saw it without energy.
    RobotAITick();
    EXPECT_EQ(dead.m_bInUse, 1);
    EXPECT_EQ(spent.m_bInUse, 0);
    EXPECT_EQ(spent.m_iDeaths, 1);
    EXPECT_FLOAT_EQ(fallen.m_vPosition.y, GROUND + 5.0f);
}

}  // namespace
