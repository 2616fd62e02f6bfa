// The city editor's tools on small grids: the terrain brushes (weights, clamping
// to the grid and to 0 .. 255, the heights under the grid whatever its size), the
// tile tools, R and Delete, the road tool's clicks and the laying of a road with
// its streetlights, curves and intersections.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "city/editor_state.h"
#include "city/editor_tools.h"
#include "city_fixture.h"

namespace {

// Drives the editor through the same entry point for all tools: a test sets the tool in
// g_cityEditor, passes pointer states to ApplyEditorTool and reads the grid or the heights.
// LayRoad wraps the clicks that a complete road needs.
class EditorToolsTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        // The editor is a global, so the tool, brush and road plan of the previous test have to be
        // cleared. The base set-up goes first because it provides the heights and tile types, and
        // its grid of 4 is then replaced by one of 12.
        ResetCityEditor();
        SetCitySize(12);
    }

    // The time is in milliseconds. The default is the same for each call, so tests of the road
    // tool, which compares click times, pass their own.
    EditorPointer At(float x, float y, bool left, bool right = false, double now = 10000.0) {
        return EditorPointer{x, y, left, right, now};
    }

    // Plans and lays a road from (x0, y0) to (x1, y1) through the road tool's clicks.
    void LayRoad(float x0, float y0, float x1, float y1, uint8_t yFirst = 0) {
        // The first press sets the start, the released pointer moves the end, and the second press
        // confirms it. That press comes 600 ms after the first because one within 500 ms is
        // ignored. The clock moves on by 5000 before each road so that its first press is not
        // taken for the last press of the road before.
        CityEditor& editor = g_cityEditor;
        editor.tool = EDITOR_TOOL_ROAD;
        editor.road.yFirst = yFirst;
        clock += 5000.0;
        ApplyEditorTool(&g_city, &editor, heights.get(), At(x0, y0, true, false, clock));
        ApplyEditorTool(&g_city, &editor, heights.get(), At(x1, y1, false, false, clock + 100.0));
        ApplyEditorTool(&g_city, &editor, heights.get(), At(x1, y1, true, false, clock + 600.0));
        // A failed ASSERT leaves only this helper, not the calling test; the tiles are then not
        // laid and the checks that follow fail as well.
        ASSERT_EQ(editor.road.state, ROAD_READY);
        LayRoadTiles(&g_city, &editor);
    }

    double clock = 0.0;

    std::string TypeAndTurn(int32_t x, int32_t y) {
        return std::to_string(Cell(x, y).type) + "/" + std::to_string(int(Cell(x, y).rotation));
    }
};

TEST_F(EditorToolsTest, TheBrushWeightIsCappedAtItsCentreAndFallsOffWithDistance) {
    EXPECT_FLOAT_EQ(BrushWeight(8.0f, 3.0f, 3.0f, 3, 3), 5.0f);
    // 0.8 to the fifth power, about 0.328, for a point two cells away on both axes.
    EXPECT_NEAR(BrushWeight(8.0f, 3.0f, 3.0f, 5, 5), std::pow(1.6f / 2.0f, 5.0f), 1e-5);
    EXPECT_LT(BrushWeight(8.0f, 3.0f, 3.0f, 7, 7), BrushWeight(8.0f, 3.0f, 3.0f, 5, 5));
    EXPECT_EQ(BrushFirstOffset(8.0f), -4);
    // Half of 3 is cut towards zero, giving -1 and not -2.
    EXPECT_EQ(BrushFirstOffset(3.0f), -1);
}

