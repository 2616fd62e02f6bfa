// Grass and near environment objects drawn instanced (64 copies a draw) with the
// robot effect's instanced techniques, and the choice of which cells and objects
// are drawn. The scene calls the draws from its main, shadow, early-depth and
// cube-map passes.
#pragma once

#include <cstdint>

#include "platform/gfx/effect.h"

constexpr int GRASS_CELL_REACH = 20;           // cells each side of the camera's cell
constexpr float GRASS_CAMERA_HEIGHT = 100.0f;  // no grass with the camera this far from the ground
constexpr float NEAR_OBJECT_RANGE = 160.0f;    // objects drawn as models up to here
constexpr int NEAR_OBJECT_LIMIT = 1024;        // per type

// What the camera gives the choice: the eye, its grid cell, the ground under it
// and the view plane 5 units ahead (a, b, c, d; stored for negated points, as the
// camera position is).
struct InstanceView {
    float eye[3];
    int32_t camCell[2];
    float groundUnderCamera;
    float viewPlane[4];
};

// The grass cells drawn: of the 41 x 41 around the camera's cell (x outer, z
// inner), those inside the grid marked in `grassMap` whose corner is in front of
// the camera, at most 64; none with the camera 100 or more from the ground.
// Writes (x, 0, z, 1) per cell and returns the count.
int32_t CollectGrassCells(const uint8_t* grassMap, const InstanceView& view, float out[][4]);
// The vegetation rows of `type` within 160 of the eye (across the ground) and in
// front of the camera, in row order, at most 1,024. Writes each row's four
// floats and returns the count.
int32_t CollectNearObjects(int32_t type, const InstanceView& view, float out[][4]);

// The draws with the robot effect and the rows' textures (grass row 13, bush,
// tree and rock rows 10 .. 12), with the 56-byte vertex declaration already set;
// grass patches stand on the ground under their cell corners. Without the effect
// (or its buffers) nothing is drawn and that is logged once. Return the
// instances drawn.
int32_t RenderInstancedGrass(gfx::Effect* robotEffect, const InstanceView& view);
int32_t RenderInstancedTrees(gfx::Effect* robotEffect, const InstanceView& view, bool post, bool shadow);
