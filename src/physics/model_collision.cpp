/*
 * Turns the first triangle group of a model into physics shapes and places fixed collision bodies
 * in the physics world. Geometry comes through a replaceable source function and is checked before
 * use. Hulls and triangle meshes sit in two caches indexed by model, so a shape is built once and
 * then shared. The base and vegetation functions only choose models and positions; one common
 * function makes the bodies. Each cache entry holds a reference until ReleaseShapeCaches gives it
 * up.
 */
#include "physics/model_collision.h"

#include <cmath>
#include <vector>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "physics/havok.h"
#include "platform/physkit/body.h"
#include "platform/physkit/world.h"

namespace {

constexpr float STATIC_FRICTION = 0.55f;
constexpr int32_t BASE_INTERIOR_MODEL = 8;
constexpr int32_t BASE_EXTERIOR_MODEL = 14;
constexpr int32_t VEGETATION_FIRST_MODEL = 10;
// More triangles than any model of the game has; a larger count is bad data.
constexpr int32_t MAX_COLLISION_TRIANGLES = 1 << 20;

ModelTrianglesSource g_trianglesSource = ReadRobotModelTriangles;

// The first group of a model with at least one triangle, or false.
bool ReadModel(int32_t model, ModelTriangles* out) {
    // This check also guards MeshShapeCache, which AddWorldCollisionTriShape indexes by model
    // without a range test of its own.
    if (model < 0 || model >= SHAPE_CACHE_SIZE) {
        return false;
    }
    *out = ModelTriangles{};
    if (!g_trianglesSource(model, out)) {
        return false;
    }
    out->groupName[COLLISION_GROUP_NAME_LENGTH - 1] = '\0';
    // The upper limit keeps triangleCount * 3 well inside an int: 1048576 triangles have 3145728
    // corners.
    return out->triangleCount > 0 && out->triangleCount <= MAX_COLLISION_TRIANGLES && out->corners != nullptr;
}

// Corners shared by several triangles stay repeated, so a box of 12 triangles gives 36 points.
std::vector<Vec3> ScaledCorners(const ModelTriangles& triangles, const Vec3& scale) {
    std::vector<Vec3> points(static_cast<size_t>(triangles.triangleCount) * 3);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& c = triangles.corners[i];
        points[i] = Vec3{c.x * scale.x, c.y * scale.y, c.z * scale.z};
    }
    return points;
}

// The comparison is exact: a scale of 1.0001 already gets a scaled shape of its own.
bool IsUnitScale(const Vec3& scale) { return scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f; }

}  // namespace

phys::Shape* ShapeCache[SHAPE_CACHE_SIZE];
phys::Shape* MeshShapeCache[SHAPE_CACHE_SIZE];

void SetModelTrianglesSource(ModelTrianglesSource source) {
    // Cached shapes are not rebuilt here; a new source shows only for models whose cache entry is
    // still empty.
    g_trianglesSource = source ? source : ReadRobotModelTriangles;
}

phys::Shape* CreateModelConvexShape(int32_t model, const Vec3& scale) {
    ModelTriangles triangles;
    if (!ReadModel(model, &triangles)) {
        ConsolePrint(&g_engineCore.m_console,
                     "ERROR: Unable to add Havok object to scene, invalid source model CreateModelConvexShape()!");
        return nullptr;
    }
    const std::vector<Vec3> points = ScaledCorners(triangles, scale);
    phys::Shape* hull =
        phys::CreateConvexHullShape(points.data(), static_cast<int>(points.size()), phys::DEFAULT_CONVEX_RADIUS);
    if (!hull) {
        return nullptr;
    }
    ConsolePrint(&g_engineCore.m_console,
                 "Havok::CreateModelConvexShape::(%d) (%d source vertices -> %d optimized vertices)", model,
                 static_cast<int>(points.size()), hull->VertexCount());
    return hull;
}

phys::Shape* GetModelConvexShape(int32_t model) {
    if (model < 0 || model >= SHAPE_CACHE_SIZE) {
        WriteLog("CHavok::[Model index %d is outside the shape cache (0..%d)]", model, SHAPE_CACHE_SIZE - 1);
        return nullptr;
    }
    // The cache keeps the creation reference and the caller gets a borrowed pointer. A failed
    // build leaves the entry null, so the next call tries again.
    if (!ShapeCache[model]) {
        ShapeCache[model] = CreateModelConvexShape(model, Vec3{1.0f, 1.0f, 1.0f});
    }
    return ShapeCache[model];
}

