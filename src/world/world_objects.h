// The world objects that stand on the map for the whole game and have static
// collision: the two team bases and the 32 environment buildings. The world's
// placement fills the positions when a map starts; until then the bases stand at
// their fixed spots on the zero plane and no environment building is placed.
#pragma once

#include <cstdint>

constexpr int TEAM_BASE_COUNT = 2;
constexpr int ENVIRONMENT_BUILDING_COUNT = 32;
constexpr uint8_t ENVIRONMENT_KIND_NONE = 0;    // not placed yet
constexpr uint8_t ENVIRONMENT_KIND_FIRST = 30;  // placed kinds are 30 .. 35
constexpr uint8_t ENVIRONMENT_KIND_LAST = 35;

struct EnvironmentBuilding {
    float position[3];
    uint8_t kind;  // also the model row it is drawn and collided with; 0 before placement
};

// Team 0 owns base 0, team 1 base 1.
extern float TeamBasePositions[TEAM_BASE_COUNT][3];
extern int32_t TeamBaseHealth[TEAM_BASE_COUNT];
extern EnvironmentBuilding EnvironmentBuildings[ENVIRONMENT_BUILDING_COUNT];

// The bases back on their fixed spots at height 0 and every building unplaced.
void ClearWorldObjectPositions();

// Applies the damage the bases took this frame; run by the world tick.
void DamageBase();
