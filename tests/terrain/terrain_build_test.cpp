// Chunk geometry, the lazy rebuild, the chunk and road draws and the grass map.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "city/city_links.h"
#include "terrain/terrain_device_fixture.h"

namespace {

using TerrainBuild = TerrainDeviceFixture;

// Both vectors start at full chunk size because FillTerrainChunk writes through bare pointers and
// is told no length.
struct ChunkData {
    std::vector<TerrainVertex> vertices = std::vector<TerrainVertex>(TERRAIN_CHUNK_VERTICES);
    std::vector<uint16_t> indices = std::vector<uint16_t>(TERRAIN_CHUNK_INDICES);
    int32_t triangles = 0;
};

ChunkData BuildChunk(int cx, int cz) {
    ChunkData chunk;
    chunk.triangles = FillTerrainChunk(cx, cz, chunk.vertices.data(), chunk.indices.data());
    return chunk;
}

// Vertices run along x within a row and the rows along z, so b is the major index here, while in
// the height grid it is x. The reference points into the chunk, which must outlive it.
const TerrainVertex& VertexAt(const ChunkData& chunk, int a, int b) { return chunk.vertices[b * 33 + a]; }

// A slope along x: height i / 2 at grid point (i, j), so 0 .. 255 at the far edge.
void SlopeAlongX() {
    // Halving keeps the slope inside a byte: point 300 gets height 150. Without it the heights
    // would wrap to 0 at point 256.
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j)
            g_engine.m_heightGrid.heights[i * HEIGHT_GRID_SIZE + j] = uint8_t(i / 2 > 255 ? 255 : i / 2);
}

TEST_F(TerrainBuild, ChunkVerticesFollowTheGrid) {
    SlopeAlongX();
    struct Case {
        int cx, cz, a, b;
    };
    // The cases take both ends of a chunk's rows as well as inner points. Chunk (3, 7) with vertex
    // (5, 9) is grid point (101, 233), whose height is 101 / 2 = 50.
    const Case cases[] = {{0, 0, 0, 0}, {0, 0, 32, 32}, {3, 7, 5, 9}, {15, 15, 32, 32}, {15, 0, 31, 0}};
    for (const Case& c : cases) {
        ChunkData chunk = BuildChunk(c.cx, c.cz);
        const TerrainVertex& v = VertexAt(chunk, c.a, c.b);
        // A chunk steps by 32 cells but holds 33 points a side, so neighbours repeat their common
        // edge: a = 32 in chunk 0 and a = 0 in chunk 1 are both point 32.
        const int i = c.cx * 32 + c.a, j = c.cz * 32 + c.b;
        EXPECT_FLOAT_EQ(v.position[0], World(i)) << c.cx << "," << c.cz << " " << c.a << "," << c.b;
        EXPECT_FLOAT_EQ(v.position[1], float(Height(i, j)));
        EXPECT_FLOAT_EQ(v.position[2], World(j));
        // The first texture coordinates count points within the chunk and start again at 0 in the
        // next one. The second set is 0 on the ground; road vertices carry a cell number there.
        EXPECT_FLOAT_EQ(v.uv0[0], float(c.a));
        EXPECT_FLOAT_EQ(v.uv0[1], float(c.b));
        EXPECT_FLOAT_EQ(v.uv1[0], 0.0f);
        float length = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
        EXPECT_NEAR(length, 1.0f, 1e-4f);
    }
}

