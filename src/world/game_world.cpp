#include "world/game_world.h"

#include "base/log.h"
#include "devices/lua_engine.h"

CGameWorld g_world;
CCity& g_city = g_world.m_city;
IcbmRecord IcbmRecords[WORLD_ICBM_COUNT]{};
int32_t ControlledRobot = -1;
int32_t PlayerRobotIndex = -1;
CActor* ControlledActor = nullptr;
int32_t ControlMode = 0;

CGameWorld::CGameWorld() {
    for (int32_t i = 0; i < WORLD_ACTOR_COUNT; ++i) m_actors[i].m_iIndex = i;
    for (Decal& decal : m_decals) decal.active = 0;
}

CGameWorld::~CGameWorld() = default;

void InitRobots() { g_world.m_robotsReady = 1; }

void ResetRobot(CRobot* robot) {
    static bool told = false;
    if (!told) {
        WriteLog("CGameWorld::[Robot records are cleared only: robot parts and models are not built yet]");
        told = true;
    }
    *robot = CRobot{};
}

void RobotAITick() {
    if (!g_lua) return;
    for (int32_t robot = 0; robot < WORLD_ROBOT_COUNT; ++robot) {
        if (!g_world.m_robots[robot].inUse) continue;
        // message, robot, path point, path length, target, angle to the waypoint
        const LuaArgument arguments[6] = {
            {"", 0}, {nullptr, static_cast<double>(robot)}, {nullptr, -1}, {nullptr, 0}, {nullptr, -1}, {nullptr, 0}};
        CallScriptFunction(g_lua, "GeneralAICallback", arguments, 6, 0);
    }
}
