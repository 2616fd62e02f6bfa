// The render-group table in the engine object: the fixed rows made when the
// game is entered, the per-frame refill decision, texture levels, the fill and
// draw protocol and the engine's two vertex declarations.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "render/render_group.h"

class CEngineCore;

// Fixed rows made by CreateRenderGroups, in order.
enum RenderGroupRow {
    RENDER_GROUP_REFERENCE = 0,
    RENDER_GROUP_EXPLOSION = 1,
    RENDER_GROUP_SPRITES = 2,
    RENDER_GROUP_PARTICLES = 3,
    RENDER_GROUP_SPARE_REFERENCE = 4,
    RENDER_GROUP_ENTER_BUILDING = 5,
    RENDER_GROUP_SKY = 6,
    RENDER_GROUP_CLOUDS = 7,
    RENDER_GROUP_GRASS = 8,
    RENDER_GROUP_WATER = 9,
    RENDER_GROUP_WATER_SMALL = 10,
    RENDER_GROUP_BACKGROUND = 11,
    RENDER_GROUP_RAIN_GROUND_WATER = 12,
    RENDER_GROUP_LIGHTNING = 13,
    RENDER_GROUP_RAIN_SHEET = 14,
    RENDER_GROUP_BURNED_METAL = 15,
    RENDER_GROUP_SCROLLING_SKY = 16,
    RENDER_GROUP_SCROLLING_CLOUDS = 17,
    RENDER_GROUP_NIGHT_SKY = 18,
    RENDER_GROUP_DISTANT_GRASS = 19,
    RENDER_GROUP_FIXED_COUNT = 20
};

// Groups from this index on are reloaded at a smaller level by UncacheTextures.
constexpr int RENDER_GROUP_FIRST_UNCACHED = 8;
constexpr int RENDER_GROUP_REFILL_DISTANCE = 20;
constexpr int RENDER_GROUP_REFILL_TURN = 25;
constexpr double RENDER_GROUP_REFILL_MS = 1500.0;

#define LEVEL_FOLDER_FORMAT "LOD%d"
#define LEVEL_PATH_FORMAT "data\\textures\\%s\\%s"
#define DEFAULT_INFO_TEXTURE_PATH "data\\textures\\lod1\\DefaultInfoTexture.tga"

// Camera state of the last refill.
struct RenderGroupRefill {
    double time;
    float camPos[3];
    float yaw;
};

// The render-group state beside the table: the kept row indices, the refill
// flags and the engine's vertex declarations.
struct RenderGroupState {
    RenderGroupRefill lastRefill;
    uint8_t staticRefill;   // set for the frame in which static groups are refilled
    uint8_t forceRefill;    // set by cameras that jump
    float zoomValue;        // the interface's zoom, moved between 0 and 1
    int32_t currentBuffer;  // vertex-buffer slot that fillers and drawers use
    int32_t tileMeshGroup;  // dynamic group kept across frames (row 0)
    int32_t enterBuildingGroup;
    int32_t skyGroup;
    int32_t grassGroup;
    int32_t waterGroup;
    int32_t smallWaterGroup;
    int32_t backgroundGroup;
    int32_t rainGroundWaterGroup;
    int32_t lightningGroup;
    int32_t rainSheetGroup;
    int32_t burnedMetalGroup;
    int32_t scrollingSkyGroup;
    int32_t scrollingCloudsGroup;
    int32_t nightSkyGroup;
    int32_t distantGrassGroup;
    gfx::VertexDeclaration* vertDecl;         // the 52-byte vertex
    gfx::VertexDeclaration* skinnedMeshDecl;  // the 64-byte skinned vertex
};
extern RenderGroupState g_renderGroups;

// Three textures of one surface and their blend value.
struct TextureSet {
    CTextureSlot textures[3];
    float value;
};
// Loads the three paths with full mip chains and no colour key; the value becomes 0.9.
void LoadTextureSet(const char* const paths[3], TextureSet* set);

// A path that names its own folder ("environment" or "gui" in it) has no levels.
bool TextureNameHasOwnFolder(const char* name);
// The path of a group texture at a level: the name itself when it has its own
// folder, else "data\textures\LOD<level>\<name>". False when it does not fit.
bool FormLevelTexturePath(const char* name, int level, char* out, int outSize);

// True when the static groups are due for a refill: the yaw turned by 25 degrees
// or more, the camera moved 20 or more on one axis, 1500 ms passed, or forced.
bool RenderGroupRefillDue(const RenderGroupRefill& last, const float camPos[3], float yaw, double now, bool forced);

// Appends a group; the new index, or -1 when the table is full (logged).
int CreateRenderGroup(const char* textureName, CEngineCore* engine, int32_t vertexLimit, uint8_t dynamic,
                      uint8_t mipChain);
void CreateRenderGroups(CEngineCore* engine);
// Releases every texture and vertex buffer of all rows; the count becomes 0.
void ReleaseTerrainChunkTextures(CEngineCore* engine);
// Once a frame: the refill decision, emptying, then the skid marks.
void UpdateRenderGroups(CEngineCore* engine);
void UncacheTextures(CEngineCore* engine);
void CreateVertexDeclarations(CEngineCore* engine);
void ReleaseVertexDeclarations();
// Reads the engine clock; the groups keep their buffers.
void ResizeVBs();

// Fill protocol: the free vertices of a group's current buffer, locked from its
// vertex count. Null (with *room 0) when the group has no buffer or no room.
RenderGroupVertex* LockRenderGroup(RenderGroup* group, int32_t* room);
// Unlocks and adds the vertices written (whole triangles) to the count.
void UnlockRenderGroup(RenderGroup* group, int32_t written);
// Draw protocol: stream 0, the colour texture, count / 3 triangles.
void DrawRenderGroup(gfx::Device* device, RenderGroup* group);
