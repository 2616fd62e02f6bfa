/*
 * Keeps a bounded list of business points in the city and answers from it whether a cell holds one
 * and which point lies nearest to each cell. Adding and reading both take the length from
 * ListedCount, so a stored count outside the bounds never becomes an index. Tiles store a point's
 * position in the list, so changing the order of the list makes those bytes wrong until they are
 * assigned again.
 */
#include "world/business_tiles.h"

#include <cmath>

#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/log.h"
#include "city/city.h"
#include "city/tile_types.h"

namespace {

// The count as the list can hold it, whatever was written into it.
int32_t ListedCount(const CCity* city) {
    if (city->businessCount < 0) return 0;
    return city->businessCount > CITY_BUSINESS_POINT_LIMIT ? CITY_BUSINESS_POINT_LIMIT : city->businessCount;
}

}  // namespace

bool AddIllegalBusiness(CCity* city, float x, float y) {
    const int32_t count = ListedCount(city);
    if (count >= CITY_BUSINESS_POINT_LIMIT) {
        WriteLog("CGameWorld::[Illegal business list full (%d): cell (%.0f, %.0f) not added]",
                 CITY_BUSINESS_POINT_LIMIT, static_cast<double>(x), static_cast<double>(y));
        return false;
    }
    city->businessPoints[count] = BusinessPoint{x, y};
    // Writing count + 1 also repairs a negative stored count: it was read as 0, so the point lands
    // in slot 0 and the count becomes 1.
    city->businessCount = count + 1;
    return true;
}

uint8_t TileHasBasement(const CCity* city, float x, float y) {
    // Truncated as floats, so no value of any size is cast out of range.
    const float cellX = std::trunc(x), cellY = std::trunc(y);
    const int32_t count = ListedCount(city);
    for (int32_t i = 0; i < count; ++i) {
        const BusinessPoint& point = city->businessPoints[i];
        // (12.9, 4.2) and (12.0, 4.7) are the same cell, 12 and 4. Values between -1 and 1 all
        // fall on cell 0.
        if (std::trunc(point.x) == cellX && std::trunc(point.y) == cellY) return 1;
    }
    return 0;
}

void AssignCellsToNearestBusiness(CCity* city) {
    if (g_engineCore.m_animTime != 0.0f) return;
    const int32_t count = ListedCount(city);
    for (int32_t i = 0; i < CitySize; ++i) {
        for (int32_t j = 0; j < CitySize; ++j) {
            MapTile* tile = GetTile(city, i, j);
            if (!tile || TileTypes[tile->type].category == TILE_WATER) continue;
            float best = 9999.0f;
            uint8_t nearest = TILE_OWNER_NONE;
            for (int32_t k = 0; k < count; ++k) {
                const float dx = float(i) - city->businessPoints[k].x;
                const float dy = float(j) - city->businessPoints[k].y;
                const float distance = FastSqrt(dx * dx + dy * dy);
                // If the first point is 5.7 away, best becomes 5. A later one at 5.2 does not
                // replace it but one at 4.9 does, so near ties go to the earlier point.
                if (distance < best) {
                    // The whole cells of the winner are what a later point has to beat.
                    best = std::trunc(distance);
                    nearest = uint8_t(k);
                }
            }
            tile->nearestBusiness = nearest;
        }
    }
}