TEST_F(TerrainBuild, NormalsFaceUpAndAgainstTheSlope) {
    Fill(100);
    ChunkData flat = BuildChunk(4, 9);
    for (const TerrainVertex& v : flat.vertices) {
        ASSERT_FLOAT_EQ(v.normal[0], 0.0f);
        ASSERT_FLOAT_EQ(v.normal[1], 1.0f);
        ASSERT_FLOAT_EQ(v.normal[2], 0.0f);
    }
    // Rising by 1 every 8 units along x: the normal leans back towards -x.
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(i, j) = uint8_t(i);
    // Chunk (2, 2) covers points 64 to 96, so the byte heights have not wrapped, which they do at
    // 256. Vertex (8, 8) is point 72, with heights 71 and 73 on either side.
    ChunkData sloped = BuildChunk(2, 2);
    const TerrainVertex& v = VertexAt(sloped, 8, 8);
    // The normal of a rise of 1 over 8 units is (-1, 8, 0) divided by sqrt(65), about (-0.124,
    // 0.992, 0).
    const float expected = 1.0f / std::sqrt(1.0f + 64.0f);
    EXPECT_NEAR(v.normal[0], -expected, 1e-4f);
    EXPECT_NEAR(v.normal[1], 8.0f * expected, 1e-4f);
    EXPECT_NEAR(v.normal[2], 0.0f, 1e-4f);
}

