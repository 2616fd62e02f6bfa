/*
 * Writes the generated content set under the fixture's dir and reads it back, partly through the
 * game's own loaders and partly as raw header bytes and texels. The GameContentTest cases share
 * that start, while the GameFolderTest cases look instead at BX_GAME_DIR, so they need the build
 * to have filled that folder first. Where a later step indexes or opens something, an ASSERT comes
 * before it; independent facts use EXPECT so that one run can report several.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "city/city.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "content_fixture.h"
#include "contentgen/city_content.h"
#include "contentgen/game_content.h"
#include "contentgen/image_writers.h"
#include "contentgen/sky_colours.h"
#include "models/milkshape_model.h"
#include "models/model.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"

namespace {

using namespace content;

// GoogleTest makes a new fixture object for each test, so the full content set is written again
// before every TEST_F here, and no test depends on what another one did to the files.
class GameContentTest : public ContentFixture {
protected:
    // The base set-up runs ahead of the first use of dir. A failed ASSERT here stops GoogleTest
    // from running the test body, so the tests don't go on to report missing files one by one when
    // the writing itself failed.
    void SetUp() override {
        ContentFixture::SetUp();
        int written = 0;
        std::string error;
        ASSERT_TRUE(WriteGameContent(dir + "/data", &error, &written)) << error;
        // A floor rather than an exact count, so adding content doesn't break it, while a writer
        // that reports success after producing next to nothing does.
        EXPECT_GT(written, 100);
    }
    // Takes a path relative to the data folder, without a leading slash. A missing path and a
    // directory both give false.
    bool Exists(const std::string& relative) const {
        return std::filesystem::is_regular_file(dir + "/data/" + relative);
    }
};

TEST_F(GameContentTest, EveryStartUpModelExistsAndLoads) {
    os::VirtualClock clock;
    // The clock goes in before any model is loaded or animated, so that time in this test comes
    // from the virtual clock. SetClock gets a pointer to a local, which must not be used after the
    // test returns.
    os::SetClock(&clock);
    for (const char* file : kBasicModelFiles) {
        SCOPED_TRACE(file);
        // Checked apart from loading, so a file that was not written is told from one that
        // LoadMS3D rejects.
        ASSERT_TRUE(Exists(file));
        CModel model;
        ASSERT_EQ(model.LoadMS3D((dir + "/data/" + file).c_str()), 1);
        EXPECT_GT(model.m_NumTriangles, 0);
        EXPECT_GT(model.m_NumGroups, 0);
        // There is no expectation on the result; the step only has to run on every start-up model
        // just loaded.
        model.AdvanceAnimation();
    }
    os::SetClock(nullptr);
}

TEST_F(GameContentTest, SkyDomeGroupsFitTheirRenderGroups) {
    CModel sky;
    ASSERT_EQ(sky.LoadMS3D((dir + "/data/models/skydome.ms3d").c_str()), 1);
    // Fatal, because the checks below index groups up to 9.
    ASSERT_EQ(sky.m_NumGroups, 10);
    EXPECT_EQ(sky.m_pGroups[1].m_Name[0], '_') << "group 1 is not drawn";
    // Vertex limits of the render groups each sky group is added to, with 10 vertices kept free.
    const struct {
        // A group's cost is three vertices a triangle, times how often it is added in a frame,
        // plus the 10 spare, and must stay strictly below the limit. Group 2 is added 12 times
        // against 5000, so it may have 138 triangles (36 * 138 + 10 = 4978) but not 139 (5014).
        // Group 8 may have 29 (97 of 100).
        int group, limit, timesPerFrame;
    } cases[] = {{0, 700, 1}, {2, 5000, 12}, {4, 2000, 2}, {5, 2000, 1}, {6, 6000, 1}, {8, 100, 1}, {9, 120, 1}};
    for (const auto& c : cases)
        EXPECT_LT(3 * sky.m_pGroups[c.group].m_NumTriangles * c.timesPerFrame + 10, c.limit) << "group " << c.group;
}

TEST_F(GameContentTest, InfantryModelIsVersionFourWithItsFrames) {
    ASSERT_TRUE(Exists(kMarineModelFile));
    CMilkshapeModel marine;
    // Load takes an open stream and not a path, so the Exists check above keeps a null stream from
    // a missing file out of it.
    ASSERT_TRUE(marine.Load(std::fopen((dir + "/data/" + kMarineModelFile).c_str(), "rb")));
    EXPECT_GE(marine.GetTotalFrames(), 90) << "the dead pose is frame 90";
    EXPECT_EQ(marine.GetJointCount(), 7);
}

TEST_F(GameContentTest, TexturesAreInEveryLevelFolderAtFallingSizes) {
    const char* names[] = {"reference.bmp",       "NoLuminance.tga",  "beam.tga",         "beamarrow.tga",
                           "tracer.tga",          "lasertracerB.tga", "lasertracerR.tga", "dustcloud1.tga",
                           "DetailTexture.tga",   "MicroDetail.tga",  "lightflare.tga",   "DefaultInfoTexture.tga",
                           "explosion1.bmp",      "sprites.tga",      "particles.tga",    "enterbuildingtexture.tga",
                           "Grass_Tile.tga",      "Grass_Tile_.tga",  "Grass_Tile_n.tga", "water.tga",
                           "raingroundwater.tga", "burnedmetal.tga",  "Env_grass.tga"};
    for (const char* name : names) {
        // Starts far above any real width, so the first level passes the comparison whatever its
        // size.
        int previousWidth = 1 << 30;
        for (int level = 1; level <= kLevelOfDetailFolders; ++level) {
            const std::string path = "textures/LOD" + std::to_string(level) + "/" + name;
            ASSERT_TRUE(Exists(path)) << path;
            const std::vector<uint8_t> bytes = ReadAll(dir + "/data/" + path);
            const bool bmp = std::string(name).find(".bmp") != std::string::npos;
            // Both formats keep the width at a fixed place in the header: a 32-bit value at byte
            // 18 of a BMP, a 16-bit value at byte 12 of a TGA. Reading it with the other format's
            // offset or type would give a meaningless number.
            const int width = bmp ? Peek<int32_t>(bytes, 18) : Peek<uint16_t>(bytes, 12);
            // Equal widths are allowed, so a small texture may stop shrinking: 64, 32, 32 passes
            // and 32, 64 fails. The floor of 8 below limits how far it may go.
            EXPECT_LE(width, previousWidth) << path;
            EXPECT_GE(width, 8) << path;
            previousWidth = width;
        }
    }
    for (const char* path :
         {"textures/environment/rainparticle.tga", "textures/environment/raindropsplat.tga",
          "textures/decals/illumination_flare_stage1.tga", "textures/decals/bulletglass.tga",
          "textures/caustics/caust0.bmp", "textures/caustics/caust31.bmp", "textures/reference_texture.tga",
          "textures/cubemap.dds", "textures/environment/clouds.tga", "textures/environment/nightsky.tga",
          "textures/environment/lightning.tga", "textures/environment/rainsheet.tga",
          "textures/environment/clouds_scrolling.tga", "textures/environment/clouds_scrolling_sky.tga"})
        EXPECT_TRUE(Exists(path)) << path;
}

TEST_F(GameContentTest, KeyedTexturesHaveMagentaAroundTheirShapes) {
    const std::vector<uint8_t> sprites = ReadAll(dir + "/data/textures/LOD1/sprites.tga");
    // The first texel stored after the header is a corner whichever way up the rows are, and it is
    // compared as a whole 32-bit value, alpha included.
    EXPECT_EQ(Peek<uint32_t>(sprites, kTgaHeaderSize), kMagenta) << "corner texel";
    const std::vector<uint8_t> explosion = ReadAll(dir + "/data/textures/LOD1/explosion1.bmp");
    // A 24-bit BMP stores blue, green, red, so FF 00 FF is magenta; blue and red are equal here,
    // which makes the byte order harmless.
    EXPECT_EQ(explosion[kBmpHeaderSize], 0xFF);
    EXPECT_EQ(explosion[kBmpHeaderSize + 1], 0x00);
    EXPECT_EQ(explosion[kBmpHeaderSize + 2], 0xFF);
}

TEST_F(GameContentTest, SkyColourImagesHaveTheTableLayout) {
    const struct {
        const char* file;
        int rows;
    } cases[] = {{"sky.tga", kSkyRows},
                 {"cloudcolor.tga", kColourTableRows},
                 {"ambientcolor.tga", kColourTableRows},
                 {"fogcolor.tga", kColourTableRows},
                 {"suncolor.tga", kColourTableRows}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> tga = ReadAll(dir + "/data/textures/environment/" + c.file);
        // Bytes 12 and 14 of a TGA header are its width and height. The width stands for the time
        // of day and must be the same in all five images, while the row count differs between the
        // sky and the colour tables.
        EXPECT_EQ(Peek<uint16_t>(tga, 12), kSkyColourColumns) << c.file;
        EXPECT_EQ(Peek<uint16_t>(tga, 14), c.rows) << c.file;
    }
    // Column 0 is 06:00, a quarter of the way (column 63) is noon, three quarters midnight.
    EXPECT_NEAR(SunHeightAtColumn(0), 0.0f, 1e-6);
    EXPECT_NEAR(SunHeightAtColumn(64), 1.0f, 1e-3);
    EXPECT_NEAR(SunHeightAtColumn(191), -1.0f, 1e-3);
    const Image sun = BuildSunColourImage(), ambient = BuildAmbientColourImage();
    // Adds the three colour bytes and leaves out the alpha in the top byte, so the range is 0 to
    // 765. The noon bound of 600 asks for an average of over 200 a channel, the midnight bound of
    // 30 for under 10.
    auto brightness = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    EXPECT_GT(brightness(sun.At(63, 8)), 600u) << "noon sun";
    EXPECT_LT(brightness(sun.At(191, 8)), 30u) << "no sun at midnight";
    EXPECT_GT(brightness(ambient.At(63, 8)), brightness(ambient.At(191, 8)));
    // Compares the first row with row 15 at one column, which would show up a table that had a
    // vertical gradient.
    EXPECT_EQ(sun.At(40, 0), sun.At(40, 15)) << "every row of a colour table alike";
    const Image sky = BuildSkyImage();
    EXPECT_NE(sky.At(63, 0), sky.At(63, 255)) << "the sky darkens from horizon to zenith";
}

TEST_F(GameContentTest, StartUpCueSoundsAreThere) {
    for (const char* cue : {"BackgroundMusic", "BackgroundAmbient", "Engine_Tank", "Engine_Buggy"}) {
        const std::string path = std::string("audio/cue_") + cue + ".wav";
        ASSERT_TRUE(Exists(path)) << path;
        const std::vector<uint8_t> wav = ReadAll(dir + "/data/" + path);
        // RIFF is the tag that opens a wave file. The size check then rules out a bare header,
        // which for plain PCM takes 44 bytes.
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_GT(wav.size(), 1000u);
    }
}

TEST_F(GameContentTest, NothingHalfWrittenIsLeftAndTheWholeSetIsSmall) {
    // Sums regular files only, in all sub-folders, so directory entries add nothing to the total.
    uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir + "/data")) {
        if (!entry.is_regular_file()) continue;
        // A leftover with this extension means that a write began but its file did not get its
        // final name.
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
        total += entry.file_size();
    }
    // 8.3 MB before the gang vehicles' 56 models (0.75 MB) and the game windows'
    // pictures (0.8 MB) joined the set; 10.1 MB once the order menu's and panels'
    // pictures, the weapons' icons and specular maps, the online pages' pictures
    // and the robot choice joined it.
    EXPECT_LT(total, 11u * 1024 * 1024);
}

}  // namespace

namespace {

// The build runs contentgen into the game folder beside the hand-written data.
TEST(GameFolderTest, BuildWroteTheGeneratedContent) {
    // Uses the same model list as the start-up test above, but checks presence only, in the folder
    // that the build filled.
    for (const char* file : content::kBasicModelFiles)
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(BX_GAME_DIR) + "/data/" + file)) << file;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(BX_GAME_DIR) + "/data/audio/cue_BackgroundMusic.wav"));
}

}  // namespace

namespace {

// Every sound the hand-written wave bank names is generated into the game folder.
TEST(GameFolderTest, EveryWaveTheBankNamesIsThere) {
    const std::string audio = std::string(BX_GAME_DIR) + "/data/audio/";
    std::ifstream bank(audio + "Brontax.xwb");
    ASSERT_TRUE(bank.good());
    std::string line;
    int waves = 0;
    while (std::getline(bank, line)) {
        const size_t at = line.find("file=");
        // Only lines that begin with "wave " and hold a "file=" count; comments and other records
        // of the bank are passed over.
        if (line.rfind("wave ", 0) != 0 || at == std::string::npos) continue;
        // Takes the text from after "file=" to the next blank, tab or carriage return. In "wave x
        // file=a.wav loop" the match is at 7, the name starts at 12 and the blank is at 17, so
        // five characters are taken. When the name ends the line, the search gives npos and substr
        // stops at the end of the string. The carriage return matters for banks saved with Windows
        // line ends.
        const std::string file = line.substr(at + 5, line.find_first_of(" \t\r", at) - (at + 5));
        EXPECT_TRUE(std::filesystem::is_regular_file(audio + file)) << file;
        ++waves;
    }
    // Without a floor, a bank whose lines no longer match the pattern would pass with nothing
    // checked.
    EXPECT_GE(waves, 25);
}

}  // namespace

namespace {

// Every model the tile table names is generated; a model any building row uses
// carries the collision group the tile set-up looks for.
TEST(GameFolderTest, EveryTileModelIsThere) {
    // Walks the defined rows of the table, so a new row is covered without a change here. A file
    // that several rows share is simply loaded again.
    for (int row = 0; row < TILE_TYPE_DEFINED_ROWS; ++row) {
        const TileTypeDefinition& tile = TileTypeDefinitions[row];
        const std::string path = std::string(BX_GAME_DIR) + "/data/models/tiles/" + tile.modelFile;
        CModel model;
        ASSERT_EQ(model.LoadMS3D(path.c_str()), 1) << path;
        ASSERT_GE(model.m_NumGroups, 2) << path;
        // Rows of other categories need only load and have two groups.
        if (tile.category == TILE_BUILDING || tile.category == TILE_LARGE_BUILDING) {
            EXPECT_STREQ(model.GetGroup(2).m_Name, "collision") << path;
        }
    }
}

}  // namespace

namespace {

TEST_F(GameContentTest, TheBattlesModelsLoadWithTheTexturesTheirRowsOpen) {
    os::VirtualClock clock;
    os::SetClock(&clock);
    // Pairs a model with one of its textures. The suffix differs between rows (_c or _d), so the
    // full name is given and not built from the model's stem.
    struct Row {
        const char* model;
        const char* colour;  // the material's texture with the row's colour suffix
    };
    const Row rows[] = {{"MarineBlueRagdoll", "MarineBlue_c.tga"},
                        {"MarineRedRagdoll", "MarineRed_c.tga"},
                        {"Rocket", "Rocket_d.tga"},
                        {"HumanGib", "HumanGib_c.tga"},
                        {"DirtGib", "DirtGib_c.tga"},
                        {"RobotGib", "RobotGib_c.tga"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        CModel model;
        ASSERT_EQ(model.LoadMS3D((dir + "/data/models/" + row.model + ".ms3d").c_str()), 1);
        ASSERT_GT(model.m_NumTriangles, 0);
        // The material names the texture stem the rows' suffixes are added to.
        const std::string texture = model.m_pMaterials[0].m_pTextureFilename;
        // Finding the stem at position 0 means that the row's file name starts with it: a material
        // naming "Rocket" fits "Rocket_d.tga". The same stem then gives "Rocket_n.tga" and
        // "Rocket_s.tga", wanted at every level of detail.
        EXPECT_EQ(std::string(row.colour).rfind(texture, 0), 0u) << texture;
        for (int level = 1; level <= kLevelOfDetailFolders; ++level) {
            const std::string folder = "textures/LOD" + std::to_string(level) + "/";
            EXPECT_TRUE(Exists(folder + row.colour)) << level;
            EXPECT_TRUE(Exists(folder + texture + "_n.tga")) << level;
            EXPECT_TRUE(Exists(folder + texture + "_s.tga")) << level;
        }
    }
    // The debris pieces' model: one group per piece, each moved by its own joint.
    CModel gibs;
    ASSERT_EQ(gibs.LoadMS3D((dir + "/data/models/GangsterGibs.ms3d").c_str()), 1);
    // Both counts are fatal and equal, since the loop uses one index for the group and for its
    // joint.
    ASSERT_EQ(gibs.m_NumGroups, 13);
    ASSERT_EQ(gibs.m_NumJoints, 13);
    for (int g = 0; g < gibs.m_NumGroups; ++g) {
        const ModelGroup& group = gibs.m_pGroups[g];
        ASSERT_GT(group.m_NumTriangles, 0);
        // Goes from the group to its first triangle and from there to that triangle's first
        // vertex, which stands for the whole piece. The triangle count is asserted first because
        // an empty group has no entry 0.
        const int vertex = gibs.m_pTriangles[group.m_pTriangleIndices[0]].m_VertexIndices[0];
        EXPECT_EQ(gibs.m_pVertices[vertex].m_BoneIndex, g);
    }
    os::SetClock(nullptr);
}

}  // namespace

namespace {

// The ready-made town loads as a city: its size, roads, a crossing and two named points.
TEST_F(GameContentTest, ThePlainTownLoadsAsACity) {
    // The map is named by a relative path, so the working directory moves to dir for the load. It
    // is put back before the first assertion, because a failed ASSERT leaves the test at once and
    // would leave later tests in the wrong folder.
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    auto city = std::make_unique<CCity>();
    const uint8_t loaded = LoadMap("data\\cities\\plain_town.map2", city.get());
    std::filesystem::current_path(old);
    ASSERT_EQ(loaded, 1);
    // Fatal, because the loop below walks the tiles by kPlainTownSize squared and would misread a
    // map of another size.
    ASSERT_EQ(CitySize, kPlainTownSize);
    EXPECT_STREQ(city->name, "plain_town");
    int roads = 0, crossings = 0, named = 0;
    for (int k = 0; k < kPlainTownSize * kPlainTownSize; ++k) {
        // Types 1 and 25 both count as road; the crossing, type 8, is counted apart.
        roads += city->tiles[k].type == 1 || city->tiles[k].type == 25 ? 1 : 0;
        crossings += city->tiles[k].type == 8 ? 1 : 0;
    }
    for (int i = 0; i < city->namedPointCount; ++i) named += city->namedPoints[i].used;
    // This is what two full-length roads that cross once give: each loses one tile to the
    // crossing. With a size of 20 that is 19 + 19 = 38 road tiles and one crossing.
    EXPECT_EQ(roads, 2 * kPlainTownSize - 2);
    EXPECT_EQ(crossings, 1);
    EXPECT_EQ(named, 2);
}

}  // namespace
