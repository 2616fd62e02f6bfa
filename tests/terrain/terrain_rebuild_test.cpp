// The rebuild after a change of some heights: what it leaves on the device and in
// the terrain's tables is, byte for byte, what a whole rebuild leaves.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "city/walkability.h"
#include "terrain/terrain_device_fixture.h"

namespace {

// Everything the terrain build derives from the heights.
struct TerrainSnapshot {
    // The raw vectors hold plain bytes so that two builds compare byte for byte. `roads` stays
    // empty when no road vertex buffer exists.
    std::vector<uint8_t> chunkVertices, chunkIndices, heightmap, grass, walkability, roads;
    std::vector<int32_t> triangles;
};

void Append(std::vector<uint8_t>* out, const void* data, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + bytes);
}

// Works for vertex and index buffers alike. It returns void because the ASSERT macros leave the
// function with a bare return. After a failed check nothing is appended, so the snapshot comes out
// shorter while the caller carries on.
template <class Buffer>
void AppendBuffer(std::vector<uint8_t>* out, Buffer* buffer, size_t bytes) {
    void* data = nullptr;
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Lock(0, 0, &data, gfx::kLockReadOnly), gfx::kOk);
    Append(out, data, bytes);
    buffer->Unlock();
}

TerrainSnapshot Snapshot() {
    TerrainSnapshot s;
    for (const TerrainChunk& chunk : g_terrain.chunks) {
        AppendBuffer(&s.chunkVertices, chunk.vertexBuffer, TERRAIN_CHUNK_VERTICES * sizeof(TerrainVertex));
        AppendBuffer(&s.chunkIndices, chunk.indexBuffer, TERRAIN_CHUNK_INDICES * sizeof(uint16_t));
        s.triangles.push_back(chunk.triangleCount);
    }
    gfx::Texture* texture = g_terrain.heightmapTexture.GetFlat();
    EXPECT_NE(texture, nullptr);
    gfx::LockedRect locked{};
    // EXPECT_NE does not stop the function, so the pointer is tested again before it is used.
    if (texture && texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly) == gfx::kOk) {
        // Rows are copied one at a time because the pitch may exceed the width of a row. Copying
        // the padding too would compare bytes that no build has written.
        for (int row = 0; row < HEIGHTMAP_PICTURE_SIZE; ++row)
            Append(&s.heightmap, static_cast<uint8_t*>(locked.bits) + size_t(row) * size_t(locked.pitch),
                   HEIGHTMAP_PICTURE_SIZE * 4);
        texture->UnlockRect(0);
    }
    Append(&s.grass, g_terrain.grassMap, sizeof g_terrain.grassMap);
    Append(&s.walkability, CityWalkability->cells, sizeof CityWalkability->cells);
    if (RoadVertexBuffer) AppendBuffer(&s.roads, RoadVertexBuffer, RoadVertices.size() * sizeof(TerrainVertex));
    return s;
}

class TerrainRebuild : public TerrainDeviceFixture {
protected:
    void SetUp() override {
        TerrainDeviceFixture::SetUp();
        std::memset(table.cells, 0, sizeof table.cells);
        CityWalkability = &table;
        // One in one: the grass draw is certain, so two builds can agree.
        MapSettings.grassDensity = 1;
        g_terrain.teamBases[0] = g_terrain.teamBases[1] = {9000.0f, 0.0f, 9000.0f};
        // The terrain is global, so an earlier test could leave a pending region or chunks marked
        // as built. Clearing both makes the first BuildTerrain of each test a whole one.
        g_terrain.staleRegion = TerrainRegion{};
        ClearTerrainChunkFlags();
    }
    void TearDown() override {
        // The global points into this fixture object, so it has to be cleared before the object
        // goes away.
        CityWalkability = nullptr;
        TerrainDeviceFixture::TearDown();
    }
    WalkabilityTable table;
};

// Rolling ground around the grass and walkability thresholds, with a few blocked points.
void RollingGround() {
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j)
            g_engine.m_heightGrid.heights[i * HEIGHT_GRID_SIZE + j] = uint8_t(40 + (i * 7 + j * 3) % 50);
}

// A change of the heights in a square, as a brush makes it, marked as such.
void Stroke(int x0, int z0, int x1, int z1, int delta) {
    // Both ends of the square are included, here and in the mark below, so a stroke from 64 to 64
    // changes one point.
    for (int i = x0; i <= x1; ++i)
        for (int j = z0; j <= z1; ++j) {
            uint8_t& h = g_engine.m_heightGrid.heights[i * HEIGHT_GRID_SIZE + j];
            // The factor runs from 1 to 3, so neighbours change by different amounts and slopes
            // change as well as levels. For example, point (64, 64) starts at 80, and a delta of
            // 30 with factor 3 makes it 170. The remainder keeps the sign in C++, so abs brings a
            // negative result back into the range of a byte.
            h = uint8_t(std::abs((int(h) + delta * ((i + j) % 3 + 1)) % 256));
        }
    MarkTerrainPointsStale(x0, z0, x1, z1);
}

