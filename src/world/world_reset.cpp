/*
 * Puts the shared world back to a known state at two depths. ResetWorld empties units, debris,
 * projectiles, effect records, particles and decals for the menu display. SpawnAll clears the same
 * pools and also restores bases, gangs, characters, infantry, view and game clock, so that a new
 * game can start. Both work on g_world and on globals that other modules own, and reach the
 * display through hooks that may be unset.
 */
#include <cstdlib>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/log.h"
#include "physics/havok.h"
#include "world/debris.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/robot_life.h"
#include "world/world_links.h"
#include "world/world_objects.h"
#include "world/world_outputs.h"

namespace {

constexpr float SPAWN_VIEW_HEADING = 90.0f;
// A robot whose chassis slot holds this model number counts as having no chassis.
constexpr int32_t EMPTY_CHASSIS_MODEL = 7;
constexpr int PLAYER_ROBOT_DRAWS = 1000;

constexpr float RESET_GANG_COLOURS[WORLD_GANG_COUNT - 1][4] = {
    {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f},           {0.0f, 1.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, 1.0f, 1.0f}, {0.980392f, 0.0f, 0.980392f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
};

// Gang 6 keeps its colour.
void SetGangColours() {
    // The table has no row for the last gang, so the loop has to stop one short of the gang count.
    for (int g = 0; g < WORLD_GANG_COUNT - 1; ++g) {
        for (int k = 0; k < 4; ++k) g_world.m_gangs[g].colour[k] = RESET_GANG_COLOURS[g][k];
    }
}

void ResetUnits() {
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
    for (CVehicle& vehicle : g_world.m_vehicles) ResetVehicle(&vehicle);
    for (CRobot& robot : g_world.m_robots) ClearRobot(&robot);
}

void ClearDebris() {
    // The hook is tested because a server leaves it unset; the debris itself is cleared either
    // way.
    if (g_worldOutputs.resetPropCounter) g_worldOutputs.resetPropCounter();
    ClearAllDebris();
}

// A robot whose chassis slot holds a model, drawn at random; -1 when a bounded
// number of draws finds none.
int32_t ChoosePlayerRobot() {
    // Draws can repeat a robot, so the bound counts tries, not robots, and keeps the loop from
    // running forever when no chassis exists.
    for (int draw = 0; draw < PLAYER_ROBOT_DRAWS; ++draw) {
        int32_t robot = std::rand() % WORLD_ROBOT_COUNT;
        if (g_world.m_robots[robot].m_Parts[ROBOT_SLOT_CHASSIS].m_iModel != EMPTY_CHASSIS_MODEL) return robot;
    }
    WriteLog("CGameWorld::[No robot with a chassis to drive]");
    return -1;
}

}  // namespace

void ResetEffectPool50() {
    for (ReservedRecord& record : g_world.m_reserved) {
        record = ReservedRecord{};
        record.scale = 1.0f;
    }
}

// Unlike SpawnAll, this places no robots and leaves base health, gang membership and the game
// clock as they were.
void ResetWorld() {
    ConsoleVariables[GV_WORLDSPEED].value = WORLD_DEFAULT_SPEED;
    WriteLog("CGameWorld::[Spawning Main Menu Display]");
    WriteLog("CGameWorld::----------------------------------");
    ResetUnits();
    WriteLog("CGameWorld::[Resetting Ageia PhysX]");
    ClearDebris();
    SetGangColours();
    ClearProjectiles(&g_world);
    ResetEffectPool50();
    ClearWorldParticles();
    ResetDecals();
    CConsole* console = WorldConsole();
    ConsolePrint(console, "-----------------------------------------------");
    ConsolePrint(console, "Main Menu Display Loaded...");
    ConsolePrint(console, "-----------------------------------------------");
    ConsolePrint(console, "# Of Actors: %d", 0);
    ConsolePrint(console, "# Of Vehicles: %d", 0);
}

void SpawnAll() {
    ConsoleVariables[GV_WORLDSPEED].value = WORLD_DEFAULT_SPEED;
    WriteLog("CGameWorld::[Spawn All]");
    WriteLog("CGameWorld::----------------------------------");
    WorldSetPaused(0);
    ResetUnits();
    for (CGang& gang : g_world.m_gangs) LeaveGame(&gang);
    for (float& health : TeamBaseHealth) health = BASE_FULL_HEALTH;
    if (g_worldOutputs.resetCharacters) g_worldOutputs.resetCharacters();
    ClearDebris();
    // Every game starts with the armies laid out afresh, whichever command started it.
    InfantryPlaced = 0;
    InfantryUpdateTime = WorldNow();
    WorldUpdateView(SPAWN_VIEW_HEADING);
    if (float* shake = WorldCameraShake()) shake[0] = shake[1] = shake[2] = 0.0f;
    // A connected client skips this block: its physics world is not reset, no robots are placed
    // and PlayerRobotIndex keeps its value.
    if (!WorldClientConnected()) {
        CHavok::ResetWorld();
        PlaceRobots();
        // The draw reads the chassis slots, so it has to follow PlaceRobots. The index becomes -1
        // when no draw succeeds.
        PlayerRobotIndex = ChoosePlayerRobot();
    }
    SetGangColours();
    GenerateHireableGangsters(1);
    ControlledActor = nullptr;
    WorldClearGameOver();
    ClearProjectiles(&g_world);
    ResetEffectPool50();
    ClearWorldParticles();
    ClearWorldSprites();
    ResetDecals();
    ClearProjectiles(&g_world);
    ResetDecals();
    ConsolePrint(WorldConsole(), "CGameWorld::[Spawn Completed]");
    // These four fields belong together: UpdateDayNight moves clockValue on within gameMinute and
    // ends the minute by the time since minuteStartTime. An old start time could end the first
    // minute on the first tick.
    g_world.m_clock.gameHour = SPAWN_START_HOUR;
    g_world.m_clock.gameMinute = SPAWN_START_MINUTE;
    g_world.m_clock.clockValue = SPAWN_START_MINUTE;
    g_world.m_clock.minuteStartTime = WorldNow();
}
