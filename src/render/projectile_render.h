// The rockets in flight drawn as models: each rocket near the camera is the
// model-table row of the drawn rocket on a temporary robot record, turned to
// its heading. Bullets, flares and lasers are drawn by the particle renderer;
// shells are seen only through their particles.
#pragma once

#include <cstdint>

constexpr int32_t ROCKET_MODEL = 42;
constexpr float ROCKET_DRAW_RANGE = 150.0f;

// The drawing matrix of a rocket flying along (dx, dz): a turn about y by the
// heading atan2(dx, dz) plus 90 degrees, which points the model's nose (-x)
// along the flight.
void RocketMatrix(float dx, float dz, float out[4][4]);
// Draws every rocket (kind 1) within ROCKET_DRAW_RANGE of the camera with the
// given shadow and post-processing bytes of the robot drawing routine; nothing
// while a menu holds the world.
void RenderRockets(uint8_t shadow, uint8_t post);
