/*
 * Turns a city into the bytes of a map file and back. Loading reads the whole file, finds where
 * its parts lie by checking the length against the header, and only then overwrites the city, the
 * terrain heights, the render-group values and the water level. Saving builds all the bytes in
 * memory first and puts them on disk through a temporary file. BuildMapBytes and Apply walk the
 * same record order, and MapFileLength states the size of that order, so a change to the format
 * has to be made in all three. The grid size is the global CitySize, not a field of the city.
 */
#include "city/map_file.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "city/city.h"
#include "city/city_links.h"
#include "platform/os/paths.h"

// Kept outside CCity: Apply replaces it on each load, and BuildMapBytes stores it as the last
// value of the full form.
float WaterLevelOffset = WATER_LEVEL_OFFSET_DEFAULT;

namespace {

constexpr int MAX_SIZE_DIGITS = 3;  // CITY_MAX_SIZE has three

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + length);
}

// Shifting the value, not copying its memory, fixes the byte order whatever the host uses: 258 is
// written as 2, 1, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

// The float travels as its bit pattern, so GetFloat gives back exactly the value that was stored.
void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 128 or more
// would not fit once shifted by 24.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float GetFloat(const uint8_t* p) {
    uint32_t bits = GetU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A stored height float to its byte: truncated toward zero, low 8 bits kept.
// Values no integer can hold give 0.
uint8_t HeightByte(float stored) {
    // Written as a negated range test so that NaN, for which both comparisons are false, also ends
    // up here.
    if (!(stored > -2147483648.0f && stored < 2147483648.0f)) {
        return 0;
    }
    // The step through int64_t matters because converting an out-of-range float straight to a byte
    // is undefined. 300.7 becomes 300 and then 44; -1.0 becomes 255.
    return uint8_t(int64_t(stored) & 0xFF);
}

// Where the parts of a map file lie, once its size text has been read.
struct MapLayout {
    // Cells along one side of the square grid, 1 to CITY_MAX_SIZE.
    int32_t size;
    int32_t namedPoints;
    // True when heights, render-group values and the water level follow the named points.
    bool fullForm;
    // Offset of the first name byte, so it counts any leading white space as well as the digits.
    size_t nameAt;
};

// The size text has no separator before the name, so a name that begins with a
// digit runs on from it. The reading that makes the file's length agree with its
// header wins, the longest run of digits first.
bool FindLayout(const std::vector<uint8_t>& file, MapLayout& layout, const char*& problem) {
    size_t at = 0;
    while (at < file.size() && std::isspace(file[at])) {
        ++at;
    }
    size_t digits = 0;
    while (at + digits < file.size() && std::isdigit(file[at + digits])) {
        ++digits;
    }
    if (digits == 0) {
        problem = "it does not begin with the city size";
        return false;
    }
    // Set before any reading is tried, so it stays in place even when the function succeeds; the
    // caller must go by the return value.
    problem = "its length does not match the size and named-point count it gives";
    // For a 64-cell city named "7th", the text starts "647th". Three digits give 647, which is
    // over the limit, so the loop goes on to 64 with the name at "7".
    for (size_t k = digits; k >= 1; --k) {
        int32_t size = 0;
        bool tooLarge = false;
        for (size_t i = 0; i < k; ++i) {
            size = size * 10 + (file[at + i] - '0');
            // Stopping at the first value over the limit also keeps the sum from overflowing,
            // however many digits the file begins with.
            if (size > CITY_MAX_SIZE) {
                tooLarge = true;
                break;
            }
        }
        if (tooLarge || size < 1) {
            // Only the longest run of digits may replace the general message, since shorter
            // readings are guesses and their faults would mislead.
            if (k == digits) {
                problem = "its city size is not 1 to 512";
            }
            continue;
        }
        size_t nameAt = at + k;
        size_t countAt = nameAt + CITY_NAME_LENGTH + size_t(MAP_CELL_RECORD_SIZE) * size * size;
        // The four count bytes must lie inside the file before GetU32 reads them.
        if (countAt + 4 > file.size()) {
            continue;
        }
        int32_t points = int32_t(GetU32(&file[countAt]));
        // A stored count with its top bit set turns negative in the conversion and is refused here
        // too.
        if (points < 0 || points > NAMED_POINT_COUNT) {
            if (k == digits) {
                problem = "its named-point count is not 0 to 12";
            }
            continue;
        }
        // For one size and count the two forms differ in length, so at most one can match and the
        // order of the tries does not matter.
        for (bool full : {true, false}) {
            if (MapFileLength(int(nameAt), size, points, full) == int64_t(file.size())) {
                layout = {size, points, full, nameAt};
                return true;
            }
        }
    }
    return false;
}

