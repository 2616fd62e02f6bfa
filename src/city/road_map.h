// Roads painted into a second raw grid beside the heights. Loading the road map
// flattens the ground under the team bases and the environment buildings, marks
// their centres as road, smooths the roads into the ground and then the whole
// landscape once; the road geometry is the list of quads that lie exactly on the
// terrain under every road cell.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry_types.h"
#include "city/height_grid.h"
#include "city/terrain_vertex.h"
#include "platform/gfx/device.h"

constexpr uint8_t ROAD_FLATTENED_CENTRE = 255;
// As many as the world places environment buildings.
constexpr int ROADMAP_BUILDING_SITES = 32;

// Road bytes with the index and placement of the height grid; not 0 is road.
struct RoadGrid {
    uint8_t bytes[HEIGHT_GRID_BYTES];
};
extern RoadGrid TerrainRoads;

// Grid points with a road byte anywhere in their 3 x 3 neighbourhood (points 1 to
// 511 on each axis), set by LoadRAWRoadmap.
extern int32_t RoadTileCount;

// The places the road map flattens, as the world has placed them: the two team
// bases and the environment buildings with their kind bytes.
struct RoadmapSite {
    Vec3 position;
    uint8_t kind;
};
struct RoadmapSites {
    Vec3 bases[2];
    RoadmapSite buildings[ROADMAP_BUILDING_SITES];
};

// The flattening radius of an environment building of the given kind.
float EnvironmentBuildingRadius(uint8_t kind);

// Reads the road map at the game path, flattens around the sites, smooths, and
// counts the road tiles. A missing or short file is reported, leaves the roads
// and the heights as they are and the count at 0.
void LoadRAWRoadmap(const char* path, const RoadmapSites& sites);

// The road quads on the current heights: six vertices per road cell (cells 1 to
// 510), in the vertex order C, A, B, B, D, C. Its size is what gets drawn.
extern std::vector<TerrainVertex> RoadVertices;

// The road quads on the device (managed pool, survives a reset), sized by the
// vertices written; null when there are none or no device.
extern gfx::VertexBuffer* RoadVertexBuffer;

// Rebuilds RoadVertices and the road vertex buffer from the road bytes and the heights.
void GenerateRoadGeometry();
// Empties RoadVertices and releases the road vertex buffer.
void ReleaseRoadGeometry();
// Triangles of the road draw: the vertices written, three per triangle.
int32_t RoadTriangleCount();
// Binds the road buffer with no index buffer and draws its triangles from vertex 0.
void DrawRoadGeometry(gfx::Device* device);
