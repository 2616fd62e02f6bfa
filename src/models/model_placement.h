// How a model's corner is put into the world by the copies into scene vertices:
// the rotation block of a matrix, then a scale, the model's z mirrored, then a
// translation.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "base/scene_vertex.h"

struct ModelPlacement {
    float translation[3];
    float scale[3];
    const Matrix4x4* matrix;  // only m[0..2][0..2] is used
};

// Four 0..1 floats as ARGB: each clamped, times 255, plus 0.5, truncated.
uint32_t PackModelColour(float r, float g, float b, float a);

// Rotates position p and normal n by the placement's rotation block, then writes
// the scaled, mirrored and moved position and the rotated normal (its z mirrored
// when mirrorNormal is set) into out.
void PlaceModelCorner(const ModelPlacement& placement, Vec4 p, Vec4 n, bool mirrorNormal, RenderGroupVertex& out);
