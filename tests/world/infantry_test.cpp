// The infantry armies: formation, the count's bounds, targets and walking,
// lasers, run-over, respawning and the option that switches them off.
#include <gtest/gtest.h>

#include "combat_fixture.h"

namespace {

// Tests either place soldiers one by one with Soldier, or set InfantryPlaced to 0 so that the next
// update lays out the formation for InfantryCount soldiers.
class Infantry : public CombatFixture {
protected:
    // One update step: the clock moves past the 30 ms the update waits for.
    void Step() {
        Advance(40.0);
        UpdateInfantry();
    }
};

TEST_F(Infantry, TheFormationPutsTwoArmiesFacingEachOtherInsideTheWorld) {
    InfantryCount = INFANTRY_RECORD_COUNT;
    InfantryPlaced = 0;
    UpdateInfantry();
    EXPECT_EQ(InfantryPlaced, 1);
    const int32_t half = INFANTRY_RECORD_COUNT / 2;
    // The starting values lie far outside the world, so the first soldier of each team replaces
    // them.
    float minZ[2] = {1e9f, 1e9f}, maxZ[2] = {-1e9f, -1e9f};
    for (int32_t i = 0; i < INFANTRY_RECORD_COUNT; ++i) {
        const InfantryRecord& s = g_world.m_infantry[i];
        const int team = i < half ? 0 : 1;
        ASSERT_EQ(s.m_iTeam, team) << i;
        ASSERT_EQ(s.m_iState, INFANTRY_ADVANCING) << i;
        // Headings follow atan2(dx, dz): 0 looks along +z and 180 along -z. The army at the larger
        // z therefore looks down at the other one.
        ASSERT_EQ(s.m_fHeading, team == 0 ? 180.0f : 0.0f) << i;
        ASSERT_EQ(s.m_bSeen, 1) << i;
        ASSERT_GT(s.m_vPosition[0], -2048.0f);
        ASSERT_LT(s.m_vPosition[0], 2048.0f);
        minZ[team] = std::min(minZ[team], s.m_vPosition[2]);
        maxZ[team] = std::max(maxZ[team], s.m_vPosition[2]);
    }
    // The first soldier of each army stands at the corner of its first block.
    EXPECT_FLOAT_EQ(g_world.m_infantry[0].m_vPosition[0], -150.0f);
    EXPECT_FLOAT_EQ(g_world.m_infantry[0].m_vPosition[2], 75.0f);
    // Red's counters start again after the soldier at half took his spot.
    EXPECT_FLOAT_EQ(g_world.m_infantry[half + 1].m_vPosition[0], -150.0f);
    EXPECT_FLOAT_EQ(g_world.m_infantry[half + 1].m_vPosition[2], -525.0f);
    // Neighbours in a row stand 5 apart on x: -150 + 5 = -145.
    EXPECT_FLOAT_EQ(g_world.m_infantry[half + 2].m_vPosition[0], -145.0f);
    // Blue stands north of red with open ground between them.
    EXPECT_GT(minZ[0], maxZ[1]);
    EXPECT_GE(minZ[1], -2048.0f);
    EXPECT_LE(maxZ[0], 2048.0f);
}

TEST_F(Infantry, AnyCountIsBoundedByTheTableAndTinyArmiesHaveNobodyToFace) {
    const int32_t counts[] = {-5, 0, 1, 2, 3, 7000, 1000000};
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    for (int32_t count : counts) {
        InfantryCount = count;
        InfantryPlaced = 0;
        // The first step lays out the armies because InfantryPlaced is 0; the second runs with the
        // soldiers already in place.
        Step();
        Step();
        const int32_t used = ActiveInfantryCount();
        EXPECT_GE(used, 0) << count;
        EXPECT_LE(used, INFANTRY_RECORD_COUNT) << count;
        // Half of 1 is 0 in whole numbers, so a lone soldier has no opposing half and his target
        // stays -1. With 2 soldiers each half holds one, and soldier 0 can only pick 1.
        if (count == 1) {
            EXPECT_EQ(g_world.m_infantry[0].m_iTarget, -1);
        }
        if (count == 2) {
            EXPECT_EQ(g_world.m_infantry[0].m_iTarget, 1);
        }
    }
}

TEST_F(Infantry, SoldiersFaceAnEnemyAndWalkTowardsIt) {
    Soldier(0, 0, 0, 0, 100);
    Soldier(1, 1, 0, 0, 0);
    Soldier(2, 0, 50, 0, 50);
    Soldier(3, 1, 100, 0, 50);
    // The halves go by index: 0 and 1 against 2 and 3. The team numbers given above alternate, so
    // the target check below rests on the index and not on the team.
    InfantryCount = 4;
    const float start0 = g_world.m_infantry[0].m_vPosition[2];
    for (int i = 0; i < 20; ++i) Step();
    const InfantryRecord& blue = g_world.m_infantry[0];
    EXPECT_GE(blue.m_iTarget, 2);  // someone of the other half
    const InfantryRecord& target = g_world.m_infantry[blue.m_iTarget];
    const float toTarget =
        std::atan2(target.m_vPosition[0] - blue.m_vPosition[0], target.m_vPosition[2] - blue.m_vPosition[2]);
    // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder turns -90 into 270, the
    // range headings use.
    float expected = std::fmod(toTarget * 57.29578f + 360.0f, 360.0f);
    // The heading is in whole degrees, so up to one degree is cut off, and both soldiers may have
    // moved a little since it was set.
    EXPECT_NEAR(blue.m_fHeading, expected, 1.5f);
    EXPECT_NE(blue.m_vPosition[2], start0);  // it moved
    // About 40 ms / 300 per step, along its heading.
    const float moved = std::abs(blue.m_vPosition[2] - start0) + std::abs(blue.m_vPosition[0]);
    // 20 steps of 40 / 300 make about 2.7 units. The sum of the two axis distances can exceed that
    // by a factor of 1.41 at most, about 3.8, which stays below 4.
    EXPECT_GT(moved, 1.0f);
    EXPECT_LT(moved, 4.0f);
}

TEST_F(Infantry, UpdatesWaitThirtyMillisecondsAndCapTheirStep) {
    Soldier(0, 0, 0, 0, 100);
    Soldier(1, 1, 0, 0, 0);
    Advance(20.0);
    // Sets the last update 20 ms back, below the 30 ms wait, so the call must leave the soldier
    // where he is.
    InfantryUpdateTime = WorldNow() - 20.0;
    UpdateInfantry();
    EXPECT_EQ(g_world.m_infantry[0].m_vPosition[2], 100.0f);
    Advance(5000.0);  // counts as 100 ms
    UpdateInfantry();
    const float moved = 100.0f - g_world.m_infantry[0].m_vPosition[2];
    // A capped step of 100 ms moves between 100 / 320 = 0.3125 and 100 / 300 = 0.333 units.
    // Without the cap, 5 s would carry him more than 15.
    EXPECT_GT(moved, 100.0f / 320.0f - 0.01f);
    EXPECT_LT(moved, 100.0f / 300.0f + 0.01f);
}

TEST_F(Infantry, SoldiersFireLasersOnceThePhysicsHasSettled) {
    InfantryCount = INFANTRY_RECORD_COUNT;
    InfantryPlaced = 0;
    // Ten steps before the pass count is raised must produce no shots; the same ten steps
    // afterwards must.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(ProjectilesInUse(), 0);
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    for (int i = 0; i < 10; ++i) Step();
    int lasers[2] = {0, 0};
    for (const Projectile& p : g_world.m_projectiles) {
        if (!p.m_bInUse) continue;
        ASSERT_TRUE(p.m_iKind == PROJECTILE_LASER_TEAM0 || p.m_iKind == PROJECTILE_LASER_TEAM1);
        // The two laser kinds are consecutive, so the team number added to the first gives the
        // kind.
        EXPECT_EQ(p.m_iKind, PROJECTILE_LASER_TEAM0 + p.m_iTeam);
        EXPECT_EQ(p.m_iShooter, -1);
        EXPECT_FLOAT_EQ(p.m_fSpeed, INFANTRY_LASER_SPEED);
        ++lasers[p.m_iTeam];
    }
    EXPECT_GT(lasers[0], 0);
    EXPECT_GT(lasers[1], 0);
}

TEST_F(Infantry, ARobotHaltsSoldiersNearItAndRunsOverThoseItTouches) {
    Soldier(0, 1, 0, 0, 0);
    Soldier(1, 1, 6, 0, 0);
    Soldier(2, 0, 0, 0, 3);
    Soldier(3, 0, 500, 0, 500);
    CRobot& robot = Robot(4, 0, 0, 0, 0);
    robot.m_fSpeed = 50.0f;
    PlayerRobotIndex = 4;  // the player's robot always takes part
    Step();
    // The index is a global, so it is put back once the step is done.
    PlayerRobotIndex = -1;
    // A soldier who neither advances nor stands halted has been run over; which of the dead states
    // he ends in is left open.
    EXPECT_NE(g_world.m_infantry[0].m_iState, INFANTRY_ADVANCING);
    EXPECT_NE(g_world.m_infantry[0].m_iState, INFANTRY_HALTED);
    EXPECT_EQ(g_world.m_infantry[1].m_iState, INFANTRY_HALTED);
    // Soldier 2 is of the robot's own team and 3 units away: he is run over as well but earns no
    // point.
    EXPECT_NE(g_world.m_infantry[2].m_iState, INFANTRY_ADVANCING);
    EXPECT_NE(g_world.m_infantry[2].m_iState, INFANTRY_HALTED);
    EXPECT_EQ(g_world.m_infantry[3].m_iState, INFANTRY_ADVANCING);
    EXPECT_EQ(robot.m_iPoints, 1);  // only the enemy soldier scores
}

// The run-over's reach measured in all three axes, right up to its edges; the
// robot's other soldiers far away change nothing for the one under test.
TEST_F(Infantry, HaltingAndRunOverRangesHoldAtTheirEdgesInEveryDirection) {
    enum Outcome { WALKS, HALTS, RUN_OVER };
    struct Case {
        float dx, dy, dz;
        int32_t chassis;
        Outcome outcome;  // what becomes of an advancing enemy soldier
    };
    // Halting reaches just under 8: 5.6 on two axes is 7.92 and halts, 5.7 is 8.06 and does not.
    // The offset 3.5, 3, 1 is 4.72 long and only halts, but would be 3.64 and a run-over if height
    // were left out. A hovercraft still runs over at 7.5.
    const Case cases[] = {
        {7.99f, 0, 0, 0, HALTS},     {8.0f, 0, 0, 0, WALKS},       {0, -7.99f, 0, 0, HALTS},
        {0, 0, 8.01f, 0, WALKS},     {5.6f, 0, -5.6f, 0, HALTS},   {5.7f, 0, 5.7f, 0, WALKS},
        {-4.49f, 0, 0, 0, RUN_OVER}, {3.5f, 3.0f, 1.0f, 0, HALTS}, {0, 0, 7.5f, HOVERCRAFT_CHASSIS_MODEL, RUN_OVER},
    };
    for (const Case& c : cases) {
        // The cases share one world, so robots and soldiers are reset before each.
        for (CRobot& r : g_world.m_robots) r = CRobot{};
        for (InfantryRecord& soldier : g_world.m_infantry) soldier = InfantryRecord{};
        InfantryCount = 0;
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.dz << " chassis " << c.chassis);
        for (int32_t i = 0; i < 40; ++i) Soldier(i, 1, 300.0f + float(i), 0, 300.0f);
        // The tested soldier stands away from the origin, so a range taken from plain coordinates
        // and not from differences would show.
        Soldier(40, 1, 100.0f, 10.0f, -50.0f);
        CRobot& robot = Robot(4, 0, 100.0f + c.dx, 10.0f + c.dy, -50.0f + c.dz);
        robot.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel = c.chassis;
        PlayerRobotIndex = 4;
        Step();
        PlayerRobotIndex = -1;
        const uint8_t state = g_world.m_infantry[40].m_iState;
        EXPECT_EQ(state == INFANTRY_ADVANCING ? WALKS : state == INFANTRY_HALTED ? HALTS : RUN_OVER, c.outcome);
        EXPECT_EQ(robot.m_iPoints, c.outcome == RUN_OVER ? 1 : 0);
        for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(g_world.m_infantry[i].m_iState, INFANTRY_ADVANCING) << i;
    }
}

