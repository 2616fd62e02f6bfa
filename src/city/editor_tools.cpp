/*
 * Turns one mouse sample per update into edits of map tiles and terrain heights. ApplyEditorTool
 * picks the action: the two brushes walk a square of height cells and hand back the rectangle they
 * touched, which decides how much terrain is marked stale, while the tile tools write through
 * SetTile. Roads take two stages that share the RoadTool inside the editor: RoadToolStep only
 * moves the plan from start to end to ready, and LayRoadTiles, called separately, writes the tiles
 * and resets the plan. Laying and RoadPlanCells walk the plan with the same code, so both yield
 * the same cells in the same order.
 */
#include "city/editor_tools.h"

#include <cmath>

#include "city/city.h"
#include "city/city_generator.h"
#include "city/city_links.h"
#include "city/editor_state.h"
#include "city/height_grid.h"
#include "city/tile_types.h"

namespace {

constexpr int TILE_GRASS = 0;
constexpr int TILE_PLAIN_ROAD = 1;
constexpr int TILE_ROAD_STREETLIGHTS = 25;
constexpr int TILE_FOUR_WAY = 8;
constexpr int TILE_THREE_WAY = 14;
constexpr int TILE_CURVE = 15;
constexpr int TILE_PINE_TREES = 68;
constexpr int TILE_PALM_TREES = 72;
constexpr int ROAD_LIGHT_EVERY = 3;  // road cells between two with streetlights
constexpr float BRUSH_WEIGHT_CAP = 5.0f;

// The hook is optional: while it is unset, edits still change the data and nothing is flagged.
void MarkTerrainStale() {
    if (CityServices.clearTerrainChunkFlags) CityServices.clearTerrainChunkFlags();
}

// Only the heights a brush changed need the terrain made again.
void MarkHeightsStale(const HeightRect& touched) {
    if (touched.Empty()) return;
    // Without the finer hook the whole terrain is flagged instead, so a height change is still
    // passed on.
    if (!CityServices.markTerrainPointsStale) {
        MarkTerrainStale();
        return;
    }
    // The rectangle is in tile units, so both corners shift by the same offset to become height
    // grid points.
    const int32_t offset = TileGridOffset();
    CityServices.markTerrainPointsStale(touched.x0 + offset, touched.y0 + offset, touched.x1 + offset,
                                        touched.y1 + offset);
}

// A cell outside the grid counts as ground, so callers can ask about neighbours of border cells
// without a check of their own.
uint8_t CategoryAt(const CCity* city, int32_t x, int32_t y) {
    const MapTile* tile = GetTile(city, x, y);
    return tile ? TileTypes[tile->type].category : uint8_t(TILE_GROUND);
}

bool IsRoad(const CCity* city, int32_t x, int32_t y) {
    return GetTile(city, x, y) != nullptr && CategoryAt(city, x, y) == TILE_ROAD;
}

// The cast drops the fraction towards zero: 3.9 gives cell 3, and -0.5 gives cell 0 rather than
// -1.
int32_t CursorCell(float units) { return int32_t(units); }

// Visits each height cell of the brush's square, clamped to the grid.
template <typename Visit>
HeightRect ForEachBrushCell(float cursorX, float cursorY, float size, Visit visit) {
    HeightRect touched;
    const int32_t first = BrushFirstOffset(size);
    for (int32_t i = first; float(i) < size / 2.0f; ++i) {
        for (int32_t j = first; float(j) < size / 2.0f; ++j) {
            // The added 1 shifts the square: with the cursor at 10.5 and size 4, offsets -2 to 1
            // give cells 9 to 12. Near an edge several offsets clamp to the same cell, and visit
            // then runs once for each of them.
            const int32_t cx = ClampToGrid(int32_t(cursorX + float(i) + 1.0f));
            const int32_t cy = ClampToGrid(int32_t(cursorY + float(j) + 1.0f));
            const int32_t at = TileHeightIndex(cx, cy);
            // A negative index means no height exists for the cell, so it is neither visited nor
            // added to the rectangle.
            if (at < 0) continue;
            visit(at, cx, cy);
            touched.Add(cx, cy);
        }
    }
    return touched;
}

// Halves round up, so 102.5 becomes 103. The range is tested before the cast because converting an
// out-of-range floating value to uint8_t is undefined.
uint8_t ClampHeight(double value) {
    const double rounded = std::floor(value + 0.5);
    if (rounded < 0.0) return 0;
    if (rounded > 255.0) return 255;
    return uint8_t(rounded);
}

// The road type of the next cell of a run: every fourth carries streetlights.
int NextRoadType(RoadTool* road) {
    // Counting from 0, three plain cells raise the counter to 3 and the next one gets the lights,
    // so cells 4, 8 and 12 of a run are lit.
    if (road->lightCounter == ROAD_LIGHT_EVERY) {
        road->lightCounter = 0;
        return TILE_ROAD_STREETLIGHTS;
    }
    ++road->lightCounter;
    return TILE_PLAIN_ROAD;
}

// Walks the two legs of the plan from the start cell, x leg first unless the
// direction switch says otherwise; the end cell itself is not visited. Start and
// end are kept inside the grid.
template <typename Visit>
void WalkRoadPlan(const RoadTool& road, Visit visit) {
    int32_t cur[2] = {ClampToGrid(int32_t(road.start[0])), ClampToGrid(int32_t(road.start[1]))};
    const int32_t end[2] = {ClampToGrid(int32_t(road.end[0])), ClampToGrid(int32_t(road.end[1]))};
    const int first = road.yFirst ? 1 : 0;
    // From (2, 3) to (4, 5) with x first, the visits are (2, 3) and (3, 3) at rotation 0, then (4,
    // 3) and (4, 4) at 90. The corner thus belongs to the second leg, and equal start and end
    // visit nothing.
    for (int leg = 0; leg < 2; ++leg) {
        const int axis = leg == 0 ? first : 1 - first;
        const int32_t step = end[axis] > cur[axis] ? 1 : -1;
        const float rotation = axis == 0 ? 0.0f : 90.0f;
        while (cur[axis] != end[axis]) {
            visit(cur[0], cur[1], rotation);
            cur[axis] += step;
        }
    }
}

// Curves, three-way and four-way intersections by the road neighbours: P, P'
// along x (P at x + 1), Q, Q' along y (Q at y + 1).
void JoinRoads(CCity* city) {
    // The scan covers the whole grid, not just the newly laid cells, because a new road also
    // changes the neighbour count of the older roads it meets.
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            if (CategoryAt(city, x, y) != TILE_ROAD) continue;
            const bool p = IsRoad(city, x + 1, y), pp = IsRoad(city, x - 1, y);
            const bool q = IsRoad(city, x, y + 1), qq = IsRoad(city, x, y - 1);
            const int count = int(p) + int(pp) + int(q) + int(qq);
            if (count == 4) {
                SetTile(city, TILE_FOUR_WAY, x, y, 0.0f);
            } else if (count == 3) {
                // The missing neighbour alone decides the rotation; for example, a road with no
                // neighbour at x + 1 gets 180.
                const float rotation = !p ? 180.0f : !pp ? 0.0f : !q ? 270.0f : 90.0f;
                SetTile(city, TILE_THREE_WAY, x, y, rotation);
            } else if (count == 2 && (p || pp) && (q || qq)) {
                // Only two neighbours on different axes make a curve; P with Q gives 90. Dead
                // ends, lone cells and opposite pairs match no branch and keep the tile they have.
                const float rotation = (qq && p) ? 0.0f : (q && p) ? 90.0f : (q && pp) ? 180.0f : 270.0f;
                SetTile(city, TILE_CURVE, x, y, rotation);
            }
        }
    }
}

}  // namespace

