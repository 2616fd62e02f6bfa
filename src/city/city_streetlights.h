// The city's streetlights: glowing billboards at their points and the light
// they give to things near them.
#pragma once

#include <cstdint>

#include "base/scene_vertex.h"

class CCity;

constexpr int STREETLIGHT_BILLBOARD_VERTEX_LIMIT = 5990;
constexpr float STREETLIGHT_BILLBOARD_HALF_SIZE = 2.0f;
constexpr float STREETLIGHT_REACH = 11.0f;

// Builds two triangles per streetlight point, turned to face the camera, in
// `vertices` (room for STREETLIGHT_BILLBOARD_VERTEX_LIMIT) and returns how many
// vertices were written; points past the limit are left out. cameraX/Z is the
// camera's world position.
int32_t BuildStreetlightBillboards(const CCity* city, float cameraX, float cameraZ, RenderGroupVertex* vertices);

// Builds the billboards for the engine's camera and draws them with one call,
// textured with the particle group's texture. Returns the triangles drawn.
int32_t DrawStreetlightBillboards(const CCity* city);

// The light a streetlight gives at (x, y, z): with d the distance to the nearest
// streetlight point, (11 - min(d, 11)) / 11 * 2, and the light's colour (white)
// in `colour`. 0, with the colour untouched, when the city has no streetlights.
float StreetlightLight(const CCity* city, float x, float y, float z, float colour[4]);
