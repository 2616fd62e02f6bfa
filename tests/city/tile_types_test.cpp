#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "city_fixture.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"

namespace {

class TileTypesTest : public CityFixture {
protected:
    void WriteTile(const std::string& file, const content::Ms3dModel& model) {
        std::filesystem::create_directories(Path("data/models/tiles"));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(content::BuildMs3d(model, bytes));
        WriteFile(Path("data/models/tiles/" + file), std::string(bytes.begin(), bytes.end()));
    }

    // A model of `groups` boxes, the first from `min` to `max`, box g from the
    // origin to (0.1 g, 0.1, 0.1); box `collision` is named "collision".
    static content::Ms3dModel Boxes(int groups, const float min[3], const float max[3], const char* texture,
                                    int collision = 2) {
        content::Ms3dModel model;
        int material = content::AddMaterial(model, "skin", texture);
        content::AddBox(model, "body", material, min, max);
        for (int g = 1; g < groups; ++g) {
            const float lo[3] = {0, 0, 0};
            const float hi[3] = {0.1f * g, 0.1f, 0.1f};
            content::AddBox(model, g == collision ? "collision" : "part" + std::to_string(g), material, lo, hi);
        }
        return model;
    }

    static void ExpectBox(const float* box, std::vector<float> expected, const char* what) {
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(box[k], expected[k], 1e-5f) << what << " [" << k << "]";
        }
    }
};

TEST_F(TileTypesTest, MeshesComeFromTheModelsGroupsPerQuarterTurn) {
    const float min[3] = {0.1f, 0, 0.1f};
    const float max[3] = {0.4f, 0.5f, 0.3f};
    WriteTile("bank.ms3d", Boxes(2, min, max, "bank.tga"));
    FillTileTypes();
    const TileType& bank = TileTypes[13];
    EXPECT_STREQ(bank.name, "Zore Zuzo Bank");
    EXPECT_EQ(bank.category, TILE_LARGE_BUILDING);
    EXPECT_NEAR(bank.height, 4.05f, 1e-5f);
    EXPECT_STREQ(TileTextureName(13), "bank.tga");
    EXPECT_EQ(bank.meshA.vertexCount, 36);
    EXPECT_EQ(bank.meshB.vertexCount, 36);
    EXPECT_EQ(bank.meshC.vertexCount, 0);
    EXPECT_EQ(bank.meshD.vertexCount, 0);
    EXPECT_EQ(bank.meshC.vertices[0], nullptr);
    // Two groups: the collision mesh is group 1, the small box.
    EXPECT_EQ(bank.collisionTriangleCount, 12);
    EXPECT_EQ(bank.collisionVertexCount, 36);
    EXPECT_EQ(bank.collisionTriangles[4].vertices[2], 14);
    EXPECT_EQ(bank.collisionTriangles[4].unused[0], 0);
    for (int i = 0; i < 36; ++i) {
        EXPECT_LE(bank.collisionVertices[0][i].x, 0.8f + 1e-5f);
    }

    // Scaled by 8 with z mirrored; the box always holds the origin.
    ExpectBox(bank.footprint[0], {0, 0, -0.3f, 0.4f, 0.5f, 0}, "0 degrees");
    ExpectBox(bank.footprint[1], {0, 0, 0, 0.3f, 0.5f, 0.4f}, "90 degrees");
    ExpectBox(bank.footprint[2], {-0.4f, 0, 0, 0, 0.5f, 0.3f}, "180 degrees");
    ExpectBox(bank.footprint[3], {-0.3f, 0, -0.4f, 0, 0.5f, 0}, "270 degrees");
    const RenderGroupVertex& v = bank.meshA.vertices[1][0];
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    EXPECT_EQ(v.u0, v.u2);
    EXPECT_EQ(v.v0, v.v1);
}