// The limit is tested after each chunk, so an oversized file costs at most one chunk of memory
// beyond it. False means either too long or a read error.
bool ReadWholeFile(FILE* file, std::vector<uint8_t>& bytes, int64_t limit) {
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (int64_t(bytes.size()) > limit) {
            return false;
        }
    }
    return !std::ferror(file);
}

// Must only be given a layout that FindLayout accepted: the pointer walks the file with no bounds
// checks and relies on the length having matched exactly.
void Apply(const std::vector<uint8_t>& file, const MapLayout& layout, CCity* city) {
    ResetCity(city);
    CitySize = layout.size;
    const int32_t n = layout.size;
    const uint8_t* p = &file[layout.nameAt];
    std::memcpy(city->name, p, CITY_NAME_LENGTH);
    // The stored name may fill its whole field, so the last byte is forced to be the terminator.
    // Point names get the same treatment below.
    city->name[CITY_NAME_LENGTH - 1] = 0;
    p += CITY_NAME_LENGTH;
    int32_t badRotations = 0;
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            // Tiles are packed by the current size, not by the largest one: in a 64-cell city, x 2
            // and y 5 is tile 133.
            MapTile& tile = city->tiles[x * n + y];
            // The type takes one byte; the next three are padding that BuildMapBytes writes as 0.
            tile.type = p[0];
            tile.rotation = GetFloat(p + 4);
            if (!std::isfinite(tile.rotation)) {
                tile.rotation = 0.0f;
                ++badRotations;
            }
            p += MAP_CELL_RECORD_SIZE;
        }
    }
    if (badRotations > 0)
        WriteLog("CCity::[%d tile rotations in the map are not finite numbers; they are taken as 0]", badRotations);
    city->namedPointCount = layout.namedPoints;
    // Steps over the named-point count, which FindLayout has already read and checked.
    p += 4;
    for (int32_t i = 0; i < layout.namedPoints; ++i) {
        NamedPoint& point = city->namedPoints[i];
        point.used = p[0];
        std::memcpy(point.name, p + 1, NAMED_POINT_NAME_LENGTH);
        point.name[NAMED_POINT_NAME_LENGTH - 1] = 0;
        // Coordinates are signed bytes, so a stored 255 reads as -1.
        point.x = int8_t(p[129]);
        point.y = int8_t(p[130]);
        p += MAP_NAMED_POINT_RECORD_SIZE;
    }
    HeightGrid* heights = CityServices.heights;
    if (layout.fullForm) {
        for (int32_t x = 0; x < n; ++x) {
            for (int32_t y = 0; y < n; ++y) {
                const int32_t at = TileHeightIndex(x, y);
                if (heights && at >= 0) heights->heights[at] = HeightByte(GetFloat(p));
                // The pointer moves on even when there is no height grid or the tile lies outside
                // it; otherwise every later value would be read from the wrong place.
                p += 4;
            }
        }
        for (int i = 0; i < CITY_RENDER_GROUP_COUNT; ++i) {
            if (CityServices.setRenderGroupValue) {
                CityServices.setRenderGroupValue(i, int32_t(GetU32(p)));
            }
            p += 4;
        }
        WaterLevelOffset = GetFloat(p);
        if (!std::isfinite(WaterLevelOffset)) {
            WriteLog("CCity::[The map's water level is not a finite number; the start-up level is taken]");
            WaterLevelOffset = WATER_LEVEL_OFFSET_DEFAULT;
        }
    } else {
        // The short form has no terrain part: flat ground under the grid, the
        // start-up water level, and render-group values of 0 as for any file
        // that ends before them.
        for (int32_t x = 0; heights && x < n; ++x) {
            for (int32_t y = 0; y < n; ++y) {
                const int32_t at = TileHeightIndex(x, y);
                if (at >= 0) heights->heights[at] = 0;
            }
        }
        for (int i = 0; CityServices.setRenderGroupValue && i < CITY_RENDER_GROUP_COUNT; ++i) {
            CityServices.setRenderGroupValue(i, 0);
        }
        WaterLevelOffset = WATER_LEVEL_OFFSET_DEFAULT;
    }
    // Each cell goes through SetTile only after all tiles, heights and the water level are loaded,
    // so no call meets a half-filled map.
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            const MapTile& tile = city->tiles[x * n + y];
            SetTile(city, tile.type, x, y, tile.rotation);
        }
    }
}

