/*
 * Turns the height grid, the road bytes and the map settings into what the terrain is drawn from:
 * chunk vertex and index buffers, textures, models and a grass map. BuildTerrain is the main path:
 * InitTerrain releases and recreates the resources, then the roads, clouds, grass and vegetation
 * buffers are made and each chunk is filled through a scratch array. The chunkBuilt flags in
 * g_terrain steer it: while chunk 0 is current only a stale region is rebuilt, and clearing the
 * flags makes the next call a full build. A device reset releases the buffers and recreates them
 * empty, so a BuildTerrain call must follow to fill them.
 */
#include "city/terrain_build.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/geometry_triangles.h"
#include "base/log.h"
#include "base/map_script.h"
#include "base/package.h"
#include "city/city_links.h"
#include "city/lightmap.h"
#include "city/props.h"
#include "city/road_map.h"
#include "city/terrain.h"
#include "city/walkability.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "render/gpu_particles.h"
#include "render/grass_instancing.h"
#include "render/render_groups.h"
#include "render/volumetric_clouds.h"
#include "world/vegetation_table.h"

// Value-initialised, so pointers start null and flags and counts at 0; a release before the first
// build finds nothing to free.
TerrainState g_terrain{};

// Capacity in vertices of each environment buffer, in the same order as EnvironmentBufferNames:
// tree, rock, bush, foliage. CreateChunkBuffers sizes the device buffers from it.
const int32_t EnvironmentBufferVertices[ENVIRONMENT_BUFFER_COUNT] = {505000, 200000, 250000, 32500};

