/*
 * Exercises file access with game-style paths, which use backslashes and any letter case, on a
 * file system where the spelling matters. The fixture builds a small folder tree before each test
 * with exact names, and the tests then ask for the same files through differently spelled paths.
 * Existence checks, opening, listing and renaming are all driven this way, so the results are
 * compared with the real names or contents on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/paths.h"
#include "support/temp_dir.h"

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(temp.Make("paths"));
        dir = temp.Path();
        Put("Data/Textures/LOD1/Grass.TGA", "grass");
        Put("Data/Models/box.ms3d", "box");
        // A folder with a file's extension, so that the tests below cannot pass by judging the
        // name alone.
        std::filesystem::create_directories(dir + "/Data/Textures/Folder.tga");
    }

    // Writes under the exact spelling given, without going through the resolver. The stream is a
    // temporary, so the file is flushed and closed at the end of the statement and can be looked
    // up right away.
    void Put(const std::string& relative, const std::string& bytes) {
        std::filesystem::path p = dir + "/" + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Joins with a backslash, so even the first separator after the real folder has to be
    // translated.
    std::string Game(const std::string& relative) const { return dir + "\\" + relative; }

    TempDir temp;
    std::string dir;
};

TEST_F(PathsTest, ResolvesBackslashesAndCaseOnTableOfPaths) {
    struct Case {
        const char* gamePath;
        const char* onDisk;
    } cases[] = {
        {"data\\textures\\lod1\\grass.tga", "/Data/Textures/LOD1/Grass.TGA"},
        {"DATA/TEXTURES\\LOD1/GRASS.tga", "/Data/Textures/LOD1/Grass.TGA"},
        {"Data\\Models\\box.ms3d", "/Data/Models/box.ms3d"},
        {"data\\models\\new.ms3d", "/Data/Models/new.ms3d"},
        {"data\\nofolder\\Sub\\x.tga", "/Data/nofolder/Sub/x.tga"},
        {"data\\\\models\\.\\BOX.ms3d", "/Data/Models/./box.ms3d"},
    };
    // Parts that exist take their spelling from the disk, and parts that don't keep the caller's,
    // as in nofolder/Sub/x.tga under the real Data. Doubled separators shrink to one, while a "."
    // part stays in the result.
    for (const Case& c : cases) EXPECT_EQ(os::ResolvePath(Game(c.gamePath).c_str()), dir + c.onDisk) << c.gamePath;
}

TEST_F(PathsTest, FolderChangesRightAfterALookupAreSeen) {
    // Each step changes the folder within the file system's clock tick of
    // the previous lookup.
    EXPECT_FALSE(os::FileExists(Game("data\\models\\LATE.ms3d").c_str()));
    Put("Data/Models/Late.ms3d", "late");
    EXPECT_TRUE(os::FileExists(Game("data\\models\\LATE.ms3d").c_str()));
    std::filesystem::rename(dir + "/Data/Models/Late.ms3d", dir + "/Data/Models/late2.MS3D");
    EXPECT_FALSE(os::FileExists(Game("data\\models\\LATE.ms3d").c_str()));
    EXPECT_EQ(os::ResolvePath(Game("data\\models\\LATE2.ms3d").c_str()), dir + "/Data/Models/late2.MS3D");
    std::filesystem::remove(dir + "/Data/Models/late2.MS3D");
    EXPECT_FALSE(os::FileExists(Game("data\\models\\LATE2.ms3d").c_str()));
}

TEST_F(PathsTest, ExistsMeansARegularFile) {
    EXPECT_TRUE(os::FileExists(Game("DATA\\textures\\Lod1\\grass.tga").c_str()));
    EXPECT_FALSE(os::FileExists(Game("data\\textures").c_str()));
    EXPECT_FALSE(os::FileExists(Game("data\\textures\\folder.tga").c_str()));
    EXPECT_TRUE(os::DirectoryExists(Game("data\\textures\\folder.tga").c_str()));
    EXPECT_FALSE(os::FileExists(Game("data\\textures\\none.tga").c_str()));
    EXPECT_EQ(os::FileLength(Game("data\\models\\BOX.MS3D").c_str()), 3);
    // A folder has no file length and gives -1, where box.ms3d gives its three bytes.
    EXPECT_EQ(os::FileLength(Game("data\\models").c_str()), -1);
    // On Linux a plain fopen accepts a folder in read mode, so the null needs a check of its own.
    EXPECT_EQ(os::OpenFile(Game("data\\textures\\folder.tga").c_str(), "rb"), nullptr);
    EXPECT_FALSE(os::FileExists(nullptr));
}

TEST_F(PathsTest, WritingThroughTheResolverReusesTheExistingSpelling) {
    FILE* f = os::OpenFile(Game("DATA\\MODELS\\BOX.MS3D").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    std::vector<os::DirectoryEntry> entries;
    ASSERT_TRUE(os::ListDirectory(Game("data\\models\\*.*").c_str(), entries));
    // A single entry shows that the write went into box.ms3d; otherwise BOX.MS3D would now lie
    // beside it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "box.ms3d");
}

TEST_F(PathsTest, ListingMatchesPatternsAndMarksFolders) {
    Put("Data/Textures/a.tga", "");
    Put("Data/Textures/b.dds", "");
    Put("Data/Textures/noext", "");
    std::vector<os::DirectoryEntry> entries;
    ASSERT_TRUE(os::ListDirectory(Game("data\\textures\\*.*").c_str(), entries));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
    // The names come sorted by byte value, capitals before small letters. The pattern "*.*" also
    // matches noext, which has no dot.
    EXPECT_EQ(names, (std::vector<std::string>{"Folder.tga/", "LOD1/", "a.tga", "b.dds", "noext"}));

    ASSERT_TRUE(os::ListDirectory(Game("data\\textures\\*.TGA").c_str(), entries));
    // Folder.tga and a.tga: the pattern ignores case and applies to folders too.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "a.tga");
    ASSERT_TRUE(os::ListDirectory(Game("data\\textures\\?.dds").c_str(), entries));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_FALSE(os::ListDirectory(Game("data\\none\\*.*").c_str(), entries));
    // The list still held b.dds from the call before, so a failed listing has to empty it.
    EXPECT_TRUE(entries.empty());
}

TEST_F(PathsTest, TemporaryFilesArePrivateAndNeverReused) {
    std::string first, second;
    FILE* a = os::CreateTemporaryFile(dir.c_str(), "-grass.tga", first);
    FILE* b = os::CreateTemporaryFile(dir.c_str(), "-grass.tga", second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(first.size() - 10), "-grass.tga");
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    // The mask drops the file type bits; what remains lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::fclose(a);
    std::fclose(b);
    EXPECT_EQ(os::CreateTemporaryFile((dir + "/missing").c_str(), ".tmp", first), nullptr);
}

TEST_F(PathsTest, RenameReplacesTheTarget) {
    Put("new.bin", "new");
    Put("Old.bin", "old");
    ASSERT_TRUE(os::RenameFile(Game("new.bin").c_str(), Game("old.bin").c_str()));
    // Read back under the exact name on disk, so the test fails if the rename created old.bin next
    // to Old.bin.
    std::ifstream in(dir + "/Old.bin");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(os::FileExists(Game("new.bin").c_str()));
}

}  // namespace
