/*
 * Feeds the tables of team bases, environment buildings and vegetation to the model collision
 * functions, in that order. The tables are globals, so they must be filled before the call.
 */
#include "physics/static_collision.h"

#include "base/log.h"
#include "physics/havok.h"
#include "physics/model_collision.h"
#include "world/vegetation_table.h"
#include "world/world_objects.h"

namespace {

Vec3 ToVec3(const float p[3]) { return Vec3{p[0], p[1], p[2]}; }

void AddEnvironmentBuildingCollision() {
    for (const EnvironmentBuilding& building : EnvironmentBuildings) {
        if (building.kind == ENVIRONMENT_KIND_NONE) {
            continue;  // not placed
        }
        AddWorldCollisionTriShape(building.kind, ToVec3(building.position), Vec3{1.0f, 1.0f, 1.0f});
    }
}

}  // namespace

void AddWorldStaticCollision() {
    const Vec3 bases[TEAM_BASE_COUNT] = {ToVec3(TeamBasePositions[0]), ToVec3(TeamBasePositions[1])};
    AddBaseCollision(bases);
    AddEnvironmentBuildingCollision();
    int32_t vegetation = VegetationRowCount;
    if (vegetation < 0 || vegetation > VEGETATION_ROW_LIMIT) {
        // A count out of range becomes 0 instead of being cut to the limit: one row too many means
        // no vegetation collides, and no row past the limit is read.
        WriteLog("CHavok::[Vegetation count %d outside 0..%d, none collides]", vegetation, VEGETATION_ROW_LIMIT);
        vegetation = 0;
    }
    // Honours gv_enable_tree_collision: below 1 the vegetation gets no collision.
    AddVegetationCollision(VegetationRows, vegetation);
}