namespace {

constexpr int BACKGROUND_GROUP_VERTICES = 1600;
// The three grass limits are strict: a patch needs a height above 55, a normal y above 0.92 and
// more than 220 units to each team base.
constexpr float GRASS_MIN_HEIGHT = 55.0f;
constexpr float GRASS_MIN_UPRIGHT = 0.92f;
constexpr float GRASS_BASE_CLEARANCE = 220.0f;

const char* const EnvironmentBufferNames[ENVIRONMENT_BUFFER_COUNT] = {"tree", "rock", "bush", "foliage"};

// File name stems without suffix or folder; TerrainTexturePath adds both.
struct ThemeTextures {
    const char* layers[3];
    const char* road;
};

// Any theme other than 1, 2 or 3 gets the grassland set. The sets are static, so the returned
// reference stays valid.
const ThemeTextures& ThemeTexturesFor(int theme) {
    static const ThemeTextures snow{{"Snow_Tile", "shale", "Rock_Tile"}, "Road_Tile1"};
    static const ThemeTextures desert{{"desert_stones", "shale", "Rock_Tile"}, "Road_Tile2"};
    static const ThemeTextures wasteland{{"wasteland_tile", "shale", "Rock_Tile"}, "Road_Tile1"};
    static const ThemeTextures grassland{{"Grass_moss", "Sand_Ripple", "Rock_Tile"}, "Road_Tile1"};
    switch (theme) {
        case 1:
            return snow;
        case 2:
            return desert;
        case 3:
            return wasteland;
        default:
            return grassland;
    }
}

// Picks the number of the lod folder by exact comparison: quality 1 gives lod2, 2 gives lod1, and
// every other value, fractions included, gives lod5.
int TerrainTextureLevel(float quality) {
    if (quality == 1.0f) return 2;
    if (quality == 2.0f) return 1;
    return 5;
}

// Takes the pointer by reference and nulls it, so releasing twice does no harm. That happens
// around a reset, where ReleaseForReset runs and InitTerrain then releases again.
template <class T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Can be null; InitTerrain and BuildTerrain check for that before they use it.
gfx::Device* Device() { return g_direct3d.m_device; }

// Clamps only the upper end, so callers must not pass negative indices. Without the clamp j = 513
// would read the first byte of the next row, and i = 513 would read past the grid.
uint8_t GridHeight(int i, int j) {
    if (i > HEIGHT_GRID_CELLS) i = HEIGHT_GRID_CELLS;
    if (j > HEIGHT_GRID_CELLS) j = HEIGHT_GRID_CELLS;
    return g_heightGrid.heights[i * HEIGHT_GRID_SIZE + j];
}

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Creates the buffers without contents. They live in the default pool, which does not survive a
// device reset, so the reset steps release and recreate them. A buffer that fails is reported and
// left null, and the rest are still created.
void CreateChunkBuffers(gfx::Device* device) {
    ConsolePrint(&g_engineCore.m_console, "CGameEngine::[Creating Terrain Vertex Buffers [%ld verts / %ld KB]",
                 long(TERRAIN_CHUNK_VERTICES) * TERRAIN_CHUNK_COUNT,
                 long(TERRAIN_CHUNK_VERTICES) * TERRAIN_CHUNK_COUNT * long(sizeof(TerrainVertex)) / 1024);
    ConsolePrint(&g_engineCore.m_console, "CGameEngine::[Creating Terrain Index Buffers [%ld indices / %ld KB]",
                 long(TERRAIN_CHUNK_INDICES) * TERRAIN_CHUNK_COUNT,
                 long(TERRAIN_CHUNK_INDICES) * TERRAIN_CHUNK_COUNT * 2 / 1024);
    for (int k = 0; k < 3; ++k) {
        static const char* const titles[3] = {"Tree", "Rock", "Foliage"};
        static const int buffers[3] = {ENVIRONMENT_TREES, ENVIRONMENT_ROCKS, ENVIRONMENT_GRASS};
        long vertices = EnvironmentBufferVertices[buffers[k]];
        ConsolePrint(&g_engineCore.m_console, "CGameEngine::[Creating %s Vertex Buffer [%ld verts / %ld KB]", titles[k],
                     vertices, vertices * long(sizeof(TerrainVertex)) / 1024);
    }
    for (TerrainChunk& chunk : g_terrain.chunks) {
        if (gfx::Failed(device->CreateVertexBuffer(TERRAIN_CHUNK_VERTICES * sizeof(TerrainVertex), gfx::kUsageWriteOnly,
                                                   0, gfx::Pool::Default, &chunk.vertexBuffer))) {
            chunk.vertexBuffer = nullptr;
            ReportError("Unable to create terrain vertex buffer!");
        }
        if (gfx::Failed(device->CreateIndexBuffer(TERRAIN_CHUNK_INDICES * sizeof(uint16_t), gfx::kUsageWriteOnly,
                                                  gfx::Format::Index16, gfx::Pool::Default, &chunk.indexBuffer))) {
            chunk.indexBuffer = nullptr;
            ReportError("Unable to create terrain index buffer!");
        }
    }
    for (int b = 0; b < ENVIRONMENT_BUFFER_COUNT; ++b) {
        uint32_t bytes = uint32_t(EnvironmentBufferVertices[b]) * sizeof(TerrainVertex);
        if (gfx::Failed(device->CreateVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::Pool::Default,
                                                   &g_terrain.environment[b]))) {
            g_terrain.environment[b] = nullptr;
            ReportError("Unable to create %s vertex buffer!", EnvironmentBufferNames[b]);
        }
    }
}

// Theme and quality are read here, so a change to either shows only after the next InitTerrain.
void LoadTerrainTextures() {
    char path[256];
    for (int slot = 0; slot < TERRAIN_TEXTURE_COUNT; ++slot) {
        TerrainTexturePath(MapSettings.theme, ConsoleVariables[GV_O_TERRAIN_QUALITY].value, slot, path, sizeof path);
        CPackage::LoadTexture(path, &g_engineCore.m_package[0], &g_terrain.textures[slot], TEXTURE_FULL_MIP_CHAIN, 0);
    }
}

// InitTerrain runs this again on every full build and reset, so the texture of the previous group
// is cleared before its index is overwritten. The range check covers the case where no group has
// been made yet.
void CreateBackgroundGroup() {
    int& group = g_renderGroups.backgroundGroup;
    if (group >= 0 && group < g_renderGroupCount) g_renderGroupTable[group].colourTexture.Clear();
    // The sky fill adds the backdrop every frame, so the group is emptied every
    // frame like the fixed background row it replaces; a static group would keep
    // each frame's copy until the next refill and overflow.
    group = CreateRenderGroup(TerrainBackgroundPath(MapSettings.theme), &g_engineCore, BACKGROUND_GROUP_VERTICES, 1, 1);
}

