/*
 * Rebuilds the lists that tell each cell which nodes lie on it. The counts of all cells are zeroed
 * first, then nodes are added in index order, so in a crowded cell the lowest indices keep the
 * slots. Cells hold indices into the city's node lists, which stay right only until those lists
 * are reordered.
 */
#include "city/city_nodes.h"

#include "base/log.h"
#include "city/city.h"

namespace {

// Adds node `index` at world (x, z) to the cell under it while the cell has room;
// true when it was added.
bool AddNode(CCity* city, int32_t index, float x, float z, bool traffic) {
    MapTile* tile = GetTile(city, WorldToTile(x), WorldToTile(z));
    if (!tile) {
        return false;
    }
    uint8_t& count = traffic ? tile->trafficNodeCount : tile->humanNodeCount;
    if (count >= TILE_NODE_SLOTS) {
        return false;
    }
    (traffic ? tile->trafficNodes : tile->humanNodes)[count++] = index;
    return true;
}

}  // namespace

void AssignNodesToTiles(CCity* city) {
    for (int32_t x = 0; x < CitySize; ++x) {
        for (int32_t y = 0; y < CitySize; ++y) {
            MapTile* tile = GetTile(city, x, y);
            // Only the counts are cleared; old indices remain in the slots, so a reader must stop
            // at the count.
            tile->trafficNodeCount = 0;
            tile->humanNodeCount = 0;
        }
    }
    int32_t traffic = 0;
    int32_t trafficCount = city->trafficNodes.items ? city->trafficNodes.count : 0;
    for (int32_t i = 0; i < trafficCount; ++i) {
        const float* p = city->trafficNodes.items[i].position;
        traffic += AddNode(city, i, p[0], p[2], true);
    }
    int32_t human = 0;
    int32_t humanCount = city->humanNodes.items ? city->humanNodes.count : 0;
    for (int32_t i = 0; i < humanCount; ++i) {
        const float* p = city->humanNodes.items[i].position;
        human += AddNode(city, i, p[0], p[2], false);
    }
    // A gap between actual and expected means nodes off the grid or on cells already full.
    WriteLog("Re-assigned Nodes/Tiles...Results: [Traffic (Actual %d) (Expected %d)] [Human (Actual %d) (Expected %d)]",
             traffic, city->trafficNodes.count, human, city->humanNodes.count);
}
