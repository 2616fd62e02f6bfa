// "Settings.set" and "PlayerName.set": the first byte picks the file (even:
// settings, odd: player name), the rest is its content. What was read is saved
// and read again and must come back the same.
#include <cstring>

#include "base/settings_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    if (size < 1) return 0;
    std::memset(SettingsFile, 0, sizeof(SettingsFile));
    std::memset(PlayerNameFile, 0, sizeof(PlayerNameFile));
    if (data[0] % 2 == 0) {
        if (!FuzzWriteFile("Settings.set", data + 1, size - 1)) return 0;
        LoadSettingsFile("Settings.set");
        uint8_t before[sizeof(SettingsFile)];
        std::memcpy(before, SettingsFile, sizeof(before));
        if (!SaveSettingsFile("Settings.set")) return 0;
        std::memset(SettingsFile, 0, sizeof(SettingsFile));
        if (LoadSettingsFile("Settings.set") != SETTINGS_SLOT_COUNT) __builtin_trap();
        if (std::memcmp(before, SettingsFile, sizeof(before)) != 0) __builtin_trap();
        return 0;
    }
    if (!FuzzWriteFile("PlayerName.set", data + 1, size - 1)) return 0;
    LoadPlayerName("PlayerName.set");
    if (PlayerNameFile[PLAYER_NAME_LENGTH - 1] != 0) __builtin_trap();
    char before[PLAYER_NAME_LENGTH];
    std::memcpy(before, PlayerNameFile, sizeof(before));
    SetPlayerName(before);
    if (!SavePlayerName("PlayerName.set")) return 0;
    std::memset(PlayerNameFile, 0, sizeof(PlayerNameFile));
    LoadPlayerName("PlayerName.set");
    if (std::strcmp(before, PlayerNameFile) != 0) __builtin_trap();
    return 0;
}
