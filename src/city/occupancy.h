// Tests of what stands where: units near a point, points inside building footprints.
#pragma once

#include <cstdint>

class CCity;

// Where a row of one of the world's unit pools stands, as these tests see it.
struct UnitFooting {
    uint8_t inUse;
    float x;
    float z;
};

constexpr float UNIT_NEAR_DISTANCE = 1.5f;

// 1 when an in-use vehicle stands within 1.5 units of (x, z) on the ground plane
// (so the point is taken), 0 when the point is free. y is ignored.
uint8_t IsPointClearOfVehicles(const UnitFooting* vehicles, int count, float x, float y, float z);

// 1 when an active actor stands within 1.5 units of human node `node` on the
// ground plane, 0 when the node is free. A node outside the list counts as taken.
uint8_t IsSpawnNodeClearOfActors(const CCity* city, int32_t node, const UnitFooting* actors, int count);

// 1 when world point (x, z) lies inside the footprint of a building-like tile
// within six tiles of it, else 0. y is ignored.
uint8_t TileAreaPassable(const CCity* city, float x, float y, float z);

// The quarter-turn 0 .. 3 of a rotation in degrees; 0 for a value that is not a
// sensible angle.
int QuarterTurn(float rotation);
