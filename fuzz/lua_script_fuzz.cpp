// The AI script as a mod would ship it: the input becomes
// "data\scripts\ArtificialIntelligence_Base.lua", the Lua host starts it and
// calls GeneralAICallback as the world does, with and without a path, so the
// sandbox, its budgets and the registered functions see every script.
#include <cstring>

#include "devices/lua_engine.h"
#include "fuzz_support.h"

namespace {

float Ground(float x, float z) { return x * 0.25f + z; }
bool HasVehicle(int32_t slot) { return slot % 2 == 0; }
void Drive(int32_t, float, float, bool, bool) {}
void Waypoint(int32_t, float, float, float) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    SetLuaWorldHooks(LuaWorldHooks{8, HasVehicle, Drive, Ground, Waypoint});
    if (!FuzzWriteFile(LUA_SCRIPT_PATH, data, size)) return 0;
    lua_State* state = nullptr;
    CLuaEngine::Init(&state);
    for (int call = 0; call < 4; ++call) {
        const LuaArgument arguments[6] = {
            {"-This is a test string-", 0.0}, {nullptr, double(call)},     {nullptr, call % 2 ? 1.0 : -1.0},
            {nullptr, call % 2 ? 4.0 : 0.0},  {nullptr, double(call) - 1}, {nullptr, 45.0 * call},
        };
        CallScriptFunction(state, "GeneralAICallback", arguments, 6, 1);
    }
    CLuaEngine::Close(&state);
    return 0;
}
