// World-side geometry of the view: the ground point under the cursor, whether a
// world point can be on screen, and the debug-line overlay's vertex array with
// its line and marker-cross builders (render/world_overlays.h draws it).
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

constexpr int PENDING_LINE_LIMIT = 25000;
constexpr uint32_t LINE_VERTEX_BYTES = 52;

// Position, normal (always up), colour and three unused texture pairs: the
// render groups' vertex layout.
struct LineVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float uv[6];
};
static_assert(sizeof(LineVertex) == LINE_VERTEX_BYTES, "line vertices are 52 bytes");

// The lines other code queues during a frame for the overlay.
struct PendingLines {
    LineVertex vertices[PENDING_LINE_LIMIT];
    int32_t count;
};
extern PendingLines g_pendingLines;

// The world point under the cursor; x reads -9999 when the last pick met no ground.
extern float CursorWorldPoint[3];

// What IsPointInView reads of the view: the stored (negated) camera position,
// the zoom value, the plane through the camera along the view and the camera's
// ground distance limit.
struct ViewTest {
    float cameraStored[3];
    float zoom;
    float plane[4];  // a, b, c, d: positive in front of the camera
};

// Casts a ray from the screen point into the terrain and stores the hit as the
// cursor world point. Nothing while a menu holds the world.
void PickGroundAtCursor(float screenX, float screenY);
// The pick at the centre of the screen that every frame makes before the GUI
// input may pick at the cursor.
void PickGroundAtScreenCentre();

// 1 when the point can be on screen. With a size other than -1 the point must lie
// in a square of side size + zoom x 35 around the camera; with -1 it must lie in
// front of the camera within `range` units of it on the ground.
uint8_t IsPointInView(const ViewTest& view, float x, float y, float z, float size, float range);
uint8_t IsPointInView(float x, float y, float z, float size, float range);
// The same with the terrain pass's calling form.
bool IsTerrainPointInView(const Vec3& point, float size, float range);

// Appends one line; nothing when count + 4 reaches the limit.
void AddLineVertices(int32_t* count, LineVertex* array, float x1, float y1, float z1, float x2, float y2, float z2,
                     uint32_t colour, int32_t limit);
// Appends a three-axis cross of half size `halfSize`; nothing when count + 6
// reaches the limit.
void AddQuadVertices(uint32_t colour, LineVertex* array, int32_t* count, float x, float y, float z, float halfSize,
                     int32_t limit);
