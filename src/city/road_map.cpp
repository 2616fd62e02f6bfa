/*
 * Shapes the terrain around roads and builds the road mesh that lies on it. LoadRAWRoadmap reads
 * the road grid, levels the ground at bases and buildings and smooths it under the roads, changing
 * the shared height grid in place, so the heights must be loaded before it runs.
 * GenerateRoadGeometry then reads both grids, writes two triangles for each cell near a road and
 * uploads them for DrawRoadGeometry. It must come after the heights are final, because the
 * vertices copy them.
 */
#include "city/road_map.h"

#include <cstdio>
#include <cstring>

#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/geometry_triangles.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "base/map_script.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"

RoadGrid TerrainRoads;
// Grid points with a road on or beside them, counted on load. It sizes the vertex list and feeds
// the messages; what is drawn follows from RoadVertices.
int32_t RoadTileCount = 0;
std::vector<TerrainVertex> RoadVertices;
gfx::VertexBuffer* RoadVertexBuffer = nullptr;

namespace {

constexpr float BASE_FLATTEN_RADIUS = 230.0f;
// Smaller than the flattening radius, so a level rim 20 units wide surrounds the road surface of a
// base.
constexpr float BASE_ROAD_RADIUS = 210.0f;
constexpr float BUILDING_ROAD_MARGIN = 20.0f;
// The last point with neighbours on all sides; the 3 by 3 loops below depend on staying between 1
// and this.
constexpr int LAST_INNER_POINT = HEIGHT_GRID_SIZE - 2;  // 511

// Rows run along world x and columns along world z.
int Index(int r, int c) { return r * HEIGHT_GRID_SIZE + c; }

// Has no bounds check: both arguments must lie between 1 and LAST_INNER_POINT.
bool RoadNear(int r, int c) {
    for (int a = r - 1; a <= r + 1; ++a) {
        for (int b = c - 1; b <= c + 1; ++b) {
            if (TerrainRoads.bytes[Index(a, b)] != 0) return true;
        }
    }
    return false;
}

// A world height as a grid byte, truncated and kept within 0 .. 255.
uint8_t HeightByte(float y) {
    // The negated test also sends NaN to 0.
    if (!(y > 0.0f)) return 0;
    if (y >= 255.0f) return 255;
    return uint8_t(y);
}

float HorizontalDistance(float x, float z, const Vec3& to) { return GetDistance(x, 0.0f, z, to.x, 0.0f, to.z); }

// Nine bytes add up to at most 2295, so the sum needs an int, while a ninth of it always fits a
// byte again.
int NineSum(const uint8_t* grid, int r, int c) {
    int sum = 0;
    for (int a = r - 1; a <= r + 1; ++a) {
        for (int b = c - 1; b <= c + 1; ++b) sum += grid[Index(a, b)];
    }
    return sum;
}

// Marks each levelled point in flattened so that LoadRAWRoadmap does not average it as road. Later
// writes win: the second base over the first, buildings over bases, and later buildings over
// earlier ones.
void FlattenAroundSites(const RoadmapSites& sites, std::vector<uint8_t>& flattened) {
    uint8_t* heights = g_heightGrid.heights;
    for (int r = 1; r <= LAST_INNER_POINT; ++r) {
        for (int c = 1; c <= LAST_INNER_POINT; ++c) {
            float x = HEIGHT_GRID_SPACING * float(r) + HEIGHT_GRID_ORIGIN;
            float z = HEIGHT_GRID_SPACING * float(c) + HEIGHT_GRID_ORIGIN;
            int k = Index(r, c);
            float d0 = HorizontalDistance(x, z, sites.bases[0]);
            float d1 = HorizontalDistance(x, z, sites.bases[1]);
            if (d0 < BASE_FLATTEN_RADIUS || d1 < BASE_FLATTEN_RADIUS) {
                if (d0 < BASE_ROAD_RADIUS) TerrainRoads.bytes[k] = ROAD_FLATTENED_CENTRE;
                if (d1 < BASE_ROAD_RADIUS) TerrainRoads.bytes[k] = ROAD_FLATTENED_CENTRE;
                if (d0 < BASE_FLATTEN_RADIUS) heights[k] = HeightByte(sites.bases[0].y);
                if (d1 < BASE_FLATTEN_RADIUS) heights[k] = HeightByte(sites.bases[1].y);
                flattened[k] = 1;
            }
            for (const RoadmapSite& building : sites.buildings) {
                float radius = EnvironmentBuildingRadius(building.kind);
                float d = HorizontalDistance(x, z, building.position);
                if (d < radius) {
                    // Kind 31 has radius 90, so ground is levelled within 90 units and marked as
                    // road within 70. Kind 32 has radius 16, which leaves -4, so it never gets a
                    // road mark.
                    if (d < radius - BUILDING_ROAD_MARGIN) TerrainRoads.bytes[k] = ROAD_FLATTENED_CENTRE;
                    flattened[k] = 1;
                    heights[k] = HeightByte(building.position.y);
                }
            }
        }
    }
}

Vec3 RoadPoint(int a, int b) {
    return {HEIGHT_GRID_SPACING * float(a) + HEIGHT_GRID_ORIGIN, float(g_heightGrid.heights[Index(a, b)]),
            HEIGHT_GRID_SPACING * float(b) + HEIGHT_GRID_ORIGIN};
}

// Appends one triangle of a road cell with its shared tangent.
void AppendRoadTriangle(const Vec3 corners[3], float scale, int i, int j) {
    Vec2 uv[3];
    // Texture coordinates come from world position, so the pattern runs on unbroken from cell to
    // cell. At scale 0.033 one texture unit spans about 30 world units.
    for (int k = 0; k < 3; ++k) uv[k] = {scale * corners[k].x, scale * corners[k].z};
    Vec3 faceNormal;
    TriangleNormal(&faceNormal, &corners[0], &corners[1], &corners[2]);
    Vec4 tangent;
    ComputeTangentBinormal(&corners[0], &corners[1], &corners[2], &uv[0], &uv[1], &uv[2], &faceNormal, &tangent);
    for (int k = 0; k < 3; ++k) {
        TerrainVertex vertex{};
        vertex.position[0] = corners[k].x;
        vertex.position[1] = corners[k].y;
        vertex.position[2] = corners[k].z;
        vertex.uv0[0] = uv[k].x;
        vertex.uv0[1] = uv[k].y;
        // The normal is asked for at each corner, so neighbouring cells agree where they meet,
        // while the tangent is shared by the triangle. Straight up is the starting value.
        Vec3 normal{0.0f, 1.0f, 0.0f};
        GetTerrainHeight(corners[k].x, corners[k].z, &normal);
        vertex.normal[0] = normal.x;
        vertex.normal[1] = normal.y;
        vertex.normal[2] = normal.z;
        vertex.tangent[0] = tangent.x;
        vertex.tangent[1] = tangent.y;
        vertex.tangent[2] = tangent.z;
        vertex.tangent[3] = tangent.w;
        // The second coordinate set carries the cell's grid indices, the same for all six of its
        // vertices.
        vertex.uv1[0] = float(i);
        vertex.uv1[1] = float(j);
        RoadVertices.push_back(vertex);
    }
}

}  // namespace

