/*
 * Checks how the settings slots and the player name travel between two global buffers,
 * SettingsFile and PlayerNameFile, and their files on disk. Each test puts known bytes into a file
 * or a buffer, calls the load or write function, and compares the other side byte for byte. Both
 * buffers outlive a test, so the fixture clears them before each one. Short, overlong and missing
 * files are covered as well as well-formed ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/settings_files.h"
#include "engine_fixture.h"

namespace {

class SettingsFileTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::memset(SettingsFile, 0, sizeof(SettingsFile));
        std::memset(PlayerNameFile, 0, sizeof(PlayerNameFile));
    }

    // Gives the four bytes of a float as they lie in memory, so expected file contents can be
    // built without calling the code under test.
    static std::string SlotBytes(float value) {
        unsigned char bytes[4];
        std::memcpy(bytes, &value, 4);  // the test machine is little-endian, as the file is
        return std::string(reinterpret_cast<char*>(bytes), 4);
    }
};

TEST_F(SettingsFileTest, ShortFullAndLongFilesFillOnlyWholeSlots) {
    struct Case {
        size_t bytes;
        int slots;
    };
    // Slots are four bytes each. 54 bytes give 13 whole slots with two bytes left over that must
    // be ignored, and 120 bytes stop at the 25 slots there are.
    const Case cases[] = {{0, 0}, {3, 0}, {52, 13}, {54, 13}, {100, 25}, {120, 25}};
    for (const Case& c : cases) {
        // The marker -7 never occurs in the file data, so a slot that still holds it was not
        // written by the load.
        for (float& slot : SettingsFile) {
            slot = -7.0f;
        }
        std::string bytes;
        for (int i = 0; bytes.size() < c.bytes; ++i) {
            bytes += SlotBytes(static_cast<float>(i) + 0.5f);
        }
        // Cuts the last float short when the wanted size is not a multiple of four: for 3 bytes,
        // one float is appended and then trimmed.
        bytes.resize(c.bytes);
        std::string path = Path("Settings.set");
        WriteFile(path, bytes);
        EXPECT_EQ(LoadSettingsFile(path.c_str()), c.slots) << c.bytes;
        for (int i = 0; i < SETTINGS_SLOT_COUNT; ++i) {
            EXPECT_FLOAT_EQ(SettingsFile[i], i < c.slots ? static_cast<float>(i) + 0.5f : -7.0f)
                << c.bytes << " bytes, slot " << i;
        }
    }
    // A missing file returns 0 and must leave the slots as they were.
    SettingsFile[0] = 3.0f;
    EXPECT_EQ(LoadSettingsFile(Path("missing.set").c_str()), 0);
    EXPECT_FLOAT_EQ(SettingsFile[0], 3.0f);
}

TEST_F(SettingsFileTest, WrittenFileIsTheSlotsByteForByte) {
    std::string expected;
    for (int i = 0; i < SETTINGS_SLOT_COUNT; ++i) {
        SettingsFile[i] = static_cast<float>(i) * 1.25f - 3.0f;
        expected += SlotBytes(SettingsFile[i]);
    }
    std::string viaStream = Path("stream.set");
    // The test does not close the stream and reads the file straight away, so the bytes must have
    // reached the file when the call returns.
    EXPECT_EQ(WriteSettingsFile(std::fopen(viaStream.c_str(), "wb")), 1);
    EXPECT_EQ(ReadFile(viaStream), expected);

    std::string saved = Path("Settings.set");
    // The old contents are longer than the new ones, so leftovers of them would show in the
    // comparison.
    WriteFile(saved,
              "old contents that are longer than one hundred bytes..................................................");
    EXPECT_EQ(SaveSettingsFile(saved.c_str()), 1);
    EXPECT_EQ(ReadFile(saved), expected);
    // No temporary file with the .part ending may remain after a successful save.
    EXPECT_FALSE(Exists(saved + ".part"));

    EXPECT_EQ(SaveSettingsFile(Path("no/such/folder/Settings.set").c_str()), 0);
    EXPECT_EQ(WriteSettingsFile(nullptr), 0);
}

TEST_F(SettingsFileTest, PlayerNameIsSixteenZeroPaddedBytes) {
    // Three letters and 13 zero bytes make the fixed 16.
    SetPlayerName("Bob");
    std::string path = Path("PlayerName.set");
    EXPECT_EQ(SavePlayerName(path.c_str()), 1);
    EXPECT_EQ(ReadFile(path), std::string("Bob") + std::string(13, '\0'));

    // Sixteen bytes with a terminator leave room for 15 characters, so the name is cut after the
    // "o".
    SetPlayerName("AbcdefghijklmnopqrsT");  // 20 characters typed
    EXPECT_STREQ(PlayerNameFile, "Abcdefghijklmno");
    EXPECT_EQ(WritePlayerName(std::fopen(path.c_str(), "wb")), 1);
    EXPECT_EQ(ReadFile(path), std::string("Abcdefghijklmno") + '\0');
}

TEST_F(SettingsFileTest, ReadingNamesFromShortLongAndMissingFiles) {
    struct Case {
        std::string bytes;
        const char* name;
    };
    // The explicit length 16 keeps the zero bytes, which a plain string literal would lose. The
    // 16-character name loses its last character to the terminator, and an empty file counts as a
    // successful load of an empty name.
    const Case cases[] = {
        {"Al", "Al"},
        {std::string("Vito\0\0\0\0\0\0\0\0\0\0\0\0", 16), "Vito"},
        {"SixteenCharName!", "SixteenCharName"},
        {"AVeryLongNameOfTwentyFive", "AVeryLongNameOf"},
        {"", ""},
    };
    std::string path = Path("PlayerName.set");
    for (const Case& c : cases) {
        // A 15-character name fills the buffer first, so that letters left behind after loading
        // "Al" would be noticed.
        SetPlayerName("Previousname123");
        WriteFile(path, c.bytes);
        EXPECT_EQ(LoadPlayerName(path.c_str()), 1);
        EXPECT_STREQ(PlayerNameFile, c.name) << c.bytes;
        EXPECT_EQ(PlayerNameFile[15], '\0');
    }
    SetPlayerName("Kept");
    EXPECT_EQ(LoadPlayerName(Path("absent.set").c_str()), 0);
    EXPECT_STREQ(PlayerNameFile, "Kept");
}

}  // namespace
