/*
 * Keeps the settings slots and the player name in two global arrays and moves them to and from
 * disk as fixed-size records. Loading overwrites the arrays, and saving writes whatever they hold
 * at that moment. The stream functions close the FILE they are given, while the path-based saves
 * hand a block of memory to ReplaceFile.
 */
#include "base/settings_files.h"

#include <cstdint>
#include <cstring>

#include "base/log.h"
#include "platform/os/paths.h"

float SettingsFile[SETTINGS_SLOT_COUNT] = {};
char PlayerNameFile[PLAYER_NAME_LENGTH] = {};

namespace {

constexpr size_t SETTINGS_BYTES = SETTINGS_SLOT_COUNT * 4;

// Assembles the bits from the lowest byte up, so the file reads the same on a host of either byte
// order: 00 00 80 3F gives 0x3F800000, which is 1.0f. memcpy moves the bits without breaking the
// aliasing rules.
float SlotFromBytes(const unsigned char* bytes) {
    uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                    static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void SlotToBytes(float value, unsigned char* bytes) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

// Writes `size` bytes to a temporary file beside `path` and renames it over `path`.
int ReplaceFile(const char* path, const unsigned char* bytes, size_t size) {
    if (os::WriteWholeFile(path, bytes, size)) return 1;
    WriteLog("CGameEngine::[Unable to write '%s']", path);
    return 0;
}

}  // namespace

int ReadSettingsFile(FILE* stream) {
    if (!stream) {
        return 0;
    }
    unsigned char bytes[SETTINGS_BYTES];
    size_t got = std::fread(bytes, 1, sizeof(bytes), stream);
    std::fclose(stream);
    // Integer division drops a partial slot: 42 bytes give 10 slots, and the last 2 bytes are
    // ignored.
    int slots = static_cast<int>(got / 4);
    for (int slot = 0; slot < slots; ++slot) {
        SettingsFile[slot] = SlotFromBytes(bytes + slot * 4);
    }
    return slots;
}

int LoadSettingsFile(const char* path) { return ReadSettingsFile(os::OpenFile(path, "rb")); }

int WriteSettingsFile(FILE* stream) {
    if (!stream) {
        return 0;
    }
    unsigned char bytes[SETTINGS_BYTES];
    for (int slot = 0; slot < SETTINGS_SLOT_COUNT; ++slot) {
        SlotToBytes(SettingsFile[slot], bytes + slot * 4);
    }
    bool written = std::fwrite(bytes, 1, sizeof(bytes), stream) == sizeof(bytes);
    // fclose comes first in the test so that the stream is closed even after a short write. It
    // also flushes, so its failure counts as a failed write.
    return (std::fclose(stream) == 0 && written) ? 1 : 0;
}

int SaveSettingsFile(const char* path) {
    unsigned char bytes[SETTINGS_BYTES];
    for (int slot = 0; slot < SETTINGS_SLOT_COUNT; ++slot) {
        SlotToBytes(SettingsFile[slot], bytes + slot * 4);
    }
    return ReplaceFile(path, bytes, sizeof(bytes));
}

void ReadPlayerName(FILE* stream) {
    if (!stream) {
        return;
    }
    // The zeroed local buffer pads a short file, so no part of the previous name survives the
    // copy.
    char name[PLAYER_NAME_LENGTH] = {};
    std::fread(name, 1, sizeof(name), stream);
    std::fclose(stream);
    name[PLAYER_NAME_LENGTH - 1] = '\0';
    std::memcpy(PlayerNameFile, name, sizeof(PlayerNameFile));
}

int LoadPlayerName(const char* path) {
    FILE* stream = os::OpenFile(path, "rb");
    if (!stream) {
        return 0;
    }
    ReadPlayerName(stream);
    return 1;
}

int WritePlayerName(FILE* stream) {
    if (!stream) {
        return 0;
    }
    PlayerNameFile[PLAYER_NAME_LENGTH - 1] = '\0';
    bool written = std::fwrite(PlayerNameFile, 1, sizeof(PlayerNameFile), stream) == sizeof(PlayerNameFile);
    return (std::fclose(stream) == 0 && written) ? 1 : 0;
}

int SavePlayerName(const char* path) {
    PlayerNameFile[PLAYER_NAME_LENGTH - 1] = '\0';
    return ReplaceFile(path, reinterpret_cast<const unsigned char*>(PlayerNameFile), sizeof(PlayerNameFile));
}

// The argument must not point into PlayerNameFile, which is cleared before the copy. Copying at
// most 15 characters leaves the last zero as the terminator; null stores an empty name.
void SetPlayerName(const char* name) {
    std::memset(PlayerNameFile, 0, sizeof(PlayerNameFile));
    if (name) {
        std::strncpy(PlayerNameFile, name, PLAYER_NAME_LENGTH - 1);
    }
}
