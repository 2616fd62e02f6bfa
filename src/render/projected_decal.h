// The projected decal's preparation: an orthographic projection of 20 x 20
// units from above with a projective texture and the fog of war on the given
// effect's "ProjTex_Tech", then a 10 x 10 one with a second decal texture; at
// night, the point 9.3 units ahead of the followed vehicle and that point's
// cell on the 8-unit grid, where its headlights fall; and alpha blending with
// no shaders of the device's own. It draws nothing: a caller draws the decal's
// triangles with the effect as left. Nothing in the game calls it yet.
#pragma once

#include <cstdint>

#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"

constexpr float DECAL_WIDE_SIZE = 20.0f;
constexpr float DECAL_NARROW_SIZE = 10.0f;
constexpr float DECAL_NEAR = 0.001f;
constexpr float DECAL_FAR = 60.0f;
constexpr float HEADLIGHT_REACH = 9.3f;
constexpr float HEADLIGHT_CELL_SIZE = 8.0f;

struct ProjectedDecalInputs {
    uint8_t night;
    uint8_t hasVehicle;  // a vehicle is followed
    float vehiclePosition[3];
    float vehicleForward[2];  // its heading as a unit (x, z)
};

struct ProjectedDecal {
    gfx::Matrix wideProjection;
    gfx::Matrix narrowProjection;
    uint8_t headlights;  // the point below was worked out this time
    float headlightPoint[3];
    int32_t headlightCell[2];  // x, z on the 8-unit grid
};
extern ProjectedDecal g_projectedDecal;

void RenderProjectiveTextures(gfx::Effect* effect, const ProjectedDecalInputs& inputs);
