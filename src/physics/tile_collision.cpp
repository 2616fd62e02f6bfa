/*
 * Gives each city cell with a usable collision set a fixed body on a mesh shared by all cells of
 * the same type and quarter-turn. AddCityTileCollision walks the map, reduces each rotation to a
 * quarter-turn and asks GetTileCollisionMesh for the shape, which is built and checked on first
 * use and then kept in TileMeshShapeCache. The cache owns one reference per mesh until the set
 * changes or ReleaseTileMeshCache runs.
 */
#include "physics/tile_collision.h"

#include <cmath>
#include <vector>

#include "city/city.h"
#include "city/height_grid.h"
#include "engine/log.h"
#include "physics/havok.h"
#include "platform/physkit/body.h"
#include "platform/physkit/world.h"

namespace {

constexpr float TILE_FRICTION = 0.55f;

// The collision set of a row for one quarter-turn, checked whole before use:
// every triangle must name vertices inside the row's vertex array.
bool ReadCollisionSet(const TileType& row, int quarterTurn, std::vector<phys::Vec3>* vertices,
                      std::vector<int32_t>* indices) {
    const CollisionVertex* source = row.collisionVertices[quarterTurn];
    if (!source || !row.collisionTriangles || row.collisionVertexCount <= 0) {
        return false;
    }
    vertices->resize(static_cast<size_t>(row.collisionVertexCount));
    for (int32_t v = 0; v < row.collisionVertexCount; ++v) {
        const CollisionVertex& c = source[v];
        // One NaN or infinite coordinate refuses the whole set, so no partly read mesh reaches the
        // kit.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
            return false;
        }
        (*vertices)[static_cast<size_t>(v)] = phys::Vec3{c.x, c.y, c.z};
    }
    indices->clear();
    for (int32_t t = 0; t < row.collisionTriangleCount; ++t) {
        for (int32_t index : row.collisionTriangles[t].vertices) {
            if (index < 0 || index >= row.collisionVertexCount) {
                return false;
            }
            indices->push_back(index);
        }
    }
    return true;
}

}  // namespace

TileMeshCacheEntry TileMeshShapeCache[TILE_TYPE_ROWS][TILE_QUARTER_TURNS];

// Rounds down to a whole quarter-turn, so 135 degrees gives 1; a rotation that is not finite
// counts as unturned.
int TileQuarterTurn(float rotation) {
    if (!std::isfinite(rotation)) {
        return 0;
    }
    const double turns = std::floor(static_cast<double>(rotation) / 90.0);
    // The inner fmod keeps the sign, so 4 is added before the second: -90 degrees gives -1, then
    // 3, while 450 gives 5, then 1.
    return static_cast<int>(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
}

// The returned pointer is borrowed from the cache; a caller must not release it.
phys::Shape* GetTileCollisionMesh(int type, int quarterTurn) {
    if (type < 0 || type >= TILE_TYPE_ROWS || quarterTurn < 0 || quarterTurn >= TILE_QUARTER_TURNS) {
        return nullptr;
    }
    const TileType& row = TileTypes[type];
    if (!row.model || row.collisionTriangleCount <= 0) {
        return nullptr;
    }
    TileMeshCacheEntry& entry = TileMeshShapeCache[type][quarterTurn];
    const CollisionVertex* source = row.collisionVertices[quarterTurn];
    // Entries are matched by vertex address and triangle count, not by contents. An untouched
    // entry has neither shape nor refusal, so it can't pass for a finished one.
    if (entry.source == source && entry.triangleCount == row.collisionTriangleCount && (entry.shape || entry.refused)) {
        return entry.shape;
    }
    if (entry.shape) {
        entry.shape->RemoveReference();
    }
    entry = TileMeshCacheEntry{nullptr, source, row.collisionTriangleCount, false};
    std::vector<phys::Vec3> vertices;
    std::vector<int32_t> indices;
    if (ReadCollisionSet(row, quarterTurn, &vertices, &indices)) {
        entry.shape = phys::CreateTriangleMeshShape(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                                    row.collisionTriangleCount, phys::DEFAULT_CONVEX_RADIUS);
    }
    if (!entry.shape) {
        // Set both for a set that fails the check and for one the kit turns down, so later cells
        // of this type and turn return null at once.
        entry.refused = true;
        WriteLog("CHavok::[Tile type %d (%s) turn %d: broken collision set of %d triangles, no collision]", type,
                 row.name, quarterTurn, row.collisionTriangleCount);
    }
    return entry.shape;
}

int32_t AddCityTileCollision(const CCity* city, const HeightGrid* heights) {
    phys::World* world = CHavok::World();
    if (!world || !city) {
        return 0;
    }
    // The size is held within 1 .. CITY_MAX_SIZE, so a size of 0 still visits cell (0, 0).
    const int32_t size = CitySize < 1 ? 1 : (CitySize > CITY_MAX_SIZE ? CITY_MAX_SIZE : CitySize);
    int32_t added = 0;
    for (int32_t x = 0; x < size; ++x) {
        for (int32_t y = 0; y < size; ++y) {
            const MapTile* tile = GetTile(city, x, y);
            phys::Shape* mesh = tile ? GetTileCollisionMesh(tile->type, TileQuarterTurn(tile->rotation)) : nullptr;
            if (!mesh) {
                continue;
            }
            phys::BodyDesc desc;
            desc.shape = mesh;
            desc.motion = phys::MotionType::Fixed;
            desc.friction = TILE_FRICTION;
            // The height byte is used directly as world units, which matches the terrain body,
            // where a byte also ends up as its own height. Map y runs along world z.
            const float ground = heights ? heights->heights[x * HEIGHT_GRID_SIZE + y] : 0.0f;
            desc.position = phys::Vec3{TileCentre(x), ground, TileCentre(y)};
            phys::Body* body = phys::CreateBody(desc);
            if (!body) {
                continue;
            }
            if (world->AddBody(body)) {
                ++added;
            }
            body->RemoveReference();
        }
    }
    return added;
}

void ReleaseTileMeshCache() {
    for (auto& turns : TileMeshShapeCache) {
        for (TileMeshCacheEntry& entry : turns) {
            if (entry.shape) {
                entry.shape->RemoveReference();
            }
            // Clearing the entry drops the released pointer and lets a later request build the
            // mesh again.
            entry = TileMeshCacheEntry{};
        }
    }
}