TEST_F(TileTypesTest, CollisionSourcesFollowCategoryAndGroupCount) {
    const float min[3] = {-0.5f, 0, -0.5f};
    const float max[3] = {0.5f, 1, 0.5f};
    WriteTile("tile3.ms3d", Boxes(3, min, max, "toys.tga"));                // row 2, a building
    WriteTile("tile4.ms3d", Boxes(1, min, max, "clothes.tga"));             // row 3, a building
    WriteTile("HighResStraightRoad.ms3d", Boxes(2, min, max, "road.tga"));  // row 1, a road
    WriteTile("SwishIndustries.ms3d", Boxes(4, min, max, "swish.tga", 3));  // row 103
    FillTileTypes();

    // Row 2 has three groups: group 2 of its own model.
    ASSERT_EQ(TileTypes[2].collisionTriangleCount, 12);
    float widest = 0;
    for (int i = 0; i < 36; ++i) {
        widest = std::max(widest, TileTypes[2].collisionVertices[0][i].x);
    }
    EXPECT_NEAR(widest, 1.6f, 1e-5f);  // the "collision" box, 0.2 wide
    // Row 3 collides like row 2, from group 1 of row 2's model (its own has one group).
    ASSERT_EQ(TileTypes[3].collisionTriangleCount, 12);
    widest = 0;
    for (int i = 0; i < 36; ++i) {
        widest = std::max(widest, TileTypes[3].collisionVertices[0][i].x);
    }
    EXPECT_NEAR(widest, 0.8f, 1e-5f);  // row 2's "part1" box, 0.1 wide
    EXPECT_EQ(TileTypes[3].meshA.vertexCount, 36);
    EXPECT_EQ(TileTypes[3].meshB.vertexCount, 0);
    // A road with at most two groups gets none.
    EXPECT_EQ(TileTypes[1].collisionTriangleCount, 0);
    EXPECT_EQ(TileTypes[1].collisionVertices[0], nullptr);
    // Rows past 100 take the group named "collision" and list their groups.
    ASSERT_EQ(TileTypes[103].collisionTriangleCount, 12);
    widest = 0;
    for (int i = 0; i < 36; ++i) {
        widest = std::max(widest, TileTypes[103].collisionVertices[0][i].x);
    }
    EXPECT_NEAR(widest, 2.4f, 1e-5f);  // group 3, not the usual group 2
    EXPECT_EQ(TileTypes[103].meshC.vertexCount, 36);
    std::string log = ReadFile(logPath);
    EXPECT_NE(log.find("CConsole::[Tile 103 - Mesh 3 - collision / 12 triangles]"), std::string::npos);
    EXPECT_NE(log.find("CConsole::[Tile 103 - 12 collision triangles]"), std::string::npos);
}

TEST_F(TileTypesTest, FillDefinesEveryRowAndCountsAllButTheEmptyBuilding) {
    FillTileTypes();  // no tile model is on disk: every row gets an empty model
    EXPECT_EQ(TileTypeCount, 121);
    for (int row = 0; row < TILE_TYPE_ROWS; ++row) {
        EXPECT_EQ(TileTypeDefined(row), row < TILE_TYPE_DEFINED_ROWS) << row;
    }
    EXPECT_STREQ(TileTypes[100].name, "Empty-Building");
    EXPECT_STREQ(TileTypes[121].name, "Placeholder");
    EXPECT_EQ(TileTypes[36].category, TILE_LARGE_BUILDING);
    EXPECT_EQ(TileTypes[61].category, TILE_DOCK);
    EXPECT_EQ(TileTypes[5].height, 0.0f);
    EXPECT_STREQ(TileTextureName(5), "");
    SetTile(&g_city, 121, 1, 1, 0);
    EXPECT_EQ(Cell(1, 1).type, 100);
    ReleaseTileTypes();
    EXPECT_EQ(TileTypeCount, 0);
    EXPECT_FALSE(TileTypeDefined(0));
}

}  // namespace