void HeightRect::Add(int32_t x, int32_t y) {
    // The first cell must set both corners, or the default 0, 0 would stay inside the rectangle.
    // Adding (7, 9) to an empty one gives exactly that cell.
    if (Empty()) {
        x0 = x1 = x;
        y0 = y1 = y;
        return;
    }
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
}

int32_t ClampToGrid(int32_t tile) {
    if (tile < 0) return 0;
    // With a CitySize of 0 the upper bound would be -1, so 0 is returned and the result is never
    // negative.
    if (tile > CitySize - 1) return CitySize - 1 < 0 ? 0 : CitySize - 1;
    return tile;
}

// Truncation goes towards zero: size 4 starts at -2 and covers four offsets, size 5 also starts at
// -2 but covers five, to 2.
int32_t BrushFirstOffset(float size) { return int32_t(-size / 2.0f); }

float BrushWeight(float size, float cursorX, float cursorY, int32_t cx, int32_t cy) {
    const float distance = std::fabs(cursorX - float(cx)) + std::fabs(cursorY - float(cy));
    // Directly under the cursor the formula would divide by zero, so the cap is returned at once.
    // For size 10, distance 1 gives 32, capped to 5, distance 4 gives 1 and distance 16 gives
    // about 0.03.
    if (!(distance > 0.0f)) return BRUSH_WEIGHT_CAP;
    const float v = std::pow(0.2f * size / std::sqrt(distance), 5.0f);
    return v > BRUSH_WEIGHT_CAP ? BRUSH_WEIGHT_CAP : v;
}

