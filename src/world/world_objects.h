// The fixed objects of the robot battle: the two team bases with their health,
// five command points whose meters decide when a base is attacked, five missile
// silos with one missile each, four craft (two transports that drop infantry),
// and 32 environment buildings.
// PlaceEnvironmentBuildings fills them when a map starts; the world tick runs them.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

constexpr int TEAM_BASE_COUNT = 2;
constexpr int ENVIRONMENT_BUILDING_COUNT = 32;
constexpr int COMMAND_POINT_COUNT = 5;
constexpr int COMMAND_POINT_MARKER_COUNT = 6;
constexpr int ICBM_COUNT = 5;
constexpr int CRAFT_COUNT = 4;
constexpr uint8_t ENVIRONMENT_KIND_NONE = 0;    // not placed yet
constexpr uint8_t ENVIRONMENT_KIND_FIRST = 30;  // placed kinds are 30 .. 35
constexpr uint8_t ENVIRONMENT_KIND_LAST = 35;
constexpr uint8_t ENVIRONMENT_KIND_SILO = 35;
constexpr float BASE_FULL_HEALTH = 15000.0f;
constexpr float BASE_MISSILE_DAMAGE = 500.0f;
constexpr float COMMAND_METER_LIMIT = 110.0f;
constexpr float COMMAND_METER_LAUNCH = 100.0f;
constexpr int32_t PLACEMENT_ATTEMPTS = 34999;
constexpr int32_t OPEN_POINT_ATTEMPTS = 9999;

struct EnvironmentBuilding {
    float position[3];
    uint8_t kind;  // also the model row it is drawn and collided with; 0 before placement
};

struct CommandPoint {
    Vec3 position;
    float meter;  // -110 .. 110: up for team 0, down for team 1
};

enum IcbmPhase : int32_t { ICBM_ON_PAD = 0, ICBM_CLIMBING = 1, ICBM_FALLING = 2 };

struct IcbmRecord {
    uint8_t reserved;
    uint8_t inFlight;
    int32_t phase;
    Vec3 position;
    Vec3 velocity;  // units per 1/30-second frame
    Vec3 target;
    float pitch;  // degrees, 0 .. 180
    float angles[2];
    Vec3 launchSite;  // 65 below the silo
    double launchTime;
    double delay;  // rand() % 5000 ms, drawn at every reset and launch
};

struct TransportDrop {
    uint8_t dropping;
    int32_t count;
};

// Team 0 owns base 0, team 1 base 1.
extern float TeamBasePositions[TEAM_BASE_COUNT][3];
extern float TeamBaseHealth[TEAM_BASE_COUNT];
extern EnvironmentBuilding EnvironmentBuildings[ENVIRONMENT_BUILDING_COUNT];
extern CommandPoint CommandPoints[COMMAND_POINT_COUNT];
extern Vec3 CommandPointMarkers[COMMAND_POINT_MARKER_COUNT];
extern IcbmRecord IcbmRecords[ICBM_COUNT];
extern int32_t SiloCount;
extern Vec3 CraftPositions[CRAFT_COUNT];  // rows 0 and 2: the transports of teams 0 and 1
extern TransportDrop TransportDrops[2];

// The bases back on their fixed spots at height 0 and every building unplaced.
void ClearWorldObjectPositions();
// Silo count 0, missiles reset, command points and craft zeroed, both bases at full health.
void ClearWorldObjects();
void ResetIcbmRecord(IcbmRecord* record);
void SetIcbmPad(IcbmRecord* record, float x, float y, float z);
void LaunchIcbm(IcbmRecord* record, const Vec3& target);
// A harmless blast at the missile and the missile back in its silo: what a
// missile that falls to the ground away from the bases makes.
void IcbmImpactEffect(IcbmRecord* record);

// Per-frame: command-point meters, missile launch, flight and impact.
void DamageBase();
// Steps the four craft (at most once per 33 ms, not while paused); the transports
// drop infantry over the middle of the map.
void UpdateTransportCraft();

// 0 inside base 0's box (x +- 30, z +- 130), 1 inside base 1's, else -1.
int32_t GetBaseAtPoint(float x, float z);
constexpr int32_t BASE_LIGHT_COUNT = 10;
constexpr int32_t BASE_INTERIOR_MODEL = 8;
// The interior lights of a base: joints 1 .. 10 of the bunker interior model
// placed at the base; returns how many (0 before the model is loaded).
int32_t BaseLightPositions(int32_t base, Vec3 out[BASE_LIGHT_COUNT]);
// The unit vectors from the nearest and the second-nearest base light to the
// point, each (0, -1, 0) when there is none; nothing when either output is
// missing. The nearest light's position goes to the optional third output.
void FindNearestBaseLights(float x, float y, float z, Vec3* outNearest, Vec3* outSecond,
                           Vec3* outNearestPosition = nullptr);
// A point on high ground clear of the bases and buildings; (0, 500, 0) after
// OPEN_POINT_ATTEMPTS failed draws.
Vec3 FindOpenPointInWorld();