TEST_F(Infantry, RespawningRevivesTheFirstDeadSoldierOfTheTeamsHalf) {
    // Soldiers 0 to 2 form the half of team 0, and 3 to 5 that of team 1.
    for (int i = 0; i < 6; ++i) Soldier(i, i < 3 ? 0 : 1, 0, 0, 0);
    SpawnInfantry(10, 0, 10, 1);  // all alive: nothing happens
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_world.m_infantry[i].m_vPosition[0], 0.0f);

    g_world.m_infantry[3].m_iState = INFANTRY_DEAD;  // index half: team 1
    g_world.m_infantry[4].m_iState = INFANTRY_DEAD;
    g_world.m_infantry[1].m_iState = INFANTRY_GIBBED;  // never reused
    SpawnInfantry(10, 0, 20, 1);
    EXPECT_EQ(g_world.m_infantry[3].m_iState, INFANTRY_ADVANCING);
    EXPECT_EQ(g_world.m_infantry[3].m_vPosition[0], 10.0f);
    EXPECT_EQ(g_world.m_infantry[3].m_vPosition[2], 20.0f);
    // One call revives one soldier, the lowest dead index first, so 4 has to wait.
    EXPECT_EQ(g_world.m_infantry[4].m_iState, INFANTRY_DEAD);
    SpawnInfantry(10, 0, 20, 0);
    EXPECT_EQ(g_world.m_infantry[1].m_iState, INFANTRY_GIBBED);
    SpawnInfantry(10, 0, 20, 7);  // no such team
}

TEST_F(Infantry, KillingIgnoresIndicesOutsideTheTable) {
    // These are the nearest invalid indices on either side: -1, and the table size, one past the
    // last record.
    KillInfantry(-1, 0, 0, 0, 0, 0);
    KillInfantry(INFANTRY_RECORD_COUNT, 1, 1, 0, 0, 0);
    Soldier(5, 0, 0, 0, 0);
    KillInfantry(5, 0, 1, 0, 0, 0);
    EXPECT_EQ(g_world.m_infantry[5].m_iState, INFANTRY_GIBBED);
}

TEST_F(Infantry, WithHumansSwitchedOffNothingIsPlacedOrMoved) {
    ConsoleVariables[GV_O_HUMANS].value = 0.0f;
    InfantryCount = INFANTRY_RECORD_COUNT;
    InfantryPlaced = 0;
    Step();
    EXPECT_EQ(InfantryPlaced, 0);
    // Placement would have given soldier 0 team 0, so -1 shows that his record was never written.
    EXPECT_EQ(g_world.m_infantry[0].m_iTeam, -1);
}

}  // namespace
