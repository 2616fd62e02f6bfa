/*
 * Draws the city editor's guides as coloured line lists. The small helpers append vertices to one
 * shared batch, g_editorLines with g_editorLineCount, and Flush sends the batch to the device and
 * empties it. Both public functions follow the same course: set the line state, reset the count,
 * append, flush, and turn depth testing back on. A helper must therefore run between SetLineState
 * and a Flush, or its lines are drawn in the wrong state or not at all.
 */
#include "render/editor_overlays.h"

#include "city/city.h"
#include "city/editor_state.h"
#include "city/editor_tools.h"
#include "city/height_grid.h"
#include "platform/gfx/device.h"
#include "platform/gfx/math.h"
#include "world/game_world.h"
#include "world/picking.h"

namespace {

// Has to describe LineVertex exactly, as DrawPrimitiveUP reads the batch by this format with a
// stride of LINE_VERTEX_BYTES.
constexpr uint32_t kLineFvf = gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfDiffuse | gfx::kFvfTex3;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kGridColour = 0xE6646464u;
constexpr uint32_t kBoundaryColour = 0xFF0000FFu;
constexpr uint32_t kNodeColour = 0xFF00FFFFu;
constexpr uint32_t kLightColour = 0xFFFFC040u;
constexpr uint32_t kCursorColour = 0xFFFF0000u;
constexpr int32_t kPreviewReach = 16;  // brush preview offsets -16 .. 15
constexpr float kPreviewMinimum = 0.1f;
// Raises an outline off the ground so that the terrain doesn't hide it when the depth test is on.
constexpr float kOutlineLift = 0.1f;

LineVertex g_editorLines[EDITOR_LINE_LIMIT];
// Counts vertices, not lines: two make a line.
int32_t g_editorLineCount = 0;

int32_t Half() { return CitySize / 2; }

// The height at grid point (a, b) of the city; 0 beyond the height grid.
float PointHeight(int32_t a, int32_t b) {
    const int32_t at = TileHeightIndex(a, b);
    return at >= 0 ? float(g_heightGrid.heights[at]) : 0.0f;
}

// Tiles are 8 units wide, and the same formula serves for z. In a city of 128 tiles, point 64 lies
// at -4, point 65 at 4 and point 0 at -516.
float PointX(int32_t a) { return float((a - Half()) * 8 - 4); }

void Line(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour) {
    AddLineVertices(&g_editorLineCount, g_editorLines, x1, y1, z1, x2, y2, z2, colour, EDITOR_LINE_LIMIT);
}

void Marker(float x, float y, float z, float size, uint32_t colour) {
    AddQuadVertices(colour, g_editorLines, &g_editorLineCount, x, y, z, size, EDITOR_LINE_LIMIT);
}

// Fewer than two vertices make no line, so nothing is drawn then, but the count goes back to 0 in
// either case.
void Flush(gfx::Device* device) {
    if (g_editorLineCount >= 2)
        device->DrawPrimitiveUP(gfx::Primitive::LineList, g_editorLineCount / 2, g_editorLines, LINE_VERTEX_BYTES);
    g_editorLineCount = 0;
}

// The four sides of cell (x, y) along the ground, just above it.
void CellOutline(int32_t x, int32_t y) {
    // The first corner is repeated at the end, so that corner k + 1 also closes the loop.
    const int32_t corners[5][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
    for (int k = 0; k < 4; ++k) {
        const int32_t* a = corners[k];
        const int32_t* b = corners[k + 1];
        Line(PointX(a[0]), PointHeight(a[0], a[1]) + kOutlineLift, PointX(a[1]), PointX(b[0]),
             PointHeight(b[0], b[1]) + kOutlineLift, PointX(b[1]), kYellow);
    }
}

bool CursorCellInside(const CityEditor& editor) {
    const int32_t x = int32_t(editor.cursorTile[0]), y = int32_t(editor.cursorTile[1]);
    // The sign is tested on the float, because the cast cuts towards zero: -0.5 would become cell
    // 0 and pass.
    return editor.cursorTile[0] >= 0 && editor.cursorTile[1] >= 0 && x <= CitySize - 2 && y <= CitySize - 2;
}

// Each grid point near the cursor gets an upright line as long as its brush weight. The 32 by 32
// points make 1024 lines at most, well within one batch.
void BrushPreview(const CityEditor& editor) {
    const float cx = editor.cursorTile[0], cy = editor.cursorTile[1];
    for (int32_t i = -kPreviewReach; i < kPreviewReach; ++i) {
        for (int32_t j = -kPreviewReach; j < kPreviewReach; ++j) {
            const int32_t x = ClampToGrid(int32_t(cx) + i), y = ClampToGrid(int32_t(cy) + j);
            const float v = BrushWeight(editor.brushSize, cx, cy, x, y);
            if (v < kPreviewMinimum) continue;
            const float h = PointHeight(x, y);
            Line(PointX(x), h, PointX(y), PointX(x), h + v, PointX(y), kYellow);
        }
    }
}

void NodeMarkers(const CCity& city) {
    for (int32_t x = 1; x <= CitySize - 2; ++x) {
        for (int32_t y = 1; y <= CitySize - 2; ++y) {
            const MapTile* tile = GetTile(&city, x, y);
            // Both limits matter: the slot count keeps the read inside the array if the stored
            // count is larger.
            for (int k = 0; k < tile->humanNodeCount && k < TILE_NODE_SLOTS; ++k) {
                const int32_t id = tile->humanNodes[k];
                // An id is checked against the list before use, so a tile naming a node that isn't
                // there shows no marker.
                if (id < 0 || id >= city.humanNodes.count || !city.humanNodes.items) continue;
                const float* p = city.humanNodes.items[id].position;
                Marker(p[0], p[1], p[2], 0.3f, kNodeColour);
            }
            for (int k = 0; k < tile->trafficNodeCount && k < TILE_NODE_SLOTS; ++k) {
                const int32_t id = tile->trafficNodes[k];
                if (id < 0 || id >= city.trafficNodes.count || !city.trafficNodes.items) continue;
                const float* p = city.trafficNodes.items[id].position;
                Marker(p[0], p[1], p[2], 0.3f, kNodeColour);
            }
        }
    }
}

void StreetlightMarkers(const CCity& city) {
    if (!city.streetlights.items) return;
    for (int32_t i = 0; i < city.streetlights.count; ++i) {
        const CityPoint& light = city.streetlights.items[i];
        const int32_t x = WorldToTile(light.x), y = WorldToTile(light.z);
        if (x < 0 || y < 0 || x > CitySize || y > CitySize) continue;
        Marker(light.x, light.y, light.z, 0.55f, kLightColour);
    }
}

void RoadPlan(const CityEditor& editor) {
    if (editor.road.state == ROAD_CHOOSE_START) {
        CellOutline(int32_t(editor.cursorTile[0]), int32_t(editor.cursorTile[1]));
        return;
    }
    static int32_t cells[2 * CITY_MAX_SIZE][2];
    const int32_t count = RoadPlanCells(editor, cells, 2 * CITY_MAX_SIZE);
    for (int32_t i = 0; i < count; ++i) CellOutline(cells[i][0], cells[i][1]);
}

void SetLineState(gfx::Device* device, uint8_t depthTest) {
    device->SetFvf(kLineFvf);
    device->SetTexture(0, nullptr);
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, depthTest);
    // The vertices are already in world coordinates, so the world matrix has to be the identity.
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
}

void RestoreState(gfx::Device* device) {
    device->SetRenderState(gfx::RenderState::Lighting, 1);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
}

}  // namespace

