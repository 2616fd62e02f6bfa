/*
 * Exercises the city passes that fill render groups and lookup tables: tile placement, map files,
 * blocking, water, streetlights, rubble and the frame step. Most tests lay out an 8 by 8 city with
 * SetTile and Height, run one pass and read back cells or group vertices. All of this works on
 * shared globals, so the tests change groups, tile types and service callbacks directly. The last
 * test runs several passes on a generated city and counts the draw calls that reach the recording
 * device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "city/city_blocking.h"
#include "city/city_rubble.h"
#include "city/city_streetlights.h"
#include "city/city_update.h"
#include "city/city_water.h"
#include "city_drawing_fixture.h"
#include "render/sprite_effects.h"

namespace {

using CityDrawingTest = CityDrawingFixture;

// These are rows of the tile type table, so they have to follow its order.
constexpr int GRASS = 0;
constexpr int BUILDING = 2;  // "Toy Store", category 2
constexpr int WATER = 32;    // category 5
constexpr int DOCK = 61;     // category 7
constexpr int WALKABLE_WATER = 43;
constexpr int PALM_WALL = 73;

TEST_F(CityDrawingTest, TileMeshLookupComparesFileNamesWithoutCaseAndFolders) {
    // A long name that matches nothing must give group 0, just like a short unknown one or an
    // empty one.
    const std::string longName(200, 'a');
    struct Case {
        const char* name;
        int group;
    } cases[] = {
        {"water.tga", RENDER_GROUP_WATER},
        {"DATA\\Textures\\WATER.TGA", RENDER_GROUP_WATER},
        {"some/folder/Grass_tile.TGA", RENDER_GROUP_GRASS},
        {"SKY.tga", RENDER_GROUP_SKY},
        {"nothing.tga", 0},
        {longName.c_str(), 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindTileMeshByName(&g_engineCore, c.name), c.group) << c.name;
    }
    // SetTile finds its group through the link.
    SetTile(&g_city, WATER, 1, 1, 0);
    EXPECT_EQ(Cell(1, 1).group, RENDER_GROUP_WATER);
    SetTile(&g_city, GRASS, 1, 2, 0);
    EXPECT_EQ(Cell(1, 2).group, RENDER_GROUP_GRASS);
}

TEST_F(CityDrawingTest, MapFilesCarryTheRenderGroupValues) {
    // The limit is saved as 1234 for grass, while water keeps its 25000. Both are then changed, so
    // only values read from the file can satisfy the checks.
    Group(RENDER_GROUP_GRASS).storedVertexLimit = 1234;
    ASSERT_EQ(SaveMap(Path("city.map2").c_str(), &g_city), 1);
    Group(RENDER_GROUP_GRASS).storedVertexLimit = 0;
    Group(RENDER_GROUP_WATER).storedVertexLimit = 99;
    ASSERT_EQ(LoadMap(Path("city.map2").c_str(), &g_city), 1);
    EXPECT_EQ(Group(RENDER_GROUP_GRASS).storedVertexLimit, 1234);
    EXPECT_EQ(Group(RENDER_GROUP_WATER).storedVertexLimit, 25000);
    EXPECT_EQ(Group(RENDER_GROUP_WATER).vertexLimit, 25000) << "the buffer's own limit stays";
}

TEST_F(CityDrawingTest, BlockingPassWritesTilesIntoTheBlockingMapAndTheWalkabilityTable) {
    struct Case {
        int type, x, y;
        uint8_t blocking;  // in the per-tile map
        uint8_t table;     // in the walkability table; 7 = what the terrain left
    } cases[] = {
        {WALKABLE_WATER, 1, 1, 0, WALKABLE}, {PALM_WALL, 2, 2, 1, BLOCKED}, {WATER, 3, 6, 1, BLOCKED},
        {BUILDING, 5, 5, 1, BLOCKED},        {GRASS, 6, 1, 0, 7},
    };
    for (const Case& c : cases) SetTile(&g_city, c.type, c.x, c.y, 0);
    // The 7 marks cells that the pass did not write. Grass must keep it, while the walkable water
    // tile is explicitly opened.
    std::memset(g_city.walkability.cells, 7, sizeof(g_city.walkability.cells));
    MarkBlockingTiles(&g_city);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(g_city.blockingMap[c.x * CitySize + c.y], c.blocking);
        // An 8-tile city is centred on the 512 grid: tile 0 lies over cell 252.
        const int cell = (252 + c.x) * WALKABILITY_SIZE + 252 + c.y;
        EXPECT_EQ(g_city.walkability.cells[cell], c.table);
    }
    // Half of 512 less half of the 8 tiles: 256 - 4 = 252.
    EXPECT_EQ(TileWalkabilityCell(0), 252);
    EXPECT_EQ(g_city.walkability.cells[0], 7) << "cells outside the city are left alone";
    EXPECT_EQ(CityWalkability, &g_city.walkability) << "the path search reads the world's city";
}

TEST_F(CityDrawingTest, WaterPassAddsOneQuadPerWetTile) {
    // Ground at 100 is dry, so only the five tiles set below are wet: three through their height
    // and two through their type.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) Height(x, y) = 100;
    Height(0, 0) = 10;                 // deep: alpha at its top
    Height(0, 1) = 45;                 // just under: alpha at its bottom
    Height(4, 4) = 36;                 // depth 10.45: alpha 0.5225
    SetTile(&g_city, WATER, 0, 2, 0);  // high ground, but a water tile
    SetTile(&g_city, DOCK, 0, 3, 0);
    const int water = g_renderGroups.waterGroup;
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(AddWaterSurface(&g_city), 5);
        ASSERT_EQ(Group(water).vertexCount, 30) << "a second run replaces the first";
    }
    std::vector<RenderGroupVertex> v = Vertices(water);
    // The surface lies at one height for all quads, whatever the ground below them.
    const float top = WATER_SURFACE_HEIGHT + WaterLevelOffset;
    for (const RenderGroupVertex& vertex : v) {
        EXPECT_FLOAT_EQ(vertex.y, top);
        EXPECT_EQ(vertex.ny, 1.0f);
    }
    // Tile (0, 0) of an 8-tile city is centred at (-32, -32) and 8 units wide.
    EXPECT_FLOAT_EQ(v[0].x, -36.0f);
    EXPECT_FLOAT_EQ(v[0].z, -36.0f);
    EXPECT_FLOAT_EQ(v[2].x, -28.0f);
    // The alpha sits in the top byte: 0.98 * 255 = 249.9 becomes 250, and 0.35 * 255 = 89.25
    // becomes 89.
    EXPECT_EQ(v[0].colour >> 24, 250u);   // 0.98
    EXPECT_EQ(v[6].colour >> 24, 89u);    // 0.35
    // Quads follow the tile order, x first and then y, so vertex 24 starts the fifth quad, tile
    // (4, 4). That tile is centred at 0, which puts its corner at -4.
    EXPECT_EQ(v[24].colour >> 24, 133u);  // 0.5225
    EXPECT_FLOAT_EQ(v[24].x, -4.0f);

    // A full group takes whole quads only.
    Group(water).vertexLimit = 13;
    // 13 vertices leave room for two quads of six; a third would need 18. The result counts the
    // quads added, not the wet tiles.
    EXPECT_EQ(AddWaterSurface(&g_city), 2);
    EXPECT_EQ(Group(water).vertexCount, 12);
}

TEST_F(CityDrawingTest, WaterAlphaStaysBetweenItsBounds) {
    struct Case {
        float ground, alpha;
    } cases[] = {{-1000, 0.98f},  {0, 0.98f},   {46.45f - 10, 0.5f},
                 {46.45f, 0.35f}, {255, 0.35f}, {std::nanf(""), 0.35f}};
    // Between the bounds the alpha is the depth divided by 20: ground 10 below the surface at
    // 46.45 gives 0.5. A NaN height ends at the lower bound instead of spreading into the colour.
    for (const Case& c : cases) EXPECT_NEAR(WaterAlpha(c.ground), c.alpha, 1e-5f) << c.ground;
}

TEST_F(CityDrawingTest, StreetlightBillboardsFaceTheCameraAndStopAtTheLimit) {
    SetStreetlights({{10, 5, 20}, {-10, 5, 0}});
    // Sized for the full limit, because the last call below fills it as far as whole billboards
    // go.
    std::vector<RenderGroupVertex> v(STREETLIGHT_BILLBOARD_VERTEX_LIMIT);
    // Camera far along +x: the billboards lie in the x = const plane.
    ASSERT_EQ(BuildStreetlightBillboards(&g_city, 1000, 20, v.data()), 12);
    // Only the first billboard is checked. The camera shares its z of 20 and so looks at it
    // straight along x, which leaves its whole width on z.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].x, 10.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(v[i].z - 20.0f), STREETLIGHT_BILLBOARD_HALF_SIZE, 0.05f);
        EXPECT_NEAR(std::fabs(v[i].y - 5.0f), STREETLIGHT_BILLBOARD_HALF_SIZE, 1e-4f);
    }
    // Camera right above a point: still a proper square.
    ASSERT_EQ(BuildStreetlightBillboards(&g_city, 10, 20, v.data()), 12);
    // The horizontal direction to the camera has zero length here, and dividing by that length
    // would give NaN corners.
    EXPECT_TRUE(std::isfinite(v[0].x) && std::isfinite(v[0].z));

    std::vector<CityPoint> many(1200, CityPoint{1, 2, 3});
    SetStreetlights(many);
    // 1200 points would need 7200 vertices; 998 * 6 = 5988 is what fits.
    EXPECT_EQ(BuildStreetlightBillboards(&g_city, 0, 0, v.data()), 5988) << "998 whole billboards";
}

TEST_F(CityDrawingTest, StreetlightLightFallsOffWithTheNearestPoint) {
    // Starts at 0.5 so that it shows whether the function wrote the colour.
    float colour[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    SetStreetlights({});
    EXPECT_EQ(StreetlightLight(&g_city, 0, 0, 0, colour), 0.0f);
    EXPECT_EQ(colour[0], 0.5f) << "no light, no colour";
    SetStreetlights({{100, 0, 0}, {0, 0, 0}, {30, 0, 0}});
    // The light falls in a straight line from 2 at a point to 0 at a distance of 11, so 5.5 gives
    // 1. At x = 29 the nearest point is 30, one unit away: 2 * 10 / 11 = 1.8182. At x = 18 the
    // nearest is 12 away, which gives 0.
    struct Case {
        float x, light, tolerance;
    } cases[] = {{0, 2.0f, 1e-5f}, {5.5f, 1.0f, 0.03f}, {11, 0.0f, 0.03f}, {18, 0.0f, 1e-5f}, {29, 1.8182f, 0.03f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(StreetlightLight(&g_city, c.x, 0, 0, colour), c.light, c.tolerance) << c.x;
        // The alpha is set as soon as the city has any streetlight, even where the light itself is
        // 0.
        EXPECT_EQ(colour[3], 1.0f);
    }
}

TEST_F(CityDrawingTest, RubbleReplacesABuildingWithItsRuin) {
    // Static because the callback below captures nothing, and cleared because a static keeps its
    // content if the test is repeated.
    static std::vector<std::vector<float>> explosions;
    explosions.clear();
    CityServices.explosion = [](float x, float y, float z, float radius) { explosions.push_back({x, y, z, radius}); };
    SetTile(&g_city, BUILDING, 2, 3, 90);
    // Gives the tile a business first, so that its reset to BUSINESS_KIND_NONE can be seen.
    GetTile(&g_city, 2, 3)->businessKind = 1;
    const TileMesh& ruin = TileTypes[BUILDING].meshC;
    ASSERT_GT(ruin.vertexCount, 0);
    ASSERT_EQ(DestroyBuildingTile(&g_city, 2, 3), 1);
    EXPECT_EQ(Cell(2, 3).type, TILE_EMPTY_BUILDING);
    EXPECT_EQ(Cell(2, 3).rotation, 90.0f);
    EXPECT_EQ(Cell(2, 3).businessKind, BUSINESS_KIND_NONE);
    ASSERT_EQ(explosions.size(), 1u);
    // The tile's centre: (2 - 4) * 8 = -16 and (3 - 4) * 8 = -8, with a radius of 2.
    EXPECT_EQ(explosions[0], (std::vector<float>{-16, 0, -8, 2}));
    ASSERT_EQ(g_city.smokePointCount, 4);
    // The last of the four smoke points lies 2 units from the centre on both axes: -16 + 2 and -8
    // + 2.
    EXPECT_FLOAT_EQ(g_city.smokePoints[3].x, -14.0f);
    EXPECT_FLOAT_EQ(g_city.smokePoints[3].z, -6.0f);
    const int tileGroup = g_renderGroups.tileMeshGroup;
    ASSERT_EQ(Group(tileGroup).vertexCount, ruin.vertexCount);
    std::vector<RenderGroupVertex> v = Vertices(tileGroup);
    EXPECT_FLOAT_EQ(v[0].x, ruin.vertices[1][0].x - 16.0f) << "the quarter-turn of 90 degrees";
    EXPECT_FLOAT_EQ(v[0].z, ruin.vertices[1][0].z - 8.0f);
    // The texture coordinates come from the world position divided by the tile width of 8, not
    // from the mesh.
    EXPECT_FLOAT_EQ(v[0].u0, v[0].x / 8.0f);
    EXPECT_FLOAT_EQ(v[0].v2, v[0].z / 8.0f);

    // Not a building (any more): nothing happens.
    for (int type : {GRASS, TILE_EMPTY_BUILDING}) {
        SetTile(&g_city, type, 4, 4, 0);
        EXPECT_EQ(DestroyBuildingTile(&g_city, 4, 4), 0) << type;
    }
    EXPECT_EQ(DestroyBuildingTile(&g_city, 2, 3), 0);
    // Coordinates outside the city are refused before any tile is read.
    EXPECT_EQ(DestroyBuildingTile(&g_city, -1, 300), 0);
    EXPECT_EQ(explosions.size(), 1u);
    EXPECT_EQ(g_city.smokePointCount, 4);

    // A full smoke list takes no more points, but the building still falls.
    g_city.smokePointCount = CITY_SMOKE_POINT_LIMIT - 1;
    // One slot is left in the smoke list, so only one of this building's four points can be
    // stored.
    SetTile(&g_city, BUILDING, 5, 5, 0);
    ASSERT_EQ(DestroyBuildingTile(&g_city, 5, 5), 1);
    EXPECT_EQ(g_city.smokePointCount, CITY_SMOKE_POINT_LIMIT);
}

TEST_F(CityDrawingTest, RuinsStayAcrossFramesBelowTheSkidMarks) {
    const int tileGroup = g_renderGroups.tileMeshGroup;
    const int32_t ruin = TileTypes[BUILDING].meshC.vertexCount;
    ASSERT_GT(ruin, 0);
    ResetSpriteEffects(&g_engineCore);
    AddSkidMark(-1, 0, 0, 0, 0, 1);
    UpdateRenderGroups(&g_engineCore);
    ASSERT_EQ(Group(tileGroup).vertexCount, SKID_MARK_VERTICES);

    SetTile(&g_city, BUILDING, 2, 3, 0);
    ASSERT_EQ(DestroyBuildingTile(&g_city, 2, 3), 1);
    // The ruin takes the place of the last frame's skid strip, so right after the destruction the
    // group holds the ruin alone. The next update puts the strip behind it again.
    const std::vector<RenderGroupVertex> first = Vertices(tileGroup);
    ASSERT_EQ(first.size(), size_t(ruin));
    for (int frame = 0; frame < 3; ++frame) {
        UpdateRenderGroups(&g_engineCore);
        // The strip is replaced in every frame. If it were added to what is there, the count would
        // grow by SKID_MARK_VERTICES each time.
        ASSERT_EQ(Group(tileGroup).vertexCount, ruin + SKID_MARK_VERTICES) << "frame " << frame;
    }
    std::vector<RenderGroupVertex> drawn = Vertices(tileGroup);
    EXPECT_EQ(std::memcmp(drawn.data(), first.data(), sizeof(RenderGroupVertex) * size_t(ruin)), 0)
        << "the ruin is kept below the skid strips";

    // A second ruin joins the first; the strips still follow both, once.
    SetTile(&g_city, BUILDING, 4, 4, 0);
    ASSERT_EQ(DestroyBuildingTile(&g_city, 4, 4), 1);
    UpdateRenderGroups(&g_engineCore);
    UpdateRenderGroups(&g_engineCore);
    EXPECT_EQ(Group(tileGroup).vertexCount, 2 * ruin + SKID_MARK_VERTICES);
    // The saved count covers the ruins only, which is what lets an update drop the old strips and
    // keep the ruins.
    EXPECT_EQ(Group(tileGroup).savedCount, 2 * ruin);
}

TEST_F(CityDrawingTest, RubbleOfABuildingWhoseModelFailedToLoadCopiesNothing) {
    // The fixture has already loaded the models, so the types are released and filled again after
    // the file is gone.
    ReleaseTileTypes();
    std::filesystem::remove(Path("data/models/tiles/tile3.ms3d"));
    FillTileTypes();
    // The type stays defined without its model, so such a tile can still be placed and destroyed.
    ASSERT_TRUE(TileTypeDefined(BUILDING));
    SetTile(&g_city, BUILDING, 1, 1, 0);
    ASSERT_EQ(Cell(1, 1).type, BUILDING);
    EXPECT_EQ(DestroyBuildingTile(&g_city, 1, 1), 1);
    EXPECT_EQ(Group(g_renderGroups.tileMeshGroup).vertexCount, 0);
    EXPECT_EQ(Cell(1, 1).type, TILE_EMPTY_BUILDING);
}

TEST_F(CityDrawingTest, FrameStepRunsTheSkyTheTerrainAndMarksGroupsAfterAZoomedRefill) {
    static std::vector<std::string> steps;
    steps.clear();
    CityServices.addSkyToRenderGroups = [](const float camera[3], float radius) {
        steps.push_back("sky " + std::to_string(int(camera[0])) + " " + std::to_string(int(radius)));
    };
    CityServices.renderTerrainChunks = [] { steps.push_back("terrain"); };
    // The sky callback gets the stored camera value unchanged, hence the -40 in the expected step.
    g_engine.m_camPos[0] = -40;
    Group(5).level = 4;
    Group(5).loaded = 1;
    // Group 6 is below level 4 and shows the marking; group 5 is the one that must be left alone.
    Group(6).level = 1;
    Group(6).loaded = 1;
    Group(6).secondState = 1;

    // Marking needs both a refill and a zoom other than 0. The case that marks comes last, because
    // the loop does not reset group 6 afterwards.
    struct Case {
        uint8_t refill;
        float zoom;
        bool marked;
    } cases[] = {{0, 0.5f, false}, {1, 0.0f, false}, {1, 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        steps.clear();
        g_renderGroups.staticRefill = c.refill;
        g_renderGroups.zoomValue = c.zoom;
        UpdateCityAtCamera(&g_city);
        EXPECT_EQ(steps, (std::vector<std::string>{"sky -40 150", "terrain"}));
        EXPECT_EQ(Group(6).level, c.marked ? 4 : 1);
        EXPECT_EQ(Group(6).loaded, c.marked ? 0 : 1);
        EXPECT_EQ(Group(6).secondState, c.marked ? 0 : 1);
        EXPECT_EQ(Group(5).loaded, 1) << "a group already at level 4 keeps its flags";
    }
}

// A small generated city drawn as the scene draws it: the groups the city
// filled, and the streetlights.
TEST_F(CityDrawingTest, GeneratedCityDrawsItsWaterRuinsAndStreetlights) {
    // A fixed seed, so that repeated runs with the same library generate the same city.
    std::srand(7);
    SetCitySize(16);
    GenerateRandomCity(&g_city);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) Height(x, y) = 100;
    // The only tile that is wet through its height; the count below includes it as index 0.
    Height(0, 0) = 20;
    int building = -1;
    // Takes the first building that is not already empty, since DestroyBuildingTile refuses those.
    for (int i = 0; i < 16 * 16 && building < 0; ++i)
        if (TileTypes[g_city.tiles[i].type].category == TILE_BUILDING && g_city.tiles[i].type != TILE_EMPTY_BUILDING)
            building = i;
    ASSERT_GE(building, 0);
    int wetTiles = 0;
    for (int i = 0; i < 16 * 16; ++i) {
        uint8_t category = TileTypes[g_city.tiles[i].type].category;
        // Tile 0 is counted once even if it is also a water or dock tile, just as it gets a single
        // quad.
        wetTiles += (i == 0 || category == TILE_WATER || category == TILE_DOCK) ? 1 : 0;
    }
    SetStreetlights({{0, 6, 0}, {8, 6, 8}, {16, 6, 16}});

    // Drops the calls made during the set-up, so the counts below cover only this drawing.
    Rec()->calls.clear();
    const int quads = AddWaterSurface(&g_city);
    EXPECT_EQ(quads, wetTiles);
    // Tiles are stored as x * 16 + y, so the division gives x and the remainder y.
    ASSERT_EQ(DestroyBuildingTile(&g_city, building / 16, building % 16), 1);
    MarkBlockingTiles(&g_city);
    // The result counts triangles: three billboards with two each.
    ASSERT_EQ(DrawStreetlightBillboards(&g_city), 6);
    DrawRenderGroup(device, &Group(g_renderGroups.waterGroup));
    DrawRenderGroup(device, &Group(g_renderGroups.tileMeshGroup));

    char water[64], ruin[64];
    // The recorded number is triangles, hence two per water quad and a third of the ruin's
    // vertices.
    std::snprintf(water, sizeof(water), "DrawPrimitive TriangleList 0 %d", 2 * quads);
    // The destroyed building may be of another type than BUILDING. Its size still serves, because
    // the fixture builds all building models with the same height and texture.
    std::snprintf(ruin, sizeof(ruin), "DrawPrimitive TriangleList 0 %d", TileTypes[BUILDING].meshC.vertexCount / 3);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP TriangleList 6 52"), 1);
    EXPECT_EQ(Rec()->CountCalls(water), 1);
    EXPECT_EQ(Rec()->CountCalls(ruin), 1);
}

}  // namespace