void AddWorldCollisionTriShape(int32_t model, const Vec3& position, const Vec3& scale) {
    phys::World* world = CHavok::World();
    if (!world) {
        WriteLog("CHavok::[No physics world for the collision of model %d]", model);
        return;
    }
    ModelTriangles triangles;
    if (!ReadModel(model, &triangles)) {
        ConsolePrint(&g_engineCore.m_console,
                     "ERROR: Unable to add Havok object to scene, invalid source model AddWorldCollisionTriShape()! "
                     "Index %d Mesh %d",
                     model, 0);
        return;
    }
    // Tested before the mesh is built, so a model without a collision group never fills a cache
    // entry.
    if (triangles.groupName[0] != '*') {
        return;  // only a collision group gets static collision
    }
    // The mesh is cached unscaled, which lets instances of different scale share it.
    if (!MeshShapeCache[model]) {
        const int cornerCount = triangles.triangleCount * 3;
        std::vector<int32_t> indices(static_cast<size_t>(cornerCount));
        // The corners already lie three to a triangle, so each index is its own position: triangle
        // 2 uses corners 6, 7 and 8.
        for (int i = 0; i < cornerCount; ++i) {
            indices[i] = i;
        }
        MeshShapeCache[model] = phys::CreateTriangleMeshShape(triangles.corners, cornerCount, indices.data(),
                                                              triangles.triangleCount, phys::DEFAULT_CONVEX_RADIUS);
        if (!MeshShapeCache[model]) {
            return;
        }
    }
    // Null means either unit scale or a failed creation; the next test tells the two apart.
    phys::Shape* scaled = IsUnitScale(scale) ? nullptr : phys::CreateScaledMeshShape(MeshShapeCache[model], scale);
    if (!IsUnitScale(scale) && !scaled) {
        return;
    }
    phys::BodyDesc desc;
    desc.shape = scaled ? scaled : MeshShapeCache[model];
    desc.motion = phys::MotionType::Fixed;
    desc.friction = STATIC_FRICTION;
    desc.position = position;
    phys::Body* body = phys::CreateBody(desc);
    if (body) {
        world->AddBody(body);
        // Gives up the creation reference, leaving the body to the world.
        body->RemoveReference();
    }
    if (scaled) {
        scaled->RemoveReference();
    }
}

void AddBaseCollision(const Vec3 basePositions[2]) {
    const Vec3 unit{1.0f, 1.0f, 1.0f};
    for (int base = 0; base < 2; ++base) {
        AddWorldCollisionTriShape(BASE_INTERIOR_MODEL, basePositions[base], unit);
        AddWorldCollisionTriShape(BASE_EXTERIOR_MODEL, basePositions[base], unit);
    }
}

void AddVegetationCollision(const float (*rows)[4], int32_t rowCount) {
    if (ConsoleVariables[GV_ENABLE_TREE_COLLISION].value < 1.0f || !rows) {
        return;
    }
    for (int32_t i = 0; i < rowCount; ++i) {
        const float kind = rows[i][3];
        // Tested as a float because casting NaN or an out-of-range value to an integer is
        // undefined. Kind 2.7 is cut to 2 and gives model 12; kind 120 passes here, but ReadModel
        // refuses model 130.
        if (!std::isfinite(kind) || kind < 0.0f || kind >= static_cast<float>(SHAPE_CACHE_SIZE)) {
            WriteLog("CHavok::[Vegetation row %d has kind %f, no collision]", i, kind);
            continue;
        }
        AddWorldCollisionTriShape(static_cast<int32_t>(kind) + VEGETATION_FIRST_MODEL,
                                  Vec3{rows[i][0], rows[i][1], rows[i][2]}, Vec3{1.0f, 1.0f, 1.0f});
    }
}

// Entries are set to null after release, so a second call does nothing and a later request builds
// the shape anew.
void ReleaseShapeCaches() {
    for (int i = 0; i < SHAPE_CACHE_SIZE; ++i) {
        if (ShapeCache[i]) {
            ShapeCache[i]->RemoveReference();
            ShapeCache[i] = nullptr;
        }
        if (MeshShapeCache[i]) {
            MeshShapeCache[i]->RemoveReference();
            MeshShapeCache[i] = nullptr;
        }
    }
}