HeightRect AdjustTerrain(HeightGrid* grid, float cursorX, float cursorY, float size, float strength, int sign) {
    if (!grid) return {};
    return ForEachBrushCell(cursorX, cursorY, size, [&](int32_t at, int32_t cx, int32_t cy) {
        const float v = BrushWeight(size, cursorX, cursorY, cx, cy);
        // At full weight 5 and strength 1 the change is 2.5, so 100 rises to 103 or falls to 98.
        // Changes under one half round away, yet the cell still counts as touched.
        grid->heights[at] = ClampHeight(double(grid->heights[at]) + sign * double(v * 0.5f * strength));
    });
}

HeightRect FlattenTerrain(HeightGrid* grid, float cursorX, float cursorY, float size) {
    if (!grid) return {};
    return ForEachBrushCell(cursorX, cursorY, size, [&](int32_t at, int32_t, int32_t) {
        // Repeated passes sink the ground towards 0 but stop at 10, since 9.5 rounds back to 10;
        // lower heights stay as they are too.
        grid->heights[at] = ClampHeight(double(grid->heights[at]) * 0.95);
    });
}

HeightRect ApplyEditorTool(CCity* city, CityEditor* editor, HeightGrid* grid, const EditorPointer& pointer) {
    HeightRect touched;
    const int32_t x = CursorCell(pointer.tileX), y = CursorCell(pointer.tileY);
    // The building tool uses the clamped cell, so a cursor past the edge acts on the border cell.
    // The eraser and tree tools pass the unclamped one.
    const int32_t cx = ClampToGrid(x), cy = ClampToGrid(y);
    switch (editor->tool) {
        case EDITOR_TOOL_TERRAIN_ADJUST:
            if (pointer.left || pointer.right) {
                // With both buttons held, left wins and the ground rises.
                touched = AdjustTerrain(grid, pointer.tileX, pointer.tileY, editor->brushSize, editor->brushStrength,
                                        pointer.left ? 1 : -1);
                MarkHeightsStale(touched);
            }
            break;
        case EDITOR_TOOL_TERRAIN_FLATTEN:
            if (pointer.left) {
                touched = FlattenTerrain(grid, pointer.tileX, pointer.tileY, editor->brushSize);
                MarkHeightsStale(touched);
            }
            break;
        case EDITOR_TOOL_ROAD:
            RoadToolStep(editor, pointer);
            break;
        case EDITOR_TOOL_BUILDING: {
            if (!pointer.left) break;
            const uint8_t category = CategoryAt(city, cx, cy);
            if (category == TILE_ROAD || category == TILE_INTERSECTION) break;
            if (editor->buildingMode == BUILDING_BRUSH_RANDOM) {
                SetTile(city, RandomBuildingTile(), cx, cy, 0.0f);
            } else if (editor->buildingMode == BUILDING_BRUSH_BLOCK) {
                PlaceCityBlock(city, cx, cy);
            } else if (editor->buildingMode == BUILDING_BRUSH_CHOSEN && TileTypeDefined(editor->buildingType)) {
                SetTile(city, editor->buildingType, cx, cy, 0.0f);
            }
            MarkTerrainStale();
            break;
        }
        case EDITOR_TOOL_ERASER:
            if (!pointer.left) break;
            SetTile(city, TILE_GRASS, x, y, 0.0f);
            MarkTerrainStale();
            break;
        case EDITOR_TOOL_TREES: {
            const MapTile* tile = GetTile(city, x, y);
            // Planting needs grass, so holding the button does not replant a cell and roll a new
            // rotation on the next update.
            if (!tile || tile->type != TILE_GRASS || !(pointer.left || pointer.right)) break;
            SetTile(city, pointer.left ? TILE_PINE_TREES : TILE_PALM_TREES, x, y, 90.0f * float(CityRandom() % 4));
            MarkTerrainStale();
            break;
        }
        default:  // terrain colour and beach have tool tips only
            break;
    }
    return touched;
}