void ExpectSame(const TerrainSnapshot& a, const TerrainSnapshot& b, const char* what) {
    // The large vectors are compared inside EXPECT_TRUE, so a failure prints the label and not
    // their contents.
    EXPECT_TRUE(a.chunkVertices == b.chunkVertices) << what;
    EXPECT_TRUE(a.chunkIndices == b.chunkIndices) << what;
    EXPECT_EQ(a.triangles, b.triangles) << what;
    EXPECT_TRUE(a.heightmap == b.heightmap) << what;
    EXPECT_TRUE(a.grass == b.grass) << what;
    EXPECT_TRUE(a.walkability == b.walkability) << what;
    EXPECT_TRUE(a.roads == b.roads) << what;
}

TEST_F(TerrainRebuild, AStrokeRebuildsToWhatAWholeRebuildGives) {
    RollingGround();
    // This cell and the road below both lie inside the stroke from (245, 195) to (305, 305), so
    // that case rebuilds ground with a road and a blocked point on it.
    table.cells[300 * WALKABILITY_SIZE + 300] = BLOCKED;
    std::vector<uint8_t> roads(HEIGHT_GRID_BYTES, 0);
    for (int j = 200; j < 220; ++j) roads[250 * HEIGHT_GRID_SIZE + j] = 1;
    RoadmapSites far{};
    far.bases[0] = far.bases[1] = {9000.0f, 0.0f, 9000.0f};
    for (RoadmapSite& building : far.buildings) building.position = {9000.0f, 0.0f, 9000.0f};
    LoadRAWRoadmap(WriteBytes("roads.raw", roads).c_str(), far);
    BuildTerrain();
    ASSERT_NE(g_terrain.heightmapTexture.GetFlat(), nullptr);

    struct Case {
        const char* what;
        int x0, z0, x1, z1, delta;
    };
    // The cases run on one terrain without a reset, so each stroke works on the heights left by
    // those before it.
    const Case cases[] = {
        {"inside one chunk", 40, 40, 50, 50, 9},          {"across four chunks", 60, 90, 70, 100, -7},
        {"on a chunk's first point", 64, 64, 64, 64, 30}, {"the grid's low corner", 0, 0, 3, 3, 11},
        {"the grid's far edge", 505, 500, 512, 512, 13},  {"over a road and a blocked point", 245, 195, 305, 305, 5},
        {"the widest brush", 240, 240, 272, 272, -3},
    };
    for (const Case& c : cases) {
        // The count is taken before the stroke and must be the same after the rebuild, which shows
        // that no buffer of this size was created again.
        const int created = Rec()->CountCalls("CreateVertexBuffer 60984");
        Stroke(c.x0, c.z0, c.x1, c.z1, c.delta);
        ASSERT_EQ(g_terrain.staleRegion.pending, 1);
        // Set by hand so that the rebuild has something to clear.
        g_terrain.minimapReady = 1;
        BuildTerrain();
        EXPECT_EQ(g_terrain.staleRegion.pending, 0);
        EXPECT_EQ(g_terrain.minimapReady, 0) << c.what;  // the scene draws the minimap and water again
        EXPECT_EQ(Rec()->CountCalls("CreateVertexBuffer 60984"), created) << c.what;
        // The partial result has to be copied before the flags are cleared, because the second
        // build writes over the same buffers and tables. The heights do not change in between, so
        // any difference comes from the way of rebuilding.
        const TerrainSnapshot partial = Snapshot();
        ClearTerrainChunkFlags();
        BuildTerrain();
        ExpectSame(partial, Snapshot(), c.what);
    }
}

TEST_F(TerrainRebuild, MarksGrowToCoverEveryChangeAndWaitForABuiltTerrain) {
    RollingGround();
    // Marks before the first build are taken up by it.
    MarkTerrainPointsStale(10, 10, 12, 12);
    BuildTerrain();
    EXPECT_EQ(g_terrain.staleRegion.pending, 0);

    // Two strokes before one draw: the region holds both, clipped to the grid.
    Stroke(100, 300, 110, 310, 4);
    Stroke(400, 20, 420, 30, -6);
    MarkTerrainPointsStale(-5, 500, 3, 600);
    // In x the marks span 100 to 110, 400 to 420 and -5 to 3, which gives 0 to 420 after clipping.
    // In z they span 300 to 310, 20 to 30 and 500 to 600, which gives 20 up to the last grid
    // point.
    const TerrainRegion r = g_terrain.staleRegion;
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.z0, 20);
    EXPECT_EQ(r.x1, 420);
    EXPECT_EQ(r.z1, HEIGHT_GRID_CELLS);
    MarkTerrainPointsStale(9, 9, 8, 8);  // an empty square changes nothing
    EXPECT_EQ(g_terrain.staleRegion.x0, 0);
    BuildTerrain();
    const TerrainSnapshot partial = Snapshot();
    ClearTerrainChunkFlags();
    BuildTerrain();
    ExpectSame(partial, Snapshot(), "two strokes");
}

}  // namespace
