// Collision made from model geometry: the convex hulls shared by loose bodies
// and vehicle chassis, and the static triangle collision of world objects. Only
// the first group of a model takes part.
#pragma once

#include <cstdint>

#include "platform/physkit/shape.h"

constexpr int SHAPE_CACHE_SIZE = 128;  // model indices 0 .. 127
constexpr int COLLISION_GROUP_NAME_LENGTH = 33;

// What the physics reads of a model: its first group's name and triangles.
struct ModelTriangles {
    char groupName[COLLISION_GROUP_NAME_LENGTH];
    int32_t triangleCount;
    const Vec3* corners;  // three per triangle, in the group's triangle order
};
// Fills `out` for a model index; false when the index has no model. The corners
// stay valid until the next call.
using ModelTrianglesSource = bool (*)(int32_t model, ModelTriangles* out);
// The game's source: the rows of the robot model table.
bool ReadRobotModelTriangles(int32_t model, ModelTriangles* out);
// Null puts the game's source back.
void SetModelTrianglesSource(ModelTrianglesSource source);

// Convex hull shapes by model index, made on first use and kept until shutdown.
extern phys::Shape* ShapeCache[SHAPE_CACHE_SIZE];
// Static triangle meshes by model index, shared by every instance of the model.
extern phys::Shape* MeshShapeCache[SHAPE_CACHE_SIZE];

// A new convex hull of the first group's corners scaled per axis (one reference,
// the caller's), or null when the model has no geometry.
phys::Shape* CreateModelConvexShape(int32_t model, const Vec3& scale);
// The cached hull of a model, made on first use; null when it cannot be made.
phys::Shape* GetModelConvexShape(int32_t model);
// Adds one fixed body for a model instance whose first group is a collision group
// (its name starts with '*'). The caller holds the write mark.
void AddWorldCollisionTriShape(int32_t model, const Vec3& position, const Vec3& scale);
// The two team bases' collision: models 8 and 14 at each base.
void AddBaseCollision(const Vec3 basePositions[2]);
// Vegetation rows of x, y, z and a kind: model (int)kind + 10 at each row, only
// while gv_enable_tree_collision is at least 1.
void AddVegetationCollision(const float (*rows)[4], int32_t rowCount);
// Releases both caches (shutdown).
void ReleaseShapeCaches();
