// What is drawn of the ground: 256 chunks of 32 x 32 cells with their own vertex
// and index buffers, the four environment-object buffers, the terrain textures
// chosen by the map's theme, the grass placement map and the heightmap and
// ambient-occlusion textures. Building is lazy: marking the terrain stale only
// clears the chunk flags, and the next terrain draw rebuilds everything. A change
// of some heights (the editor's brushes) marks only those grid points, and the
// next draw makes again only what depends on them (terrain_rebuild.cpp).
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "city/height_grid.h"
#include "city/terrain_vertex.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "render/texture_slot.h"

class CModel;

constexpr int TERRAIN_CHUNKS_PER_SIDE = 16;
constexpr int TERRAIN_CHUNK_COUNT = TERRAIN_CHUNKS_PER_SIDE * TERRAIN_CHUNKS_PER_SIDE;
constexpr int TERRAIN_CHUNK_CELLS = 32;
constexpr int TERRAIN_CHUNK_POINTS = TERRAIN_CHUNK_CELLS + 1;
constexpr int TERRAIN_CHUNK_VERTICES = TERRAIN_CHUNK_POINTS * TERRAIN_CHUNK_POINTS;     // 1,089
constexpr int TERRAIN_CHUNK_INDICES = TERRAIN_CHUNK_CELLS * TERRAIN_CHUNK_CELLS * 6;    // 6,144
constexpr int TERRAIN_CHUNK_TRIANGLES = TERRAIN_CHUNK_CELLS * TERRAIN_CHUNK_CELLS * 2;  // 2,048
constexpr uint8_t TERRAIN_CHUNK_CURRENT = 1;
constexpr int GRASS_MAP_SIZE = 512;

// The twelve terrain texture slots in load order.
enum TerrainTextureSlot {
    TERRAIN_GROUND_COLOUR,
    TERRAIN_SECOND_COLOUR,
    TERRAIN_THIRD_COLOUR,
    TERRAIN_GROUND_NORMAL,
    TERRAIN_SECOND_NORMAL,
    TERRAIN_THIRD_NORMAL,
    TERRAIN_GROUND_SPECULAR,
    TERRAIN_SECOND_SPECULAR,
    TERRAIN_THIRD_SPECULAR,
    TERRAIN_ROAD_COLOUR,
    TERRAIN_ROAD_NORMAL,
    TERRAIN_ROAD_SPECULAR,
    TERRAIN_TEXTURE_COUNT
};

enum EnvironmentBuffer {
    ENVIRONMENT_TREES,
    ENVIRONMENT_ROCKS,
    ENVIRONMENT_BUSHES,
    ENVIRONMENT_GRASS,
    ENVIRONMENT_BUFFER_COUNT
};
extern const int32_t EnvironmentBufferVertices[ENVIRONMENT_BUFFER_COUNT];

enum EnvironmentModel {
    ENVIRONMENT_MODEL_BUSH,
    ENVIRONMENT_MODEL_TREE,
    ENVIRONMENT_MODEL_ROCK,
    ENVIRONMENT_MODEL_COUNT
};

struct TerrainChunk {
    gfx::VertexBuffer* vertexBuffer;
    gfx::IndexBuffer* indexBuffer;
    int32_t triangleCount;
    uint16_t spare;  // set to 0 by the build, read by nothing
};

// The light the terrain pass hands to its shader, and the two light-map regions
// (centre x, centre z, width, depth): the camera's and the whole world's. The
// sky and light owners write these each frame.
struct TerrainLighting {
    Vec3 direction{0.0f, -1.0f, 0.0f};
    float ambient[4]{0.4f, 0.4f, 0.4f, 1.0f};
    float diffuse[4]{0.8f, 0.8f, 0.8f, 1.0f};
    float specular[4]{0.2f, 0.2f, 0.2f, 1.0f};
    float spotInnerCone = 0.0f;
    float spotOuterCone = 0.0f;
    float radius = 0.0f;
    float cameraRegion[4]{0.0f, 0.0f, 512.0f, 512.0f};
    float worldRegion[4]{-2.5f, -2.5f, 4096.0f, 4096.0f};
};

// Grid points whose heights changed since the terrain was built, inclusive.
struct TerrainRegion {
    int32_t x0, z0, x1, z1;
    uint8_t pending;  // 0: nothing changed
};

