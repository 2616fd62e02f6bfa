// Writes the city's tiles into its per-tile blocking map and into the
// walkability table that the path search reads.
#pragma once

class CCity;

// For every tile: the walkable water tile (type 43) is made free; the two tree
// rows with walls or fences (73, 74), every water tile and every tile whose
// centre lies inside a building footprint block. Free and blocking tiles get 0
// and 1 in the blocking map (in the grid's order); in the walkability table a
// blocking tile's cell becomes blocked, the walkable water tile's cell walkable,
// and the cells under other tiles keep what the terrain gave them. The table
// cell of a tile is the 512-grid cell under the tile's centre.
void MarkBlockingTiles(CCity* city);

// The walkability cell (0 .. 511) under the centre of tile coordinate `tile`.
int TileWalkabilityCell(int tile);
