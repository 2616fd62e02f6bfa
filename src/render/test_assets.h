// The test-asset viewer: six MilkShape models with colour, specular and normal
// maps, drawn with their own effect ("data\kv_testassets\krovane.fx") and each
// self-shadowed, in place of the menu scene's models while the scene's
// test-asset view is selected (RenderAssets, the scene's test-asset hook).
// Nothing in the game selects that view; tests do.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"
#include "render/texture_slot.h"

class CModel;

constexpr int RENDERABLE_ASSET_COUNT = 16;
constexpr int ASSET_INSTANCE_COUNT = 256;
constexpr int ASSET_MATERIAL_SLOTS = 32;
constexpr int ASSET_SHADOW_MAP_SIZE = 1024;
constexpr uint32_t ASSET_VERTEX_BYTES = 56;
constexpr int TEST_ASSET_COUNT = 6;
#define TEST_ASSET_EFFECT_PATH "data\\kv_testassets\\krovane.fx"

enum AssetKind : int32_t {
    ASSET_EMPTY = -1,
    ASSET_VEHICLE = 0,
    ASSET_CHARACTER = 1,
    ASSET_ENVIRONMENT = 3,
    ASSET_SKY_DOME = 5,
};

struct AssetVertex {
    float position[3];
    float uv[2];
    float normal[3];
    float tangent[4];  // w: +1 or -1, the side of the bitangent
    float uv1[2];
};
static_assert(sizeof(AssetVertex) == ASSET_VERTEX_BYTES, "asset vertices are 56 bytes");

struct AssetMaterialSlot {
    CTextureSlot colour;
    CTextureSlot normal;
    CTextureSlot specular;
    gfx::VertexBuffer* buffer;
    int32_t triangles;
};

struct CRenderableAsset {
    uint8_t inUse;
    int32_t kind;
    CModel* model;
    AssetMaterialSlot materials[ASSET_MATERIAL_SLOTS];
};

struct CAssetInstance {
    int32_t asset;
    float position[3];
    gfx::Matrix world;
    uint8_t inUse;
    gfx::Matrix shadowViewProjection;
    gfx::Texture* shadowMap;
    gfx::Surface* shadowSurface;
};

extern CRenderableAsset RenderableAssets[RENDERABLE_ASSET_COUNT];
extern CAssetInstance AssetInstances[ASSET_INSTANCE_COUNT];

struct TestAssetSet {
    gfx::Effect* effect;
    gfx::VertexDeclaration* declaration;
    gfx::Surface* shadowDepth;  // shared by the instances' shadow passes
    uint8_t loaded;
};
extern TestAssetSet g_testAssets;

// Loads the effect, the vertex declaration and the six assets.
void LoadTestAssets();
// Loads one model and its materials' buffers and textures, each from the
// KV_TestAssets folder as the material's texture name with a suffix: the colour
// suffix given ("_c.tga"), then "_s.tga" and "_n.tga".
// False when the model has no triangles or a buffer fails.
bool LoadRenderableAsset(CRenderableAsset* asset, const char* modelPath, const char* colourSuffix, int32_t kind);
// The technique and values of one instance, for the lit or the shadow pass.
void SetAssetEffectParameters(const CAssetInstance& instance, bool shadowPass);
// Draws the instance's asset into its own shadow map from the light, making the
// map on first use; false (logged) when the map cannot be made.
bool RenderAssetSelfShadow(CAssetInstance* instance);
// Loads on the first call, then draws the six instances, each self-shadowed.
void RenderAssets();
// Releases the effect, the declaration, every asset and every shadow map; the
// instances' matrices become identity. The next RenderAssets loads again.
void ReleaseAssets();
// Puts the release into the device release and reset sequences.
void RegisterTestAssetDeviceSteps();
