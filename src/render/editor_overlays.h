// The city editor's guide lines in the scene: the cursor marker, the terrain
// brush's preview, node and streetlight markers, the outline of the cell a tile
// tool acts on, the road tool's plan, and the terrain grid with the city's edge.
#pragma once

#include <cstdint>

namespace gfx {
class Device;
}

constexpr int32_t EDITOR_LINE_LIMIT = 17500;  // vertices of one batch of lines

// Skipped while the mouse is over the editor's menu bar.
void RenderEditorOverlays(gfx::Device* device);
// The grid lines between the city's height points, row by row, and the city's
// boundary square at height 0.
void DrawTerrainOverlay(gfx::Device* device);