float EnvironmentBuildingRadius(uint8_t kind) {
    switch (kind) {
        case 30:
            return 40.0f;
        case 31:
            return 90.0f;
        case 32:
            return 16.0f;
        case 33:
            return 65.0f;
        case 34:
            return 20.0f;
        default:
            return 50.0f;
    }
}

void LoadRAWRoadmap(const char* path, const RoadmapSites& sites) {
    // Cleared before the read, so after a failed load GenerateRoadGeometry builds nothing. The
    // team bases are stored either way.
    RoadTileCount = 0;
    g_terrain.teamBases[0] = sites.bases[0];
    g_terrain.teamBases[1] = sites.bases[1];
    if (!ReadRawGridFile(path, "ROADMAP", TerrainRoads.bytes)) return;
    std::vector<uint8_t> flattened(HEIGHT_GRID_BYTES, 0);
    FlattenAroundSites(sites, flattened);

    uint8_t* heights = g_heightGrid.heights;
    // Averages are read from heights and written to this copy, so one road point's result does not
    // feed into the next one's average.
    std::vector<uint8_t> work(heights, heights + HEIGHT_GRID_BYTES);
    for (int r = 1; r <= LAST_INNER_POINT; ++r) {
        for (int c = 1; c <= LAST_INNER_POINT; ++c) {
            // Counts levelled points too, since they also get road triangles.
            if (RoadNear(r, c)) ++RoadTileCount;
            if (TerrainRoads.bytes[Index(r, c)] != 0 && !flattened[Index(r, c)]) {
                // Eight points at 10 and one at 19 sum to 99, so the whole 3 by 3 block is set to
                // 11. Where blocks overlap, the later point wins.
                uint8_t average = uint8_t(NineSum(heights, r, c) / 9);
                for (int a = r - 1; a <= r + 1; ++a) {
                    for (int b = c - 1; b <= c + 1; ++b) work[Index(a, b)] = average;
                }
            }
        }
    }
    // A second pass blurs the entire inner grid, not only the roads, which softens the steps left
    // by the blocks and the levelled sites. The outermost points keep their heights.
    for (int r = 1; r <= LAST_INNER_POINT; ++r) {
        for (int c = 1; c <= LAST_INNER_POINT; ++c) heights[Index(r, c)] = uint8_t(NineSum(work.data(), r, c) / 9);
    }
    ConsolePrint(&g_engineCore.m_console,
                 "CGameEngine::LoadRAWRoadmap[ Loaded road map : %s - %d road tiles (%d triangles) ]", path,
                 RoadTileCount, RoadTileCount * 2);
}

