// The game world: the pools of actors, vehicles, robots, infantry, gangs,
// projectiles and decals, the world clock, and the world's per-frame tick.
#pragma once

#include <cstdint>

#include "city/city.h"
#include "world/actor.h"
#include "world/debris.h"
#include "world/decal_ring.h"
#include "world/gang.h"
#include "world/infantry.h"
#include "world/projectiles.h"
#include "world/robot.h"
#include "world/vehicle.h"

constexpr int WORLD_VEHICLE_COUNT = 64;  // PROTOCOL_VEHICLE_ROWS
constexpr int WORLD_GANG_COUNT = 7;
// The actor pool: gang g's members use rows g * 50 .. g * 50 + 49, the numbering
// the online game's messages carry, so every gang fields its members.
constexpr int ACTORS_PER_GANG = 50;
constexpr int WORLD_ACTOR_COUNT = WORLD_GANG_COUNT * ACTORS_PER_GANG;
constexpr int WORLD_ROBOT_COUNT = 64;
constexpr int WORLD_ROBOT_MODEL_COUNT = 64;
constexpr int WORLD_PROJECTILE_COUNT = 2000;
constexpr int WORLD_INFANTRY_COUNT = 6000;
constexpr int WORLD_ICBM_COUNT = 5;
constexpr int WORLD_OBJECT_COUNT = 32;
constexpr int WORLD_RESERVED_COUNT = 50;

constexpr float WORLD_DEFAULT_SPEED = 500.0f;  // gv_worldspeed after a reset: ms per game minute
constexpr int32_t SPAWN_START_HOUR = 7;
constexpr int32_t SPAWN_START_MINUTE = 45;

// A record of the pool that only the resets touch.
struct ReservedRecord {
    uint8_t inUse;
    float values[3];
    uint8_t flags[2];
    float scale;
};

// The game clock. The minute ticks every gv_worldspeed ms of engine time;
// clockValue is the minute with its fraction, smooth from frame to frame.
struct WorldClock {
    int32_t gameMinute;  // 0..59
    int32_t gameHour;    // 0..23
    int32_t gameDay;
    double minuteStartTime;  // engine ms at which the current minute began
    double clockValue;
    uint8_t isNight;
};

class CGameWorld {
public:
    CGameWorld();
    ~CGameWorld();
    CGameWorld(const CGameWorld&) = delete;
    CGameWorld& operator=(const CGameWorld&) = delete;

    CActor m_actors[WORLD_ACTOR_COUNT];
    CVehicle m_vehicles[WORLD_VEHICLE_COUNT]{};
    CRobot m_robots[WORLD_ROBOT_COUNT]{};
    InfantryRecord m_infantry[WORLD_INFANTRY_COUNT]{};
    int32_t m_infantryCount{};
    CGang m_gangs[WORLD_GANG_COUNT];
    ReservedRecord m_reserved[WORLD_RESERVED_COUNT]{};
    DebrisPiece m_debris[DEBRIS_PIECE_COUNT]{};
    CCity m_city;
    WorldClock m_clock{};
    Projectile m_projectiles[WORLD_PROJECTILE_COUNT]{};
    Decal m_decals[WORLD_DECAL_COUNT]{};
    int32_t m_decalWrite{};
    TyreTrackPoint m_tyreTracks[WORLD_TYRE_TRACK_COUNT]{};
    int32_t m_tyreTrackWrite{};
    int32_t m_frameCounter{};  // counts up to 100 after the world starts
    float m_stormIntensity{};  // 0 clear .. 1 full storm
    uint8_t m_robotsReady{};
    uint8_t m_humanDataReady{};
};

// The per-frame trackers of the nearest vehicle of each of the two kinds and two
// further points; the vehicle update fills them, the world tick resets them.
struct NearestVehicleTracker {
    float distance;
    float index;  // stored as a float
    float position[3];
};
struct NearestPointTracker {
    float distance;
    float position[3];
};

extern CGameWorld g_world;

// The world's part of the exit: every robot's path and self-shadow map and the
// city's lists, released while the drawing device and the engine still stand.
// The engine's own shutdown runs after it and relies on none of these.
void ReleaseWorld(CGameWorld* world);

// The robot the local player drives, -1 for none (at start-up, while
// spectating or looking around freely).
extern int32_t PlayerRobotIndex;
// The actor the player steers directly, or null.
extern CActor* ControlledActor;
// How the player controls a gangster: 0 once control is taken, 3 after the
// controlled gangster died.
constexpr int32_t CONTROL_MODE_DEAD = 3;
extern int32_t ControlMode;

extern float DayLightFactor;  // 0 dark .. 1 full daylight
extern int32_t FramesThisMinute;
extern float FramesLastMinute;
extern NearestVehicleTracker NearestVehicles[2];
extern NearestPointTracker NearestPoints[2];

// Loads the infantry model; called when the game is entered and after a device reset.
void LoadHumanData();
// Brings the world to the main menu's display state.
void ResetWorld();
// Brings the world to the start of a game; the clock reads 07:45.
void SpawnAll();
// The world's per-frame update: projectiles, base damage, infantry (unless a menu
// holds the world or the editor runs), the trackers, then day and night.
void WorldTick();
// Night flag, daylight factor and the game clock; the last step of WorldTick.
void UpdateDayNight();
void ResetEffectPool50();
// The daylight factor of a clock time.
float DaylightAt(int32_t hour, int32_t minute);
// 1 at night: before 06:00 and from 18:30.
uint8_t IsNightAt(int32_t hour, int32_t minute);
