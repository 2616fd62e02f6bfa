/*
 * Checks the generator that reads the textures in data/textures/LOD1 and writes smaller copies
 * into LOD2 to LOD5. The tests build a folder tree in a temporary place, run the generator or one
 * of its helpers, and then look at file sizes and at which files survive. Paths are relative to
 * the working directory, so the fixture moves there before anything else. Emptying a level folder
 * deletes files, so links and subfolders get a test of their own.
 */
#include <IL/il.h>
#include <IL/ilu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/devil_interface.h"
#include "devil_image_fixture.h"
#include "engine_fixture.h"
#include "game/texture_lod_generator.h"

namespace {

class TextureLodTest : public EngineFixture {
protected:
    // The base setup comes first because dir is used right after it. The image library is started
    // before any test image is written.
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        StartImageLibrary();
        std::filesystem::create_directories("data/textures/LOD1");
    }
    // Leaves the folder before the base teardown, so the process no longer has its working
    // directory inside it.
    void TearDown() override {
        ASSERT_EQ(chdir("/"), 0);
        EngineFixture::TearDown();
    }
};

// Sizes are halved from the original once per level, and each side is raised to at least 8 on its
// own, so the proportions may change.
TEST_F(TextureLodTest, LevelsHalveFromTheOriginalSizeDownToEightPixels) {
    WriteTestImage("data/textures/LOD1/small.tga", 20, 12);
    WriteTestImage("data/textures/LOD1/wall.tga", 256, 64);
    // A folder among the source textures must not make the run fail.
    std::filesystem::create_directories("data/textures/LOD1/subfolder");
    ASSERT_EQ(GenerateTextureLods(), 0);
    // For small.tga at 20 by 12, the first level is 10 by 6, and the 6 is raised to 8. The next is
    // 5 by 3, which becomes 8 by 8.
    struct {
        const char* name;
        int sizes[4][2];
    } cases[] = {
        {"small.tga", {{10, 8}, {8, 8}, {8, 8}, {8, 8}}},
        {"wall.tga", {{128, 32}, {64, 16}, {32, 8}, {16, 8}}},
    };
    for (const auto& c : cases) {
        for (int level = 0; level < 4; level++) {
            // The sizes start at index 0 for the first reduced level, which lives in LOD2.
            std::string path = "data/textures/LOD" + std::to_string(level + 2) + "/" + c.name;
            EXPECT_EQ(TestImageSize(path), std::make_pair(c.sizes[level][0], c.sizes[level][1])) << path;
        }
    }
}

TEST_F(TextureLodTest, SizeTable) {
    // Halving rounds down, so 17 gives 8. Level 4 divides by 16, which takes 1024 by 512 to 64 by
    // 32, and a 1 by 1 image is enlarged to the minimum.
    struct {
        int w, h, level, ow, oh;
    } cases[] = {{20, 12, 1, 10, 8}, {20, 12, 2, 8, 8}, {1024, 512, 4, 64, 32}, {17, 17, 1, 8, 8}, {1, 1, 4, 8, 8}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        LodSize(c.w, c.h, c.level, &w, &h);
        EXPECT_EQ(w, c.ow) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_EQ(h, c.oh) << c.w << "x" << c.h << " level " << c.level;
    }
}

// LOD2 holds one of each kind: a plain file, a folder with a file in it, a link to a file and a
// link to a folder. Of these, the plain file alone may go.
TEST_F(TextureLodTest, EmptyingDeletesOnlyRegularFilesAndNeverFollowsLinks) {
    std::filesystem::create_directories("outside");
    WriteFile("outside/keep.tga", "precious");
    std::filesystem::create_directories("data/textures/LOD2/nested");
    WriteFile("data/textures/LOD2/old.tga", "stale");
    WriteFile("data/textures/LOD2/nested/inner.tga", "inner");
    std::filesystem::create_symlink(dir + "/outside/keep.tga", "data/textures/LOD2/link.tga");
    std::filesystem::create_directory_symlink(dir + "/outside", "data/textures/LOD2/linkdir");
    std::filesystem::create_directory_symlink(dir + "/outside", "data/textures/LOD3");  // the folder itself a link

    EXPECT_TRUE(EmptyLodFolder("data/textures/LOD2"));
    // When the level folder is itself a link, emptying is refused, since it would delete files in
    // the place the link points to.
    EXPECT_FALSE(EmptyLodFolder("data/textures/LOD3"));
    EXPECT_FALSE(Exists("data/textures/LOD2/old.tga"));
    EXPECT_TRUE(Exists("data/textures/LOD2/nested/inner.tga"));
    EXPECT_TRUE(std::filesystem::is_symlink("data/textures/LOD2/link.tga"));
    EXPECT_TRUE(std::filesystem::is_symlink("data/textures/LOD2/linkdir"));
    // The file behind the links must keep its contents too, not just its name.
    EXPECT_EQ(ReadFile("outside/keep.tga"), "precious");

    EXPECT_TRUE(EmptyLodFolder("data/textures/LOD4"));  // missing: made empty
    EXPECT_TRUE(std::filesystem::is_directory("data/textures/LOD4"));
}

TEST_F(TextureLodTest, UnreadableSourceIsSkippedAndTheOthersStillConvert) {
    WriteFile("data/textures/LOD1/aaa_broken.tga", "not an image at all");
    WriteTestImage("data/textures/LOD1/good.tga", 64, 64);
    // A file from an earlier run with no source in LOD1; the generator must clear it away before
    // it writes the new level.
    WriteFile("data/textures/LOD5/stale.tga", "old level");
    ASSERT_EQ(GenerateTextureLods(), 0);
    EXPECT_FALSE(Exists("data/textures/LOD2/aaa_broken.tga"));
    EXPECT_FALSE(Exists("data/textures/LOD5/stale.tga"));
    // 64 / 16 would be 4, which is raised to the minimum of 8.
    EXPECT_EQ(TestImageSize("data/textures/LOD5/good.tga"), std::make_pair(8, 8));
}

// File names are case-sensitive on Linux, so a folder that exists as lod1 or lod2 must be used
// under that name and not created again in capitals.
TEST_F(TextureLodTest, FoldersAreFoundInTheirOnDiskLetterCase) {
    std::filesystem::remove_all("data/textures/LOD1");
    std::filesystem::create_directories("data/textures/lod1");
    std::filesystem::create_directories("data/textures/lod2");
    WriteTestImage("data/textures/lod1/tile.tga", 32, 32);
    ASSERT_EQ(GenerateTextureLods(), 0);
    EXPECT_EQ(TestImageSize("data/textures/lod2/tile.tga"), std::make_pair(16, 16));
    // No third-level folder existed in either letter case, so it is created under the capital
    // name.
    EXPECT_EQ(TestImageSize("data/textures/LOD3/tile.tga"), std::make_pair(8, 8));
}

}  // namespace
