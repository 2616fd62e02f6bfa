// The city's list of illegal-business cells (headquarters and illegal businesses
// named by the territory messages), which tells the interaction prompts which
// building cells have a basement.
#pragma once

#include <cstdint>

class CCity;

// Appends the cell at tile (x, y). The list holds CITY_BUSINESS_POINT_LIMIT points;
// a point beyond that is logged and dropped, the list kept as it was. False then.
bool AddIllegalBusiness(CCity* city, float x, float y);
// 1 when a listed point lies on the same cell as (x, y), both truncated toward
// zero; 0 for an empty list.
uint8_t TileHasBasement(const CCity* city, float x, float y);
// Writes into each cell's nearestBusiness the index of the closest listed point
// (TILE_OWNER_NONE for an empty list). Water cells keep their byte. Runs only on
// the frames where the engine's animation clock reads exactly 0; no caller yet.
void AssignCellsToNearestBusiness(CCity* city);