// Gives "data\cities" for "data\cities\a.map2", "." for a bare file name, and the slash itself for
// a file directly under the root.
std::string FolderOf(const char* path) {
    std::string text(path);
    size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos) {
        return ".";
    }
    return cut == 0 ? text.substr(0, 1) : text.substr(0, cut);
}

// The temporary file is made in the target's own folder so that the rename stays on one file
// system.
uint8_t SaveMapFile(const char* path, const CCity* city, bool fullForm) {
    CConsole* console = &g_engineCore.m_console;
    ConsolePrint(console, "Saving map '%s'...", path);
    const char* problem = nullptr;
    std::vector<uint8_t> bytes = BuildMapBytes(city, fullForm);
    std::string tempPath;
    FILE* file = nullptr;
    if (bytes.empty()) {
        problem = "the city's size or named-point count cannot be stored";
    } else if (!(file = os::CreateTemporaryFile(FolderOf(path).c_str(), ".tmp", tempPath))) {
        problem = "no file could be made in its folder";
    } else {
        // The temporary file is private; the saved map gets an ordinary file's mode.
        if (!os::GiveOrdinaryFileMode(file)) {
            // The data is flushed and synced before the rename, so that the old map is not
            // replaced by a file whose contents have yet to reach the disk.
            problem = "the file's permissions could not be set";
        } else if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0 ||
                   fsync(fileno(file)) != 0) {
            problem = "the data could not be written";
        }
        // The close comes first in the test so that it runs even after an earlier failure; a close
        // that fails also counts as a failed write.
        if (std::fclose(file) != 0 && !problem) {
            problem = "the data could not be written";
        }
        if (!problem && !os::RenameFile(tempPath.c_str(), path)) {
            problem = "the new file could not replace the old";
        }
        if (problem) {
            std::remove(tempPath.c_str());
        }
    }
    if (problem) {
        ConsolePrint(console, "*ERROR FAILED TO SAVE MAP '%s'...", path);
        WriteLog("CCity::[Map '%s' not saved: %s]", path, problem);
        return 0;
    }
    return 1;
}

bool HasPrefix(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char a = char(std::tolower(uint8_t(*text)));
        char b = char(std::tolower(uint8_t(*prefix)));
        // Only the text's slash is converted, so the prefix must be written with backslashes. A
        // text shorter than the prefix fails at its terminator and is not read past it.
        if ((a == '/' ? '\\' : a) != b) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The argument digits stands for everything before the name, white space included. For size 64
// there are 4096 cells: 32768 bytes of cell records, plus 16384 bytes of heights in the full form.
int64_t MapFileLength(int digits, int32_t size, int32_t namedPoints, bool fullForm) {
    int64_t cells = int64_t(size) * size;
    int64_t length = digits + CITY_NAME_LENGTH + MAP_CELL_RECORD_SIZE * cells + 4 +
                     int64_t(MAP_NAMED_POINT_RECORD_SIZE) * namedPoints;
    if (fullForm) {
        length += 4 * cells + 4 * CITY_RENDER_GROUP_COUNT + 4;
    }
    return length;
}

std::vector<uint8_t> BuildMapBytes(const CCity* city, bool fullForm) {
    std::vector<uint8_t> out;
    const int32_t n = CitySize;
    const int32_t points = city->namedPointCount;
    // Refuses what FindLayout would refuse, so a city that cannot be loaded again is not written.
    if (n < 1 || n > CITY_MAX_SIZE || points < 0 || points > NAMED_POINT_COUNT) {
        return out;
    }
    char sizeText[16];
    int digits = std::snprintf(sizeText, sizeof sizeText, "%d", n);
    out.reserve(size_t(MapFileLength(digits, n, points, fullForm)));
    PutBytes(out, sizeText, size_t(digits));
    PutBytes(out, city->name, CITY_NAME_LENGTH);
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            const MapTile& tile = city->tiles[x * n + y];
            const uint8_t record[4] = {tile.type, 0, 0, 0};
            PutBytes(out, record, 4);
            PutFloat(out, tile.rotation);
        }
    }
    PutU32(out, uint32_t(points));
    for (int32_t i = 0; i < points; ++i) {
        const NamedPoint& point = city->namedPoints[i];
        out.push_back(point.used);
        PutBytes(out, point.name, NAMED_POINT_NAME_LENGTH);
        out.push_back(uint8_t(point.x));
        out.push_back(uint8_t(point.y));
    }
    if (fullForm) {
        const HeightGrid* heights = CityServices.heights;
        for (int32_t x = 0; x < n; ++x) {
            for (int32_t y = 0; y < n; ++y) {
                const int32_t at = TileHeightIndex(x, y);
                // Heights are bytes stored as floats, so HeightByte restores them exactly. Tiles
                // outside the grid store 0 to keep the record count fixed.
                PutFloat(out, heights && at >= 0 ? float(heights->heights[at]) : 0.0f);
            }
        }
        for (int i = 0; i < CITY_RENDER_GROUP_COUNT; ++i) {
            PutU32(out, CityServices.getRenderGroupValue ? uint32_t(CityServices.getRenderGroupValue(i)) : 0u);
        }
        PutFloat(out, WaterLevelOffset);
    }
    return out;
}

