// The build packs the game folder's content folders into Pack001.pkg at its root.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/package.h"
#include "content_fixture.h"

namespace {

namespace fs = std::filesystem;

// The folders the game's package generator packs (their own files, not their sub-folders).
const char* const kPackedFolders[] = {
    "textures/caustics",    "textures/gui",  "textures/menu", "textures/decals", "textures/fire",
    "textures/environment", "textures/LOD1", "textures/LOD2", "textures/LOD3",   "textures/LOD4",
    "textures/LOD5",        "models",        "audio",         "shaders",         "scripts",
    "heightmaps",
};

using GamePackageTest = ContentFixture;

// Checks both directions: every file on disk must be found in the archive with equal bytes, and
// the archive must have no entry beyond those.
TEST_F(GamePackageTest, ArchiveHoldsEveryFileOfThePackedFoldersByteForByte) {
    const fs::path game = BX_GAME_DIR;
    auto package = std::make_unique<CPackage>();
    // Hides what Load prints. The result is kept in a variable so that the capture ends before the
    // ASSERT can leave the test.
    testing::internal::CaptureStdout();
    const bool loaded = package->Load((game / "Pack001.pkg").c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);

    int files = 0;
    for (const char* folder : kPackedFolders) {
        const fs::path onDisk = game / "data" / folder;
        // A folder that is absent adds nothing to the count and is no failure.
        if (!fs::is_directory(onDisk)) continue;
        for (const auto& entry : fs::directory_iterator(onDisk)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            std::string name = std::string("data/") + folder + "/" + entry.path().filename().string();
            // Archive names use backslashes throughout, so data/textures/LOD1/x.tga is looked up
            // as data\textures\LOD1\x.tga.
            for (char& c : name)
                if (c == '/') c = '\\';
            SCOPED_TRACE(name);
            const int slot = package->FindFile(name.c_str());
            // Slot 0 is a valid find; only a negative result means absent.
            ASSERT_GE(slot, 0) << "not in the archive";
            const std::string unpacked = dir + "/unpacked";
            // One scratch file serves every entry, as "wb" empties it each time. The comparison
            // reads it straight afterwards, so ExportFile has to have flushed the stream by then.
            ASSERT_TRUE(package->ExportFile(name.c_str(), std::fopen(unpacked.c_str(), "wb")));
            EXPECT_EQ(ReadAll(unpacked), ReadAll(entry.path().string())) << "archive copy differs from the file";
        }
    }
    // With every disk file already found, equal counts rule out extras. The fixed names below
    // guard against both sides being empty.
    EXPECT_EQ(package->m_count, files) << "the archive holds only the packed folders' files";
    for (const char* name :
         {"data\\models\\referencebox.ms3d", "data\\textures\\menu\\havok.bmp", "data\\textures\\LOD1\\reference.bmp",
          "data\\audio\\Brontax.xsb", "data\\scripts\\ArtificialIntelligence_Base.lua"})
        EXPECT_GE(package->FindFile(name), 0) << name;
}

TEST(GameFolderSizeTest, GameFolderStaysAFewMegabytes) {
    uintmax_t total = 0;
    // Leaves out files directly inside a LogFiles folder and any file called BrontaxOnline. Packed
    // content counts twice, once loose and once in the archive.
    for (const auto& entry : fs::recursive_directory_iterator(BX_GAME_DIR))
        if (entry.is_regular_file() && entry.path().parent_path().filename() != "LogFiles" &&
            entry.path().filename() != "BrontaxOnline")
            total += entry.file_size();
    EXPECT_LT(total, 24u * 1024 * 1024) << "content and archive together";
}

}  // namespace
