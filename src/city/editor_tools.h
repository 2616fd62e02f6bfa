// The city editor's tools on the grid and the heights: the terrain brushes, the
// building, eraser and tree tools, the R and Delete keys, the road tool and the
// laying of its planned road.
#pragma once

#include <cstdint>

class CCity;
struct CityEditor;
struct HeightGrid;

// The mouse as the tools see it in one editor update.
struct EditorPointer {
    float tileX, tileY;  // the ground under the mouse in tile units
    bool left, right;    // buttons held
    double now;          // engine milliseconds
};

// The height cells a change touched, inclusive; empty when x0 > x1.
struct HeightRect {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Empty() const { return x0 > x1 || y0 > y1; }
    void Add(int32_t x, int32_t y);
};

// The terrain brush's weight at height cell (cx, cy) for a brush of size `size`
// centred on the cursor: ((0.2 size) / sqrt(|dx| + |dy|))^5, at most 5.
float BrushWeight(float size, float cursorX, float cursorY, int32_t cx, int32_t cy);
// The brush's square: offsets from int(-size / 2) while below size / 2.
int32_t BrushFirstOffset(float size);

// Raises (sign 1) or lowers (sign -1) the heights under the brush by weight x 0.5 x
// strength, rounded, kept within 0 .. 255. The touched cells, in tile units.
HeightRect AdjustTerrain(HeightGrid* grid, float cursorX, float cursorY, float size, float strength, int sign);
// Every height under the brush becomes height x 0.95, rounded.
HeightRect FlattenTerrain(HeightGrid* grid, float cursorX, float cursorY, float size);

// The current tool's action for one update while the mouse may act on the world.
// Returns the heights it changed (empty for the tile tools).
HeightRect ApplyEditorTool(CCity* city, CityEditor* editor, HeightGrid* grid, const EditorPointer& pointer);

// R: the clamped cursor cell turns by 90 degrees (270 becomes 0).
void RotateCursorCell(CCity* city, const CityEditor& editor);
// Delete: the clamped cursor cell becomes grass.
void ClearCursorCell(CCity* city, const CityEditor& editor);

// The road tool's clicks: start, end, and the right button cancelling.
void RoadToolStep(CityEditor* editor, const EditorPointer& pointer);
// Lays the planned road (when the plan is ready), turns the road cells into
// curves and intersections by their neighbours, and starts a new plan.
void LayRoadTiles(CCity* city, CityEditor* editor);
// The cells the planned road will lay, in laying order; the count (at most `limit`).
int32_t RoadPlanCells(const CityEditor& editor, int32_t (*cells)[2], int32_t limit);

// An integer tile coordinate clamped to the grid.
int32_t ClampToGrid(int32_t tile);
