// City map files: the grid size as decimal text, then the name, the cells, the
// named points and, in the full form, the heights under the grid, one value per
// render group and the water level offset. Little-endian throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CCity;

#define CITY_MAP_FOLDER "data\\cities"
#define CITY_MAP_EXTENSION ".map2"

constexpr int MAP_CELL_RECORD_SIZE = 8;
constexpr int MAP_NAMED_POINT_RECORD_SIZE = 131;
constexpr int MAP_PATH_LENGTH = 260;
constexpr float WATER_LEVEL_OFFSET_DEFAULT = 0.45f;

// World units added to the scene's under-water threshold; stored last in map files.
extern float WaterLevelOffset;

// Reads a map file into the city and the terrain and rebuilds the terrain.
// Returns 1 when loaded. A file that cannot be opened leaves an emptied city; a
// file that is damaged or does not match its own header is refused with a log
// line and leaves the city as it was.
uint8_t LoadMap(const char* path, CCity* city);

// Write the full or the short form (no heights, render-group values or water
// level). The file is written beside its final place and renamed over it only
// when every byte was written. Returns 1 when saved, 0 (logged) otherwise.
uint8_t SaveMap(const char* path, const CCity* city);
uint8_t SaveMapShort(const CCity* city, const char* path);

// The bytes of a map file for the city as it is now; empty when the city's size
// or named-point count cannot be stored.
std::vector<uint8_t> BuildMapBytes(const CCity* city, bool fullForm);
// The length of a map file whose size text has `digits` characters.
int64_t MapFileLength(int digits, int32_t size, int32_t namedPoints, bool fullForm);

// The path "data\cities\<name><extension>" for a name typed by the player or on
// the console. A leading "data\cities\" is accepted and dropped. Names that are
// empty, too long, or hold "..", "/" or "\" are refused with a log line (false).
bool CityMapPath(const char* name, const char* extension, char* out, size_t size);
