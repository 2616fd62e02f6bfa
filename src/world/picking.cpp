/*
 * Turns a screen position into a ground point and decides what may be in view. A pick carries the
 * cursor back through the projection and the inverse view into a world ray, walks it over the
 * terrain and leaves the result in CursorWorldPoint. The view tests read a ViewTest snapshot,
 * which one overload fills from the live camera. The line builders append vertices to the caller's
 * array and advance its count.
 */
#include "world/picking.h"

#include <cmath>

#include "city/terrain.h"
#include "platform/gfx/device.h"
#include "platform/gfx/math.h"
#include "world/world_links.h"

PendingLines g_pendingLines{};
float CursorWorldPoint[3] = {TERRAIN_RAY_MISS, TERRAIN_RAY_MISS, TERRAIN_RAY_MISS};

namespace {

constexpr float PICK_RAY_LENGTH = 5000.0f;
constexpr float TERRAIN_RAY_WALK = 1000.0f;  // TerrainRayCast walks 1000 directions
constexpr float ZOOM_SQUARE_FACTOR = 35.0f;
constexpr float SQUARE_X_OFFSET = 8.0f;

void PutVertex(LineVertex* v, float x, float y, float z, uint32_t colour) {
    *v = LineVertex{{x, y, z}, {0.0f, 1.0f, 0.0f}, colour, {}};
}

}  // namespace

void PickGroundAtCursor(float screenX, float screenY) {
    if (WorldMenuHold()) return;
    gfx::Matrix projection{}, view{};
    int32_t width = 0, height = 0;
    if (!WorldViewTransforms(&projection, &view) || !WorldScreenSize(&width, &height)) return;
    // Both projection scales are divisors below. Each early return leaves the previous
    // CursorWorldPoint in place.
    if (width <= 0 || height <= 0 || projection.m[0][0] == 0.0f || projection.m[1][1] == 0.0f) return;
    // Maps pixels to -1..1, then undoes the projection at depth 5000: x 1440 of 1920 gives 0.5, or
    // 2500 units with a scale of 1. The y term is negated because screen y grows downwards.
    float vx = ((2.0f * screenX / width) - 1.0f) / projection.m[0][0] * PICK_RAY_LENGTH;
    float vy = -((2.0f * screenY / height) - 1.0f) / projection.m[1][1] * PICK_RAY_LENGTH;
    float vz = PICK_RAY_LENGTH;
    gfx::Matrix inverse{};
    if (!gfx::MatrixInverse(view, &inverse)) return;
    const float(*m)[4] = inverse.m;
    // Row 3 of the inverse view holds the eye position in world space.
    Vec3 origin{m[3][0], m[3][1], m[3][2]};
    Vec3 end{vx * m[0][0] + vy * m[1][0] + vz * m[2][0] + m[3][0], vx * m[0][1] + vy * m[1][1] + vz * m[2][1] + m[3][1],
             vx * m[0][2] + vy * m[1][2] + vz * m[2][2] + m[3][2]};
    // The terrain walk goes TERRAIN_RAY_WALK lengths of its direction: scaled so
    // the walk ends at the ray's end point.
    Vec3 direction{(end.x - origin.x) / TERRAIN_RAY_WALK, (end.y - origin.y) / TERRAIN_RAY_WALK,
                   (end.z - origin.z) / TERRAIN_RAY_WALK};
    Vec3 hit = TerrainRayCast(origin, direction);
    CursorWorldPoint[0] = hit.x;
    CursorWorldPoint[1] = hit.y;
    CursorWorldPoint[2] = hit.z;
}

void PickGroundAtScreenCentre() {
    int32_t width = 0, height = 0;
    if (!WorldScreenSize(&width, &height)) return;
    PickGroundAtCursor(static_cast<float>(width / 2), static_cast<float>(height / 2));
}

bool IsTerrainPointInView(const Vec3& point, float size, float range) {
    return IsPointInView(point.x, point.y, point.z, size, range) != 0;
}

uint8_t IsPointInView(const ViewTest& view, float x, float y, float z, float size, float range) {
    // Exactly -1 selects the plane and range test; other sizes ignore height, plane and `range`.
    // Size 100 at zoom 2 makes a 170-unit square: with the camera at 0, -x must lie in -93..77.
    if (size != -1.0f) {
        float w = size + view.zoom * ZOOM_SQUARE_FACTOR;
        float cx = view.cameraStored[0], cz = view.cameraStored[2];
        bool inX = -x >= cx - w / 2 - SQUARE_X_OFFSET && -x <= cx + w / 2 - SQUARE_X_OFFSET;
        bool inZ = -z >= cz - w / 2 && -z <= cz + w / 2;
        return inX && inZ ? 1 : 0;
    }
    const float* p = view.plane;
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0.0f) return 0;
    // Adding the stored camera subtracts the eye, since it is kept negated.
    float dx = x + view.cameraStored[0], dz = z + view.cameraStored[2];
    return dx * dx + dz * dz <= range * range ? 1 : 0;
}

uint8_t IsPointInView(float x, float y, float z, float size, float range) {
    ViewTest view{};
    // Without a camera the position stays zero, so the test runs around the origin.
    if (const float* camera = WorldCameraPosition()) {
        for (int k = 0; k < 3; ++k) view.cameraStored[k] = camera[k];
    }
    view.zoom = WorldViewZoom();
    const float* plane = WorldViewPlane();
    for (int k = 0; k < 4; ++k) view.plane[k] = plane[k];
    return IsPointInView(view, x, y, z, size, range);
}

void AddLineVertices(int32_t* count, LineVertex* array, float x1, float y1, float z1, float x2, float y2, float z2,
                     uint32_t colour, int32_t limit) {
    // With a limit of 25000 the last accepted count is 24995.
    if (*count < 0 || *count + 4 >= limit) return;
    PutVertex(&array[*count], x1, y1, z1, colour);
    PutVertex(&array[*count + 1], x2, y2, z2, colour);
    *count += 2;
}

void AddQuadVertices(uint32_t colour, LineVertex* array, int32_t* count, float x, float y, float z, float halfSize,
                     int32_t limit) {
    if (*count < 0 || *count + 6 >= limit) return;
    // Three vertex pairs, one line along each axis, crossing at the point.
    LineVertex* v = &array[*count];
    PutVertex(&v[0], x - halfSize, y, z, colour);
    PutVertex(&v[1], x + halfSize, y, z, colour);
    PutVertex(&v[2], x, y, z - halfSize, colour);
    PutVertex(&v[3], x, y, z + halfSize, colour);
    PutVertex(&v[4], x, y - halfSize, z, colour);
    PutVertex(&v[5], x, y + halfSize, z, colour);
    *count += 6;
}
