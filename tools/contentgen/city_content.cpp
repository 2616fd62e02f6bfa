#include "contentgen/city_content.h"

#include <cstdio>
#include <memory>

#include "city/city.h"
#include "city/map_file.h"

namespace content {

namespace {

// Rows of the game's tile table.
constexpr uint8_t kRoad = 1, kRoadLights = 25, kFourWay = 8, kPark = 31, kPines = 68;
constexpr uint8_t kShops[] = {2, 3, 4, 5, 6, 7, 18, 19};
constexpr int kCross = 7;  // the row and the column of the two roads

void Put(CCity* city, int x, int y, uint8_t type, float rotation) {
    MapTile& tile = city->tiles[x * kPlainTownSize + y];
    tile.type = type;
    tile.rotation = rotation;
}

void Name(CCity* city, int slot, const char* name, int x, int y) {
    NamedPoint& point = city->namedPoints[slot];
    point.used = 1;
    std::snprintf(point.name, sizeof point.name, "%s", name);
    point.x = int8_t(x);
    point.y = int8_t(y);
}

}  // namespace

void AddCityContent(std::vector<GeneratedFile>& files) {
    const int32_t savedSize = CitySize;
    CitySize = kPlainTownSize;
    auto city = std::make_unique<CCity>();
    std::snprintf(city->name, sizeof city->name, "%s", "plain_town");
    for (int x = 0; x < kPlainTownSize; ++x)
        for (int y = 0; y < kPlainTownSize; ++y) Put(city.get(), x, y, 0, 0.0f);
    // The roads: along y in column 7 and along x in row 7, every fourth cell lit.
    for (int k = 0; k < kPlainTownSize; ++k) {
        const uint8_t road = k % 4 == 3 ? kRoadLights : kRoad;
        Put(city.get(), kCross, k, road, 90.0f);
        Put(city.get(), k, kCross, road, 0.0f);
    }
    Put(city.get(), kCross, kCross, kFourWay, 0.0f);
    // Shops along both sides of the roads, facing them.
    int shop = 0;
    for (int k = 1; k < kPlainTownSize; k += 3) {
        if (k == kCross) continue;
        const uint8_t type = kShops[shop++ % (sizeof kShops)];
        Put(city.get(), kCross - 1, k, type, 90.0f);
        Put(city.get(), k, kCross + 1, type, 180.0f);
    }
    for (int x = 1; x < 4; ++x)
        for (int y = 1; y < 4; ++y) Put(city.get(), x, y, kPark, 0.0f);
    for (int k = 10; k < 15; k += 2) Put(city.get(), k, 12, kPines, 90.0f);
    city->namedPointCount = NAMED_POINT_COUNT;
    Name(city.get(), 0, "Town Square", 2, 2);
    Name(city.get(), 1, "Market", kCross - 1, 4);
    files.push_back({kPlainTownFile, BuildMapBytes(city.get(), false)});
    CitySize = savedSize;
}

}  // namespace content