// Replaces the models on every InitTerrain, so a pointer to an old model must not be kept across
// that call. ReleaseTerrainBuffers leaves the models alone; they are freed here or in
// ShutdownTerrain.
void LoadEnvironmentModels() {
    g_terrain.treeImposter.Clear();
    const FoliageFiles& files = FoliageFilesFor(MapSettings.foliageType);
    CPackage::LoadTexture(files.imposter, &g_engineCore.m_package[0], &g_terrain.treeImposter, TEXTURE_FULL_MIP_CHAIN,
                          0);
    for (int m = 0; m < ENVIRONMENT_MODEL_COUNT; ++m) {
        CModel*& model = g_terrain.environmentModels[m];
        delete model;
        model = new CModel();
        LoadPackageModel(files.models[m], model);
    }
}

// Created once and kept until ShutdownTerrain. A failure leaves it null, so the next full build
// tries again.
void EnsureDeclaration(gfx::Device* device) {
    if (g_terrain.declaration) return;
    // The offsets must match the layout of TerrainVertex: 12 bytes of position, 8 of texture
    // coordinate, 12 of normal, 16 of tangent and 8 of second coordinate, which puts the fields at
    // 0, 12, 20, 32 and 48.
    static const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
        {0, 20, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
        {0, 32, gfx::DeclType::Float4, gfx::DeclUsage::Tangent, 0},
        {0, 48, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 1},
    };
    if (gfx::Failed(device->CreateVertexDeclaration(elements, 5, &g_terrain.declaration)))
        g_terrain.declaration = nullptr;
}

// The occlusion file is chosen by map index: index 3 loads data\heightmaps\3_AO.tga.
void HeightmapAndOcclusionTextures() {
    ReloadHeightmapTexture();
    g_terrain.ambientOcclusion.Clear();
    char path[128];
    std::snprintf(path, sizeof path, "data\\heightmaps\\%d_AO.tga", MapSettings.index);
    CPackage::LoadTexture(path, &g_engineCore.m_package[0], &g_terrain.ambientOcclusion, TEXTURE_FULL_MIP_CHAIN, 0);
}

// InitTerrain clears the chunk flags as well as creating the buffers. Without that, BuildTerrain
// would take the empty buffers for finished ones after a reset.
void ReleaseForReset() { ReleaseTerrainBuffers(); }
int RestoreAfterReset() {
    InitTerrain();
    return 1;
}

}  // namespace

// Layer slots are grouped by suffix first: slot % 3 picks the layer and slot / 3 the suffix, and
// slots from TERRAIN_ROAD_COLOUR on are the road's. For example, layer slot 4 of theme 2 at
// quality 1 is layer 1 with suffix 1, data\textures\lod2\shale_n.tga.
void TerrainTexturePath(int theme, float terrainQuality, int slot, char* out, int outSize) {
    static const char* const suffixes[3] = {"_c", "_n", "_s"};
    const ThemeTextures& names = ThemeTexturesFor(theme);
    const char* name = slot >= TERRAIN_ROAD_COLOUR ? names.road : names.layers[slot % 3];
    const char* suffix = slot >= TERRAIN_ROAD_COLOUR ? suffixes[slot - TERRAIN_ROAD_COLOUR] : suffixes[slot / 3];
    std::snprintf(out, size_t(outSize), "data\\textures\\lod%d\\%s%s.tga", TerrainTextureLevel(terrainQuality), name,
                  suffix);
}

// Themes other than 1 and 2, the wasteland theme 3 included, share the hills backdrop.
const char* TerrainBackgroundPath(int theme) {
    if (theme == 2) return "data\\textures\\environment\\desertbackground.tga";
    if (theme == 1) return "data\\textures\\environment\\mountainbackground.tga";
    return "data\\textures\\environment\\hillsbackground.tga";
}

