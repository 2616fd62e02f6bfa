/*
 * Defines the single world object and the globals beside it, numbers the actor rows once at
 * construction, and at exit releases what the robot records and the city lists hold.
 */
#include "world/game_world.h"

#include "base/log.h"

CGameWorld g_world;
CCity& g_city = g_world.m_city;
int32_t PlayerRobotIndex = -1;
CActor* ControlledActor = nullptr;
int32_t ControlMode = 0;

CGameWorld::CGameWorld() {
    for (int32_t i = 0; i < WORLD_ACTOR_COUNT; ++i) m_actors[i].m_iIndex = i;
    for (Decal& decal : m_decals) decal.active = 0;
}

CGameWorld::~CGameWorld() = default;

void ReleaseWorld(CGameWorld* world) {
    WriteLog("CGameWorld::[Releasing the robots' paths and shadow maps and the city's lists...]");
    for (CRobot& robot : world->m_robots) ReleaseRobotRecord(&robot);
    FreeCityLists(&world->m_city);
}
