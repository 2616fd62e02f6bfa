#include "world/world_objects.h"

#include "world/waiting_part.h"

namespace {
constexpr float BASE_SPOTS[TEAM_BASE_COUNT][3] = {{-764.0f, 0.0f, -1670.0f}, {1238.0f, 0.0f, 1180.0f}};
}  // namespace

float TeamBasePositions[TEAM_BASE_COUNT][3] = {{-764.0f, 0.0f, -1670.0f}, {1238.0f, 0.0f, 1180.0f}};
EnvironmentBuilding EnvironmentBuildings[ENVIRONMENT_BUILDING_COUNT] = {};
int32_t TeamBaseHealth[TEAM_BASE_COUNT] = {};

void ClearWorldObjectPositions() {
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        for (int k = 0; k < 3; ++k) {
            TeamBasePositions[b][k] = BASE_SPOTS[b][k];
        }
    }
    for (EnvironmentBuilding& building : EnvironmentBuildings) {
        building = EnvironmentBuilding{};
    }
}

void DamageBase() {
    static bool told = false;
    LogWaitingOnce(&told, "Base damage (DamageBase)");
}