// Foliage types are numbered differently from themes: 2 is grassland here but desert as a theme,
// and the fallback is desert instead of grassland. The models are listed as bush, tree, rock;
// wasteland puts a wire fence in the tree place and a tank hedgehog in the rock place.
const FoliageFiles& FoliageFilesFor(int foliageType) {
    static const FoliageFiles grassland{
        "data\\textures\\lod2\\Grassland_Tree_Imposter.tga",
        {"data\\models\\Environment_GrasslandBush1.ms3d", "data\\models\\Environment_GrasslandTree1.ms3d",
         "data\\models\\Environment_GrasslandRock1.ms3d"}};
    static const FoliageFiles snow{
        "data\\textures\\lod2\\Snow_Tree_Imposter.tga",
        {"data\\models\\Environment_SnowBush1.ms3d", "data\\models\\Environment_SnowTree1.ms3d",
         "data\\models\\Environment_SnowRock1.ms3d"}};
    static const FoliageFiles wasteland{
        "data\\textures\\lod2\\Wasteland_Tree_Imposter.tga",
        {"data\\models\\Environment_DesertBush1.ms3d", "data\\models\\Environment_BarbedWireFence.ms3d",
         "data\\models\\Environment_TankHedgehog.ms3d"}};
    static const FoliageFiles desert{
        "data\\textures\\lod2\\Desert_Tree_Imposter.tga",
        {"data\\models\\Environment_DesertBush1.ms3d", "data\\models\\Environment_DesertTree1.ms3d",
         "data\\models\\Environment_DesertRock1.ms3d"}};
    switch (foliageType) {
        case 2:
            return grassland;
        case 3:
            return snow;
        case 4:
            return wasteland;
        default:
            return desert;
    }
}

// Fills caller-owned arrays, which must hold TERRAIN_CHUNK_VERTICES vertices and
// TERRAIN_CHUNK_INDICES indices, and returns the triangle count. Everything is computed from the
// grid itself, including neighbours beyond the chunk, so two chunks get the same position and
// normal at a shared edge point and no seam shows in the lighting.
int32_t FillTerrainChunk(int cx, int cz, TerrainVertex* vertices, uint16_t* indices) {
    const int baseX = cx * TERRAIN_CHUNK_CELLS;
    const int baseZ = cz * TERRAIN_CHUNK_CELLS;
    auto point = [&](int a, int b) {
        // Points past the grid's last index repeat the edge height.
        return Vec3{HEIGHT_GRID_SPACING * float(baseX + a) - 2052.0f, float(GridHeight(baseX + a, baseZ + b)),
                    HEIGHT_GRID_SPACING * float(baseZ + b) - 2052.0f};
    };
    static const Vec2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int b = 0; b < TERRAIN_CHUNK_POINTS; ++b) {
        for (int a = 0; a < TERRAIN_CHUNK_POINTS; ++a) {
            const Vec3 p0 = point(a, b), p1 = point(a + 1, b), p2 = point(a, b + 1), p3 = point(a + 1, b + 1);
            TerrainVertex& v = vertices[b * TERRAIN_CHUNK_POINTS + a];
            v.position[0] = p0.x;
            v.position[1] = p0.y;
            v.position[2] = p0.z;
            // Rises by 1 per cell and restarts at 0 in each chunk, so the coordinates of
            // neighbouring chunks differ by a whole number at their shared edge.
            v.uv0[0] = float(a);
            v.uv0[1] = float(b);
            // Averages the two face normals of the cell towards larger x and z. The operand order
            // makes them point up: on flat ground both products are (0, 64, 0), which normalises
            // to (0, 1, 0). Swapping the operands would turn the lighting upside down.
            Vec3 n1 = Cross(Sub(p2, p0), Sub(p3, p0));
            Vec3 n2 = Cross(Sub(p3, p0), Sub(p1, p0));
            Vec3 normal{0.5f * (n1.x + n2.x), 0.5f * (n1.y + n2.y), 0.5f * (n1.z + n2.z)};
            Vec3Normalize(&normal);
            v.normal[0] = normal.x;
            v.normal[1] = normal.y;
            v.normal[2] = normal.z;
            Vec3 faceA, faceB;
            TriangleNormal(&faceA, &p0, &p1, &p3);
            TriangleNormal(&faceB, &p1, &p2, &p3);
            Vec4 tA, tB;
            ComputeTangentBinormal(&p0, &p1, &p3, &uv[0], &uv[1], &uv[3], &faceA, &tA);
            ComputeTangentBinormal(&p1, &p2, &p3, &uv[1], &uv[2], &uv[3], &faceB, &tB);
            // The blended tangent is not normalised afterwards, unlike the normal.
            v.tangent[0] = 0.5f * (tA.x + tB.x);
            v.tangent[1] = 0.5f * (tA.y + tB.y);
            v.tangent[2] = 0.5f * (tA.z + tB.z);
            v.tangent[3] = 0.5f * (tA.w + tB.w);
            v.uv1[0] = 0.0f;
            v.uv1[1] = 0.0f;
        }
    }
    int32_t triangles = 0;
    int k = 0;
    for (int q = 0; q < TERRAIN_CHUNK_CELLS; ++q) {
        for (int c = 0; c < TERRAIN_CHUNK_CELLS; ++c) {
            const uint16_t s = uint16_t(q * TERRAIN_CHUNK_POINTS + c);
            // The offsets 33 and 34 assume rows of 33 points and must change with
            // TERRAIN_CHUNK_POINTS. For s = 0 the triangles are 0, 33, 1 and 33, 34, 1. This
            // diagonal is the one GetTerrainHeight and TerrainRayCast split a cell by, so objects
            // placed by the height query sit on the drawn surface.
            const uint16_t cell[6] = {
                s, uint16_t(s + 33), uint16_t(s + 1), uint16_t(s + 33), uint16_t(s + 34), uint16_t(s + 1)};
            for (uint16_t index : cell) indices[k++] = index;
            triangles += 2;
        }
    }
    return triangles;
}

