/*
 * Runs the AI script in a sandboxed Lua state and carries calls both ways between it and the game.
 * Init builds the state, registers the C functions and runs the script once, so that
 * CallScriptFunction can later look up the globals it defined. The script's own calls arrive in
 * the registered functions, which check their arguments and pass them on through g_hooks. Init and
 * CallScriptFunction both refill the budget before script code runs.
 */
#include "devices/lua_engine.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "devices/lua_engine_sandbox.h"
#include "platform/os/paths.h"

const char* const LUA_SCRIPT_PATH = "data\\scripts\\ArtificialIntelligence_Base.lua";
lua_State* g_lua = nullptr;

namespace {

LuaWorldHooks g_hooks{};

constexpr int kReportedNameSlots = 16;
constexpr size_t kLargestScript = size_t(4) << 20;
// Names already logged as undefined, filled from slot 0; an empty first character marks a free
// slot. Init clears them, so a newly loaded script has its missing functions logged again.
char g_reportedMissing[kReportedNameSlots][64];

// Script indices come as Lua numbers: rounded to the nearest integer (ties
// to even) and accepted only inside [0, count).
bool ScriptIndex(lua_State* state, int argument, int32_t count, int32_t* index) {
    double rounded = std::nearbyint(lua_tonumber(state, argument));
    // Negated so that NaN, for which both comparisons are false, is refused before the cast. With
    // a count of 64, 63.4 gives 63, while 63.5 rounds to 64 and is refused.
    if (!(rounded >= 0.0 && rounded < double(count))) return false;
    *index = int32_t(rounded);
    return true;
}

// A script number the world takes: non-finite values are refused with a Lua
// error (counted like any script error), finite ones kept within `limit`.
float WorldNumber(lua_State* state, int argument, float limit, const char* what) {
    const double value = lua_tonumber(state, argument);
    // luaL_error does not return, so the clamp sees only finite values: with a limit of 1.0e6,
    // 2.5e6 becomes 1.0e6. A missing argument reads as 0.
    if (!std::isfinite(value)) luaL_error(state, "%s must be a finite number", what);
    return float(std::clamp(value, double(-limit), double(limit)));
}

float GroundHeight(float x, float z) { return g_hooks.groundHeight ? g_hooks.groundHeight(x, z) : 0.0f; }

int LogMessage(lua_State* state) {
    if (lua_gettop(state) == 0) {
        ConsolePrint(&g_engineCore.m_console, "CLuaEngine::[LogMessage needs a value to print]");
        return 0;
    }
    // Only the last argument is printed. The text belongs to the value on the stack, so the pop
    // has to come after the print.
    const char* text = lua_tostring(state, -1);
    if (!text) {
        if (lua_isboolean(state, -1)) {
            text = lua_toboolean(state, -1) ? "true" : "false";
        } else {
            text = luaL_typename(state, -1);
        }
    }
    ConsolePrint(&g_engineCore.m_console, "CLuaEngine::[%s]", text);
    lua_pop(state, 1);
    return 0;
}

int ReturnControllerState(lua_State* state) {
    if (lua_gettop(state) != 5) return 0;
    bool reverse = lua_toboolean(state, 4) != 0;
    // Lua treats just nil and false as untrue, so a script that passes 0 here switches the flag
    // on.
    bool handBrake = lua_toboolean(state, 3) != 0;
    float throttle = WorldNumber(state, 2, LUA_WORLD_EXTENT, "ReturnControllerState's throttle");
    float steering = WorldNumber(state, 1, LUA_WORLD_EXTENT, "ReturnControllerState's steering");
    int32_t slot = 0;
    if (!ScriptIndex(state, 5, g_hooks.vehicleSlotCount, &slot)) return 0;
    if (!g_hooks.vehicleInSlot || !g_hooks.vehicleInSlot(slot)) return 0;
    if (g_hooks.setDriverInput) g_hooks.setDriverInput(slot, steering, throttle, handBrake, reverse);
    return 0;
}

// Hands the ground point at the camera's x and z to the script's own SetRandPosition and drops its
// one result. The nested call spends the budget of the script call already running.
int PickRandomLocationOnMap(lua_State* state) {
    // m_camPos holds the camera position negated.
    float x = -g_engineCore.m_camPos[0], z = -g_engineCore.m_camPos[2];
    lua_getglobal(state, "SetRandPosition");
    lua_pushnumber(state, x);
    lua_pushnumber(state, GroundHeight(x, z));
    lua_pushnumber(state, z);
    lua_call(state, 3, 1);  // an error here is raised in the calling script
    return 0;
}

// The script gives x, z and the robot index; the height comes from the ground hook at the clamped
// point. A non-finite coordinate raises an error, while an index out of range is ignored silently.
int SetWaypoint(lua_State* state) {
    float x = WorldNumber(state, 1, LUA_WORLD_EXTENT, "SetWaypoint's x");
    float z = WorldNumber(state, 2, LUA_WORLD_EXTENT, "SetWaypoint's z");
    float y = GroundHeight(x, z);
    int32_t robot = 0;
    if (!ScriptIndex(state, 3, LUA_ROBOT_COUNT, &robot)) return 0;
    if (g_hooks.setRobotWaypoint) g_hooks.setRobotWaypoint(robot, x, y, z);
    return 0;
}

int SetTarget(lua_State*) { return 0; }

// Loads the script through the resolver (a regular file only: a named pipe
// is refused, never waited on) as Lua source; precompiled chunks, which the
// interpreter does not verify, are refused. 0, or an error on the stack.
int LoadScript(lua_State* state, const char* gamePath) {
    const std::string path = os::ResolvePath(gamePath);
    FILE* file = os::OpenFile(gamePath, "rb");
    if (!file) {
        lua_pushfstring(state, "cannot open %s as a file", path.c_str());
        return LUA_ERRFILE;
    }
    std::string text;
    char chunk[65536];
    // The size is tested before each read, so reading an oversized file stops at most one
    // 65536-byte chunk past the limit.
    size_t n;
    while (text.size() <= kLargestScript && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    if (text.size() > kLargestScript) {
        lua_pushfstring(state, "%s is longer than %d bytes", path.c_str(), int(kLargestScript));
        return LUA_ERRFILE;
    }
    if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
        lua_pushfstring(state, "%s is a precompiled chunk, not Lua source", path.c_str());
        return LUA_ERRSYNTAX;
    }
    // A first line starting with '#' (a shell's line) is skipped, as the
    // interpreter's own file loader does.
    if (!text.empty() && text[0] == '#')
        text.erase(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n'));
    // The newline that ended a skipped '#' line is still in the text, so line numbers in error
    // messages match the file. The leading '@' tells Lua that the chunk name is a file name.
    return luaL_loadbuffer(state, text.data(), text.size(), ("@" + path).c_str());
}

}  // namespace

// Replaces the whole set, including hooks given through the two narrower setters below, so it has
// to run before them when both are used.
void SetLuaWorldHooks(const LuaWorldHooks& hooks) { g_hooks = hooks; }

void SetLuaVehicleHooks(int32_t slotCount, bool (*vehicleInSlot)(int32_t slot),
                        void (*setDriverInput)(int32_t slot, float steering, float throttle, bool handBrake,
                                               bool reverse)) {
    g_hooks.vehicleSlotCount = slotCount;
    g_hooks.vehicleInSlot = vehicleInSlot;
    g_hooks.setDriverInput = setDriverInput;
}

void SetLuaGroundHeight(float (*height)(float x, float z)) { g_hooks.groundHeight = height; }

void ReportLuaError(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    ConsolePrint(&g_engineCore.m_console, "ERROR! CLua::[%s]", text ? text : "(error object is not a string)");
    lua_pop(state, 1);
}

void CLuaEngine::Init(lua_State** state) {
    WriteLog("CLuaEngine::[Initializing Lua script support.]");
    if (!state) {
        ConsolePrint(&g_engineCore.m_console, "CLua::[ERROR! Loading Lua script '%s' (NULL PARM)]", LUA_SCRIPT_PATH);
        return;
    }
    ConsolePrint(&g_engineCore.m_console, "CLua::[Loading Lua script '%s']", LUA_SCRIPT_PATH);
    // Closing first frees the old state's slot in the sandbox's limit table. A null *state is
    // ignored; any other value must be a live state from NewSandboxedLuaState.
    CloseSandboxedLuaState(*state);
    std::memset(g_reportedMissing, 0, sizeof(g_reportedMissing));
    ResetLuaErrorCounts();
    *state = NewSandboxedLuaState();
    if (!*state) {
        ConsolePrint(&g_engineCore.m_console, "ERROR! CLua::[not enough memory for a Lua state]");
        return;
    }
    lua_register(*state, "LogMessage", LogMessage);
    lua_register(*state, "ReturnControllerState", ReturnControllerState);
    lua_register(*state, "PickRandomLocationOnMap", PickRandomLocationOnMap);
    lua_register(*state, "SetWaypoint", SetWaypoint);
    lua_register(*state, "SetTarget", SetTarget);

    StartLuaBudget(*state, LUA_START_BUDGET, LUA_MEMORY_LIMIT);
    if (LoadScript(*state, LUA_SCRIPT_PATH) != 0 || lua_pcall(*state, 0, LUA_MULTRET, 0) != 0) {
        ReportLuaError(*state);
    }
    // LUA_MULTRET keeps whatever the script returned on the stack; it is dropped here.
    lua_settop(*state, 0);
    StartLuaBudget(*state, LUA_CALL_BUDGET, LUA_CALL_ALLOCATION);
}

void CLuaEngine::Close(lua_State** state) {
    WriteLog("CLuaEngine::[Closing Lua.");
    if (state && *state) {
        // Closing also nulls the caller's pointer, so a second Close only writes its log line and
        // CallScriptFunction returns -1 for it.
        LogLuaErrorCounts();
        CloseSandboxedLuaState(*state);
        *state = nullptr;
    }
}

int32_t CallScriptFunction(lua_State* state, const char* name, const LuaArgument* args, int32_t argCount,
                           int32_t results) {
    if (!state || !name || argCount < 0 || results < 0 || (argCount > 0 && !args)) return -1;
    if (!lua_checkstack(state, argCount + results + 1)) {
        ConsolePrint(&g_engineCore.m_console, "ERROR! CLua::[stack overflow calling '%s']", name);
        return 1;
    }
    int top = lua_gettop(state);
    lua_getglobal(state, name);
    if (!lua_isfunction(state, -1)) {
        lua_settop(state, top);
        for (int i = 0; i < kReportedNameSlots; i++) {
            if (std::strncmp(g_reportedMissing[i], name, sizeof(g_reportedMissing[i]) - 1) == 0) return -1;
            if (!g_reportedMissing[i][0]) {
                snprintf(g_reportedMissing[i], sizeof(g_reportedMissing[i]), "%s", name);
                break;
            }
        }
        WriteLog("CLuaEngine::[Script function '%s' is not defined; the AI stays idle]", name);
        return -1;
    }
    for (int32_t i = 0; i < argCount; i++) {
        if (args[i].text) {
            lua_pushstring(state, args[i].text);
        } else {
            lua_pushnumber(state, args[i].number);
        }
    }
    // Refilled for each call, so a costly one does not eat into the next. It also restores the
    // hook's normal interval, which an exhausted budget cuts to every instruction.
    StartLuaBudget(state, LUA_CALL_BUDGET, LUA_CALL_ALLOCATION);
    const int status = lua_pcall(state, argCount, results, 0);
    // Has to come before lua_settop, because it reads the error message from the top of the stack.
    if (status != 0) CountLuaError(state, name);
    lua_settop(state, top);
    // Lua 5.1 does not collect before it reports an allocation as failed, so a
    // script that makes much garbage is collected here, long before its limit.
    if (LuaMemoryInUse(state) > LUA_MEMORY_LIMIT / 2) lua_gc(state, LUA_GCCOLLECT, 0);
    return status != 0 ? 1 : 0;
}