TEST_F(EditorToolsTest, RaisingAndLoweringTouchTheHeightsUnderTheGridAndStayWithinAByte) {
    // A cursor exactly on a height cell: the centre moves by 2.5 x strength.
    const HeightRect touched = AdjustTerrain(heights.get(), 4.0f, 4.0f, 4.0f, 2.0f, 1);
    EXPECT_EQ(Height(4, 4), 5);
    EXPECT_EQ(touched.x0, 3);
    // Both ends belong to the rectangle: a brush of size 4 at 4 covers the points 3, 4, 5 and 6.
    EXPECT_EQ(touched.x1, 6);
    // The 12 x 12 grid stands in the middle of the height grid, not on its first rows.
    const int32_t offset = HEIGHT_GRID_CELLS / 2 - 6;
    // The same point as Height(4, 4), addressed directly to show where the grid lies. The next
    // check makes sure that the point with the unshifted index was left alone.
    EXPECT_EQ(heights->heights[(4 + offset) * HEIGHT_GRID_SIZE + 4 + offset], 5);
    EXPECT_EQ(heights->heights[4 * HEIGHT_GRID_SIZE + 4], 0);

    Height(4, 4) = 254;
    AdjustTerrain(heights.get(), 4.0f, 4.0f, 4.0f, 2.0f, 1);
    EXPECT_EQ(Height(4, 4), 255) << "254 + 5 is clamped, not wrapped to 3";
    Height(4, 4) = 3;
    AdjustTerrain(heights.get(), 4.0f, 4.0f, 4.0f, 2.0f, -1);
    // The last argument gives the direction: with -1 the step is 3 - 5 = -2, which is held at 0.
    EXPECT_EQ(Height(4, 4), 0);

    Height(5, 5) = 200;
    FlattenTerrain(heights.get(), 4.0f, 4.0f, 4.0f);
    // One stroke takes 10 off this point; it does not level the ground at once.
    EXPECT_EQ(Height(5, 5), 190);
}

TEST_F(EditorToolsTest, ABrushAtTheGridsEdgeIsClampedToItsCells) {
    // The cursor lies outside the grid at y = -3, yet the part of the brush that reaches the grid
    // still works.
    const HeightRect touched = AdjustTerrain(heights.get(), 11.5f, -3.0f, 8.0f, 5.0f, 1);
    EXPECT_EQ(touched.x1, 11);
    EXPECT_EQ(touched.y0, 0);
    EXPECT_GT(Height(11, 0), 0);
    // The height grid is larger than the city, so a write past column 11 would hit existing memory
    // and cause no other sign of trouble.
    EXPECT_EQ(Height(12, 0), 0) << "the point beyond the grid is left alone";
}

// What a brush stroke tells the terrain: the grid points it changed, not "everything".
TEST_F(EditorToolsTest, ABrushStrokeMarksOnlyTheGridPointsItChanged) {
    static int32_t marked[4];
    static int marks, wholes;
    // The callbacks capture nothing and so count in statics, which are set here because they
    // outlive a run of the test.
    marks = wholes = 0;
    CityServices.markTerrainPointsStale = [](int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
        marked[0] = x0, marked[1] = z0, marked[2] = x1, marked[3] = z1;
        ++marks;
    };
    CityServices.clearTerrainChunkFlags = [] { ++wholes; };
    CityEditor& editor = g_cityEditor;
    editor.brushSize = 4.0f;
    editor.brushStrength = 2.0f;
    // The callback receives points of the whole height grid, so the cell numbers 3 to 6 are
    // shifted by the place of the 12 x 12 city in it.
    const int32_t offset = HEIGHT_GRID_CELLS / 2 - 6;
    struct Case {
        int32_t tool;
        bool left, right;
    };
    // The left button raises and the right button lowers, so both directions are tried besides
    // flattening.
    const Case cases[] = {{EDITOR_TOOL_TERRAIN_ADJUST, true, false},
                          {EDITOR_TOOL_TERRAIN_ADJUST, false, true},
                          {EDITOR_TOOL_TERRAIN_FLATTEN, true, false}};
    for (const Case& c : cases) {
        editor.tool = c.tool;
        marks = 0;
        ApplyEditorTool(&g_city, &editor, heights.get(), At(4.0f, 4.0f, c.left, c.right));
        // One stroke reports one rectangle, not one call for each changed point.
        ASSERT_EQ(marks, 1) << c.tool;
        EXPECT_EQ(marked[0], 3 + offset);
        EXPECT_EQ(marked[1], 3 + offset);
        EXPECT_EQ(marked[2], 6 + offset);
        EXPECT_EQ(marked[3], 6 + offset);
    }
    marks = 0;
    // The flatten tool is still selected from the last case, so only the missing button keeps the
    // heights as they are.
    ApplyEditorTool(&g_city, &editor, heights.get(), At(4.0f, 4.0f, false, false));
    EXPECT_EQ(marks, 0) << "no button, no change";
    // No stroke may fall back on the callback that concerns the whole terrain.
    EXPECT_EQ(wholes, 0);
    CityServices.markTerrainPointsStale = nullptr;
    CityServices.clearTerrainChunkFlags = nullptr;
}

