#include "world/game_world.h"

#include "base/engine_core.h"
#include "devices/lua_engine.h"
#include "render/sky_colours.h"

CGameWorld g_world{};
CCity& g_city = g_world.m_city;
IcbmRecord IcbmRecords[WORLD_ICBM_COUNT]{};
int32_t ControlledRobot = -1;

void InitRobots() { g_world.m_robotsReady = 1; }

void LoadHumanData() { g_world.m_humanDataReady = 1; }

void WorldTick() {
    if (g_world.m_frameCounter < 100) ++g_world.m_frameCounter;
    UpdateDayNightColour();
}

void RobotAITick() {
    if (!g_lua) return;
    for (int32_t robot = 0; robot < WORLD_ROBOT_COUNT; ++robot) {
        if (!g_world.m_robots[robot].inUse) continue;
        // message, robot, path point, path length, target, angle to the waypoint
        const LuaArgument arguments[6] = {{"", 0}, {nullptr, static_cast<double>(robot)}, {nullptr, -1},
                                          {nullptr, 0},  {nullptr, -1},                          {nullptr, 0}};
        CallScriptFunction(g_lua, "GeneralAICallback", arguments, 6, 0);
    }
}
