// What the cities folder holds, for the file browser: the regular files whose
// names match a pattern, with their sizes. Nothing outside the folder is listed.
#pragma once

#include <cstdint>

constexpr int32_t CITY_FOLDER_ENTRIES = 510;
constexpr int32_t CITY_FOLDER_NAME_LENGTH = 32;  // 31 characters and the end

struct CityFolderEntry {
    char name[CITY_FOLDER_NAME_LENGTH];
    uint8_t type;  // 0 a folder, 1 a file (only files are listed)
    int64_t size;  // bytes
};

// Lists "data\cities\<pattern>" (a pattern such as "*.*" or "*.map2") into `out`,
// at most `limit` entries, sorted by name; names longer than 31 characters, and
// anything not a regular file, are left out. The count, or -1 when the folder
// cannot be read.
int32_t ListCityFolder(const char* pattern, CityFolderEntry* out, int32_t limit);