void RenderEditorOverlays(gfx::Device* device) {
    const CityEditor& editor = g_cityEditor;
    const CCity& city = g_world.m_city;
    if (!device || editor.menuBarHovered) return;
    SetLineState(device, editor.gridDepthTest);
    g_editorLineCount = 0;
    if (!editor.cursorOverWindow) {
        Marker(CursorWorldPoint[0], CursorWorldPoint[1], CursorWorldPoint[2], 2.0f, kCursorColour);
        if (editor.tool == EDITOR_TOOL_TERRAIN_ADJUST || editor.tool == EDITOR_TOOL_TERRAIN_FLATTEN)
            BrushPreview(editor);
    }
    if (editor.showNodes && CitySize - 1 > 1) NodeMarkers(city);
    // Drawn before the streetlights are added, so the two kinds of marker don't share one batch
    // limit.
    Flush(device);
    if (editor.showLights) StreetlightMarkers(city);
    const bool tileTool =
        editor.tool == EDITOR_TOOL_BUILDING || editor.tool == EDITOR_TOOL_ERASER || editor.tool == EDITOR_TOOL_TREES;
    if (tileTool && !editor.cursorOverWindow && CursorCellInside(editor))
        CellOutline(int32_t(editor.cursorTile[0]), int32_t(editor.cursorTile[1]));
    // A plan that is ready stays visible even with the cursor off the map.
    if (editor.tool == EDITOR_TOOL_ROAD && (CursorCellInside(editor) || editor.road.state == ROAD_READY))
        RoadPlan(editor);
    Flush(device);
    RestoreState(device);
}

void DrawTerrainOverlay(gfx::Device* device) {
    if (!device) return;
    SetLineState(device, g_cityEditor.gridDepthTest);
    g_editorLineCount = 0;
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const float h = PointHeight(x, y);
            // Each point draws only towards its next neighbour in x and in z, so no line is drawn
            // twice.
            Line(PointX(x), h, PointX(y), PointX(x + 1), PointHeight(x + 1, y), PointX(y), kGridColour);
            Line(PointX(x), h, PointX(y), PointX(x), PointHeight(x, y + 1), PointX(y + 1), kGridColour);
        }
        // One flush per step of x keeps the batch small: 128 tiles give 256 lines, or 512
        // vertices.
        Flush(device);
    }
    // low equals PointX(0), and for an even CitySize high equals PointX(CitySize). With 128 tiles
    // the square runs from -516 to 508.
    const float low = float(-Half() * 8 - 4), high = float(Half() * 8 - 4);
    Line(low, 0, low, high, 0, low, kBoundaryColour);
    Line(high, 0, low, high, 0, high, kBoundaryColour);
    Line(high, 0, high, low, 0, high, kBoundaryColour);
    Line(low, 0, high, low, 0, low, kBoundaryColour);
    Flush(device);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
}
