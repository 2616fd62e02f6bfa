/*
 * Checks the small helpers for paths, files, downloads and log texts against tables of inputs and
 * fixed results. Only the test that needs files on disk uses the engine fixture and its temporary
 * folder; the others run without any set-up.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/file_routines.h"
#include "engine_fixture.h"

namespace {

using FileRoutinesTest = EngineFixture;

// Both kinds of slash separate, and the last one of either kind decides; a path that ends in one
// has an empty name.
TEST(FileRoutines, FileNameFromPathOnTableOfPaths) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"data\\textures\\LOD1\\grass.tga", "grass.tga"},
        {"data/models/box.ms3d", "box.ms3d"},
        {"data\\mixed/sep\\x.fx", "x.fx"},
        {"bare.txt", "bare.txt"},
        {"data\\textures\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(GetFileNameFromPath(c.path), c.name) << c.path;
    // A name of 400 characters is cut to 259, which with the terminator makes 260 bytes.
    std::string longName(400, 'n');
    EXPECT_EQ(std::strlen(GetFileNameFromPath(longName.c_str())), 259u);
}

// Folders and missing files both give size 0, so a size of 0 alone does not tell whether a file
// exists.
TEST_F(FileRoutinesTest, ExistsAndSizeOnFilesAndFolders) {
    WriteFile(Path("seven.bin"), "1234567");
    std::filesystem::create_directories(Path("folder"));
    EXPECT_TRUE(FileExists(Path("seven.bin").c_str()));
    EXPECT_EQ(GetFileSize(Path("seven.bin").c_str()), 7);
    EXPECT_FALSE(FileExists(Path("folder").c_str()));
    EXPECT_EQ(GetFileSize(Path("folder").c_str()), 0);
    EXPECT_FALSE(FileExists(Path("missing").c_str()));
    EXPECT_EQ(GetFileSize(Path("missing").c_str()), 0);
}

// The result is size times count, so an empty chunk rightly returns 0. The length, 10 + 0 + 5 =
// 15, leaves out the terminator.
TEST(FileRoutines, DownloadChunksAppendWithTerminator) {
    DownloadBuffer buffer;
    EXPECT_EQ(DownloadWriteCallback("0123456789", 1, 10, &buffer), 10u);
    EXPECT_EQ(DownloadWriteCallback("", 1, 0, &buffer), 0u);
    EXPECT_EQ(DownloadWriteCallback("abcde", 5, 1, &buffer), 5u);
    ASSERT_EQ(buffer.length, 15);
    EXPECT_STREQ(buffer.text, "0123456789abcde");
    // The text belongs to the caller and is released with free, not delete.
    std::free(buffer.text);
}

TEST(FileRoutines, DownloadTooLargeIsRefusedAndKeepsTheText) {
    DownloadBuffer buffer;
    ASSERT_EQ(DownloadWriteCallback("abc", 1, 3, &buffer), 3u);
    EXPECT_EQ(DownloadWriteCallback("x", size_t(1) << 40, 4, &buffer), 0u);
    // This product wraps around to SIZE_MAX - 1, while the one before is 2^42 bytes without
    // wrapping; both must be refused with the stored text unchanged.
    EXPECT_EQ(DownloadWriteCallback("x", SIZE_MAX, 2, &buffer), 0u);
    EXPECT_EQ(buffer.length, 3);
    EXPECT_STREQ(buffer.text, "abc");
    std::free(buffer.text);
}

// YesNoText is not a test for nonzero: 2 gives "NO".
TEST(FileRoutines, LogTexts) {
    EXPECT_STREQ(VertexProcessingText(1), "Hardware Vertex Processing");
    EXPECT_STREQ(VertexProcessingText(2), "Mixed Vertex Processing");
    EXPECT_STREQ(VertexProcessingText(3), "Software Vertex Processing");
    EXPECT_STREQ(VertexProcessingText(0), "Unknown Vertex Processing mode!");
    EXPECT_STREQ(YesNoText(1), "YES");
    EXPECT_STREQ(YesNoText(2), "NO");
    EXPECT_STREQ(OnOffText(1), "ON");
    EXPECT_STREQ(OnOffText(0), "OFF");
}

}  // namespace
