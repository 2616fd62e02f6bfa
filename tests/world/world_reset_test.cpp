// The two resets: the main menu's display and the start of a game.
#include <gtest/gtest.h>

#include "base/console_variables.h"
#include "world/gang.h"
#include "world/world_objects.h"
#include "world_fixture.h"

namespace {

// Dirty fills the world with leftovers and ExpectUnitsEmpty checks that a reset removed them. The
// two belong together: a value checked below proves something only if Dirty first set it to
// something else.
class WorldResets : public WorldFixture {
protected:
    // Units, shots and pools as a game leaves them.
    void Dirty() {
        ConsoleVariables[GV_WORLDSPEED].value = 42.0f;
        for (CActor& actor : g_world.m_actors) {
            actor.m_bInUse = 1;
            actor.m_iOrder = ORDER_ATTACK;
            actor.m_iGang = 2;
            actor.m_Items[3].item = 5;
        }
        for (CVehicle& vehicle : g_world.m_vehicles) vehicle.m_bInUse = 1;
        for (CRobot& robot : g_world.m_robots) robot.m_bInUse = 1;
        // One slot far up each pool is marked, so a reset that clears only the beginning is
        // noticed.
        g_world.m_projectiles[1999].m_bInUse = 1;
        g_world.m_reserved[49].inUse = 1;
        g_world.m_reserved[49].scale = 0.0f;
        g_world.m_debris[199].inUse = 1;
        g_world.m_decals[249].active = 1;
        for (CGang& gang : g_world.m_gangs) {
            // Both resets must overwrite this red value for the gangs with fixed colours and keep
            // it for gang 6.
            gang.colour[0] = 0.25f;
            gang.money = 900;
            gang.hqX = gang.hqY = 20.0f;
        }
    }
    // A game has its robots (0 .. RobotCount - 1) in the world; the menu none.
    void ExpectUnitsEmpty(bool robotsInGame = false) {
        for (const CActor& actor : g_world.m_actors) {
            EXPECT_EQ(actor.m_bInUse, 0);
            EXPECT_EQ(actor.m_iOrder, ORDER_NONE);
            EXPECT_EQ(actor.m_iGang, -1);
            EXPECT_EQ(actor.m_Items[3].item, -1);
        }
        for (const CVehicle& vehicle : g_world.m_vehicles) EXPECT_EQ(vehicle.m_bInUse, 0);
        for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i) {
            // With RobotCount at 10 and robotsInGame set, robots 0 to 9 must be in use and the
            // others not.
            EXPECT_EQ(g_world.m_robots[i].m_bInUse, robotsInGame && i < RobotCount ? 1 : 0) << i;
        }
        EXPECT_EQ(g_world.m_projectiles[1999].m_bInUse, 0);
        EXPECT_EQ(g_world.m_reserved[49].inUse, 0);
        // The scale of an emptied slot returns to 1, not to 0.
        EXPECT_EQ(g_world.m_reserved[49].scale, 1.0f);
        EXPECT_EQ(g_world.m_debris[199].inUse, 0);
        EXPECT_EQ(g_world.m_decals[249].active, 0);
        EXPECT_FLOAT_EQ(ConsoleVariables[GV_WORLDSPEED].value, 500.0f);
        // Gangs 0 to 5 get their colours; gang 6 keeps its own.
        EXPECT_EQ(g_world.m_gangs[0].colour[2], 1.0f);
        EXPECT_EQ(g_world.m_gangs[1].colour[0], 1.0f);
        EXPECT_FLOAT_EQ(g_world.m_gangs[4].colour[0], 0.980392f);
        EXPECT_EQ(g_world.m_gangs[6].colour[0], 0.25f);
    }
};

TEST_F(WorldResets, TheMainMenuDisplayEmptiesThePools) {
    Dirty();
    ResetWorld();
    ExpectUnitsEmpty();
    EXPECT_TRUE(ConsoleHas("Main Menu Display Loaded..."));
    EXPECT_TRUE(ConsoleHas("# Of Actors: 0"));
    EXPECT_TRUE(ConsoleHas("# Of Vehicles: 0"));
    // The main menu leaves the gangs' state alone.
    EXPECT_EQ(g_world.m_gangs[3].money, 900);
}

// SpawnAll must do all that the menu's reset does and also clear the gangs' money and
// headquarters, refill the bases and lift the pause and game-over flags.
TEST_F(WorldResets, AGameStartsWithEmptyGangsFullBasesAndHireableGangsters) {
    Dirty();
    g_engine.m_paused = 1;
    g_engine.m_gameOver = 1;  // the last online game's end
    // A count below the pool's size lets the check see both the robots in the game and the empty
    // slots after them.
    RobotCount = 10;
    SpawnAll();
    ExpectUnitsEmpty(true);
    for (const CGang& gang : g_world.m_gangs) {
        EXPECT_EQ(gang.money, 0);
        EXPECT_EQ(gang.hqX, 0.0f);
        // A gang starts with its eliminated flag set, along with no money and no headquarters.
        EXPECT_EQ(gang.eliminated, 1);
    }
    for (float health : TeamBaseHealth) EXPECT_EQ(health, BASE_FULL_HEALTH);
    for (const GangMember& row : HireableGangsters.rows) EXPECT_EQ(row.used, 1);
    EXPECT_GE(PlayerRobotIndex, 0);
    EXPECT_LT(PlayerRobotIndex, WORLD_ROBOT_COUNT);
    // RobotCount is global, so it is put back for later tests, but only after ExpectUnitsEmpty has
    // read it.
    RobotCount = WORLD_ROBOT_COUNT;
    EXPECT_EQ(ControlledActor, nullptr);
    EXPECT_EQ(g_engine.m_paused, 0);
    EXPECT_EQ(g_engine.m_gameOver, 0);
    EXPECT_TRUE(ConsoleHas("CGameWorld::[Spawn Completed]"));
}

}  // namespace
