// The Lua 5.1 host of the robots' artificial intelligence: one sandboxed state
// (lua_engine_sandbox.h: base without code loading, math, string and table, a
// memory limit and an instruction budget per call), five functions of the game
// registered for the script, and protected calls of the script's functions by
// name.
#pragma once

#include <cstdint>

struct lua_State;

constexpr int LUA_ROBOT_COUNT = 64;
// Waypoint coordinates from the script are kept within this distance of the
// origin (far beyond any map); non-finite ones are refused.
constexpr float LUA_WORLD_EXTENT = 1.0e6f;
extern const char* const LUA_SCRIPT_PATH;

// What the registered functions reach in the world. Unset hooks do nothing
// (and a ground height of 0); no vehicle slot exists until the count is set.
struct LuaWorldHooks {
    int32_t vehicleSlotCount;
    bool (*vehicleInSlot)(int32_t slot);
    void (*setDriverInput)(int32_t slot, float steering, float throttle, bool handBrake, bool reverse);
    float (*groundHeight)(float x, float z);
    void (*setRobotWaypoint)(int32_t robot, float x, float y, float z);
};

void SetLuaWorldHooks(const LuaWorldHooks& hooks);
// Sets only the vehicle hooks; start-up gives them the physics vehicles.
void SetLuaVehicleHooks(int32_t slotCount, bool (*vehicleInSlot)(int32_t slot),
                        void (*setDriverInput)(int32_t slot, float steering, float throttle, bool handBrake,
                                               bool reverse));
// Sets only the ground-height hook; start-up gives it the terrain's height.
void SetLuaGroundHeight(float (*height)(float x, float z));

class CLuaEngine {
public:
    // Creates the state into *state, registers the game's functions and runs
    // the AI script; a script that fails to load or run is reported on the
    // console and the state stays usable without it.
    static void Init(lua_State** state);
    // Logs the closing line and closes the state.
    static void Close(lua_State** state);
};

// Prints the error message on top of the stack to the console and pops it.
void ReportLuaError(lua_State* state);

// One argument of a script call: a string when `text` is set, else the number.
struct LuaArgument {
    const char* text;
    double number;
};

// Calls the global script function `name` in protected mode, discarding its
// `results` results so the stack ends where it began. 0 on success, -1 when
// the function is not defined (logged once per name), 1 when it raised an
// error or ran out of its instruction budget (counted: reported on the console
// the first time and at 10, 100 ... repeats, summed up in the log at Close).
int32_t CallScriptFunction(lua_State* state, const char* name, const LuaArgument* args, int32_t argCount,
                           int32_t results);

// The AI's state; belongs in the engine object.
extern lua_State* g_lua;
