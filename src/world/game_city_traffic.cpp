/*
 * Rebuilds the traffic node list from the road tiles, so the tiles must be laid first; the old
 * list is freed here.
 */
#include "world/game_city_traffic.h"

#include "city/city.h"
#include "world/game_city.h"

void PlaceGameCityTrafficNodes(CCity* city) {
    const int32_t count = CountGameTiles(city, GAME_TILE_ROAD);
    delete[] city->trafficNodes.items;
    city->trafficNodes.items = new TrafficNode[count > 0 ? count : 1]{};
    city->trafficNodes.count = count;
    int32_t next = 0;
    ForEachGameTile(city, GAME_TILE_ROAD, [&](int32_t x, int32_t y, const MapTile& tile) {
        if (next >= count) return;
        TrafficNode& node = city->trafficNodes.items[next++];
        node.position[0] = TileCentre(x);
        node.position[2] = TileCentre(y);
        node.tileX = uint8_t(x);
        node.tileY = uint8_t(y);
        // Relies on the builder giving rotation 0 to tiles whose x lies on a street, and 90 to the
        // others.
        node.laneAxis = tile.rotation == 0.0f ? 0 : 1;  // the street runs along z, or along x
    });
}
