/*
 * Serves the city's lists, the unit pools and the view with small independent routines: emptying
 * lists, giving traffic nodes their lanes, ordering units by camera distance, picking along a ray
 * and building a full-screen quad. The ray test does the most work: it goes through the actors'
 * boxes first and records the nearest in HoveredActor, then goes through the building tiles and
 * turns the nearest triangle into a point on its plane. Cells map to world positions as (cell -
 * half the city) times the cell size, so cell and world coordinates meet at the city's middle.
 */
#include "world/world_utility.h"

#include <cstdlib>
#include <cstring>

#include "base/geometry_triangles.h"
#include "city/city.h"
#include "city/tile_types.h"
#include "models/model.h"
#include "world/game_world.h"

int32_t HoveredActor = 0;

namespace {

// Both searches start from this value, so a hit farther than 9999 is never taken.
constexpr float NO_HIT_DISTANCE = 9999.0f;
constexpr float RAY_LENGTH = 5000.0f;
constexpr int32_t ACTOR_TILE_REACH = 8;
constexpr int32_t BUILDING_REACH = 25;
constexpr float BOX_SCALE_XZ = 0.4f;
constexpr float BOX_SCALE_Y = 1.2f;
constexpr float BOX_LIFT = 1.2f;

// Subtracting and casting to int would turn a difference of 0.4 into 0, so the order comes from
// comparisons.
int CompareDistances(float a, float b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The sort passes pointers to int32_t indexes. An index outside the pool is read as row 0, which
// keeps the comparison inside the array.
int32_t PoolIndex(const void* p, int32_t count) {
    int32_t index = *static_cast<const int32_t*>(p);
    return index >= 0 && index < count ? index : 0;
}

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Where the line from o to o + 5000 d meets the plane through p with normal n;
// the line's end when it runs parallel to the plane.
Vec3 MeetPlane(const Vec3& o, const Vec3& d, const Vec3& p, const Vec3& n) {
    Vec3 end{o.x + d.x * RAY_LENGTH, o.y + d.y * RAY_LENGTH, o.z + d.z * RAY_LENGTH};
    Vec3 span = Sub(end, o);
    float denominator = Dot(n, span);
    // Only an exact zero counts as parallel; this also keeps the division below from dividing by
    // zero.
    if (denominator == 0.0f) return end;
    // The length and sign of n cancel out here, so callers need not normalise it. From o = (0, 10,
    // 0) with d = (0, -1, 0) to the ground, t is -10 / -5000 = 0.002 and the point is (0, 0, 0). t
    // is not limited to 0 .. 1.
    float t = Dot(n, Sub(p, o)) / denominator;
    return {o.x + span.x * t, o.y + span.y * t, o.z + span.z * t};
}

// A building triangle counts only when all three corners lie ahead of the plane
// through the ray's start across its direction (d.x x + d.y y + d.z z - d.o > 0):
// a ray that starts inside a building does not pick the faces around its start.
bool AheadOfRay(const Vec3& o, const Vec3& d, const Vec3 corner[3]) {
    const float start = Dot(d, o);
    for (int k = 0; k < 3; ++k) {
        // Written as a negated test so that a corner exactly on the plane fails, and a NaN fails
        // too.
        if (!(Dot(d, corner[k]) - start > 0.0f)) return false;
    }
    return true;
}

int32_t HalfCity() { return CitySize / 2; }

// Lane axes and the directions on each, by the side of the cell centre.
enum LaneAxis : uint8_t { LANE_AXIS_Z = 0, LANE_AXIS_X = 1, LANE_AXIS_CROSSING = 2 };
enum LaneDirection : uint8_t { LANE_NORTH = 0, LANE_EAST = 1, LANE_SOUTH = 2, LANE_WEST = 3 };

// The bridge rows, whose models run across their rotation.
bool IsBridgeTile(uint8_t type) { return type == 55 || type == 63 || type == 66; }

}  // namespace

void ClearCityArrays(CCity* city) {
    city->trafficNodes.count = 0;
    city->listB.count = 0;
    city->listC.count = 0;
    city->humanNodes.count = 0;
    city->objects.count = 0;
    city->smokePointCount = 0;
    city->worldCounters[0] = 0;
}

void ResetVisibility(CCity* city) {
    city->businessCount = 0;
    city->streetlights.count = 0;
    city->worldCounters[1] = 0;
    // The walkability table is left to the terrain build that derives it: blocking
    // its first bytes here kept them blocked for good, since a build keeps every
    // blocked byte.
}

void AssignRoadNodeLanes(CCity* city) {
    const int32_t half = HalfCity();
    // A list without storage counts as empty, whatever its count says.
    const int32_t count = city->trafficNodes.items ? city->trafficNodes.count : 0;
    for (int32_t i = 0; i < count; ++i) {
        TrafficNode& node = city->trafficNodes.items[i];
        const MapTile* tile = GetTile(city, node.tileX, node.tileY);
        if (!tile) continue;
        const uint8_t category = TileTypes[tile->type].category;
        const bool straight = tile->rotation == 0.0f || tile->rotation == 180.0f;
        // Bridges are tested before the category, so a bridge row gets a straight axis even if its
        // category says otherwise.
        if (IsBridgeTile(tile->type)) {
            node.laneAxis = straight ? LANE_AXIS_X : LANE_AXIS_Z;
        } else if (category == TILE_INTERSECTION) {
            node.laneAxis = LANE_AXIS_CROSSING;
        } else {
            node.laneAxis = straight ? LANE_AXIS_Z : LANE_AXIS_X;
        }
        // The cell's centre in world units: with half = 64, column 70 gives (70 - 64) * 8 = 48.
        const float cellX = static_cast<float>((node.tileX - half) * 8);
        const float cellZ = static_cast<float>((node.tileY - half) * 8);
        if (node.laneAxis == LANE_AXIS_Z) {
            // The side of the centre decides the direction: with the centre at 48, a node at z =
            // 46 is north and one at z = 50 south. A node exactly on the centre becomes north here
            // and east on the other axis.
            node.laneDirection = cellZ >= node.position[2] ? LANE_NORTH : LANE_SOUTH;
        } else if (node.laneAxis == LANE_AXIS_X) {
            node.laneDirection = cellX <= node.position[0] ? LANE_EAST : LANE_WEST;
        }
    }
}

// Reads the stored camera distances, which therefore have to be up to date before the sort and
// unchanged while it runs.
int CompareActorDistance(const void* a, const void* b) {
    return CompareDistances(g_world.m_actors[PoolIndex(a, WORLD_ACTOR_COUNT)].m_fCameraDistance,
                            g_world.m_actors[PoolIndex(b, WORLD_ACTOR_COUNT)].m_fCameraDistance);
}

int CompareVehicleDistance(const void* a, const void* b) {
    return CompareDistances(g_world.m_vehicles[PoolIndex(a, WORLD_VEHICLE_COUNT)].m_fCameraDistance,
                            g_world.m_vehicles[PoolIndex(b, WORLD_VEHICLE_COUNT)].m_fCameraDistance);
}

Vec3 RayTestWorldModels(const CCity* city, const CModel* box, Vec3 o, Vec3 d) {
    const int32_t half = HalfCity();
    const int32_t column = static_cast<int32_t>(half - o.x * 0.125f + 0.5f);
    const int32_t row = static_cast<int32_t>(half - o.z * 0.125f + 0.5f);

    float best = NO_HIT_DISTANCE;
    int32_t bestActor = -1;
    // With a null box the loop never runs and no actor is hovered.
    for (int32_t i = 0; box && i < WORLD_ACTOR_COUNT; ++i) {
        const CActor& actor = g_world.m_actors[i];
        if (actor.m_bInUse != 1 || actor.m_iState == ACTOR_STATE_DEAD) continue;
        // The limit itself is excluded, so an actor up to 7 tiles away on each axis is tested.
        if (std::abs(actor.m_iTileX - column) >= ACTOR_TILE_REACH ||
            std::abs(actor.m_iTileY - row) >= ACTOR_TILE_REACH) {
            continue;
        }
        for (int32_t t = 0; t < box->m_NumTriangles; ++t) {
            Vec3 corner[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                int32_t v = box->m_pTriangles[t].m_VertexIndices[k];
                // A vertex index outside the model drops this triangle only; the actor's other
                // triangles still count.
                if (v < 0 || v >= box->m_NumVertices) {
                    valid = false;
                    break;
                }
                const float* p = box->m_pVertices[v].m_Position;
                // The box follows the actor in x and z, but its height is fixed: a model vertex at
                // y = -1 lands at 0 and one at y = 1 lands at 2.4.
                corner[k] = {p[0] * BOX_SCALE_XZ + actor.m_vPosition[0], p[1] * BOX_SCALE_Y + BOX_LIFT,
                             p[2] * BOX_SCALE_XZ + actor.m_vPosition[2]};
            }
            float distance = 0, u = 0, w = 0;
            // valid is tested first because a rejected triangle leaves corners unset. With <= the
            // later of two equal hits wins.
            if (valid && RayTriangleIntersect(&corner[0], &corner[1], &corner[2], &o, &d, &distance, &u, &w) &&
                distance <= best) {
                best = distance;
                bestActor = i;
            }
        }
    }
    // Written on every call, so a ray that meets no actor puts -1 here and clears the earlier
    // hover.
    HoveredActor = bestActor;

    // The search starts again from scratch, so an actor in front does not hide a building; the
    // returned point takes no account of actors.
    best = NO_HIT_DISTANCE;
    bool hitBuilding = false;
    Vec3 hit[3];
    // The window covers 50 by 50 cells, from 25 below to 24 above the centre cell; cells for which
    // GetTile gives null are skipped.
    for (int32_t x = column - BUILDING_REACH; x < column + BUILDING_REACH; ++x) {
        for (int32_t y = row - BUILDING_REACH; y < row + BUILDING_REACH; ++y) {
            const MapTile* tile = GetTile(city, x, y);
            if (!tile) continue;
            const TileType& type = TileTypes[tile->type];
            if (type.category != 2 && type.category != 3) continue;
            // Quarter turns choose one of four ready-turned vertex sets: 270 gives 3, and 360
            // gives 4 & 3 = 0.
            int turn = static_cast<int>(tile->rotation / 90.0f) & 3;
            const CollisionVertex* vertices = type.collisionVertices[turn];
            if (!vertices || !type.collisionTriangles) continue;
            Vec3 centre{static_cast<float>(x - half) * TILE_WORLD_SIZE, 0.0f,
                        static_cast<float>(y - half) * TILE_WORLD_SIZE};
            for (int32_t t = 0; t < type.collisionTriangleCount; ++t) {
                Vec3 corner[3];
                bool valid = true;
                for (int k = 0; k < 3; ++k) {
                    int32_t v = type.collisionTriangles[t].vertices[k];
                    if (v < 0 || v >= type.collisionVertexCount) {
                        valid = false;
                        break;
                    }
                    corner[k] = {vertices[v].x + centre.x, vertices[v].y, vertices[v].z + centre.z};
                }
                float distance = 0, u = 0, w = 0;
                if (valid && RayTriangleIntersect(&corner[0], &corner[1], &corner[2], &o, &d, &distance, &u, &w) &&
                    distance <= best && AheadOfRay(o, d, corner)) {
                    best = distance;
                    hitBuilding = true;
                    // The corners are copied because the plane is worked out after the loops, when
                    // this triangle's array is gone.
                    std::memcpy(hit, corner, sizeof(hit));
                }
            }
        }
    }
    if (hitBuilding) return MeetPlane(o, d, hit[0], Cross(Sub(hit[1], hit[0]), Sub(hit[2], hit[0])));
    return MeetPlane(o, d, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f});
}

// The half-pixel shift lines texels up with pixels for pre-transformed vertices in Direct3D 9: a
// width of 800 runs from -0.5 to 799.5. The order right top, right bottom, left top, left bottom
// forms the two triangles of the strip.
void BuildScreenQuad(float width, float height, ScreenQuadVertex out[4]) {
    const uint32_t white = 0xffffffff;
    out[0] = {width - 0.5f, -0.5f, 0.0f, 1.0f, white, 1.0f, 0.0f};
    out[1] = {width - 0.5f, height - 0.5f, 0.0f, 1.0f, white, 1.0f, 1.0f};
    out[2] = {-0.5f, -0.5f, 0.0f, 1.0f, white, 0.0f, 0.0f};
    out[3] = {-0.5f, height - 0.5f, 0.0f, 1.0f, white, 0.0f, 1.0f};
}