TEST_F(TerrainBuild, ChunkIndicesCoverEveryCellWithinTheVertices) {
    ChunkData chunk = BuildChunk(15, 15);
    EXPECT_EQ(chunk.triangles, TERRAIN_CHUNK_TRIANGLES);
    // Adding 33 moves one row along z and adding 1 moves one point along x. Each cell is split
    // along the diagonal between those two corners, which both its triangles share.
    const uint16_t first[6] = {0, 33, 1, 33, 34, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(chunk.indices[k], first[k]);
    // The last cell (31, 31): s = 31 * 33 + 31.
    const uint16_t s = 31 * 33 + 31;
    // Here s is 1054, so s + 34 = 1088 is the last of the 33 * 33 = 1089 vertices.
    const uint16_t last[6] = {
        s, uint16_t(s + 33), uint16_t(s + 1), uint16_t(s + 33), uint16_t(s + 34), uint16_t(s + 1)};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(chunk.indices[TERRAIN_CHUNK_INDICES - 6 + k], last[k]);
    // Vertices 0 and 1088 belong to one triangle each and inner ones to six, so a count of 0 means
    // a hole in the mesh.
    std::vector<int> uses(TERRAIN_CHUNK_VERTICES, 0);
    for (uint16_t index : chunk.indices) {
        ASSERT_LT(index, TERRAIN_CHUNK_VERTICES);
        ++uses[index];
    }
    // Vertex (32, 32) is only a far corner; every vertex is used by some cell.
    for (int k = 0; k < TERRAIN_CHUNK_VERTICES; ++k) EXPECT_GT(uses[k], 0) << k;
}

TEST_F(TerrainBuild, TheFarEdgeRepeatsTheLastHeightForItsNormals) {
    Fill(50);
    for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(512, j) = 50;
    ChunkData chunk = BuildChunk(15, 15);
    // The edge vertices have no grid point beyond them. If that neighbour counted as height 0, the
    // normal would tilt and its y would fall below 1 on this flat ground.
    for (int b = 0; b <= 32; ++b) {
        const TerrainVertex& edge = VertexAt(chunk, 32, b);
        EXPECT_FLOAT_EQ(edge.position[0], World(512));
        EXPECT_FLOAT_EQ(edge.normal[1], 1.0f) << b;
        // Normalising a zero-length tangent would give NaN, so being finite is what is asked here.
        for (float t : edge.tangent) EXPECT_TRUE(std::isfinite(t));
    }
}

TEST_F(TerrainBuild, BuildFillsEveryChunkOnTheDeviceOnce) {
    SlopeAlongX();
    BuildTerrain();
    // The sizes are in the recorded text: 1089 vertices of 56 bytes make 60984, and 32 * 32 * 6
    // indices of 2 bytes make 12288.
    EXPECT_EQ(Rec()->CountCalls("CreateVertexBuffer 60984"), TERRAIN_CHUNK_COUNT);
    EXPECT_EQ(Rec()->CountCalls("CreateIndexBuffer 12288"), TERRAIN_CHUNK_COUNT);
    // A count of exactly 1 also needs the environment buffers to differ in size, since two equal
    // ones would be counted together.
    for (int b = 0; b < ENVIRONMENT_BUFFER_COUNT; ++b)
        EXPECT_EQ(
            Rec()->CountCalls(("CreateVertexBuffer " + std::to_string(EnvironmentBufferVertices[b] * 56)).c_str()), 1);
    for (int index = 0; index < TERRAIN_CHUNK_COUNT; ++index) {
        EXPECT_EQ(g_terrain.chunkBuilt[index], TERRAIN_CHUNK_CURRENT);
        EXPECT_EQ(g_terrain.chunks[index].triangleCount, TERRAIN_CHUNK_TRIANGLES);
    }
    // What chunk 37 holds on the device is what its fill computes.
    ChunkData expected = BuildChunk(37 / 16, 37 % 16);
    void* data = nullptr;
    // Chunks are stored 16 to each cx, so 37 is chunk (2, 5). The bytes can be compared directly
    // because the same fill code ran on heights that have not changed since.
    ASSERT_EQ(g_terrain.chunks[37].vertexBuffer->Lock(0, 0, &data, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(std::memcmp(data, expected.vertices.data(), TERRAIN_CHUNK_VERTICES * sizeof(TerrainVertex)), 0);
    g_terrain.chunks[37].vertexBuffer->Unlock();
    ASSERT_EQ(g_terrain.chunks[37].indexBuffer->Lock(0, 0, &data, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(std::memcmp(data, expected.indices.data(), TERRAIN_CHUNK_INDICES * sizeof(uint16_t)), 0);
    g_terrain.chunks[37].indexBuffer->Unlock();
    EXPECT_EQ(g_terrain.minimapReady, 0);

    // Only the first flag starts a rebuild, and then everything is rebuilt.
    const int created = Rec()->CountCalls("CreateVertexBuffer");
    // Flag 0 is still current, so the cleared flag 5 goes unnoticed and no buffer is created.
    g_terrain.chunkBuilt[5] = 0;
    BuildTerrain();
    EXPECT_EQ(Rec()->CountCalls("CreateVertexBuffer"), created);
    // The services have to be installed before they are called through CityServices. Clearing the
    // flags through them includes the first one, so the next build creates a full second set of
    // buffers.
    InstallTerrainServices();
    CityServices.clearTerrainChunkFlags();
    CityServices.buildTerrain();
    EXPECT_EQ(Rec()->CountCalls("CreateVertexBuffer 60984"), 2 * TERRAIN_CHUNK_COUNT);
    EXPECT_EQ(g_terrain.chunkBuilt[5], TERRAIN_CHUNK_CURRENT);
}

TEST_F(TerrainBuild, TexturesAndEnvironmentModelsFollowTheMapSettings) {
    struct Case {
        int theme;
        float quality;
        int slot;
        const char* path;
    };
    // Quality picks the folder: 0 gives lod5, 1 gives lod2 and 2 gives lod1, while 3 falls back to
    // lod5. The theme picks the file for a slot, so the same slot can hold grass or snow.
    const Case cases[] = {
        {0, 0.0f, TERRAIN_GROUND_COLOUR, "data\\textures\\lod5\\Grass_moss_c.tga"},
        {0, 1.0f, TERRAIN_SECOND_NORMAL, "data\\textures\\lod2\\Sand_Ripple_n.tga"},
        {1, 2.0f, TERRAIN_GROUND_SPECULAR, "data\\textures\\lod1\\Snow_Tile_s.tga"},
        {2, 3.0f, TERRAIN_ROAD_COLOUR, "data\\textures\\lod5\\Road_Tile2_c.tga"},
        {3, 1.0f, TERRAIN_THIRD_COLOUR, "data\\textures\\lod2\\Rock_Tile_c.tga"},
        {3, 1.0f, TERRAIN_ROAD_SPECULAR, "data\\textures\\lod2\\Road_Tile1_s.tga"},
    };
    char path[256];
    for (const Case& c : cases) {
        TerrainTexturePath(c.theme, c.quality, c.slot, path, sizeof path);
        EXPECT_STREQ(path, c.path) << c.theme << " " << c.slot;
    }
    EXPECT_STREQ(TerrainBackgroundPath(2), "data\\textures\\environment\\desertbackground.tga");
    EXPECT_STREQ(TerrainBackgroundPath(1), "data\\textures\\environment\\mountainbackground.tga");
    EXPECT_STREQ(TerrainBackgroundPath(7), "data\\textures\\environment\\hillsbackground.tga");
    // The model slots are fixed positions, not kinds of object: this set has a wire fence in the
    // tree slot and a tank obstacle in the rock slot.
    const FoliageFiles& wasteland = FoliageFilesFor(4);
    EXPECT_STREQ(wasteland.models[ENVIRONMENT_MODEL_TREE], "data\\models\\Environment_BarbedWireFence.ms3d");
    EXPECT_STREQ(wasteland.models[ENVIRONMENT_MODEL_ROCK], "data\\models\\Environment_TankHedgehog.ms3d");
    EXPECT_STREQ(FoliageFilesFor(0).imposter, "data\\textures\\lod2\\Desert_Tree_Imposter.tga");
}

// Bases and buildings well outside the world, so the road map alone makes roads.
RoadmapSites FarSites() {
    RoadmapSites sites{};
    sites.bases[0] = sites.bases[1] = {9000.0f, 0.0f, 9000.0f};
    // The kind stays 0, which EnvironmentBuildingRadius maps to 50 units, far too short to reach
    // the grid from here.
    for (RoadmapSite& building : sites.buildings) building.position = {9000.0f, 0.0f, 9000.0f};
    return sites;
}

// Counts the chunk draws of one terrain pass.
int ChunkDraws(gfx::RecordingDevice* rec) {
    // The numbers include the 1089 vertices and 2048 triangles of a full chunk. The count covers
    // everything recorded since the list was last cleared, so clear it before measuring a further
    // pass.
    return rec->CountCalls("DrawIndexedPrimitive TriangleList 0 0 1089 0 2048");
}

TEST_F(TerrainBuild, DrawsChunksInViewAndRoadsOnlyInTheMainPass) {
    LoadTestEffect();
    Fill(100);
    std::vector<uint8_t> roads(HEIGHT_GRID_BYTES, 0);
    roads[100 * HEIGHT_GRID_SIZE + 100] = 1;
    const RoadmapSites far = FarSites();
    LoadRAWRoadmap(WriteBytes("roads.raw", roads).c_str(), far);
    ConsoleVariables[GV_O_TERRAIN_QUALITY].value = 1.0f;
    const gfx::Matrix identity = gfx::MatrixIdentity();

    // Neither BuildTerrain nor GenerateRoadGeometry is called here, so this first pass has to
    // build chunks and road before it can draw them. The 18 triangles come from the single road
    // byte.
    RenderTerrain(false, false, identity);
    EXPECT_EQ(ChunkDraws(Rec()), TERRAIN_CHUNK_COUNT);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList 0 18"), 1);
    EXPECT_STREQ(g_terrain.effect->GetCurrentTechnique(), "RoadNormalMappingDirectionalLighting");
    EXPECT_GE(Rec()->CountCalls("SetStreamSource 0"), TERRAIN_CHUNK_COUNT + 1);

    // Away from the camera's cross only chunks that pass the view test are drawn.
    g_terrain.isPointInView = [](const Vec3&, float, float) { return false; };
    g_engine.m_camPos[0] = g_engine.m_camPos[2] = 2052.0f;  // negated: the camera stands at grid point (0, 0)
    Rec()->calls.clear();
    RenderTerrain(true, false, identity);
    // Two rows and two columns of 16 chunks cross in 4 chunks that must not be counted twice: 32 +
    // 32 - 4 = 60.
    EXPECT_EQ(ChunkDraws(Rec()), 2 * 16 + 2 * 16 - 4);
    // Chunks are recorded as DrawIndexedPrimitive, which does not contain this text, so the zero
    // speaks for the road alone.
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive"), 0);

    struct Case {
        bool post;
        float quality;
        const char* technique;
    };
    // The technique left on the effect is the last one used. Roads follow the chunks in the main
    // pass, so a road technique remains there; the post pass leaves the terrain's own.
    const Case cases[] = {{true, 1.0f, "TerrainNormalMappingDirectionalLighting_Post"},
                          {false, 0.0f, "RoadNormalMappingDirectionalLightingLow"},
                          {false, 2.0f, "RoadNormalMappingDirectionalLighting"}};
    for (const Case& c : cases) {
        ConsoleVariables[GV_O_TERRAIN_QUALITY].value = c.quality;
        RenderTerrain(false, c.post, identity);
        EXPECT_STREQ(g_terrain.effect->GetCurrentTechnique(), c.technique);
    }
    // The view test is global, and later tests would lose chunks to it.
    g_terrain.isPointInView = nullptr;
}

TEST_F(TerrainBuild, RoadDrawCoversExactlyTheVerticesWritten) {
    Fill(100);
    // Roads along the far border count tiles for which no quad is written.
    std::vector<uint8_t> roads(HEIGHT_GRID_BYTES, 0);
    for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) roads[511 * HEIGHT_GRID_SIZE + j] = 1;
    roads[200 * HEIGHT_GRID_SIZE + 300] = 1;
    const RoadmapSites far = FarSites();
    LoadRAWRoadmap(WriteBytes("roads.raw", roads).c_str(), far);
    GenerateRoadGeometry();
    ASSERT_NE(RoadVertexBuffer, nullptr);
    // The two numbers must disagree, or the checks below could not tell which one sizes the buffer
    // and the draw. One border byte alone counts 6 tiles, which would be 36 vertices, but writes
    // 18.
    ASSERT_GT(RoadTileCount * 6, int32_t(RoadVertices.size()));
    EXPECT_EQ(RoadVertexBuffer->GetLength(), RoadVertices.size() * sizeof(TerrainVertex));
    void* data = nullptr;
    ASSERT_EQ(RoadVertexBuffer->Lock(0, 0, &data, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(std::memcmp(data, RoadVertices.data(), RoadVertices.size() * sizeof(TerrainVertex)), 0);
    RoadVertexBuffer->Unlock();

    Rec()->calls.clear();
    DrawRoadGeometry(device);
    const std::string draw = "DrawPrimitive TriangleList 0 " + std::to_string(RoadVertices.size() / 3);
    EXPECT_EQ(Rec()->CountCalls(draw.c_str()), 1);
    EXPECT_EQ(Rec()->CountCalls("SetIndices"), 1);
    EXPECT_EQ(Rec()->CountCalls("SetStreamSource 0"), 1);

    // No roads: no buffer and no draw.
    std::vector<uint8_t> none(HEIGHT_GRID_BYTES, 0);
    // The earlier road left a vertex buffer behind, so this shows that generating from an empty
    // map also drops the old one.
    LoadRAWRoadmap(WriteBytes("none.raw", none).c_str(), far);
    GenerateRoadGeometry();
    EXPECT_EQ(RoadVertexBuffer, nullptr);
    Rec()->calls.clear();
    DrawRoadGeometry(device);
    // The short text matches indexed and plain draws alike.
    EXPECT_EQ(Rec()->CountCalls("Draw"), 0);
}

TEST_F(TerrainBuild, GrassGrowsOnHighLevelGroundAwayFromBasesAndRoads) {
    Fill(100);
    g_terrain.teamBases[0] = {0.0f, 100.0f, 0.0f};
    g_terrain.teamBases[1] = {9000.0f, 100.0f, 9000.0f};
    TerrainRoads = RoadGrid{};
    // Writing the grid directly marks this one point, without the widening to 3 x 3 that loading a
    // file brings.
    TerrainRoads.bytes[400 * HEIGHT_GRID_SIZE + 400] = 1;

    MapSettings.grassDensity = 0;
    // Filling the map with ones first shows that density 0 clears it and does not merely skip the
    // work.
    std::memset(g_terrain.grassMap, 1, sizeof g_terrain.grassMap);
    GenerateGrassMap();
    for (uint8_t patch : g_terrain.grassMap) ASSERT_EQ(patch, 0);

    MapSettings.grassDensity = 1;
    GenerateGrassMap();
    // Reads the global map at each call, so it sees the result of the latest GenerateGrassMap.
    auto patch = [](int i, int j) { return g_terrain.grassMap[i * GRASS_MAP_SIZE + j]; };
    EXPECT_EQ(patch(100, 100), 1);
    EXPECT_EQ(patch(256, 256), 0);       // at the base
    EXPECT_EQ(patch(400, 400), 0);       // a road
    EXPECT_EQ(patch(256 + 28, 256), 1);  // (28 * 8 + 4) = 228 from the base

    // The density is still 1 and the ground still level, so height alone makes the difference at a
    // patch that grew grass at 100.
    Fill(50);  // too low
    GenerateGrassMap();
    EXPECT_EQ(patch(100, 100), 0);
}

// Paints flat green, which is enough because the test looks at recorded calls and device state and
// reads no pixels.
inline const char kMinimapTestEffect[] = R"(
param float4x4 gWVP
technique RenderTerrainMinimap
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    void main() { gl_Position = gWVP * vec4(inPosition, 1.0); }
    >>>
    fragment
    <<<
    void main() { outColor = vec4(0.0, 1.0, 0.0, 1.0); }
    >>>
  end
end
)";

TEST_F(TerrainBuild, MinimapDrawsOneQuadIntoTheTargetAndRestoresTheDevice) {
    gfx::Texture* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(256, 256, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default, &target),
        gfx::kOk);
    char* errors = nullptr;
    // The length leaves out the terminating zero that sizeof counts.
    ASSERT_EQ(device->CreateEffect(kMinimapTestEffect, sizeof kMinimapTestEffect - 1, "minimap",
                                   &g_terrain.minimapEffect, &errors),
              gfx::kOk);
    // GetRenderTarget hands out a reference to the surface, so both this one and the one fetched
    // afterwards are released at the end.
    gfx::Surface* before = nullptr;
    device->GetRenderTarget(0, &before);
    gfx::Viewport viewport{};
    device->GetViewport(&viewport);
    g_terrain.minimapReady = 0;

    // Without a target nothing is drawn and the flag stays 0, so the counts below belong to the
    // second call alone.
    GenerateTerrainMinimap(nullptr);
    EXPECT_EQ(g_terrain.minimapReady, 0);
    GenerateTerrainMinimap(target);
    EXPECT_EQ(g_terrain.minimapReady, 1);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList 0 2"), 1);
    // One call sets the minimap target and the other puts the previous one back.
    EXPECT_EQ(Rec()->CountCalls("SetRenderTarget 0"), 2);
    gfx::Surface* after = nullptr;
    device->GetRenderTarget(0, &after);
    EXPECT_EQ(after, before);
    gfx::Viewport restored{};
    device->GetViewport(&restored);
    EXPECT_EQ(restored.width, viewport.width);
    EXPECT_EQ(restored.height, viewport.height);
    // The lighting values are shared with the normal terrain pass, so the camera region must hold
    // its default again afterwards.
    EXPECT_FLOAT_EQ(g_terrain.lighting.cameraRegion[2], TerrainLighting{}.cameraRegion[2]);
    if (after) after->Release();
    if (before) before->Release();
    g_terrain.minimapEffect->Release();
    // Cleared because g_terrain outlives the test and would otherwise keep a pointer to a released
    // effect.
    g_terrain.minimapEffect = nullptr;
    target->Release();
}

}  // namespace
