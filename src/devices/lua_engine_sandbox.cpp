#include "devices/lua_engine_sandbox.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"

namespace {

// The hook runs every this many instructions.
constexpr int kHookInterval = 1000;
constexpr int kStateSlots = 4;

struct LuaLimits {
    bool inUse;
    size_t used;
    int64_t remaining;
    size_t allocationLeft;
};
LuaLimits g_limits[kStateSlots];

struct ErrorKind {
    bool inUse;
    char where[48];
    char text[200];
    int64_t count;
};
ErrorKind g_kinds[LUA_ERROR_KINDS + 1];  // the last one counts every further kind

LuaLimits* LimitsOf(lua_State* state) {
    void* limits = nullptr;
    lua_getallocf(state, &limits);
    return static_cast<LuaLimits*>(limits);
}

// Refuses any growth that would take the state past its limit; shrinking and
// freeing always succeed, as Lua requires.
void* LimitedAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
    LuaLimits* limits = static_cast<LuaLimits*>(ud);
    if (newSize == 0) {
        std::free(block);
        limits->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize) {
        const size_t growth = newSize - oldSize;
        if (growth > LUA_MEMORY_LIMIT - limits->used || growth > limits->allocationLeft) return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown) return nullptr;
    if (newSize > oldSize) limits->allocationLeft -= newSize - oldSize;
    limits->used = limits->used - oldSize + newSize;
    return grown;
}

void CountInstructions(lua_State* state, lua_Debug*) {
    LuaLimits* limits = LimitsOf(state);
    limits->remaining -= kHookInterval;
    if (limits->remaining > 0) return;
    // From here on every instruction raises the error again, so a script that
    // catches it with pcall is stopped at its next instruction outside.
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, 1);
    luaL_error(state, "instruction budget exhausted");
}

int Panic(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    WriteLog("CLuaEngine::[Unprotected script error: %s]", text ? text : "(no message)");
    return 0;
}

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name) {
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

// string.rep runs its whole loop in C, where the instruction hook never
// comes: a repeat whose result would pass a call's allocation (or a huge count
// of empty strings) is refused before it starts.
int BoundedRep(lua_State* state) {
    size_t length = 0;
    luaL_checklstring(state, 1, &length);
    const lua_Number count = luaL_checknumber(state, 2);
    if (count > 0 && count * lua_Number(length ? length : 1) > lua_Number(LUA_CALL_ALLOCATION))
        return luaL_error(state, "string.rep result too long");
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// True for 1, 10, 100 ...: the counts at which a repeated error is shown again.
bool IsPowerOfTen(int64_t count) {
    while (count >= 10 && count % 10 == 0) count /= 10;
    return count == 1;
}

}  // namespace

lua_State* NewSandboxedLuaState() {
    LuaLimits* limits = nullptr;
    for (LuaLimits& slot : g_limits) {
        if (!slot.inUse) {
            limits = &slot;
            break;
        }
    }
    if (!limits) return nullptr;
    *limits = LuaLimits{true, 0, LUA_START_BUDGET, LUA_MEMORY_LIMIT};
    lua_State* state = lua_newstate(LimitedAlloc, limits);
    if (!state) {
        limits->inUse = false;
        return nullptr;
    }
    lua_atpanic(state, Panic);
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    // Code comes only from the AI script itself: nothing loads files, text or
    // precompiled chunks at run time.
    for (const char* name : {"dofile", "loadfile", "load", "loadstring"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    lua_getglobal(state, LUA_STRLIBNAME);
    lua_getfield(state, -1, "rep");
    lua_pushcclosure(state, BoundedRep, 1);
    lua_setfield(state, -2, "rep");
    lua_pop(state, 1);
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, kHookInterval);
    return state;
}

void CloseSandboxedLuaState(lua_State* state) {
    if (!state) return;
    LuaLimits* limits = LimitsOf(state);
    lua_close(state);
    limits->inUse = false;
}

void StartLuaBudget(lua_State* state, int64_t instructions, size_t allocation) {
    LimitsOf(state)->remaining = instructions;
    LimitsOf(state)->allocationLeft = allocation;
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, kHookInterval);
}

size_t LuaMemoryInUse(lua_State* state) { return LimitsOf(state)->used; }

void CountLuaError(lua_State* state, const char* where) {
    const char* text = lua_tostring(state, -1);
    if (!text) text = "(error object is not a string)";
    ErrorKind* kind = &g_kinds[LUA_ERROR_KINDS];
    for (int i = 0; i < LUA_ERROR_KINDS; i++) {
        ErrorKind& k = g_kinds[i];
        if (!k.inUse) {
            k.inUse = true;
            snprintf(k.where, sizeof(k.where), "%s", where);
            snprintf(k.text, sizeof(k.text), "%s", text);
            k.count = 0;
        }
        if (std::strncmp(k.where, where, sizeof(k.where) - 1) == 0 &&
            std::strncmp(k.text, text, sizeof(k.text) - 1) == 0) {
            kind = &k;
            break;
        }
    }
    if (kind == &g_kinds[LUA_ERROR_KINDS] && !kind->inUse) {
        kind->inUse = true;
        snprintf(kind->where, sizeof(kind->where), "%s", where);
        snprintf(kind->text, sizeof(kind->text), "%s", "(further error kinds)");
    }
    ++kind->count;
    if (kind->count == 1) {
        ConsolePrint(&g_engineCore.m_console, "ERROR! CLua::[%s]", text);
    } else if (IsPowerOfTen(kind->count)) {
        ConsolePrint(&g_engineCore.m_console, "ERROR! CLua::[%s] (%lld times)", text, (long long)kind->count);
    }
    lua_pop(state, 1);
}

void ResetLuaErrorCounts() { std::memset(g_kinds, 0, sizeof(g_kinds)); }

int64_t LuaErrorCount(const char* where, const char* text) {
    for (const ErrorKind& k : g_kinds) {
        if (k.inUse && std::strcmp(k.where, where) == 0 && std::strstr(k.text, text)) return k.count;
    }
    return 0;
}

void LogLuaErrorCounts() {
    for (const ErrorKind& k : g_kinds) {
        if (k.inUse && k.count > 1) {
            WriteLog("CLuaEngine::[%s failed %lld times: %s]", k.where, (long long)k.count, k.text);
        }
    }
}
