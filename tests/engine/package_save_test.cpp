/*
 * Checks how CPackage collects files and writes Pack001.pkg, and how GeneratePackage builds the
 * archive from the game's content folders. AddFile and AddDirectory only list the sources; Save
 * reads them later, so a source can vanish or change in between, and the save must then fail
 * without touching an existing archive. The tests compare archive bytes, entry names and console
 * lines, and load the result back where the order or the presence of entries matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/package.h"
#include "package_fixture.h"

namespace {

using PackageSaveTest = PackageFixture;

TEST_F(PackageSaveTest, UnreadableSourceFailsTheSaveAndKeepsTheOldArchive) {
    // These bytes needn't be a real archive; they only have to be recognisable after the failed
    // save.
    WriteFile(Path("Pack001.pkg"), "old archive bytes");
    Put("data/a.txt", "aaa");
    Put("data/b.txt", "bbb");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->AddFile("data\\a.txt"));
    ASSERT_TRUE(package->AddFile("data\\b.txt"));
    // The first source stays readable, so the save fails partway through the list rather than at
    // its start.
    std::filesystem::remove(Path("data/b.txt"));

    EXPECT_FALSE(package->Save());
    EXPECT_EQ(ReadFile(Path("Pack001.pkg")), "old archive bytes");
    // No partly written archive may stay behind under another name.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Pack001.pkg", "data", "test_log.txt"}));
    auto lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR! Failed to load file 'data\\b.txt'"), lines.end());
    EXPECT_NE(Log().find("the old archive is unchanged"), std::string::npos);
}

TEST_F(PackageSaveTest, SourceThatChangedSizeSinceAddingFailsTheSave) {
    Put("data/a.txt", "aaa");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->AddFile("data\\a.txt"));
    // AddFile saw 3 bytes and Save now finds 1, so the size already taken for the entry no longer
    // fits.
    Put("data/a.txt", "a");
    EXPECT_FALSE(package->Save());
    EXPECT_FALSE(Exists(Path("Pack001.pkg")));
}

TEST_F(PackageSaveTest, EmptyFolderGivesHeaderOnlyArchive) {
    std::filesystem::create_directories(Path("data/empty"));
    auto package = std::make_unique<CPackage>();
    package->AddDirectory("data\\empty\\*.*");
    EXPECT_EQ(package->m_count, 0);
    ASSERT_TRUE(package->Save());
    // Compared byte for byte, including the closing space: with no entries, nothing follows the
    // header.
    EXPECT_EQ(ReadFile(Path("Pack001.pkg")), "PACK001 Package.pkg 0 0 ");
    auto lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Saving package [Pack001.pkg] [0 files] [0.00 MBytes]..."),
              lines.end());
}

TEST_F(PackageSaveTest, AddDirectoryAddsFilesNotFoldersWithBackslashNames) {
    Put("data/Textures/GUI/b.tga", "bb");
    Put("data/Textures/GUI/a.tga", "a");
    Put("data/Textures/GUI/sub/c.tga", "c");
    auto package = std::make_unique<CPackage>();
    package->AddDirectory("data\\textures\\gui\\*.*");
    // Two, because sub/c.tga lies in a subfolder, which is neither added nor searched.
    ASSERT_EQ(package->m_count, 2);
    // Names take the folder spelling of the pattern, not the disk's Textures/GUI, and come sorted:
    // a.tga is first though b.tga was written first.
    EXPECT_STREQ(package->Entry(0)->name, "data\\textures\\gui\\a.tga");
    EXPECT_STREQ(package->Entry(1)->name, "data\\textures\\gui\\b.tga");
    // The total is in bytes: 1 for a.tga plus 2 for b.tga.
    EXPECT_EQ(package->m_total, 3);
    auto lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "First File Found... [data\\textures\\gui\\a.tga]"), lines.end());
}

TEST_F(PackageSaveTest, MegabyteFigureUsesThousandTwentyFourThousandBytes) {
    // 512000 / (1024 x 1000) is exactly 0.50, while dividing by 1024 x 1024 would print 0.49.
    Put("big", std::string(512000, 'x'));
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->AddFile("big"));
    ASSERT_TRUE(package->Save());
    auto lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Saving package [Pack001.pkg] [1 files] [0.50 MBytes]..."),
              lines.end());
}

TEST_F(PackageSaveTest, GeneratePackagePacksTheGameFoldersAndEmptiesThePackage) {
    Put("data/shaders/water.fx", "fx");
    Put("data/models/box.ms3d", "model");
    Put("data/other/skip.txt", "not packed");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(GeneratePackage(package.get()));
    // The package is emptied after saving, so the entries checked below can only come from Load.
    EXPECT_EQ(package->m_count, 0);

    ASSERT_TRUE(package->Load());
    EXPECT_EQ(package->m_count, 2);
    // Models are packed before shaders, which fixes the indexes at 0 and 1; data/other isn't among
    // the packed folders.
    EXPECT_EQ(package->FindFile("data\\models\\box.ms3d"), 0);
    EXPECT_EQ(package->FindFile("data\\shaders\\water.fx"), 1);
    EXPECT_EQ(package->FindFile("data\\other\\skip.txt"), -1);
}

TEST_F(PackageSaveTest, GeneratePackageNeverReplacesAnArchiveWithOneHoldingLess) {
    // A package-only install: the archive holds two files, the folders one.
    Put("data/models/box.ms3d", "model");
    Put("data/shaders/water.fx", "fx");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(GeneratePackage(package.get()));
    const std::string archive = ReadFile(Path("Pack001.pkg"));
    // The archive now holds the only copy of water.fx, so a rebuild from the folders would lose
    // it.
    std::filesystem::remove(Path("data/shaders/water.fx"));

    EXPECT_FALSE(GeneratePackage(package.get()));
    EXPECT_EQ(ReadFile(Path("Pack001.pkg")), archive);
    // The package is left empty after a refusal too, just as after a successful build.
    EXPECT_EQ(package->m_count, 0);
    EXPECT_EQ(ConsoleLines().back(),
              "Refusing to replace [Pack001.pkg]: 1 of its 2 files are not in the content folders (first: "
              "data\\shaders\\water.fx); move it aside to build a new one");
    // Content that only grew is packed again.
    Put("data/shaders/water.fx", "fx");
    Put("data/shaders/sky.fx", "sky");
    // Both archived files are in the folders again, so nothing would be lost and the replacement
    // goes through with three.
    ASSERT_TRUE(GeneratePackage(package.get()));
    ASSERT_TRUE(package->Load());
    EXPECT_EQ(package->m_count, 3);
}

}  // namespace
