#include "world/game_city_traffic.h"

#include "city/city.h"
#include "world/game_city.h"

namespace {

constexpr float TILE_SIDE = 8.0f;

float TileMiddle(int32_t tile) { return float(tile - CitySize / 2) * TILE_SIDE; }

}  // namespace

void PlaceGameCityTrafficNodes(CCity* city) {
    const int32_t count = CountGameTiles(city, GAME_TILE_ROAD);
    delete[] city->trafficNodes.items;
    city->trafficNodes.items = new TrafficNode[count > 0 ? count : 1]{};
    city->trafficNodes.count = count;
    int32_t next = 0;
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            const MapTile& tile = city->tiles[x * CitySize + y];
            if (tile.type != GAME_TILE_ROAD || next >= count) continue;
            TrafficNode& node = city->trafficNodes.items[next++];
            node.position[0] = TileMiddle(x);
            node.position[2] = TileMiddle(y);
            node.tileX = uint8_t(x);
            node.tileY = uint8_t(y);
            node.laneAxis = tile.rotation == 0.0f ? 0 : 1;  // the street runs along z, or along x
        }
    }
}