void ReleaseRoadGeometry() {
    RoadVertices.clear();
    // Clearing alone would keep the memory reserved.
    RoadVertices.shrink_to_fit();
    if (RoadVertexBuffer) RoadVertexBuffer->Release();
    RoadVertexBuffer = nullptr;
}

void DrawRoadGeometry(gfx::Device* device) {
    // The count comes from the vertices kept in memory, so they must stay there for as long as the
    // buffer is drawn.
    const int32_t triangles = RoadTriangleCount();
    if (!device || !RoadVertexBuffer || triangles <= 0) return;
    // The vertices are already in triangle order, with shared corners repeated, so no index buffer
    // is used.
    device->SetIndices(nullptr);
    device->SetStreamSource(0, RoadVertexBuffer, 0, sizeof(TerrainVertex));
    device->DrawPrimitive(gfx::Primitive::TriangleList, 0, triangles);
}

namespace {

// Copies the written vertices into a new managed buffer; on any failure no road is drawn.
void UploadRoadGeometry() {
    gfx::Device* device = g_direct3d.m_device;
    if (!device || RoadVertices.empty()) return;
    const uint32_t bytes = uint32_t(RoadVertices.size() * sizeof(TerrainVertex));
    if (gfx::Failed(
            device->CreateVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, &RoadVertexBuffer))) {
        RoadVertexBuffer = nullptr;
        ReportError("Unable to create road vertex buffer!");
        return;
    }
    void* data = nullptr;
    if (gfx::Failed(RoadVertexBuffer->Lock(0, 0, &data, 0))) {
        ReportError("Unable to lock road vertex buffer!");
        RoadVertexBuffer->Release();
        // The vertices stay in memory after a failure and RoadTriangleCount is still above 0; the
        // null buffer is what stops the drawing.
        RoadVertexBuffer = nullptr;
        return;
    }
    std::memcpy(data, RoadVertices.data(), bytes);
    RoadVertexBuffer->Unlock();
}

}  // namespace

int32_t RoadTriangleCount() { return int32_t(RoadVertices.size() / 3); }

void GenerateRoadGeometry() {
    ConsolePrint(&g_engineCore.m_console, "CGameEngine::[Generating Road Geometry (%d triangles) (%d verts)]",
                 RoadTileCount * 2, RoadTileCount * 6);
    // Comes before the early return, so a map without roads also drops the previous map's mesh.
    ReleaseRoadGeometry();
    if (RoadTileCount <= 0) {
        ConsolePrint(&g_engineCore.m_console, "CGameEngine::[NO ROAD GEOMETRY]");
        return;
    }
    ShowLoadingProgress("Processing...");
    ShowLoadingProgress("Generating Road Geometry");
    const float scale = MapSettings.theme == 2 ? 0.075f : 0.033f;
    // Six vertices for each counted point is enough, as the cells walked below are a subset of
    // those points, so the list does not grow while it is filled.
    RoadVertices.reserve(size_t(RoadTileCount) * 6);
    // Each quad also uses the points at i + 1 and j + 1, so cell 510 is the last one that stays on
    // inner points.
    for (int i = 1; i <= HEIGHT_GRID_CELLS - 2; ++i) {
        for (int j = 1; j <= HEIGHT_GRID_CELLS - 2; ++j) {
            if (!RoadNear(i, j)) continue;
            Vec3 a = RoadPoint(i, j), b = RoadPoint(i + 1, j), c = RoadPoint(i, j + 1), d = RoadPoint(i + 1, j + 1);
            // Both triangles run the same way round and share the edge from b to c, so they face
            // the same side.
            const Vec3 first[3] = {c, a, b};
            const Vec3 second[3] = {b, d, c};
            AppendRoadTriangle(first, scale, i, j);
            AppendRoadTriangle(second, scale, i, j);
        }
    }
    // The count covers points up to 511 but quads stop at cell 510: what is drawn
    // is what was written.
    ConsolePrint(&g_engineCore.m_console, "Generated Road VB - Final Vertex Count (%d) / Projected Count (%d) ",
                 int32_t(RoadVertices.size()), RoadTileCount * 6);
    UploadRoadGeometry();
}