TEST_F(EditorToolsTest, TheTileToolsActOnlyWhereTheyMay) {
    CityEditor& editor = g_cityEditor;
    editor.tool = EDITOR_TOOL_TREES;
    ApplyEditorTool(&g_city, &editor, heights.get(), At(2.5f, 2.5f, true));
    EXPECT_EQ(Cell(2, 2).type, 68);
    // The right button plants a different type, 72, so the unchanged 68 shows that the second
    // click did nothing.
    ApplyEditorTool(&g_city, &editor, heights.get(), At(2.5f, 2.5f, false, true));
    EXPECT_EQ(Cell(2, 2).type, 68) << "trees only on grass";
    ApplyEditorTool(&g_city, &editor, heights.get(), At(3.5f, 2.5f, false, true));
    EXPECT_EQ(Cell(3, 2).type, 72);

    editor.tool = EDITOR_TOOL_ERASER;
    ApplyEditorTool(&g_city, &editor, heights.get(), At(2.5f, 2.5f, true));
    EXPECT_EQ(Cell(2, 2).type, 0);

    editor.tool = EDITOR_TOOL_BUILDING;
    editor.buildingMode = BUILDING_BRUSH_CHOSEN;
    editor.buildingType = 9;
    SetTile(&g_city, 1, 5, 5, 0.0f);
    ApplyEditorTool(&g_city, &editor, heights.get(), At(5.2f, 5.2f, true));
    EXPECT_EQ(Cell(5, 5).type, 1) << "no building on a road";
    // Column 40 becomes 11 and row -7 becomes 0.
    ApplyEditorTool(&g_city, &editor, heights.get(), At(40.0f, -7.0f, true));
    EXPECT_EQ(Cell(11, 0).type, 9) << "the cursor is clamped to the grid";
    editor.buildingMode = BUILDING_BRUSH_NONE;
    ApplyEditorTool(&g_city, &editor, heights.get(), At(6.0f, 6.0f, true));
    EXPECT_EQ(Cell(6, 6).type, 0);

    // R turns the cell, 270 becoming 0; Delete makes it grass.
    editor.cursorTile[0] = 11.0f;
    // The key functions take their cell from cursorTile and not from a pointer state, so the test
    // sets it directly.
    editor.cursorTile[1] = 0.0f;
    GetTile(&g_city, 11, 0)->rotation = 270.0f;
    RotateCursorCell(&g_city, editor);
    EXPECT_EQ(Cell(11, 0).rotation, 0.0f);
    RotateCursorCell(&g_city, editor);
    EXPECT_EQ(Cell(11, 0).rotation, 90.0f);
    ClearCursorCell(&g_city, editor);
    EXPECT_EQ(Cell(11, 0).type, 0);
}

TEST_F(EditorToolsTest, TheRoadToolWaitsBetweenClicksAndTheRightButtonCancels) {
    CityEditor& editor = g_cityEditor;
    editor.tool = EDITOR_TOOL_ROAD;
    ApplyEditorTool(&g_city, &editor, heights.get(), At(2.0f, 3.0f, true, false, 1000.0));
    EXPECT_EQ(editor.road.state, ROAD_CHOOSE_END);
    // Only 200 ms have passed, so the press does not confirm the road, but the movement still
    // counts: 50 is limited to 11.
    ApplyEditorTool(&g_city, &editor, heights.get(), At(50.0f, 3.0f, true, false, 1200.0));
    EXPECT_EQ(editor.road.state, ROAD_CHOOSE_END) << "a click within 500 ms is the same click";
    EXPECT_EQ(editor.road.end[0], 11.0f) << "the end follows the cursor inside the grid";
    // Cancelling does not wait for the 500 ms; this comes 300 ms after the first click.
    ApplyEditorTool(&g_city, &editor, heights.get(), At(5.0f, 3.0f, false, true, 1300.0));
    EXPECT_EQ(editor.road.state, ROAD_CHOOSE_START);
    // Laying requires a confirmed plan, so after the cancel this call has to leave the grid alone.
    LayRoadTiles(&g_city, &editor);
    for (int32_t x = 0; x < CitySize; ++x) EXPECT_EQ(Cell(x, 3).type, 0) << "a cancelled plan lays nothing";
}

