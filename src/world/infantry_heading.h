// The soldiers' headings in whole degrees (0 .. 359 about y, 0 facing +z, 90
// facing +x): the heading toward a point, and its sine and cosine. Both give
// exactly what the plain float arithmetic gives; they only skip the arc tangent
// while a heading still holds and read the sines of whole degrees from a table.
#pragma once

#include <cstdint>

constexpr float INFANTRY_DEGREES_PER_RADIAN = 57.29578f;

// The heading toward (dx, dz): atan2f(dx, dz) in degrees, truncated, as 0 .. 359.
int32_t HeadingToward(float dx, float dz);
// The same, when the soldier now faces `current`: a direction well inside the
// wedge of angles that truncate to `current` keeps it without the arc tangent.
int32_t HeadingTowardFrom(float current, float dx, float dz);
// sin and cos of `heading` degrees, with the angle in float radians.
void HeadingSinCos(float heading, float* s, float* c);
