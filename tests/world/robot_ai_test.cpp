// The robot tick: target search, waypoint paths and their following, the Lua
// callback and its driving answers, the target message, the warm-up count, and
// the weapons fired through UsePart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>

#include "devices/lua_engine.h"
#include "game/world_outputs.h"
#include "robot_fixture.h"
#include "world/grid_paths.h"

namespace {

using RobotAI = RobotFixture;

TEST_F(RobotAI, TheNearestEnemyIsFoundAmongLiveRobotsOfTheOtherTeam) {
    Live(0, 0, 0.0f, 0.0f);
    Live(1, 0, 5.0f, 0.0f);   // own team: skipped
    Live(2, 1, 50.0f, 0.0f);  // tie with 3: the lower index wins
    Live(3, 1, -50.0f, 0.0f);
    Live(4, 1, 20.0f, 0.0f).m_bInUse = 0;  // destroyed: skipped
    EXPECT_EQ(FindNearestEnemyRobot(0, 0, 0.0f, 105.0f, 0.0f), 2);
    Live(5, 1, 0.0f, 30.0f);
    EXPECT_EQ(FindNearestEnemyRobot(0, 0, 0.0f, 105.0f, 0.0f), 5);
    // From team 1's side, robot 5 itself is skipped.
    EXPECT_EQ(FindNearestEnemyRobot(1, 5, 0.0f, 105.0f, 30.0f), 0);
    EXPECT_EQ(FindNearestEnemyRobot(0, 0, 99999.0f, 0.0f, 0.0f), -1);  // none within 9999
    for (int i = 2; i <= 5; ++i) g_world.m_robots[i].m_bInUse = 0;
    EXPECT_EQ(FindNearestEnemyRobot(0, 0, 0.0f, 0.0f, 0.0f), -1);
}

TEST_F(RobotAI, WaypointsMakePathsOnlyToOpenCellsAndTheStopPointClearsThem) {
    CRobot& r = Live(0, 0, 0.0f, 0.0f);
    SetRobotWaypoint(&r, 80.0f, GROUND, 40.0f);
    ASSERT_NE(r.m_pPath, nullptr);
    EXPECT_EQ(r.m_iPathState, ROBOT_PATH_FOLLOWING);
    EXPECT_EQ(r.m_iPathNode, 1);
    const GridPath& path = *r.m_pPath;
    EXPECT_NEAR(path.worldPoints[size_t(path.pointCount)].x, 80.0f, 0.01f);
    SetRobotWaypoint(&r, -99.0f, 1.0f, 2.001f);
    EXPECT_EQ(r.m_pPath, nullptr);
    EXPECT_EQ(r.m_iPathState, ROBOT_PATH_NONE);

    struct Case {
        const char* name;
        float x, z;
        bool blocked;
        int32_t warmUp;
    } refused[] = {
        {"own cell", 1.0f, -1.0f, false, 5},
        {"blocked goal", 80.0f, 40.0f, true, 5},
        {"before the first frame", 80.0f, 40.0f, false, 0},
    };
    for (const Case& c : refused) {
        g_city.walkability.cells[RobotCellOf(c.x) * 512 + RobotCellOf(c.z)] = c.blocked ? BLOCKED : WALKABLE;
        PhysicsPassCount = c.warmUp;
        SetRobotWaypoint(&r, c.x, GROUND, c.z);
        EXPECT_EQ(r.m_pPath, nullptr) << c.name;
        g_city.walkability.cells[RobotCellOf(c.x) * 512 + RobotCellOf(c.z)] = WALKABLE;
    }
}

TEST_F(RobotAI, ThePathNeverLeadsBackThroughTheCellJustLeft) {
    CRobot& r = Live(0, 0, 0.0f, 0.0f);
    r.m_iPrevCellX = r.m_iCellX + 1;
    r.m_iPrevCellZ = r.m_iCellZ;
    SetRobotWaypoint(&r, 40.0f, GROUND, 0.0f);
    ASSERT_NE(r.m_pPath, nullptr);
    for (const Vec2& cell : r.m_pPath->gridPoints) {
        EXPECT_FALSE(int(cell.x) == r.m_iPrevCellX && int(cell.y) == r.m_iPrevCellZ);
    }
    EXPECT_EQ(g_city.walkability.cells[r.m_iPrevCellX * 512 + r.m_iPrevCellZ], WALKABLE);  // restored
}

TEST_F(RobotAI, ARobotFollowsItsPathPointByPointAndStopsAtTheEnd) {
    CRobot& r = Live(0, 0, 0.0f, 0.0f);
    RobotCount = 1;
    SetRobotWaypoint(&r, 64.0f, GROUND, 48.0f);
    ASSERT_NE(r.m_pPath, nullptr);
    const std::vector<Vec3> points = r.m_pPath->worldPoints;
    int32_t lastNode = r.m_iPathNode;
    int frames = 0;
    // The robot stands on whichever point it drives to; the tick advances it.
    while (r.m_pPath && frames < 2000) {
        r.m_vPosition = points[size_t(r.m_iPathNode)];
        RobotAITick();
        if (r.m_pPath) {
            EXPECT_GE(r.m_iPathNode, lastNode);
            EXPECT_LE(r.m_iPathNode, lastNode + 1);
            lastNode = r.m_iPathNode;
        }
        ++frames;
    }
    EXPECT_EQ(r.m_pPath, nullptr);
    EXPECT_EQ(r.m_iPathState, ROBOT_PATH_NONE);
    EXPECT_EQ(lastNode, int32_t(points.size()) - 1);
}

// The script steers towards the path's last point, so a robot often drives past
// points without touching the one it heads for. It then goes on from the furthest
// point it reaches instead of chasing a point left behind for ever.
TEST_F(RobotAI, ARobotThatSkipsPointsGoesOnFromTheFurthestItReaches) {
    struct Case {
        const char* name;
        int32_t standOn;  // -1: the path's last point
        bool ends;
    } cases[] = {
        {"a point in the middle", 4, false},
        {"the last point", -1, true},
    };
    for (const Case& c : cases) {
        CRobot& r = Live(0, 0, 0.0f, 0.0f);
        RobotCount = 1;
        SetRobotWaypoint(&r, 96.0f, GROUND, 40.0f);
        ASSERT_NE(r.m_pPath, nullptr) << c.name;
        ASSERT_GT(r.m_pPath->pointCount, 6) << c.name;
        const int32_t standOn = c.standOn < 0 ? r.m_pPath->pointCount : c.standOn;
        r.m_vPosition = r.m_pPath->worldPoints[size_t(standOn)];
        const int32_t reachedBefore = RobotPathPointsReached;
        for (int frame = 0; frame < 200 && r.m_pPath && r.m_iPathNode == 1; ++frame) RobotAITick();
        EXPECT_EQ(RobotPathPointsReached, reachedBefore + 1) << c.name;
        if (c.ends) {
            EXPECT_EQ(r.m_pPath, nullptr) << c.name;
        } else {
            ASSERT_NE(r.m_pPath, nullptr) << c.name;
            EXPECT_EQ(r.m_iPathNode, standOn + 1) << c.name;
        }
    }
}

TEST_F(RobotAI, TheAIWaitsForTheWarmUpAndLeavesThePlayerAlone) {
    CRobot& r = Live(0, 0, 0.0f, 0.0f);
    RobotCount = 1;
    SetRobotWaypoint(&r, 64.0f, GROUND, 48.0f);
    const Vec3 first = r.m_pPath->worldPoints[1];
    r.m_vPosition = first;
    PhysicsPassCount = 0;
    for (int i = 0; i < 100; ++i) RobotAITick();
    EXPECT_EQ(r.m_iPathNode, 1);  // no AI before the count passes 100
    EXPECT_EQ(PhysicsPassCount, 100);
    PlayerRobotIndex = 0;
    for (int i = 0; i < 100; ++i) RobotAITick();
    EXPECT_EQ(r.m_iPathNode, 1);  // nor for the player's robot
    // The count stands still while a menu holds the world.
    g_engine.m_gui.m_menuActive = 1;
    RobotAITick();
    EXPECT_EQ(PhysicsPassCount, 200);
    g_engine.m_gui.m_menuActive = 0;
}

struct DriverAnswer {
    int32_t robot;
    float steering, throttle;
    uint8_t handBrake, reverse;
};
std::vector<DriverAnswer> g_answers;
void RecordAnswer(int32_t robot, float steering, float throttle, uint8_t handBrake, uint8_t reverse) {
    g_answers.push_back({robot, steering, throttle, handBrake, reverse});
}

class RobotScript : public RobotFixture {
protected:
    void SetUp() override {
        RobotFixture::SetUp();
        char pattern[] = "/tmp/bx_robot_script_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::filesystem::create_directories("data/scripts");
        g_answers.clear();
        RobotDriverInput = RecordAnswer;
        InstallRobotScriptHooks();
    }
    void TearDown() override {
        CLuaEngine::Close(&g_lua);
        RobotDriverInput = CHavok::SetDriverInput;
        SetLuaWorldHooks(LuaWorldHooks{});
        ASSERT_EQ(chdir("/"), 0);
        std::filesystem::remove_all(dir);
        RobotFixture::TearDown();
    }
    void StartScript(const char* text) {
        std::ofstream("data/scripts/ArtificialIntelligence_Base.lua") << text;
        CLuaEngine::Init(&g_lua);
        ASSERT_NE(g_lua, nullptr);
    }
    static double Global(const char* name) {
        lua_getglobal(g_lua, name);
        double value = lua_tonumber(g_lua, -1);
        lua_pop(g_lua, 1);
        return value;
    }
    std::string dir;
};

TEST_F(RobotScript, TheCallbackIsToldTheRobotsStateAndItsAnswersReachTheVehicle) {
    StartScript(
        "Calls = 0\n"
        "function GeneralAICallback(message, robot, pathPoint, pointCount, target, angle)\n"
        "  Calls = Calls + 1\n"
        "  Message, Robot, PathPoint, PointCount, Target, Angle = message, robot, pathPoint, pointCount, target, "
        "angle\n"
        "  if pathPoint < 0 then SetWaypoint(0, 160, robot) end\n"
        "  ReturnControllerState(0.25, -1, false, true, robot)\n"
        "  return 0\n"
        "end\n");
    CRobot& r = Live(2, 0, 0.0f, 0.0f);
    RobotCount = 3;
    const int top = lua_gettop(g_lua);
    for (int i = 0; i < 40 && Global("Calls") < 2; ++i) RobotAITick();
    ASSERT_GE(Global("Calls"), 2.0);
    EXPECT_EQ(lua_gettop(g_lua), top);
    EXPECT_EQ(Global("Robot"), 2.0);
    ASSERT_NE(r.m_pPath, nullptr);  // the script's SetWaypoint made a path
    EXPECT_EQ(Global("PathPoint"), double(r.m_iPathNode));
    EXPECT_EQ(Global("PointCount"), double(r.m_pPath->pointCount));
    // Facing +x with the waypoint straight along +z: a quarter turn.
    EXPECT_NEAR(Global("Angle"), 90.0, 0.5);
    EXPECT_EQ(Global("Target"), -1.0);
    ASSERT_FALSE(g_answers.empty());
    EXPECT_EQ(g_answers.back().robot, 2);
    EXPECT_FLOAT_EQ(g_answers.back().steering, 0.25f);
    EXPECT_FLOAT_EQ(g_answers.back().throttle, -1.0f);
    EXPECT_EQ(g_answers.back().handBrake, 0);
    EXPECT_EQ(g_answers.back().reverse, 1);
    // Robots outside the game get no driving.
    g_answers.clear();
    luaL_dostring(g_lua, "ReturnControllerState(1, 1, false, false, 5)");
    EXPECT_TRUE(g_answers.empty());
}

TEST_F(RobotAI, NoTargetIsToldOncePerChangeOfState) {
    Live(0, 0, 0.0f, 0.0f);
    Live(1, 0, 10.0f, 0.0f);
    RobotCount = 2;
    for (int i = 0; i < 60; ++i) RobotAITick();
    EXPECT_EQ(ConsoleCount("No Target for robot 0"), 1);
    EXPECT_EQ(ConsoleCount("No Target for robot 1"), 1);
    EXPECT_TRUE(g_shots.empty());
    // An enemy appears (far away, so nothing fires), then goes: told once more.
    Live(5, 1, 3000.0f, 3000.0f);
    for (int i = 0; i < 60; ++i) RobotAITick();
    EXPECT_EQ(g_world.m_robots[0].m_iTarget, 5);
    g_world.m_robots[5].m_bInUse = 0;
    for (int i = 0; i < 60; ++i) RobotAITick();
    EXPECT_EQ(ConsoleCount("No Target for robot 0"), 2);
}

TEST_F(RobotAI, ATargetOutsideThePoolIsNeverAimedAt) {
    // No enemy at all: a slot that keeps its old target must not aim at a row
    // outside the pool, so the aim stays as it was.
    CRobot& r = Live(0, 0, 0.0f, 0.0f);
    RobotCount = 1;
    for (int32_t bad : {WORLD_ROBOT_COUNT, 200, -7}) {
        for (int i = 0; i < 200; ++i) {
            r.m_iTarget = bad;
            r.m_Parts[0].m_fPitch = r.m_Parts[1].m_fPitch = 99.0f;
            RobotAITick();
            ASSERT_EQ(r.m_Parts[0].m_fPitch, 99.0f) << bad;
            ASSERT_EQ(r.m_Parts[1].m_fPitch, 99.0f) << bad;
        }
    }
    EXPECT_TRUE(g_shots.empty());
}

TEST_F(RobotAI, RobotsAimAtTheirTargetAndFireTheirWeaponInRange) {
    struct Case {
        int32_t weapon;
        int32_t kind;
        float speed;
    } cases[] = {{17, 0, 20.0f}, {18, 1, 10.0f}, {19, 3, 15.0f}};
    for (const Case& c : cases) {
        g_shots.clear();
        Live(0, 0, 0.0f, 0.0f, c.weapon == 19 ? 4 : 3, c.weapon);
        Live(1, 1, 100.0f, 0.0f, 7, 17);
        RobotCount = 1;  // only robot 0 ticks
        for (int i = 0; i < 3000 && g_shots.empty(); ++i) {
            Advance(20.0);
            RobotAITick();
        }
        ASSERT_FALSE(g_shots.empty()) << c.weapon;
        const RecordedShot& shot = g_shots.front();
        EXPECT_EQ(shot.kind, c.kind);
        EXPECT_FLOAT_EQ(shot.speed, c.speed);
        EXPECT_EQ(shot.team, 0);
        EXPECT_EQ(shot.shooter, 0);
        EXPECT_GT(shot.dx, 0.9f) << c.weapon;  // at the target along +x
        EXPECT_EQ(g_world.m_robots[0].m_iTarget, 1);
    }
    // Out of range: aimed, never fired.
    g_shots.clear();
    Live(0, 0, 0.0f, 0.0f);
    Live(1, 1, 500.0f, 0.0f);
    for (int i = 0; i < 500; ++i) {
        Advance(100.0);
        RobotAITick();
    }
    EXPECT_TRUE(g_shots.empty());
    EXPECT_EQ(g_world.m_robots[0].m_iTarget, 1);
}

TEST_F(RobotAI, UsePartKeepsEachWeaponsRefireIntervalAcrossSlots) {
    CRobot& r = Live(0, 0, 0.0f, 0.0f, 3, 18);
    r.m_Parts[0].m_iModel = 17;  // a machine gun in the chassis slot shares the interval
    UsePart(1, &r);
    ASSERT_EQ(g_shots.size(), 1u);
    Advance(40.0);
    UsePart(0, &r);  // the machine gun waits at least 50 ms after any shot
    EXPECT_EQ(g_shots.size(), 1u);
    Advance(15.0);
    UsePart(0, &r);
    EXPECT_EQ(g_shots.size(), 2u);
    UsePart(1, &r);  // the rocket launcher counts from the machine gun's shot
    Advance(999.0);
    UsePart(1, &r);
    EXPECT_EQ(g_shots.size(), 2u);
    Advance(2.0);
    UsePart(1, &r);
    EXPECT_EQ(g_shots.size(), 3u);

    UsePart(5, &r);
    UsePart(-1, &r);
    EXPECT_EQ(ConsoleCount("CRobot::UsePart[Bad part slot/type 5/-1, player 0]"), 1);
    EXPECT_EQ(ConsoleCount("CRobot::UsePart[Bad part slot/type -1/-1, player 0]"), 1);
    EXPECT_EQ(g_shots.size(), 3u);
}

TEST_F(RobotAI, ShotSoundsPlayAtTheRobot) {
    struct Case {
        int32_t weapon;
        const char* cue;
    } cases[] = {{17, "Fire_MachineGun1"}, {18, "Fire_Rocket"}, {19, "Cannon_Turret_Shot1"}};
    for (const Case& c : cases) {
        g_cues.clear();
        CRobot& r = Live(0, 0, 40.0f, -30.0f, c.weapon == 19 ? 4 : 3, c.weapon);
        Advance(2000.0);
        UsePart(1, &r);
        ASSERT_EQ(g_cues.size(), 1u);
        EXPECT_EQ(g_cues[0].name, c.cue);
        EXPECT_FLOAT_EQ(g_cues[0].x, 40.0f);
        EXPECT_FLOAT_EQ(g_cues[0].y, GROUND + 5.0f);
        EXPECT_FLOAT_EQ(g_cues[0].z, -30.0f);
    }
}

TEST_F(RobotAI, TheMuzzleAimFollowsHeadingYawAndPitch) {
    CRobot& r = Live(0, 0, 0.0f, 0.0f);
    r.m_vRotation.y = 90.0f;
    r.m_Parts[1].m_fYaw = 90.0f;
    r.m_Parts[1].m_fPitch = -90.0f;
    Vec3 muzzle, aim;
    GetRobotMuzzle(r, &muzzle, &aim);
    EXPECT_NEAR(aim.x, -1.0f, 1e-5f);    // yaw 180
    EXPECT_NEAR(aim.y, 1.0f, 1e-5f);     // pitch 0
    EXPECT_NEAR(muzzle.y, 1.0f, 1e-5f);  // no chassis model: the origin raised by 1
    // The cannon aims with the chassis slot.
    r.m_Parts[1].m_iModel = 19;
    r.m_Parts[0].m_fYaw = 0.0f;
    r.m_Parts[0].m_fPitch = 0.0f;
    GetRobotMuzzle(r, &muzzle, &aim);
    EXPECT_NEAR(aim.y, 0.0f, 1e-5f);
    EXPECT_NEAR(aim.z, -1.0f, 1e-5f);  // yaw 270
}

TEST_F(RobotAI, FlaresAreRationedInTimeAndNumber) {
    CRobot& r = Live(0, 0, 0.0f, 0.0f);
    r.m_iFlares = 2;
    LaunchFlare(&r);
    LaunchFlare(&r);
    EXPECT_EQ(g_shots.size(), 1u);
    EXPECT_EQ(g_shots[0].kind, 4);
    EXPECT_EQ(g_shots[0].team, -1);
    EXPECT_FLOAT_EQ(g_shots[0].y, GROUND + 10.0f);
    Advance(2501.0);
    LaunchFlare(&r);
    Advance(2501.0);
    LaunchFlare(&r);
    EXPECT_EQ(g_shots.size(), 2u);
    EXPECT_EQ(r.m_iFlares, 0);
}

}  // namespace
