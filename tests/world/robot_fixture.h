// The robots on flat ground at height 100 (every walkability cell open), the
// warm-up over, the chassis and weapon rows of the model table marked with their
// kinds (no files needed), and the weapons' shots and cues recorded.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "city/height_grid.h"
#include "physics/havok.h"
#include "world/robot_ai.h"
#include "world/robot_life.h"
#include "world/robot_model_table.h"
#include "world/robot_weapons.h"
#include "world/world_objects.h"
#include "world_fixture.h"

// Puts the robot tests on a known world and catches what the weapons send out. SetUp fills the
// globals and swaps the weapon outputs for two recorders, which append to g_shots and g_cues for
// the tests to read. Live then places robots in the pool one by one. TearDown puts the real
// outputs back and empties the pool before the base fixture cleans up.
struct RecordedShot {
    float x, y, z, dx, dy, dz, speed;
    int32_t kind, team, shooter;
};
struct RecordedCue {
    std::string name;
    float x, y, z;
};

// Inline gives the test files that include this header one shared list; it outlives a test, so
// SetUp empties it.
inline std::vector<RecordedShot> g_shots;
inline std::vector<RecordedCue> g_cues;

class RobotFixture : public WorldFixture {
protected:
    static constexpr float GROUND = 100.0f;

    void SetUp() override {
        WorldFixture::SetUp();
        // A byte fill, so it sets a height of 100 because each cell is one byte.
        std::memset(g_heightGrid.heights, int(GROUND), sizeof(g_heightGrid.heights));
        CityWalkability = &g_city.walkability;
        ResetConsoleVariables();
        g_engine.m_console.Reset();
        for (int row : {3, 4, 5, 7}) RobotModel[row].m_iKind = ROBOT_KIND_CHASSIS;
        for (int row : {17, 18, 19}) RobotModel[row].m_iKind = ROBOT_KIND_WEAPON;
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        ClearWorldObjectPositions();
        RobotCount = WORLD_ROBOT_COUNT;
        PlayerRobotIndex = -1;
        // Well past the 100 passes the robot AI waits for.
        PhysicsPassCount = 1000;
        g_shots.clear();
        g_cues.clear();
        RobotWeaponOutput = RobotWeaponOutputs{RecordShot, RecordCue};
        // A fixed seed makes runs that draw from rand repeatable.
        std::srand(7);
        Advance(100000.0);
    }
    void TearDown() override {
        RobotWeaponOutput = saved;
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        WorldFixture::TearDown();
    }

    // A live robot of a team at a point, its chassis and weapon in place.
    static CRobot& Live(int32_t index, int8_t team, float x, float z, int32_t chassis = 3, int32_t weapon = 17) {
        CRobot& r = g_world.m_robots[index];
        // Clears what an earlier robot in this record left, so a test can call Live again for the
        // same index.
        r = CRobot{};
        r.m_iIndex = index;
        r.m_iTeam = team;
        r.m_bInUse = 1;
        r.m_fArmor = r.m_fEnergy = ROBOT_FULL_ENERGY;
        r.m_Parts[0].m_iModel = chassis;
        r.m_Parts[1].m_iModel = weapon;
        r.m_fArrivalRadius = 2.1f;
        r.m_vPosition = Vec3{x, GROUND + 5.0f, z};
        // The cell must agree with the position set above.
        r.m_iCellX = RobotCellOf(x);
        r.m_iCellZ = RobotCellOf(z);
        return r;
    }

    static int ConsoleCount(const std::string& text) {
        int n = 0;
        for (int i = 0; i < CONSOLE_LINE_COUNT; ++i) {
            // A line counts once, however often it holds the text.
            if (std::string(g_engine.m_console.m_lines[i]).find(text) != std::string::npos) ++n;
        }
        return n;
    }

    static void RecordShot(CGameWorld*, float x, float y, float z, float dx, float dy, float dz, float speed,
                           int32_t kind, int32_t team, int32_t shooter) {
        // The values fill RecordedShot by position, so their order must follow its fields.
        g_shots.push_back({x, y, z, dx, dy, dz, speed, kind, team, shooter});
    }
    static void RecordCue(const char* name, float x, float y, float z) { g_cues.push_back({name, x, y, z}); }

    // Taken when the fixture object is built, before SetUp installs the recorders.
    RobotWeaponOutputs saved = RobotWeaponOutput;
};