void RotateCursorCell(CCity* city, const CityEditor& editor) {
    MapTile* tile =
        GetTile(city, ClampToGrid(int32_t(editor.cursorTile[0])), ClampToGrid(int32_t(editor.cursorTile[1])));
    if (!tile) return;
    tile->rotation += 90.0f;
    // Setting exactly 0 once a full turn is reached keeps the angle below 360 however often the
    // key is pressed.
    if (tile->rotation >= 360.0f) tile->rotation = 0.0f;
}

void ClearCursorCell(CCity* city, const CityEditor& editor) {
    SetTile(city, TILE_GRASS, ClampToGrid(int32_t(editor.cursorTile[0])), ClampToGrid(int32_t(editor.cursorTile[1])),
            0.0f);
}

void RoadToolStep(CityEditor* editor, const EditorPointer& pointer) {
    RoadTool& road = editor->road;
    const float tileX = float(ClampToGrid(CursorCell(pointer.tileX)));
    const float tileY = float(ClampToGrid(CursorCell(pointer.tileY)));
    // Until the second click the end follows the mouse, so RoadPlanCells can report the plan as it
    // changes.
    if (road.state == ROAD_CHOOSE_END) {
        road.end[0] = tileX;
        road.end[1] = tileY;
    }
    // The button is a held state seen by many updates. Without the guard time, a single press
    // would choose the start and, one update later, the end.
    if (pointer.left && pointer.now - road.lastClick > ROAD_CLICK_GUARD_MS) {
        if (road.state == ROAD_CHOOSE_START) {
            // The end is set along with the start, so the new plan is empty at first and does not
            // run to the end of the previous one.
            road.start[0] = road.end[0] = tileX;
            road.start[1] = road.end[1] = tileY;
            road.lastClick = pointer.now;
            road.state = ROAD_CHOOSE_END;
        } else if (road.state == ROAD_CHOOSE_END) {
            road.lastClick = pointer.now;
            road.state = ROAD_READY;
        }
    }
    // Tested last, so the right button cancels even a plan that the left button advanced in this
    // same call.
    if (pointer.right) road.state = ROAD_CHOOSE_START;
}

void LayRoadTiles(CCity* city, CityEditor* editor) {
    RoadTool& road = editor->road;
    road.lightCounter = 0;
    if (road.state == ROAD_READY) {
        // Set before the walk so that a plan without cells still leaves the start here; otherwise
        // it ends as the last cell laid.
        road.cell[0] = ClampToGrid(int32_t(road.start[0]));
        road.cell[1] = ClampToGrid(int32_t(road.start[1]));
        WalkRoadPlan(road, [&](int32_t x, int32_t y, float rotation) {
            SetTile(city, NextRoadType(&road), x, y, rotation);
            road.cell[0] = x;
            road.cell[1] = y;
        });
    }
    // Joining waits until the full run is down, because each cell's shape depends on neighbours
    // laid after it. It also runs when no plan is ready.
    JoinRoads(city);
    MarkTerrainStale();
    road.state = ROAD_CHOOSE_START;
}

int32_t RoadPlanCells(const CityEditor& editor, int32_t (*cells)[2], int32_t limit) {
    int32_t count = 0;
    WalkRoadPlan(editor.road, [&](int32_t x, int32_t y, float) {
        // Cells beyond the limit are dropped while the walk finishes, so the array needs room for
        // limit entries and no more.
        if (count >= limit) return;
        cells[count][0] = x;
        cells[count][1] = y;
        ++count;
    });
    return count;
}
