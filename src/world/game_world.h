// The game world: the pools of actors, vehicles, robots, infantry, gangs,
// projectiles and decals, the world clock, and the world's per-frame tick.
#pragma once

#include <cstdint>

#include "city/city.h"

constexpr int WORLD_ACTOR_COUNT = 5;
constexpr int WORLD_VEHICLE_COUNT = 5;
constexpr int WORLD_GANG_COUNT = 7;
constexpr int WORLD_ROBOT_COUNT = 64;
constexpr int WORLD_ROBOT_MODEL_COUNT = 64;
constexpr int WORLD_PROJECTILE_COUNT = 2000;
constexpr int WORLD_INFANTRY_COUNT = 6000;
constexpr int WORLD_ICBM_COUNT = 5;
constexpr int WORLD_DECAL_COUNT = 250;
constexpr int WORLD_TYRE_TRACK_COUNT = 700;
constexpr int WORLD_OBJECT_COUNT = 32;

struct CActor {
    uint8_t inUse;
    float position[2];  // world x, z
    uint8_t state;      // 3 = dead
    int8_t order;       // -1 = none
    float distance;
};

struct CVehicle {
    uint8_t inUse;
    float position[2];
    float distance;
};

struct CGang {
    int32_t money;
    int32_t respect;
    int32_t score;
};

struct CRobot {
    uint8_t inUse;  // alive
    uint8_t visible;
    uint8_t lights;
    float throttle;
    float steering;
    uint8_t handBrake;
    float speed;
    float position[3];
    float facing[3];
    float basePitch;
    float baseYaw;
    int32_t chassisKind;
};

struct Projectile {
    uint8_t inUse;
    int32_t kind;
    float timer;
    double spawnTime;
    float position[3];
    float direction[3];
    float brightness;
};

struct InfantryRecord {
    float position[3];
    uint8_t state;
};

struct IcbmRecord {
    uint8_t inUse;
    float position[3];
};

struct Decal {
    uint8_t active;
    int32_t kind;
    float position[3];
};

struct TyreTrackPoint {
    uint8_t inUse;
    float position[3];
};

struct WorldClock {
    int32_t hour;
    int32_t minute;
    double minuteFraction;
    uint8_t night;
};

class CGameWorld {
public:
    CCity m_city;
    CActor m_actors[WORLD_ACTOR_COUNT];
    CVehicle m_vehicles[WORLD_VEHICLE_COUNT];
    CGang m_gangs[WORLD_GANG_COUNT];
    CRobot m_robots[WORLD_ROBOT_COUNT];
    int32_t m_robotCount;
    Projectile m_projectiles[WORLD_PROJECTILE_COUNT];
    InfantryRecord m_infantry[WORLD_INFANTRY_COUNT];
    int32_t m_infantryCount;
    Decal m_decals[WORLD_DECAL_COUNT];
    int32_t m_decalWrite;
    TyreTrackPoint m_tyreTracks[WORLD_TYRE_TRACK_COUNT];
    WorldClock m_clock;
    int32_t m_frameCounter;  // counts up to 100 after the world starts
    float m_stormIntensity;  // 0 clear .. 1 full storm
    uint8_t m_robotsReady;
    uint8_t m_humanDataReady;
};

extern CGameWorld g_world;
extern IcbmRecord IcbmRecords[WORLD_ICBM_COUNT];

// The robot the player drives, -1 for none.
extern int32_t ControlledRobot;

// Loads the robot effect and part models; called when the game is entered and
// after a device reset.
void InitRobots();
// Loads the infantry model; called when the game is entered and after a device reset.
void LoadHumanData();
// The world's per-frame update.
void WorldTick();
// Runs the robots' script callback once per robot in use.
void RobotAITick();
