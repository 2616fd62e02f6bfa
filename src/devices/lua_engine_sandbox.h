// The bounds the AI script runs within: only the libraries it needs, a memory
// limit for the whole state, an instruction budget for each call, and errors
// reported once per kind with a count instead of once per call.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

// The most the AI's state may allocate, in bytes.
constexpr size_t LUA_MEMORY_LIMIT = 32u << 20;
// Lua instructions the script's top level may run at start-up, and each call
// of a script function.
constexpr int64_t LUA_START_BUDGET = 20'000'000;
constexpr int64_t LUA_CALL_BUDGET = 200'000;
// Bytes one call may allocate in all (freed or not): the library's functions
// do much work for one instruction, so this bounds a call's time as well.
constexpr size_t LUA_CALL_ALLOCATION = 8u << 20;
// Distinct error texts counted separately; further new texts share one count.
constexpr int LUA_ERROR_KINDS = 16;

// A new state with the memory limit, the instruction hook and only the base
// (without loading code from files or text), math, string and table libraries.
// Null when the state cannot be made.
lua_State* NewSandboxedLuaState();
// Closes a state made by NewSandboxedLuaState.
void CloseSandboxedLuaState(lua_State* state);

// Gives the next protected call `instructions` to run and `allocation` bytes
// to allocate; past them the script raises "instruction budget exhausted" or
// "not enough memory".
void StartLuaBudget(lua_State* state, int64_t instructions, size_t allocation);
// Bytes the state holds now.
size_t LuaMemoryInUse(lua_State* state);

// Counts the error on top of the stack under `where` (a function name) and
// pops it. The first time a kind is seen, and when its count reaches 10, 100,
// 1000 ..., it prints "ERROR! CLua::[%s]" with the text (and the count);
// other times it prints nothing.
void CountLuaError(lua_State* state, const char* where);
// Forgets the counted errors (a new state).
void ResetLuaErrorCounts();
// How often an error whose text holds `text` was counted under `where` (0 when
// never); for tests.
int64_t LuaErrorCount(const char* where, const char* text);
// Logs one line per counted kind seen more than once: "CLuaEngine::[%s failed
// %lld times: %s]".
void LogLuaErrorCounts();
