/*
 * Builds package archives from files on disk, loads them back and checks lookup, export and the
 * refusal of malformed input. An archive is a text header, a table of fixed-size records and then
 * the file data, with offsets counted from the start of the archive. A package normally goes
 * through AddFile, Save, Load and ExportFile in that order, since exporting copies out of the
 * saved archive. Malformed archives are put together by hand with Record and Header.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/console_variables.h"
#include "base/package.h"
#include "package_fixture.h"
#include "platform/os/message_box.h"

namespace {

using PackageArchiveTest = PackageFixture;

// Two entries; header "PACK001 Package.pkg 2 8 " is 24 bytes, the table
// 2 x 136, so the data starts at 296.
TEST_F(PackageArchiveTest, RoundTripWritesHandComputedLayoutAndReadsItBack) {
    Put("data/a.txt", "hello");
    Put("data/B.bin", "xyz");
    auto writer = std::make_unique<CPackage>();
    ASSERT_TRUE(writer->AddFile("data\\a.txt"));
    ASSERT_TRUE(writer->AddFile("data\\B.bin"));
    EXPECT_EQ(writer->m_total, 8);
    ASSERT_TRUE(writer->Save());

    // The first file's data starts at 296 and is 5 bytes long, so the second starts at 296 + 5 =
    // 301.
    std::string expected =
        "PACK001 Package.pkg 2 8 " + Record("data\\a.txt", 5, 296) + Record("data\\B.bin", 3, 301) + "hello" + "xyz";
    EXPECT_EQ(ReadFile(Path("Pack001.pkg")), expected);

    auto reader = std::make_unique<CPackage>();
    ASSERT_TRUE(reader->Load());
    EXPECT_STREQ(reader->m_name, "Pack001.pkg");
    EXPECT_EQ(reader->m_count, 2);
    EXPECT_EQ(reader->m_total, 8);
    EXPECT_EQ(reader->m_tableEnd, 296);
    ASSERT_EQ(reader->FindFile("data\\b.BIN"), 1);
    EXPECT_EQ(reader->Entry(1)->offset, 301);
    EXPECT_EQ(reader->Entry(1)->size, 3);

    // The test does not close this stream, yet it reads the file right after the export, so
    // ExportFile must have flushed or closed it by then.
    FILE* out = std::fopen(Path("out.bin").c_str(), "wb");
    ASSERT_TRUE(reader->ExportFile("DATA\\A.TXT", out));
    EXPECT_EQ(ReadFile(Path("out.bin")), "hello");
    EXPECT_NE(Log().find("CPackage::[Successfully loaded 'Pack001.pkg' with 2 files]"), std::string::npos);
}

// Adding the same file twice is allowed, and lookup then gives the lower slot. Slash and backslash
// count as different characters, and a name that matches only in part is not found.
TEST_F(PackageArchiveTest, LookupFoldsAsciiCaseOnlyAndLowerSlotWins) {
    Put("data/x.tga", "first");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->AddFile("data\\x.tga"));
    ASSERT_TRUE(package->AddFile("data\\x.tga"));
    EXPECT_EQ(package->FindFile("DATA\\X.TGA"), 0);
    EXPECT_EQ(package->FindFile("data/x.tga"), -1);
    EXPECT_EQ(package->FindFile("data\\x.tg"), -1);
    EXPECT_EQ(package->FindFile(nullptr), -1);
}

TEST_F(PackageArchiveTest, HeaderNameIsIgnoredAndWhiteSpaceBeforeTableIsSkipped) {
    std::string header = "PACK001 Anything.at.all 1 2  \n\t";
    // The extra white space is part of the header's length, so the data offset has to include it.
    int32_t offset = int32_t(header.size()) + PACKAGE_RECORD_SIZE;
    WriteFile(Path("Pack001.pkg"), header + Record("a", 2, offset) + "ok");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->Load());
    EXPECT_EQ(package->FindFile("a"), 0);
}

// Blanks separate the header's fields, so a blank inside the name would push the counts out of
// place. Load takes the path as the package's name, and the second Save writes it with an
// underscore instead of the blank.
TEST_F(PackageArchiveTest, ArchiveLoadedFromAPathWithBlanksSavesAReadableHeader) {
    Put("my dir/f", "abc");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->AddFile("my dir/f"));
    ASSERT_TRUE(package->Save("my dir/Pack001.pkg"));
    ASSERT_TRUE(package->Load("my dir/Pack001.pkg"));
    ASSERT_TRUE(package->Save("my dir/Pack001.pkg"));
    EXPECT_EQ(ReadFile(Path("my dir/Pack001.pkg")).substr(0, 30), "PACK001 my_dir/Pack001.pkg 1 3");
    ASSERT_TRUE(package->Load("my dir/Pack001.pkg"));
    EXPECT_EQ(package->FindFile("MY DIR/F"), 0);
}

// A missing archive keeps the entries already added, whereas a malformed one empties the package.
TEST_F(PackageArchiveTest, MissingArchiveLeavesPackageAsItWas) {
    Put("f", "1");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->AddFile("f"));
    EXPECT_FALSE(package->Load());
    EXPECT_EQ(package->m_count, 1);
}

struct HostileCase {
    const char* what;
    std::string bytes;
};

std::string Header(const std::string& counts) { return "PACK001 P " + counts + " "; }

std::vector<HostileCase> HostileArchives() {
    // Where the data starts in an archive with one entry. An offset of table1 + 1 with size 4 thus
    // ends one byte past the four bytes of data. Two values of 0x7FFFFFF0 would wrap to -32 in a
    // 32-bit sum and seem to fit, so the bounds check must not add them that way.
    const int32_t table1 = int32_t(Header("1 4").size()) + PACKAGE_RECORD_SIZE;
    return {
        {"empty file", ""},
        {"short header", "PACK0"},
        {"tag with one character more", "PACK0011 P 0 0 "},
        {"tag with one character less", "PACK00 P 0 0 "},
        {"tag only", "PACK001"},
        {"count not a number", "PACK001 P x 0 "},
        {"count beyond the 5000 slots", Header("5001 0")},
        {"negative count", Header("-1 0")},
        {"huge count", Header("99999999999999999999 0")},
        {"negative total", Header("0 -5")},
        {"name longer than the field", "PACK001 " + std::string(300, 'n') + " 0 0 "},
        {"table cut short", Header("2 0") + Record("a", 0, 0)},
        {"offset beyond the file", Header("1 4") + Record("a", 4, table1 + 1) + "abcd"},
        {"size beyond the file", Header("1 4") + Record("a", 5, table1) + "abcd"},
        {"offset and size overflow", Header("1 4") + Record("a", 0x7FFFFFF0, 0x7FFFFFF0) + "abcd"},
        {"negative size", Header("1 4") + Record("a", -1, table1) + "abcd"},
        {"negative offset", Header("1 4") + Record("a", 4, -8) + "abcd"},
        {"unterminated name", Header("1 4") + Record(std::string(128, 'n'), 4, table1) + "abcd"},
    };
}

TEST_F(PackageArchiveTest, HostileArchivesAreRefusedAndLeaveThePackageEmpty) {
    for (const HostileCase& c : HostileArchives()) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("Pack001.pkg"), c.bytes);
        auto package = std::make_unique<CPackage>();
        Put("f", "1");
        // Gives the package an entry beforehand, so that the count of 0 shows that the refused
        // load cleared it.
        ASSERT_TRUE(package->AddFile("f"));
        EXPECT_FALSE(package->Load());
        EXPECT_EQ(package->m_count, 0);
        EXPECT_EQ(package->FindFile("a"), -1);
        EXPECT_STREQ(package->m_name, "Package.pkg");
    }
    EXPECT_NE(Log().find("CPackage::[Refused package 'Pack001.pkg': "), std::string::npos);
}

TEST_F(PackageArchiveTest, ExportFromArchiveCutShortAfterLoadFails) {
    Put("data/a.txt", "0123456789");
    auto package = std::make_unique<CPackage>();
    ASSERT_TRUE(package->AddFile("data\\a.txt"));
    ASSERT_TRUE(package->Save());
    ASSERT_TRUE(package->Load());
    std::string bytes = ReadFile(Path("Pack001.pkg"));
    // Load has already accepted the whole archive; now only 7 of the entry's 10 bytes are left, so
    // the short read must be noticed during the export itself.
    WriteFile(Path("Pack001.pkg"), bytes.substr(0, bytes.size() - 3));
    EXPECT_FALSE(package->ExportFile("data\\a.txt", std::fopen(Path("out").c_str(), "wb")));
    EXPECT_NE(Log().find("CPackage::[Cannot copy 'data\\a.txt'"), std::string::npos);
}

// At namespace scope because the presenter below captures nothing.
std::string ShownBox;

TEST_F(PackageArchiveTest, ExportWithoutArchiveShowsTheMessageBox) {
    os::SetMessageBoxPresenter(
        [](const char* title, const char* text, os::MessageBoxIcon) { ShownBox = std::string(title) + "|" + text; });
    auto package = std::make_unique<CPackage>();
    EXPECT_FALSE(package->ExportFile("x", std::fopen(Path("out").c_str(), "wb")));
    // The presenter is process-wide, so it is taken out again before other tests run.
    os::SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(ShownBox, "ERROR!|Unable to export file from package!");
}

TEST_F(PackageArchiveTest, AddFileRefusesWhatTheFormatCannotHold) {
    auto package = std::make_unique<CPackage>();
    EXPECT_FALSE(package->AddFile("missing.txt"));
    // A name of 128 characters would fill the record's name field and leave no room for its
    // terminator.
    std::string longName(128, 'l');
    Put(longName, "x");
    EXPECT_FALSE(package->AddFile(longName.c_str()));
    Put("f", "x");
    // One file can fill the table because duplicate names are accepted. The add after the last
    // slot must fail and leave the count as it was.
    for (int i = 0; i < PACKAGE_MAX_ENTRIES; ++i) ASSERT_TRUE(package->AddFile("f"));
    EXPECT_FALSE(package->AddFile("f"));
    EXPECT_EQ(package->m_count, PACKAGE_MAX_ENTRIES);
    EXPECT_NE(Log().find("the package is full"), std::string::npos);
}

}  // namespace