TEST_F(EditorToolsTest, AStraightRoadCarriesStreetlightsOnEveryFourthCellAndStopsBeforeItsEnd) {
    LayRoad(3, 5, 9, 5);
    // Entry i belongs to x = 3 + i. The fourth cell, x = 6, gets the streetlight, and the end
    // cell, x = 9, stays grass.
    const std::vector<std::string> expected = {"1/0", "1/0", "1/0", "25/0", "1/0", "1/0", "0/0"};
    for (int32_t x = 3; x <= 9; ++x) EXPECT_EQ(TypeAndTurn(x, 5), expected[size_t(x - 3)]) << x;
    // Laying uses the plan up, so calling it again would not repeat the road.
    EXPECT_EQ(g_cityEditor.road.state, ROAD_CHOOSE_START);
}

TEST_F(EditorToolsTest, TwoLegsMeetInACurveAndCrossingRoadsBecomeIntersections) {
    // The x leg covers (2, 2) to (4, 2), the corner is (5, 2), and the y leg runs from (5, 3) to
    // (5, 5), short of the end.
    LayRoad(2, 2, 5, 6);
    EXPECT_EQ(TypeAndTurn(2, 2), "1/0");
    EXPECT_EQ(TypeAndTurn(4, 2), "1/0");
    EXPECT_EQ(TypeAndTurn(5, 2), "15/180") << "the fourth cell, with streetlights, turns into the curve";
    EXPECT_EQ(TypeAndTurn(5, 3), "1/90");
    EXPECT_EQ(TypeAndTurn(5, 5), "1/90");
    EXPECT_EQ(TypeAndTurn(5, 6), "0/0");

    // The y leg first with the switch: the plan runs up from the start, then across.
    LayRoad(8, 1, 10, 3, 1);
    EXPECT_EQ(TypeAndTurn(8, 1), "1/90");
    EXPECT_EQ(TypeAndTurn(8, 3), "15/0");
    // The count goes (8, 1), (8, 2), (8, 3), (9, 3), so the fourth cell is the first one after the
    // curve.
    EXPECT_EQ(TypeAndTurn(9, 3), "25/0") << "the light counter runs on across the legs";

    // A road across the y leg of the first makes a four-way crossing; one that
    // stops on another road makes a three-way junction.
    LayRoad(3, 4, 8, 4);
    // The new road fills x = 3 to 7 in this row, which gives (5, 4) a road on all four sides.
    EXPECT_EQ(TypeAndTurn(5, 4), "8/0");
    LayRoad(0, 9, 4, 9);
    LayRoad(2, 8, 2, 10);
    // The second road stops before (2, 10), so (2, 9) has road neighbours at (1, 9), (3, 9) and
    // (2, 8) only.
    EXPECT_EQ(TypeAndTurn(2, 9), "14/270") << "no road at y + 1";
}

TEST_F(EditorToolsTest, ThePlanShowsTheCellsTheRoadWillLay) {
    CityEditor& editor = g_cityEditor;
    // The ends are written directly and the road state stays as the reset left it, so the plan can
    // be read before it is confirmed.
    editor.road.start[0] = 2;
    editor.road.start[1] = 2;
    editor.road.end[0] = 4;
    editor.road.end[1] = 4;
    int32_t cells[16][2];
    // The cells are (2, 2), (3, 2), (4, 2) and (4, 3); the end (4, 4) is left out, as it is when
    // the road is laid.
    ASSERT_EQ(RoadPlanCells(editor, cells, 16), 4);
    EXPECT_EQ(cells[2][0], 4);
    EXPECT_EQ(cells[2][1], 2);
    EXPECT_EQ(cells[3][1], 3);
    editor.road.end[1] = 2;
    EXPECT_EQ(RoadPlanCells(editor, cells, 16), 2) << "a plan along one row has only its x leg";
    // The last argument is the room in the array. The result is limited to it and does not tell
    // how many cells the full plan has.
    EXPECT_EQ(RoadPlanCells(editor, cells, 1), 1);
}

}  // namespace
