/*
 * Turns a file-name pattern into rows for the file browser: the pattern is checked, the cities
 * folder searched, and each match measured before it takes a row.
 */
#include "city/city_folder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "city/map_file.h"
#include "platform/os/paths.h"

int32_t ListCityFolder(const char* pattern, CityFolderEntry* out, int32_t limit) {
    // A pattern names files of the folder, never a path.
    if (!pattern || !pattern[0] || std::strpbrk(pattern, "/\\") || std::strstr(pattern, "..")) return -1;
    const std::string search = std::string(CITY_MAP_FOLDER "\\") + pattern;
    std::vector<os::DirectoryEntry> entries;
    if (!os::ListDirectory(search.c_str(), entries)) return -1;
    int32_t count = 0;
    for (const os::DirectoryEntry& entry : entries) {
        if (count >= limit) break;
        // The test counts the terminating zero: a 32-character name is skipped, because snprintf
        // would cut it to 31 and the row would name a different file.
        if (entry.isDirectory || entry.name.size() >= size_t(CITY_FOLDER_NAME_LENGTH)) continue;
        const std::string path = std::string(CITY_MAP_FOLDER "\\") + entry.name;
        const int64_t size = os::FileLength(path.c_str());
        if (size < 0) continue;  // not a regular file
        CityFolderEntry& row = out[count++];
        std::snprintf(row.name, sizeof row.name, "%s", entry.name.c_str());
        row.type = 1;
        row.size = size;
    }
    return count;
}
