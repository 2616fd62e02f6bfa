/*
 * Runs small Lua scripts through the engine and checks what comes out in the game world, on the
 * console and in the caller's result. The fixture writes a script to disk, starts a Lua state on
 * it and points the world hooks at recorders, so a script's call ends as an entry in a global
 * vector that the test reads back. Vectors, hooks and console outlive a single test, so set-up
 * clears the vectors and installs the hooks before a script starts, and tear-down closes the state
 * before it resets the hooks. Scripts are run as chunks, or by function name through
 * CallScriptFunction, which gives 0 for success, 1 for an error and -1 for a function that was
 * never defined. The last test replaces the recorders with real physics vehicles.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <lua.hpp>
#include <string>
#include <vector>

#include "devices/lua_engine.h"
#include "devices/lua_engine_sandbox.h"
#include "engine_fixture.h"
#include "game/engine_startup.h"
#include "game/game_engine.h"
#include "physics/havok.h"

namespace {

struct DriverCall {
    int32_t slot;
    float steering, throttle;
    bool handBrake, reverse;
};
struct WaypointCall {
    int32_t robot;
    float x, y, z;
};

// The hooks are free functions with no context argument, so their records live at namespace scope.
// Tests that loop over cases clear them before each call, so that a count belongs to one call
// alone.
std::vector<DriverCall> g_driverCalls;
std::vector<WaypointCall> g_waypointCalls;

bool VehicleInSlot(int32_t slot) { return slot != 3; }  // slot 3 holds no vehicle
void SetDriverInput(int32_t slot, float steering, float throttle, bool handBrake, bool reverse) {
    g_driverCalls.push_back({slot, steering, throttle, handBrake, reverse});
}
// The two coordinates weigh differently, so swapping them would show: (10, 4) gives 10 * 0.5 + 4 =
// 9, while (4, 10) would give 12.
float GroundHeight(float x, float z) { return x * 0.5f + z; }
void SetRobotWaypoint(int32_t robot, float x, float y, float z) { g_waypointCalls.push_back({robot, x, y, z}); }

class LuaEngineTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The engine opens its script by a path relative to the working directory, so the process
        // must stand in the test's own folder before Init runs.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::filesystem::create_directories("data/scripts");
        g_engine.m_logging = 1;
        g_driverCalls.clear();
        g_waypointCalls.clear();
        // Five slots means indices 0 to 4. Slot 3 passes that range check and is turned down only
        // by VehicleInSlot, so both checks can be told apart.
        SetLuaWorldHooks(LuaWorldHooks{5, VehicleInSlot, SetDriverInput, GroundHeight, SetRobotWaypoint});
    }
    void TearDown() override {
        // Must accept a null state too, because the test that passes Init a null pointer never
        // starts one.
        CLuaEngine::Close(&state);
        SetLuaWorldHooks(LuaWorldHooks{});
        // Moves the process out of dir before the base class tears down.
        ASSERT_EQ(chdir("/"), 0);
        EngineFixture::TearDown();
    }

    // Init runs the script's top level, and the state must exist afterwards even when that script
    // fails. The ASSERT returns only from this helper, so the calling test goes on after a failure
    // here.
    void StartWith(const std::string& script) {
        WriteFile("data/scripts/ArtificialIntelligence_Base.lua", script);
        CLuaEngine::Init(&state);
        ASSERT_NE(state, nullptr);
    }

    // Runs a chunk as the script would; false when it raised an error.
    bool Run(const std::string& chunk) {
        // A failed load or call leaves one message on the Lua stack; the short circuit keeps pcall
        // from running after a failed load. ReportLuaError has to take that message off again, or
        // the height check below fails.
        int top = lua_gettop(state);
        bool ok = luaL_loadstring(state, chunk.c_str()) == 0 && lua_pcall(state, 0, 0, 0) == 0;
        if (!ok) ReportLuaError(state);
        EXPECT_EQ(lua_gettop(state), top);
        return ok;
    }

    // The console keeps its newest line at index 0, and older ones follow at rising indices.
    static std::string Newest() { return g_engine.m_console.m_lines[0]; }

    lua_State* state = nullptr;
};

// A wrong number of arguments is dropped without a Lua error, which is why Run succeeds in all
// four cases. The accepted case must stay last, because the checks after the loop read the call
// that it leaves behind.
TEST_F(LuaEngineTest, ControllerStateNeedsExactlyFiveArguments) {
    StartWith("");
    struct {
        const char* call;
        size_t calls;
    } cases[] = {
        {"ReturnControllerState(0.5, -1, true, false)", 0},
        {"ReturnControllerState(0.5, -1, true, false, 1, 9)", 0},
        {"ReturnControllerState()", 0},
        {"ReturnControllerState(0.5, -1, true, false, 1)", 1},
    };
    for (const auto& c : cases) {
        g_driverCalls.clear();
        ASSERT_TRUE(Run(c.call));
        EXPECT_EQ(g_driverCalls.size(), c.calls) << c.call;
    }
    ASSERT_EQ(g_driverCalls.size(), 1u);
    EXPECT_EQ(g_driverCalls[0].slot, 1);
    EXPECT_FLOAT_EQ(g_driverCalls[0].steering, 0.5f);
    EXPECT_FLOAT_EQ(g_driverCalls[0].throttle, -1.0f);
    EXPECT_TRUE(g_driverCalls[0].handBrake);
    EXPECT_FALSE(g_driverCalls[0].reverse);
}

// Rounding comes before the checks: 3.5 becomes 4 and passes over the empty slot, 2.9999 becomes 3
// and is dropped, 4.6 becomes 5 and is out of range, and -0.4 becomes 0. Numeric strings are
// converted, while other text and nil count as 0. NaN and values far beyond int32_t give no call,
// so they must be caught before any conversion to an integer.
TEST_F(LuaEngineTest, VehicleIndicesAreRoundedToNearestAndBoundsChecked) {
    StartWith("");
    // Ties go to the even neighbour; slot 3 holds no vehicle; five slots exist.
    struct {
        const char* index;
        int32_t slot;  // -1: no call
    } cases[] = {
        {"2.5", 2},    {"3.5", 4},     {"1.5", 2},     {"-0.4", 0},    {"-0.6", -1}, {"4.4", 4},
        {"4.6", -1},   {"'2'", 2},     {"' 1.7 '", 2}, {"'abc'", 0},   {"nil", 0},   {"0/0", -1},
        {"1e300", -1}, {"-1e300", -1}, {"3", -1},      {"2.9999", -1},
    };
    for (const auto& c : cases) {
        g_driverCalls.clear();
        // The index is pasted in as Lua source, so '2' arrives as a string and 0/0 is worked out
        // by Lua itself.
        ASSERT_TRUE(Run(std::string("ReturnControllerState(0, 0, nil, false, ") + c.index + ")"));
        if (c.slot < 0) {
            EXPECT_TRUE(g_driverCalls.empty()) << c.index;
        } else {
            // Fatal on purpose: the next line would read element 0 of an empty vector.
            ASSERT_EQ(g_driverCalls.size(), 1u) << c.index;
            EXPECT_EQ(g_driverCalls[0].slot, c.slot) << c.index;
        }
    }
}

// In Lua only nil and false are false, so 0, the empty string and an empty table all set a flag,
// unlike in C. The first two arguments check number conversion along the way: '0.25' becomes 0.25,
// and the text 'x' becomes 0 without an error.
TEST_F(LuaEngineTest, FlagsFollowLuaTruth) {
    StartWith("");
    struct {
        const char* flags;
        bool handBrake, reverse;
    } cases[] = {
        {"nil, false", false, false}, {"0, ''", true, true}, {"true, {}", true, true}, {"false, 1", false, true}};
    for (const auto& c : cases) {
        g_driverCalls.clear();
        ASSERT_TRUE(Run(std::string("ReturnControllerState('0.25', 'x', ") + c.flags + ", 0)"));
        ASSERT_EQ(g_driverCalls.size(), 1u) << c.flags;
        EXPECT_EQ(g_driverCalls[0].handBrake, c.handBrake) << c.flags;
        EXPECT_EQ(g_driverCalls[0].reverse, c.reverse) << c.flags;
        EXPECT_FLOAT_EQ(g_driverCalls[0].steering, 0.25f);
        EXPECT_FLOAT_EQ(g_driverCalls[0].throttle, 0.0f);
    }
}

// The script gives x, z and the robot, and the engine fills in y from the ground hook. Robots 0 to
// 63 are valid after rounding with ties to even: 62.5 becomes 62, -0.5 becomes 0, and 63.5 becomes
// 64, which is dropped.
TEST_F(LuaEngineTest, WaypointsGoOnTheGroundForRobotsInRange) {
    StartWith("");
    struct {
        const char* robot;
        int32_t index;
    } cases[] = {{"0", 0}, {"63", 63}, {"62.5", 62}, {"63.4", 63}, {"63.5", -1}, {"64", -1}, {"-1", -1}, {"-0.5", 0}};
    for (const auto& c : cases) {
        g_waypointCalls.clear();
        ASSERT_TRUE(Run(std::string("SetWaypoint(10, 4, ") + c.robot + ")"));
        if (c.index < 0) {
            EXPECT_TRUE(g_waypointCalls.empty()) << c.robot;
            continue;
        }
        ASSERT_EQ(g_waypointCalls.size(), 1u) << c.robot;
        EXPECT_EQ(g_waypointCalls[0].robot, c.index);
        EXPECT_FLOAT_EQ(g_waypointCalls[0].x, 10.0f);
        EXPECT_FLOAT_EQ(g_waypointCalls[0].y, 9.0f);  // the ground height at (10, 4)
        EXPECT_FLOAT_EQ(g_waypointCalls[0].z, 4.0f);
    }
}

// A coordinate or control value that is NaN or infinite raises an error in the script, and the
// message names the argument. A bad vehicle index is handled differently: it is ignored without an
// error.
TEST_F(LuaEngineTest, NonFiniteNumbersNeverReachTheWorld) {
    StartWith("");
    struct {
        const char* call;
        const char* reason;
    } cases[] = {
        {"SetWaypoint(0/0, 4, 1)", "SetWaypoint's x must be a finite number"},
        {"SetWaypoint(10, 1/0, 1)", "SetWaypoint's z must be a finite number"},
        {"SetWaypoint(-1/0, 4, 1)", "SetWaypoint's x must be a finite number"},
        {"ReturnControllerState(0/0, 0, false, false, 1)", "steering must be a finite number"},
        {"ReturnControllerState(0, -1/0, false, false, 1)", "throttle must be a finite number"},
    };
    for (const auto& c : cases) {
        g_waypointCalls.clear();
        g_driverCalls.clear();
        EXPECT_FALSE(Run(c.call)) << c.call;
        EXPECT_NE(Newest().find(c.reason), std::string::npos) << Newest();
        EXPECT_TRUE(g_waypointCalls.empty() && g_driverCalls.empty()) << c.call;
    }
    // Finite but far: kept within the world's extent.
    ASSERT_TRUE(Run("SetWaypoint(1e30, -1e30, 1)"));
    ASSERT_EQ(g_waypointCalls.size(), 1u);
    // The value is clamped to the limit itself with its sign kept, so an exact comparison is right
    // here.
    EXPECT_EQ(g_waypointCalls[0].x, LUA_WORLD_EXTENT);
    EXPECT_EQ(g_waypointCalls[0].z, -LUA_WORLD_EXTENT);
}

TEST_F(LuaEngineTest, StartUpPutsWaypointsOnTheTerrain) {
    // The ground hook is left null so that the height can come only from what InstallGroundHeight
    // puts there. The recorder GroundHeight would have answered 9 for (10, 4), not 150.
    SetLuaWorldHooks(LuaWorldHooks{5, VehicleInSlot, SetDriverInput, nullptr, SetRobotWaypoint});
    // With the whole grid at one value, the expected height does not depend on which cells lie
    // under the point.
    std::memset(g_engine.m_heightGrid.heights, 150, sizeof(g_engine.m_heightGrid.heights));
    InstallGroundHeight();
    StartWith("");
    ASSERT_TRUE(Run("SetWaypoint(10, 4, 2)"));
    ASSERT_EQ(g_waypointCalls.size(), 1u);
    EXPECT_FLOAT_EQ(g_waypointCalls[0].y, 150.0f);
    EXPECT_EQ(g_driverCalls.size(), 0u);
    ASSERT_TRUE(Run("ReturnControllerState(0.5, 1, false, false, 2)"));
    EXPECT_EQ(g_driverCalls.size(), 1u) << "the other hooks stay";
}

// With several arguments the last one is printed. A table is shown by its type name, and a call
// with no argument prints a hint instead of raising an error.
TEST_F(LuaEngineTest, LogMessagePrintsItsValueAndSurvivesOddOnes) {
    StartWith("");
    struct {
        const char* call;
        const char* line;
    } cases[] = {
        {"LogMessage('hello')", "CLuaEngine::[hello]"},
        {"LogMessage(42)", "CLuaEngine::[42]"},
        {"LogMessage(1, 'last')", "CLuaEngine::[last]"},
        {"LogMessage(true)", "CLuaEngine::[true]"},
        {"LogMessage({})", "CLuaEngine::[table]"},
        {"LogMessage(nil)", "CLuaEngine::[nil]"},
        {"LogMessage()", "CLuaEngine::[LogMessage needs a value to print]"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(c.call));
        EXPECT_EQ(Newest(), c.line) << c.call;
    }
}

TEST_F(LuaEngineTest, RandomLocationCallsBackWithTheGroundUnderTheCamera) {
    // The globals gx, gy and gz carry the arguments over to the second chunk, which runs in the
    // same state. The returned 7 is unwanted and must not stay on the stack, which Run checks.
    StartWith("function SetRandPosition(x, y, z) gx, gy, gz = x, y, z return 7 end\n");
    g_engine.m_camPos[0] = -20;  // stored negated
    g_engine.m_camPos[2] = -6;
    ASSERT_TRUE(Run("PickRandomLocationOnMap()"));
    // The camera's -20 and -6 turn into x = 20 and z = 6, and the ground there is 20 * 0.5 + 6 =
    // 16.
    ASSERT_TRUE(Run("assert(gx == 20 and gy == 16 and gz == 6)"));
}

TEST_F(LuaEngineTest, ScriptErrorsAreReportedAndNeverEndTheProcess) {
    StartWith(
        "function Broken() error('gears jammed') end\n"
        "function NoRandom() PickRandomLocationOnMap() end\n"
        "function Fine(a, b) result = a .. b return 1, 2 end\n");
    // Compared again after all three calls, so neither a failed call nor a surplus result may
    // leave anything on the stack.
    int top = lua_gettop(state);
    EXPECT_EQ(CallScriptFunction(state, "Broken", nullptr, 0, 1), 1);
    EXPECT_NE(Newest().find("ERROR! CLua::["), std::string::npos);
    EXPECT_NE(Newest().find("gears jammed"), std::string::npos);
    // Without SetRandPosition the error surfaces in the calling script.
    EXPECT_EQ(CallScriptFunction(state, "NoRandom", nullptr, 0, 0), 1);
    EXPECT_NE(Newest().find("ERROR! CLua::["), std::string::npos);
    // An argument with a null text is passed as its number, so the script joins 'robot ' and 5
    // into 'robot 5'.
    LuaArgument args[] = {{"robot ", 0}, {nullptr, 5}};
    // Fine returns two values while the caller asks for one.
    EXPECT_EQ(CallScriptFunction(state, "Fine", args, 2, 1), 0);
    EXPECT_EQ(lua_gettop(state), top);
    ASSERT_TRUE(Run("assert(result == 'robot 5')"));
}

TEST_F(LuaEngineTest, BrokenOrMissingScriptLeavesTheAIIdle) {
    // A script that does not compile defines none of its functions, yet the state stays usable.
    // Asking for the callback again must give the same -1.
    StartWith("function GeneralAICallback( this is not lua");
    EXPECT_NE(Newest().find("ERROR! CLua::["), std::string::npos) << Newest();
    EXPECT_EQ(CallScriptFunction(state, "GeneralAICallback", nullptr, 0, 1), -1);
    EXPECT_EQ(CallScriptFunction(state, "GeneralAICallback", nullptr, 0, 1), -1);
    CLuaEngine::Close(&state);
    std::filesystem::remove("data/scripts/ArtificialIntelligence_Base.lua");
    CLuaEngine::Init(&state);
    ASSERT_NE(state, nullptr);
    EXPECT_NE(Newest().find("cannot open"), std::string::npos) << Newest();
    ASSERT_TRUE(Run("LogMessage('still here')"));  // the game's functions remain
    EXPECT_EQ(CallScriptFunction(state, "GeneralAICallback", nullptr, 0, 1), -1);
}

// Reading an undefined global in Lua gives nil rather than an error, so a plain comparison finds
// out whether a name was left out.
TEST_F(LuaEngineTest, ScriptReachesOnlyTheLibrariesTheAINeeds) {
    StartWith("");
    // Nothing that runs programs, touches files, loads code or inspects the host.
    for (const char* absent :
         {"os", "io", "package", "debug", "require", "module", "dofile", "loadfile", "load", "loadstring"}) {
        ASSERT_TRUE(Run(std::string("assert(") + absent + " == nil)")) << absent;
    }
    for (const char* present : {"math.random", "string.format", "table.insert", "pairs", "pcall", "tostring"}) {
        ASSERT_TRUE(Run(std::string("assert(") + present + " ~= nil)")) << present;
    }
}

TEST_F(LuaEngineTest, EndlessOrGreedyScriptsAreStoppedAndCountedOnce) {
    // An endless loop at the top level ends start-up's run of the script.
    StartWith("while true do end");
    EXPECT_NE(Newest().find("instruction budget exhausted"), std::string::npos) << Newest();
    ASSERT_TRUE(Run("LogMessage('after the loop')"));
    CLuaEngine::Close(&state);
    // Catch swallows the budget error with pcall inside its own endless loop and must still be
    // ended. Greedy holds on to all it builds until memory runs out. Garbage drops 500,000 bytes
    // on each of its 20 calls, so it passes only if freed memory is given back. EmptyRep asks for
    // 2e9 copies of nothing, which costs time but no memory, and is refused.
    StartWith(
        "function Spin() while true do end end\n"
        "function Catch() while true do pcall(function() while true do end end) end end\n"
        "function Greedy() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end end\n"
        "function Garbage() local s = string.rep('y', 5e5) return #s end\n"
        "function EmptyRep() return #string.rep('', 2e9) end\n");
    struct {
        const char* name;
        int calls;
        int32_t result;
    } cases[] = {{"Spin", 10, 1}, {"Catch", 10, 1}, {"Greedy", 1, 1}, {"Garbage", 20, 0}, {"EmptyRep", 1, 1}};
    for (const auto& c : cases) {
        for (int i = 0; i < c.calls; i++)
            ASSERT_EQ(CallScriptFunction(state, c.name, nullptr, 0, 0), c.result) << c.name;
        EXPECT_LE(LuaMemoryInUse(state), LUA_MEMORY_LIMIT) << c.name;
    }
    EXPECT_LT(LuaMemoryInUse(state), LUA_MEMORY_LIMIT / 2 + LUA_CALL_ALLOCATION);
    // Each failing function is shown the first time and at its tenth failure.
    EXPECT_EQ(LuaErrorCount("Spin", "instruction budget exhausted"), 10);
    int shown = 0;
    // Walks from the newest line back to the one that announced the second script, so the error of
    // the first script is not counted. It relies on that line still being held by the console. A
    // find result of 0 means that the line starts with the text, and each match adds 1.
    for (int i = 0; std::string(g_engine.m_console.m_lines[i]).find("CLua::[Loading") != 0; i++)
        shown += std::string(g_engine.m_console.m_lines[i]).find("ERROR! CLua::[") == 0;
    EXPECT_EQ(shown, 6) << "Spin and Catch: once, then once more with the count; Greedy and EmptyRep once";
    ASSERT_TRUE(Run("LogMessage('still running')"));
}

TEST_F(LuaEngineTest, InitWithoutAStatePointerOnlyReports) {
    CLuaEngine::Init(nullptr);
    EXPECT_EQ(Newest(),
              "CLua::[ERROR! Loading Lua script 'data\\scripts\\ArtificialIntelligence_Base.lua' (NULL PARM)]");
}

TEST_F(LuaEngineTest, ShippedScriptWandersAndSteers) {
    std::string script = ReadFile(std::string(BX_SOURCE_DIR) + "/data/scripts/ArtificialIntelligence_Base.lua");
    ASSERT_FALSE(script.empty());
    StartWith(script);
    // The loading notice is still the newest line, so no error was printed after it.
    EXPECT_EQ(Newest(), "CLua::[Loading Lua script 'data\\scripts\\ArtificialIntelligence_Base.lua']");
    // No path: a new waypoint, and the vehicle holds still.
    LuaArgument idle[] = {
        {"-This is a test string-", 0}, {nullptr, 2}, {nullptr, -1}, {nullptr, 0}, {nullptr, -1}, {nullptr, 0}};
    EXPECT_EQ(CallScriptFunction(state, "GeneralAICallback", idle, 6, 1), 0);
    ASSERT_EQ(g_waypointCalls.size(), 1u);
    EXPECT_EQ(g_waypointCalls[0].robot, 2);
    ASSERT_EQ(g_driverCalls.size(), 1u);
    EXPECT_TRUE(g_driverCalls[0].handBrake);
    // On a path with the waypoint 90 degrees off: full lock, reduced throttle.
    LuaArgument driving[] = {
        {"-This is a test string-", 0}, {nullptr, 2}, {nullptr, 1}, {nullptr, 4}, {nullptr, -1}, {nullptr, 90}};
    EXPECT_EQ(CallScriptFunction(state, "GeneralAICallback", driving, 6, 1), 0);
    // The records are not cleared between the two callbacks, so this call's entry is the second
    // one, at index 1.
    ASSERT_EQ(g_driverCalls.size(), 2u);
    EXPECT_FLOAT_EQ(g_driverCalls[1].steering, 1.0f);
    EXPECT_FLOAT_EQ(g_driverCalls[1].throttle, -0.4f);
    EXPECT_FALSE(g_driverCalls[1].handBrake);
}

}  // namespace

// Checks the script's path to real vehicles. The vehicle must exist before the script drives it,
// and InstallScriptVehicles has to come after the fixture's set-up, whose recording hooks it
// replaces. Robot 3 has no vehicle, and -1 and 64 lie outside the robot range; these calls must do
// nothing and raise no error.
TEST_F(LuaEngineTest, ScriptDrivesOnlyRobotsWithAPhysicsVehicle) {
    PhysicsRobotCount = 0;
    CHavok::Initialize();
    CHavok::ResetWorld();
    // Adding a vehicle changes the physics world, so it is done between the write marks.
    CHavok::World()->MarkForWrite();
    CHavok::AddVehicle(2, nullptr, 0);
    CHavok::World()->UnmarkForWrite();
    InstallScriptVehicles();
    StartWith("");
    // Read after the set-up, so that only violations from the script's calls and the steps below
    // are counted.
    const int before = CHavok::World()->AccessViolationCount();
    for (const char* call :
         {"ReturnControllerState(0.5, -1, false, false, 2)", "ReturnControllerState(0.5, -1, false, false, 3)",
          "ReturnControllerState(0.5, -1, false, false, -1)", "ReturnControllerState(0.5, -1, false, false, 64)"}) {
        ASSERT_TRUE(Run(call)) << call;
    }
    // Only robot 2's vehicle drives off.
    const phys::Vec3 start = VehicleSlot[2]->Chassis()->Position();
    for (int i = 0; i < 120; ++i) CHavok::Step();
    const phys::Vec3 end = VehicleSlot[2]->Chassis()->Position();
    // Only x and z are measured, so a vehicle that merely drops onto the ground does not count as
    // driving.
    EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 3.0f);
    EXPECT_EQ(CHavok::World()->AccessViolationCount(), before);
    CHavok::Shutdown();
    PhysicsRobotCount = -1;
}