// Fills the caller's scratch arrays first, then copies them to the device. The triangle count is
// zeroed at the start and set only at the end, so every early return leaves the chunk undrawn. The
// index runs along z fastest: the quotient is the chunk's x, the remainder its z.
void BuildTerrainChunk(int index, TerrainVertex* vertices, uint16_t* indices) {
    TerrainChunk& chunk = g_terrain.chunks[index];
    chunk.triangleCount = 0;
    chunk.spare = 0;
    int32_t triangles =
        FillTerrainChunk(index / TERRAIN_CHUNKS_PER_SIDE, index % TERRAIN_CHUNKS_PER_SIDE, vertices, indices);
    // A chunk whose buffers could not be made was reported when they were created.
    if (!chunk.indexBuffer || !chunk.vertexBuffer) return;
    void* data = nullptr;
    if (gfx::Failed(chunk.indexBuffer->Lock(0, 0, &data, 0))) {
        ReportError("Unable to lock terrain index buffer!");
        return;
    }
    std::memcpy(data, indices, TERRAIN_CHUNK_INDICES * sizeof(uint16_t));
    chunk.indexBuffer->Unlock();
    if (gfx::Failed(chunk.vertexBuffer->Lock(0, 0, &data, 0))) {
        ReportError("Unable to lock terrain vertex buffer!");
        return;
    }
    std::memcpy(data, vertices, TERRAIN_CHUNK_VERTICES * sizeof(TerrainVertex));
    chunk.vertexBuffer->Unlock();
    // Only a chunk whose buffers were both filled is drawn.
    chunk.triangleCount = triangles;
}

// WriteHeightmapTexture has to run before the load, so that the texture follows the current
// heights.
void ReloadHeightmapTexture() {
    WriteHeightmapTexture();
    g_terrain.heightmapTexture.Clear();
    CPackage::LoadTexture("heightmap.bmp", &g_engineCore.m_package[0], &g_terrain.heightmapTexture, 1, 0);
}

// BuildTerrain looks only at chunk 0 to decide, so after this its next call is a full build.
void ClearTerrainChunkFlags() { std::memset(g_terrain.chunkBuilt, 0, sizeof g_terrain.chunkBuilt); }

