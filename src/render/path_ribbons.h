// Coloured ribbons along the paths the player's gangsters (and robots) walk,
// smoothed as Catmull-Rom splines, drawn over the scene without depth test:
// one shared vertex array the builders append to and the driver draws.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "world/picking.h"

namespace gfx {
class Device;
class Texture;
}  // namespace gfx

struct CActor;
struct CRobot;

constexpr int32_t RIBBON_VERTEX_LIMIT = 40000;
constexpr int32_t RIBBON_STEPS_PER_SPAN = 5;
constexpr int32_t RIBBON_POINT_STEPS = 200;
constexpr float RIBBON_HALF_WIDTH = 0.35f;
constexpr float RIBBON_LIFT = 0.2f;

struct RibbonVertices {
    LineVertex vertices[RIBBON_VERTEX_LIMIT];
    int32_t count;
};
extern RibbonVertices g_ribbons;

// A gang colour (0..1 components) x 0.75 as ARGB bytes.
uint32_t RibbonColour(const float colour[4]);
// Appends the band through the points (Catmull-Rom, the end points repeated),
// RIBBON_STEPS_PER_SPAN steps a span and at most maxSteps steps; stops at the
// last whole step that fits the array. The steps appended.
int32_t AddSplineRibbon(const Vec3* points, int32_t count, uint32_t colour, int32_t maxSteps);
// An in-use actor's path from its current path node (its position first) to the end.
int32_t AddActorPathRibbon(const CActor& actor, uint32_t colour);
// An in-use robot's path from its current node.
int32_t AddRobotPathRibbon(const CRobot& robot, uint32_t colour);
// A ring of `segments` steps around a ground point.
int32_t AddCircleRibbon(const Vec3& centre, float radius, int32_t segments, uint32_t colour);
// A spline through up to four points (the area being dragged), up to RIBBON_POINT_STEPS steps.
int32_t AddPointRibbon(const Vec3* points, int32_t count, uint32_t colour);
// The driver: empties the array, adds the drag's ribbon (the four corners of
// `dragArea` when not null) and the path of every member of the viewer's gang,
// then draws the array as a triangle list with depth test off and `texture`.
void RenderPathRibbons(gfx::Device* device, gfx::Texture* texture, const Vec3* dragArea);