uint8_t LoadMap(const char* path, CCity* city) {
    CConsole* console = &g_engineCore.m_console;
    ConsolePrint(console, "Loading map '%s'...", path);
    FILE* file = os::OpenFile(path, "rb");
    if (!file) {
        // Returns 0 here with the city emptied, but also 0 for a refused file with the city
        // untouched, so the result alone does not tell the two apart.
        ResetCity(city);
        ConsolePrint(console, "*ERROR FAILED TO LOAD MAP '%s'...\n", path);
        std::printf("\n*****ERROR FAILED TO LOAD MAP '%s'!*****\n\n", path);
        return 0;
    }
    // The largest full map, with 16 spare bytes for white space or extra digits before the name.
    const int64_t limit = MapFileLength(MAX_SIZE_DIGITS + 16, CITY_MAX_SIZE, NAMED_POINT_COUNT, true);
    std::vector<uint8_t> bytes;
    bool read = ReadWholeFile(file, bytes, limit);
    std::fclose(file);
    const char* problem = nullptr;
    MapLayout layout{};
    if (!read) {
        problem = "it could not be read or is larger than any map";
    } else if (FindLayout(bytes, layout, problem)) {
        // Clears the provisional message that FindLayout leaves behind on success.
        problem = nullptr;
    }
    if (problem) {
        ConsolePrint(console, "*ERROR FAILED TO LOAD MAP '%s'...\n", path);
        WriteLog("CCity::[Map '%s' refused: %s; the city is unchanged]", path, problem);
        return 0;
    }
    Apply(bytes, layout, city);
    // Has to follow Apply, which puts the new heights and water level in place.
    if (CityServices.buildTerrain) {
        CityServices.buildTerrain();
    }
    return 1;
}

uint8_t SaveMap(const char* path, const CCity* city) { return SaveMapFile(path, city, true); }

// Takes the city first and the path second, the reverse of SaveMap.
uint8_t SaveMapShort(const CCity* city, const char* path) { return SaveMapFile(path, city, false); }

bool CityMapPath(const char* name, const char* extension, char* out, size_t size) {
    const char* folder = CITY_MAP_FOLDER "\\";
    // The match ignores case and accepts either slash, so "DATA/Cities/town" with ".map2" gives
    // "data\cities\town.map2". The name is checked after the folder is dropped, so the folder
    // alone counts as empty.
    if (name && HasPrefix(name, folder)) {
        name += std::strlen(folder);
    }
    const char* problem = nullptr;
    if (!name || !name[0]) {
        problem = "it is empty";
    } else if (std::strstr(name, "..") || std::strpbrk(name, "/\\") || std::strcmp(name, ".") == 0) {
        problem = "names may not hold '..', '/' or '\\'";
    } else {
        int written = std::snprintf(out, size, "%s%s%s", folder, name, extension ? extension : "");
        if (written < 0 || size_t(written) >= size) {
            problem = "it is too long";
        }
    }
    if (problem) {
        // A path that was too long has already been cut off in the buffer, so it is emptied to
        // keep a caller from opening the wrong file.
        if (size > 0) {
            out[0] = 0;
        }
        WriteLog("CCity::[City file name '%s' refused: %s]", name ? name : "", problem);
        return false;
    }
    return true;
}