// Frees what InitTerrain recreates, plus the occlusion, heightmap and lightmap textures. The
// vertex declaration, the models and the road geometry stay. Zeroing the triangle counts keeps a
// chunk without buffers from being drawn.
void ReleaseTerrainBuffers() {
    for (TerrainChunk& chunk : g_terrain.chunks) {
        ReleaseAndClear(chunk.vertexBuffer);
        ReleaseAndClear(chunk.indexBuffer);
        chunk.triangleCount = 0;
    }
    for (gfx::VertexBuffer*& buffer : g_terrain.environment) ReleaseAndClear(buffer);
    for (CTextureSlot& texture : g_terrain.textures) texture.Clear();
    g_terrain.ambientOcclusion.Clear();
    g_terrain.heightmapTexture.Clear();
    g_terrain.treeImposter.Clear();
    ReleaseLightmapTextures();
}

// The flags are cleared before the device check, so even a call without a device leads to a full
// build later.
void InitTerrain() {
    ClearTerrainChunkFlags();
    ReleaseTerrainBuffers();
    gfx::Device* device = Device();
    if (!device) return;
    CreateChunkBuffers(device);
    LoadTerrainTextures();
    CreateBackgroundGroup();
    LoadEnvironmentModels();
}

// Expects the heights, road bytes, map settings and team bases to be in place, since the roads,
// grass and chunks are derived from them here. Without a device it returns and leaves the flags as
// they are, so a later call does the work.
void BuildTerrain() {
    gfx::Device* device = Device();
    if (!device) return;
    if (g_terrain.chunkBuilt[0] == TERRAIN_CHUNK_CURRENT) {
        // Built already: only what changed since is made again.
        if (g_terrain.staleRegion.pending) RebuildTerrainRegion();
        return;
    }
    // A full build reads the whole grid again, which covers any region still waiting.
    g_terrain.staleRegion.pending = 0;
    InitTerrain();
    EnsureDeclaration(device);
    GenerateRoadGeometry();
    CreateVolumetricClouds(&g_volumetricClouds, CLOUD_HALF_EXTENT, CLOUD_HEIGHT);
    HeightmapAndOcclusionTextures();
    GenerateGrassMap();
    GenerateWalkabilityTable();
    ConsolePrint(&g_engineCore.m_console, "Generating Bushmdl VB...");
    ConsolePrint(&g_engineCore.m_console, "Generating Treemdl VB...");
    ConsolePrint(&g_engineCore.m_console, "Generating Rockmdl VB...");
    BuildInstancedBuffers();
    // The billboards of the vegetation placed when the map was loaded.
    BuildTerrainParticleVB();
    g_terrain.minimapReady = 0;

    // One scratch pair serves all chunks, because FillTerrainChunk overwrites every element each
    // time.
    TerrainVertex* vertices = new TerrainVertex[TERRAIN_CHUNK_VERTICES];
    uint16_t* indices = new uint16_t[TERRAIN_CHUNK_INDICES];
    for (int index = 0; index < TERRAIN_CHUNK_COUNT; ++index) {
        if (g_terrain.chunkBuilt[index] == TERRAIN_CHUNK_CURRENT) continue;
        BuildTerrainChunk(index, vertices, indices);
        // Set whether or not the buffers could be filled; a chunk that failed stays undrawn until
        // the flags are cleared.
        g_terrain.chunkBuilt[index] = TERRAIN_CHUNK_CURRENT;
    }
    delete[] vertices;
    delete[] indices;
    // The summary counts four buffers per chunk, as the build log always has.
    ConsolePrint(&g_engineCore.m_console, "Built %ld Terrain VBs w/ %ld triangles each [ %ld total triangles ]",
                 long(TERRAIN_CHUNK_COUNT * 4), long(TERRAIN_CHUNK_TRIANGLES),
                 long(TERRAIN_CHUNK_COUNT * 4) * TERRAIN_CHUNK_TRIANGLES);
}

void GenerateGrassMap() { GrowGrass(0, 0, GRASS_MAP_SIZE - 1, GRASS_MAP_SIZE - 1); }

