// The debug-line overlay of the scene: the lines other subsystems queued this
// frame (world/picking.h) and, by the level of gv_render_debuglines, the cursor
// cross and light direction (1 and up), the units' paths and facing (4), and the
// tyre tracks and decal outlines (5).
#pragma once

#include <cstdint>

#include "world/picking.h"

namespace gfx {
class Device;
}

// Colours of the overlay's own lines.
constexpr uint32_t OVERLAY_CURSOR_CROSS = 0xffff0000;
constexpr uint32_t OVERLAY_LIGHT_DIRECTION = 0xff00ffff;
constexpr uint32_t OVERLAY_ROBOT_PATH = 0x80ff0096;
constexpr uint32_t OVERLAY_ROBOT_WAYPOINT = 0xff808000;
constexpr uint32_t OVERLAY_ACTOR_PATH = 0x96ffffff;
constexpr uint32_t OVERLAY_ACTOR_WAYPOINT = 0xbeff0000;
constexpr uint32_t OVERLAY_ROBOT_FACING = 0xc86400ff;
constexpr uint32_t OVERLAY_TYRE_TRACK = 0xff202020;
constexpr uint32_t OVERLAY_DECAL_OUTLINE = 0xffffff00;

// The levels of gv_render_debuglines that add lines of their own.
constexpr int OVERLAY_LEVEL_PATHS = 4;
constexpr int OVERLAY_LEVEL_TRACKS = 5;

// Appends the overlay's own lines for `level` to `array` (at most `limit`
// vertices); the count grows by the vertices added.
void AddWorldOverlayLines(int level, LineVertex* array, int32_t* count, int32_t limit);

// Draws the queued lines and the overlay's own lines while gv_render_debuglines
// is above 0, then empties the queue whatever the level.
void RenderWorldOverlays(gfx::Device* device);
