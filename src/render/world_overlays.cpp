/*
 * Collects debug lines as pairs of vertices and draws them in world space on top of the lines
 * other code has queued. RenderWorldOverlays draws the queue first, then has AddWorldOverlayLines
 * fill a separate static array by level and draws that. The helpers share one array, count and
 * limit, so every section appends after the one before it.
 */
#include "render/world_overlays.h"

#include <cmath>

#include "base/console_variables.h"
#include "platform/gfx/device.h"
#include "render/sky_render_groups.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/grid_paths.h"

namespace {

constexpr float CURSOR_CROSS_HALF_SIZE = 2.0f;
constexpr float WAYPOINT_CROSS_HALF_SIZE = 1.0f;
constexpr float LIGHT_LINE_LENGTH = 10.0f;
constexpr float FACING_LINE_LENGTH = 15.0f;
constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180.0f;
// Has to match the layout of LineVertex, since the same vertices are drawn with it at a stride of
// LINE_VERTEX_BYTES.
constexpr uint32_t LINE_FVF = gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfDiffuse | gfx::kFvfTex3;

// The overlay's own lines of one frame.
LineVertex OverlayLines[PENDING_LINE_LIMIT];

void AddPath(const GridPath* path, uint32_t segment, uint32_t waypoint, LineVertex* array, int32_t* count,
             int32_t limit) {
    if (!path) return;
    const size_t points = path->worldPoints.size();
    for (size_t i = 0; i < points; ++i) {
        const Vec3& p = path->worldPoints[i];
        AddQuadVertices(waypoint, array, count, p.x, p.y, p.z, WAYPOINT_CROSS_HALF_SIZE, limit);
        // The last point has no successor, so three points give three crosses and two segments.
        if (i + 1 < points) {
            const Vec3& q = path->worldPoints[i + 1];
            AddLineVertices(count, array, p.x, p.y, p.z, q.x, q.y, q.z, segment, limit);
        }
    }
}

void AddUnitPaths(LineVertex* array, int32_t* count, int32_t limit) {
    for (const CRobot& robot : g_world.m_robots) {
        if (!robot.m_bInUse) continue;
        AddPath(robot.m_pPath, OVERLAY_ROBOT_PATH, OVERLAY_ROBOT_WAYPOINT, array, count, limit);
        const float heading = robot.m_vRotation.y * DEGREES_TO_RADIANS;
        const Vec3& p = robot.m_vPosition;
        // Drawn for each robot in use, with or without a path. Heading 0 points along +z and 90
        // degrees along +x.
        AddLineVertices(count, array, p.x, p.y, p.z, p.x + std::sin(heading) * FACING_LINE_LENGTH, p.y,
                        p.z + std::cos(heading) * FACING_LINE_LENGTH, OVERLAY_ROBOT_FACING, limit);
    }
    for (const CActor& actor : g_world.m_actors) {
        if (actor.m_bInUse) AddPath(actor.m_pPath, OVERLAY_ACTOR_PATH, OVERLAY_ACTOR_WAYPOINT, array, count, limit);
    }
}

void AddTracksAndDecals(LineVertex* array, int32_t* count, int32_t limit) {
    for (const TyreTrackPoint& point : g_world.m_tyreTracks) {
        // A point without a successor ends its track and starts no line.
        if (!point.next) continue;
        const TyreTrackPoint& n = *point.next;
        AddLineVertices(count, array, point.x, point.y, point.z, n.x, n.y, n.z, OVERLAY_TYRE_TRACK, limit);
    }
    for (const Decal& decal : g_world.m_decals) {
        if (!decal.active) continue;
        const int corners = decal.vertexCount < DECAL_CORNER_LIMIT ? decal.vertexCount : DECAL_CORNER_LIMIT;
        for (int i = 0; i < corners; ++i) {
            const float* a = decal.positions[i];
            // The remainder closes the outline: with four corners the last line runs from 3 back
            // to 0. With no corners the loop does not run, so there is no division by zero.
            const float* b = decal.positions[(i + 1) % corners];
            AddLineVertices(count, array, a[0], a[1], a[2], b[0], b[1], b[2], OVERLAY_DECAL_OUTLINE, limit);
        }
    }
}

}  // namespace

void AddWorldOverlayLines(int level, LineVertex* array, int32_t* count, int32_t limit) {
    if (level < 1) return;
    const float* c = CursorWorldPoint;
    AddQuadVertices(OVERLAY_CURSOR_CROSS, array, count, c[0], c[1], c[2], CURSOR_CROSS_HALF_SIZE, limit);
    const float* light = g_sky.lightDirection;
    const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    // A zero direction cannot be scaled to a length and is skipped. For (0, 3, 4) the length is 5
    // and s is 2, giving a line of 10 units.
    if (length > 0.0f) {
        const float s = LIGHT_LINE_LENGTH / length;
        AddLineVertices(count, array, c[0], c[1], c[2], c[0] + light[0] * s, c[1] + light[1] * s, c[2] + light[2] * s,
                        OVERLAY_LIGHT_DIRECTION, limit);
    }
    // The levels are compared for equality, so level 5 shows tracks and decals but not the paths
    // of level 4.
    if (level == OVERLAY_LEVEL_PATHS) AddUnitPaths(array, count, limit);
    if (level == OVERLAY_LEVEL_TRACKS) AddTracksAndDecals(array, count, limit);
}

void RenderWorldOverlays(gfx::Device* device) {
    const float level = ConsoleVariables[GV_RENDER_DEBUGLINES].value;
    if (device && level > 0.0f) {
        device->SetFvf(LINE_FVF);
        device->SetTexture(0, nullptr);
        device->SetRenderState(gfx::RenderState::Lighting, 0);
        device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
        if (g_pendingLines.count >= 2) {
            device->DrawPrimitiveUP(gfx::Primitive::LineList, g_pendingLines.count / 2, g_pendingLines.vertices,
                                    LINE_VERTEX_BYTES);
        }
        int32_t count = 0;
        // The cast drops the fraction: 4.7 counts as 4, and 0.5 draws the queued lines but adds
        // none of the overlay's own.
        AddWorldOverlayLines(static_cast<int>(level), OverlayLines, &count, PENDING_LINE_LIMIT);
        if (count >= 2) device->DrawPrimitiveUP(gfx::Primitive::LineList, count / 2, OverlayLines, LINE_VERTEX_BYTES);
    }
    // Runs even with the overlay off or no device; otherwise lines queued in the meantime would
    // pile up and appear later.
    g_pendingLines.count = 0;
}
