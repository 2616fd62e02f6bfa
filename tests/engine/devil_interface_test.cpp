/*
 * Runs the gang symbol conversion on real image files and checks its three visible effects
 * together: the result code, the console lines and the JPEG on disk. The fixture makes the private
 * temporary folder current, turns logging on and starts the image library before a test writes its
 * source image. The failure tests make a good symbol first, then compare the file's bytes after a
 * failed conversion with those kept from before it.
 */
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/devil_interface.h"
#include "devil_image_fixture.h"
#include "engine_fixture.h"

namespace {

class DevilInterfaceTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The converter's paths are relative, so this must come before the source folder is
        // created below and before any conversion.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        g_engine.m_logging = 1;
        StartImageLibrary();
        std::filesystem::create_directories("data/gangsymbols");
    }
    void TearDown() override {
        ASSERT_EQ(chdir("/"), 0);
        EngineFixture::TearDown();
    }

    // Index 0 is the newest line, so counting down gives the lines in the order they were logged
    // and back() is the latest message.
    static std::vector<std::string> ConsoleLines() {
        std::vector<std::string> lines;
        for (int i = CONSOLE_LINE_COUNT - 1; i >= 0; i--) {
            if (g_engine.m_console.m_lines[i][0]) lines.emplace_back(g_engine.m_console.m_lines[i]);
        }
        return lines;
    }

    const std::string kConverting =
        "CDevilInterface::[Converting 'data\\gangsymbols\\dollar.tga' -> 'data\\cache\\gangsymbols\\1.jpg' [128x128]]";
    const char* kDestination = "data/cache/gangsymbols/1.jpg";
};

TEST_F(DevilInterfaceTest, SymbolsOfAnySizeComeOutAs128By128AndOverwrite) {
    // The sizes cover enlarging, a shape that is not square and a single pixel; 300 x 40 also
    // becomes 128 x 128, so proportions are not kept.
    struct {
        int width, height;
    } cases[] = {{64, 64}, {300, 40}, {1, 1}};
    for (const auto& c : cases) {
        WriteTestImage("data/gangsymbols/dollar.tga", c.width, c.height);
        // Without this the second case would also see the first one's two lines.
        g_engine.m_console.Reset();
        CDevilInterface devil;
        devil.ConvertGangSymbol();
        EXPECT_EQ(devil.m_result, 1);
        EXPECT_EQ(devil.m_image, -1);
        EXPECT_EQ(TestImageSize(kDestination), std::make_pair(128, 128)) << c.width << "x" << c.height;
        EXPECT_EQ(ConsoleLines(),
                  (std::vector<std::string>{kConverting, "CDevilInterface::[IMAGE CONVERSION SUCCESS!]"}));
    }
    EXPECT_FALSE(Exists(std::string(kDestination) + ".part"));
}

TEST_F(DevilInterfaceTest, MissingSourceWritesNothingAndKeepsTheEarlierSymbol) {
    CDevilInterface devil;
    devil.ConvertGangSymbol();
    EXPECT_EQ(devil.m_result, 0);
    EXPECT_FALSE(Exists(kDestination));
    EXPECT_EQ(ConsoleLines(),
              (std::vector<std::string>{kConverting, "CDevilInterface::[CONVERSION FAILED TO LOAD SOURCE IMAGE!]"}));

    // The same object is used again, so its result must go from 0 to 1 and back to 0 and cannot be
    // left over from an earlier call.
    WriteTestImage("data/gangsymbols/dollar.tga", 32, 32);
    devil.ConvertGangSymbol();
    ASSERT_EQ(devil.m_result, 1);
    std::string good = ReadFile(kDestination);
    WriteFile("data/gangsymbols/dollar.tga", "garbage, not a targa");
    devil.ConvertGangSymbol();
    EXPECT_EQ(devil.m_result, 0);
    EXPECT_EQ(ReadFile(kDestination), good);

    // A truncated run-length TGA of 15-bit pixels decodes to two-byte pixels
    // while its format says three channels: the scaler and the JPEG writer
    // would read past it (and the JPEG library would end the process), so it
    // is refused as unreadable.
    const unsigned char mismatched[] = {0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44, 0x58, 0x54, 0x36,
                                        0x00, 0x01, 0x00, 0x0f, 0x00, 0x20, 0x00, 0x20, 0x08, 0x07, 0x07, 0x07, 0x07,
                                        0x07, 0x07, 0x07, 0xff, 0x9b, 0xff, 0x50, 0x44, 0x54, 0x35, 0xdc, 0xff};
    WriteFile("data/gangsymbols/dollar.tga",
              std::string(reinterpret_cast<const char*>(mismatched), sizeof(mismatched)));
    devil.ConvertGangSymbol();
    EXPECT_EQ(devil.m_result, 0);
    EXPECT_EQ(ReadFile(kDestination), good);
}

TEST_F(DevilInterfaceTest, FailedSaveLeavesTheEarlierSymbolWhole) {
    WriteTestImage("data/gangsymbols/dollar.tga", 32, 32);
    CDevilInterface devil;
    devil.ConvertGangSymbol();
    ASSERT_EQ(devil.m_result, 1);
    std::string good = ReadFile(kDestination);
    // A file size limit of 100 bytes (as a full disk would) makes the save fail.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered; keeping the hard one lets the old value be put back without
    // privileges.
    const rlimit small{100, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    g_engine.m_console.Reset();
    devil.ConvertGangSymbol();
    // Restored before the checks, so that nothing they write is cut at 100 bytes.
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(devil.m_result, 0);
    // Counting the entries catches a leftover under whatever name: the one allowed is the earlier
    // symbol.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data/cache/gangsymbols"),
                            std::filesystem::directory_iterator()),
              1)
        << "no partial file is left";
    EXPECT_EQ(ConsoleLines().back(), "CDevilInterface::[CONVERSION FAILED TO SAVE DESTINATION IMAGE!]");
    EXPECT_EQ(ReadFile(kDestination), good);
}

}  // namespace