struct TerrainState {
    TerrainChunk chunks[TERRAIN_CHUNK_COUNT];
    uint8_t chunkBuilt[TERRAIN_CHUNK_COUNT];
    gfx::VertexBuffer* environment[ENVIRONMENT_BUFFER_COUNT];
    CTextureSlot textures[TERRAIN_TEXTURE_COUNT];
    CTextureSlot heightmapTexture;
    CTextureSlot ambientOcclusion;
    CTextureSlot treeImposter;
    CModel* environmentModels[ENVIRONMENT_MODEL_COUNT];
    // The 56-byte vertex's declaration, made with the first build.
    gfx::VertexDeclaration* declaration;
    // The effect with the terrain and road techniques, and the one with the
    // minimap technique; their owners load them. Without them nothing is drawn.
    gfx::Effect* effect;
    gfx::Effect* minimapEffect;
    // Textures the main pass hands on when their owners have made them.
    gfx::BaseTexture* cubeMap;
    gfx::BaseTexture* dynamicLighting;
    // The view test of chunks away from the camera's cross (centre, size, range);
    // with none, every chunk counts as in view.
    bool (*isPointInView)(const Vec3& centre, float size, float range);
    // Draws the environment objects inside the main pass, when their owner is set up.
    void (*drawEnvironment)();
    TerrainLighting lighting;
    Vec3 teamBases[2];
    // 1 where a grass patch stands; byte (i, j) at i * 512 + j is world
    // x = (i - 256) * 8 + 4, z = (j - 256) * 8 + 4.
    uint8_t grassMap[GRASS_MAP_SIZE * GRASS_MAP_SIZE];
    uint8_t minimapReady;
    TerrainRegion staleRegion;
};
extern TerrainState g_terrain;

// The texture file of a slot for the map's theme and the terrain quality setting.
void TerrainTexturePath(int theme, float terrainQuality, int slot, char* out, int outSize);
// The background picture of a theme.
const char* TerrainBackgroundPath(int theme);
// The imposter texture and the bush, tree and rock model files of a foliage type.
struct FoliageFiles {
    const char* imposter;
    const char* models[ENVIRONMENT_MODEL_COUNT];
};
const FoliageFiles& FoliageFilesFor(int foliageType);

// Writes the 1,089 vertices and 6,144 indices of chunk (cx, cz) from the height
// grid; returns the triangle count.
int32_t FillTerrainChunk(int cx, int cz, TerrainVertex* vertices, uint16_t* indices);

// Fills chunk `index` from the height grid into the scratch arrays and copies it
// into the chunk's buffers.
void BuildTerrainChunk(int index, TerrainVertex* vertices, uint16_t* indices);

// Clears every chunk flag, releases the terrain's device resources, creates the
// chunk and environment buffers and loads the textures, background and models.
void InitTerrain();
// Releases the chunk, environment and road buffers and the terrain and lightmap
// textures; each pointer is released only when set and cleared afterwards.
void ReleaseTerrainBuffers();
// Everything above, the road buffer, the vertex declaration and the environment
// models: the terrain's part of the program's shutdown.
void ShutdownTerrain();
// Rebuilds everything that hangs on the grid when the first chunk flag is clear
// and there is a device; otherwise rebuilds what the stale region touches.
void BuildTerrain();
// Marks the grid points (x0 .. x1, z0 .. z1) as changed, clipped to the grid.
void MarkTerrainPointsStale(int32_t x0, int32_t z0, int32_t x1, int32_t z1);
// Makes again what depends on the stale region's heights, and nothing else: the
// chunks whose vertices read them, the heightmap texels, the grass patches, the
// walkability points, the road geometry when a road lies there, and the minimap
// (and water) the scene draws next. Needs a built terrain and a device.
void RebuildTerrainRegion();
// Writes "heightmap.bmp" and loads it as the heightmap texture.
void ReloadHeightmapTexture();
// Marks every chunk stale.
void ClearTerrainChunkFlags();
void GenerateGrassMap();
// The grass map's patches (i0 .. i1, j0 .. j1) alone, clipped to the map.
void GrowGrass(int i0, int j0, int i1, int j1);
// Places the map's vegetation ("FoliageDensity" objects, capped at the table's
// 16,384 with a log line) on the loaded ground and marks its billboards for the
// next build. Runs when a map's terrain is loaded, before the physics world
// takes the vegetation's static collision; needs no device.
void PlaceTerrainVegetation();

// Draws the chunks and, in the main pass (both flags clear), the roads.
void RenderTerrain(bool reflection, bool post, const gfx::Matrix& world);
// Renders the whole terrain from above into the minimap target.
void GenerateTerrainMinimap(gfx::Texture* target);

// Puts the terrain's hooks into the city's links and its (and the props')
// release and restore steps into the device's tables.
void InstallTerrainServices();