// Regrows the patches of a rectangle whose bounds are inclusive and clamped to the map; a
// rectangle that is empty after clamping changes nothing. Each patch is first reset to 0, so old
// grass disappears where the ground no longer suits it. The random draw is repeated, so regrowing
// unchanged ground can give a different pattern.
void GrowGrass(int i0, int j0, int i1, int j1) {
    if (i0 < 0) i0 = 0;
    if (j0 < 0) j0 = 0;
    if (i1 > GRASS_MAP_SIZE - 1) i1 = GRASS_MAP_SIZE - 1;
    if (j1 > GRASS_MAP_SIZE - 1) j1 = GRASS_MAP_SIZE - 1;
    const int32_t density = MapSettings.grassDensity;
    for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) {
            uint8_t& patch = g_terrain.grassMap[i * GRASS_MAP_SIZE + j];
            patch = 0;
            // World position sampled for the patch: i = 256 gives x = 4. An index of 511 would
            // give x = 2044, which falls in cell 512, where GetTerrainHeight returns 0 and the
            // patch stays bare.
            const float x = float((i - 256) * 8 + 4);
            const float z = float((j - 256) * 8 + 4);
            Vec3 normal{0.0f, 0.0f, 0.0f};
            const float h = GetTerrainHeight(x, z, &normal);
            // A height miss leaves h and the normal at 0 and fails here. On slope, a rise of 3
            // over one 8-unit cell gives a normal y of 8 / sqrt(73), about 0.936, and passes; a
            // rise of 4 gives about 0.894 and fails.
            if (!(h > GRASS_MIN_HEIGHT) || !(normal.y > GRASS_MIN_UPRIGHT)) continue;
            bool nearBase = false;
            for (const Vec3& base : g_terrain.teamBases) {
                float dx = x - base.x, dz = z - base.z;
                if (!(FastSqrt(dx * dx + dz * dz) > GRASS_BASE_CLEARANCE)) nearBase = true;
            }
            if (nearBase) continue;
            // A density below 1 grows no grass: there is no one-in-n draw to make.
            if (density < 1 || std::rand() % density != 0) continue;
            // Tested after the draw, so a road does not shift the random sequence for later
            // patches. The road bytes use the row length of the height grid, not that of the grass
            // map.
            if (TerrainRoads.bytes[i * HEIGHT_GRID_SIZE + j] != 0) continue;
            patch = 1;
        }
    }
}

// Caps the requested count at what the vegetation table holds. The flags are cleared because the
// vegetation buffers are made only in a full build, so the new objects appear after the next
// BuildTerrain.
void PlaceTerrainVegetation() {
    int32_t count = MapSettings.foliageDensity;
    if (count > VEGETATION_ROW_LIMIT) {
        WriteLog("CGameEngine::[FoliageDensity %d is above the %d environment objects the terrain holds; placing %d]",
                 count, VEGETATION_ROW_LIMIT, VEGETATION_ROW_LIMIT);
        count = VEGETATION_ROW_LIMIT;
    }
    const int32_t placed = PlaceVegetation(count);
    ConsolePrint(&g_engineCore.m_console, "Placed %d of %d environment objects", placed, count < 0 ? 0 : count);
    ClearTerrainChunkFlags();
}

// Also frees what a reset keeps: road geometry, declaration and models. The model pointers are
// nulled so that a later LoadEnvironmentModels does not delete them twice.
void ShutdownTerrain() {
    ReleaseTerrainBuffers();
    ReleaseRoadGeometry();
    ReleaseAndClear(g_terrain.declaration);
    for (CModel*& model : g_terrain.environmentModels) {
        delete model;
        model = nullptr;
    }
}

// Registers the terrain functions in the city service table and in the reset, restore and shutdown
// step tables. It must run before anything calls the terrain through those tables; until then a
// device reset would not release the default pool buffers.
void InstallTerrainServices() {
    CityServices.heights = &g_heightGrid;
    CityServices.clearTerrainChunkFlags = ClearTerrainChunkFlags;
    CityServices.markTerrainPointsStale = MarkTerrainPointsStale;
    CityServices.buildTerrain = BuildTerrain;
    g_resetReleaseSteps[RESET_TERRAIN_BUFFERS] = ReleaseForReset;
    g_restoreSteps[RESTORE_TERRAIN] = RestoreAfterReset;
    g_shutdownReleaseSteps[SHUTDOWN_TERRAIN_BUFFERS] = ShutdownTerrain;
    InstallPropServices();
}
