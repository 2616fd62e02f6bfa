// The light map drawn first in every frame: one 2048 x 2048 target whose red and
// blue channels add the lights of flares, robot beams and markers over the whole
// world, whose green channel holds the shadows near the camera and whose alpha
// holds the shadows of the whole world; and the infantry's blob shadows.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

constexpr int LIGHT_MAP_LIGHT_LIMIT = 6000;
constexpr int LIGHT_MAP_VERTEX_LIMIT = 36000;
constexpr uint32_t LIGHT_MAP_CLEAR = 0xFF00FF00;
constexpr uint32_t COLOUR_WRITE_RED = 1, COLOUR_WRITE_GREEN = 2, COLOUR_WRITE_BLUE = 4, COLOUR_WRITE_ALPHA = 8;

// Seven floats: x, first colour component (in the height slot), z, u, v, and
// the second and third colour components.
struct LightMapVertex {
    float x, c0, z, u, v, c1, c2;
};
static_assert(sizeof(LightMapVertex) == 28, "light-map vertices are 28 bytes");

struct LightMapLight {
    float x, z;
    float colour[4];
    float side;
    int32_t source;
};

// The camera region of the near shadows: its centre (x, z) and side.
struct CameraRegion {
    float centreX, centreZ, side;
};
// The region for a camera value (the position negated), zoom offset and the
// device's view: h = (height + zoom offset) / -20, at least 1; side h * 450 + 25;
// the centre 0.45 * side ahead along the view.
CameraRegion CameraRegionFor(const float cameraValue[3], float zoomOffset, const gfx::Matrix& view);

// Writes the six vertices of each light's square (with a robot beam turned
// about its robot and moved ahead of it); returns the vertices written. Lights
// or vertices beyond the limits are skipped with a console line.
int BuildLightVertices(const LightMapLight* lights, int count, LightMapVertex* out, int maxVertices);

// Draws the light map (menuMode: only the clear).
void GenerateShadows(uint8_t menuMode);
// Draws the blob shadows of the infantry into the current target.
void Render2DShadows();
// The projectiles in flight that cast a shadow (rockets, shells and flares; bullets
// and lasers are too thin) as blobs into the current target, like the infantry's;
// returns the casters drawn. The light map's shadow section runs it.
int RenderProjectileLights();
// The blob side of a projectile kind; 0 for a kind that casts none.
float ProjectileCasterSide(int32_t kind);
// The light map's vertex declaration; released at shutdown.
void ReleaseLightMapDeclaration();
