/*
 * Loads a fixed set of test models into per-material vertex buffers and draws each one twice:
 * first from the light into its own depth map, then lit from the camera with that map bound.
 * RenderAssets is the entry point and loads everything on demand. The effect, vertex declaration
 * and shadow depth surface are shared through g_testAssets, while the asset and instance tables
 * hold the rest. ReleaseAssets empties it all and clears the loaded flag, so the next RenderAssets
 * call builds it again.
 */
#include "render/test_assets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/engine_core.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/sky_colours.h"

// These globals start zeroed, so a null buffer, map or model pointer means it has not been made
// yet.
CRenderableAsset RenderableAssets[RENDERABLE_ASSET_COUNT]{};
CAssetInstance AssetInstances[ASSET_INSTANCE_COUNT]{};
TestAssetSet g_testAssets{};

namespace {

constexpr uint32_t SHADOW_CLEAR = 0xffffffff;  // depth 1 everywhere: nothing in front
// The shadow camera sees 20 units to each side of the instance's position; parts of a model beyond
// that fall outside its map.
constexpr float SHADOW_SPAN = 40.0f;
constexpr float SHADOW_DISTANCE = 60.0f;
constexpr float FOG_BASE = 0.00025f;

// A row's index doubles as the asset index and the instance index in LoadTestAssets, so adding a
// row also means raising TEST_ASSET_COUNT.
struct AssetRow {
    const char* path;
    int32_t kind;
    float position[3];
};
// The six assets and where the viewer puts each.
constexpr AssetRow TEST_ASSETS[TEST_ASSET_COUNT] = {
    {"data\\kv_testassets\\Scene_Environment.ms3d", ASSET_ENVIRONMENT, {0, 0, 0}},
    {"data\\kv_testassets\\Scene_Skydome.ms3d", ASSET_SKY_DOME, {0, 0, 0}},
    {"data\\kv_testassets\\LeadSled.ms3d", ASSET_VEHICLE, {0, 0, 0}},
    {"data\\kv_testassets\\Roadster.ms3d", ASSET_VEHICLE, {20, 0, 0}},
    {"data\\kv_testassets\\Italian.ms3d", ASSET_CHARACTER, {19, 0, 8}},
    {"data\\kv_testassets\\Russian.ms3d", ASSET_CHARACTER, {20, 0, -8}},
};

gfx::Device* Device() { return g_direct3d.m_device; }

// The direction the light travels, about -0.577 on each axis, so the light comes from the +x, +y,
// +z side. SetLight and RenderAssetSelfShadow both use it, which keeps the shading and the shadows
// in agreement.
Vec3 LightDirection() {
    const float s = 1.0f / std::sqrt(3.0f);
    return Vec3{-s, -s, -s};
}

// The material's texture name without its folder and extension.
std::string TextureBase(const char* file) {
    // The folder goes first, so a dot in a folder name is not taken for an extension: "a.b\hull"
    // gives "hull", and "skins\car.body.jpg" gives "car.body". A null name becomes an empty
    // string.
    std::string name = file ? file : "";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Base "hull" with suffix "_n.tga" gives "data\KV_TestAssets\hull_n.tga". Paths longer than 255
// characters are cut.
void LoadMaterialTexture(const std::string& base, const char* suffix, CTextureSlot* slot) {
    char path[256];
    std::snprintf(path, sizeof path, "data\\%s\\%s%s", "KV_TestAssets", base.c_str(), suffix);
    CPackage::LoadTexture(path, &g_engineCore.m_package[0], slot, 1, 0);
}

// The corners of one triangle with a tangent from its texture coordinates.
void TriangleVertices(const CModel& model, const ModelTriangle& t, AssetVertex out[3]) {
    float p[3][3];
    for (int c = 0; c < 3; ++c) {
        const int index = t.m_VertexIndices[c];
        // A vertex index outside the model puts that corner at the origin instead of reading past
        // the array.
        const bool valid = index >= 0 && index < model.m_NumVertices;
        for (int k = 0; k < 3; ++k) p[c][k] = valid ? model.m_pVertices[index].m_Position[k] : 0.0f;
    }
    const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const float du1 = t.m_S[1] - t.m_S[0], dv1 = t.m_T[1] - t.m_T[0];
    const float du2 = t.m_S[2] - t.m_S[0], dv2 = t.m_T[2] - t.m_T[0];
    // Twice the signed area of the triangle in texture space. Near zero the tangent cannot be
    // solved for and stays (1, 0, 0). A negative value means mirrored texture coordinates, which
    // the tangent's w records as -1.
    const float det = du1 * dv2 - du2 * dv1;
    float tangent[3] = {1, 0, 0};
    if (std::fabs(det) > 1e-8f) {
        // Solves the two edge equations for the direction in which s grows. With edges (2,0,0) and
        // (0,2,0) and texture steps (1,0) and (0,1), det is 1 and the tangent (2,0,0) becomes
        // (1,0,0). If the first step is (-1,0) instead, det is -1, the tangent is (-1,0,0) and w
        // is -1.
        for (int k = 0; k < 3; ++k) tangent[k] = (e1[k] * dv2 - e2[k] * dv1) / det;
        const float length = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
        for (float& v : tangent) v = length > 0.0f ? v / length : 0.0f;
    }
    for (int c = 0; c < 3; ++c) {
        AssetVertex& v = out[c];
        std::memcpy(v.position, p[c], sizeof v.position);
        std::memcpy(v.normal, t.m_VertexNormals[c], sizeof v.normal);
        v.uv[0] = v.uv1[0] = t.m_S[c];
        v.uv[1] = v.uv1[1] = t.m_T[c];
        std::memcpy(v.tangent, tangent, sizeof tangent);
        v.tangent[3] = det < 0.0f ? -1.0f : 1.0f;
    }
}

// Works in two passes over the groups: the first counts this material's triangles to size the
// buffer, the second writes three separate vertices for each, with no index buffer. Both passes
// must select groups by the same test, or the writes could run past the end.
bool FillMaterialBuffer(const CModel& model, int material, AssetMaterialSlot* slot) {
    std::string failure;
    int triangles = 0;
    for (int g = 0; g < model.m_NumGroups; ++g)
        if (model.m_pGroups[g].m_MaterialIndex == material) triangles += model.m_pGroups[g].m_NumTriangles;
    // A material that no group uses is not an error; its buffer stays null and DrawAsset passes
    // over it.
    if (triangles == 0) return true;
    gfx::Device* device = Device();
    if (device->CreateVertexBuffer(uint32_t(triangles) * 3 * ASSET_VERTEX_BYTES, gfx::kUsageWriteOnly, 0,
                                   gfx::Pool::Managed, &slot->buffer) != gfx::kOk) {
        slot->buffer = nullptr;
        ReportError("Failed to create renderable asset vertex buffer.");
        return false;
    }
    void* data = nullptr;
    if (slot->buffer->Lock(0, 0, &data, 0) != gfx::kOk) {
        ReportError("Failed to lock renderable asset vertex buffer.");
        return false;
    }
    auto* out = static_cast<AssetVertex*>(data);
    int written = 0;
    for (int g = 0; g < model.m_NumGroups; ++g) {
        const ModelGroup& group = model.m_pGroups[g];
        if (group.m_MaterialIndex != material) continue;
        for (int i = 0; i < group.m_NumTriangles; ++i) {
            const int index = group.m_pTriangleIndices[i];
            // Bad triangle indices are dropped, so fewer triangles may be written than were
            // counted. With 10 counted and one bad, the buffer has room for 30 vertices (1680
            // bytes), but 9 triangles are recorded and drawn.
            if (index < 0 || index >= model.m_NumTriangles) continue;
            TriangleVertices(model, model.m_pTriangles[index], &out[written * 3]);
            ++written;
        }
    }
    slot->buffer->Unlock();
    slot->triangles = written;
    return true;
}

// The technique and matrices must already be set by SetAssetEffectParameters, since Begin starts
// whichever technique is current. The shadow pass binds just the colour map and leaves the normal
// and specular maps alone.
void DrawAsset(const CRenderableAsset& asset, gfx::Effect* effect, bool shadowPass) {
    gfx::Device* device = Device();
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        for (const AssetMaterialSlot& slot : asset.materials) {
            if (!slot.buffer || slot.triangles <= 0) continue;
            effect->SetTexture("colorMapTexture", slot.colour.Get());
            if (!shadowPass) {
                effect->SetTexture("normalMapTexture", slot.normal.Get());
                effect->SetTexture("specularMapTexture", slot.specular.Get());
            }
            // The textures change between BeginPass and EndPass, and such changes reach the device
            // only through CommitChanges; without it a slot would be drawn with the textures of
            // the one before.
            effect->CommitChanges();
            device->SetVertexDeclaration(g_testAssets.declaration);
            device->SetStreamSource(0, slot.buffer, 0, ASSET_VERTEX_BYTES);
            device->DrawPrimitive(gfx::Primitive::TriangleList, 0, slot.triangles);
        }
        effect->EndPass();
    }
    effect->End();
}

void SetLight(gfx::Effect* effect) {
    const Vec3 dir = LightDirection();
    effect->SetValue("light.dir", &dir, sizeof dir);
    const float origin[3] = {0, 0, 0};
    effect->SetValue("light.pos", origin, sizeof origin);
    effect->SetVector("light.ambient", Vec4{0.3f, 0.3f, 0.3f, 1.0f});
    effect->SetVector("light.diffuse", Vec4{1.0f, 0.95f, 0.9f, 1.0f});
    effect->SetVector("light.specular", Vec4{0.6f, 0.6f, 0.6f, 1.0f});
    effect->SetFloat("light.spotInnerCone", 0.5f);
    effect->SetFloat("light.spotOuterCone", 0.8f);
    effect->SetFloat("light.radius", 1000.0f);
}

}  // namespace

// Without a device, or when the declaration fails, the loaded flag stays 0 and the next
// RenderAssets call tries again. A missing effect does not stop the loading: the flag is still
// set, and RenderAssets then returns early until a release clears it.
void LoadTestAssets() {
    gfx::Device* device = Device();
    if (!device) return;
    ReleaseAndClear(g_testAssets.effect);
    CEffectFile effect(&g_testAssets.effect);
    CPackage::LoadEffect(TEST_ASSET_EFFECT_PATH, &g_engineCore.m_package[0], &effect);
    if (g_testAssets.effect) SetLight(g_testAssets.effect);
    // The offsets follow AssetVertex field by field: 0, 12, 20, 32 and 48, for 56 bytes in all.
    // The static_assert on that struct checks only its size, so reordering its fields means
    // editing this table too.
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
        {0, 20, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
        {0, 32, gfx::DeclType::Float4, gfx::DeclUsage::Tangent, 0},
        {0, 48, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 1},
    };
    ReleaseAndClear(g_testAssets.declaration);
    if (device->CreateVertexDeclaration(elements, 5, &g_testAssets.declaration) != gfx::kOk) {
        g_testAssets.declaration = nullptr;
        ReportError("Failed to create asset vertex declaration.");
        return;
    }
    for (int i = 0; i < TEST_ASSET_COUNT; ++i) {
        // The result is not checked here. A model that fails keeps its instance marked in use, and
        // RenderAssets skips it because the asset itself is not.
        LoadRenderableAsset(&RenderableAssets[i], TEST_ASSETS[i].path, "_c.tga", TEST_ASSETS[i].kind);
        CAssetInstance& instance = AssetInstances[i];
        instance.asset = i;
        std::memcpy(instance.position, TEST_ASSETS[i].position, sizeof instance.position);
        instance.world = gfx::MatrixTranslation(instance.position[0], instance.position[1], instance.position[2]);
        instance.inUse = 1;
    }
    g_testAssets.loaded = 1;
}

// The asset is marked in use only after every material has been filled, so a failure partway
// leaves a newly cleared asset undrawn. Buffers made before the failure stay in their slots until
// ReleaseAssets.
bool LoadRenderableAsset(CRenderableAsset* asset, const char* modelPath, const char* colourSuffix, int32_t kind) {
    ShowLoadingProgress("Loading KV assets...");
    delete asset->model;
    asset->model = new CModel();
    LoadPackageModel(modelPath, asset->model);
    const CModel& model = *asset->model;
    if (model.m_NumTriangles <= 0) return false;
    // Materials past the 32 slots are left out, and the triangles that use them are not drawn.
    const int materials = model.m_NumMaterials < ASSET_MATERIAL_SLOTS ? model.m_NumMaterials : ASSET_MATERIAL_SLOTS;
    for (int m = 0; m < materials; ++m) {
        AssetMaterialSlot& slot = asset->materials[m];
        if (!FillMaterialBuffer(model, m, &slot)) return false;
        const std::string base = TextureBase(model.m_pMaterials[m].m_pTextureFilename);
        LoadMaterialTexture(base, colourSuffix, &slot.colour);
        LoadMaterialTexture(base, "_s.tga", &slot.specular);
        LoadMaterialTexture(base, "_n.tga", &slot.normal);
    }
    asset->inUse = 1;
    asset->kind = kind;
    WriteLog("Loaded KV Test asset '%s' with %d triangles, %d verts, %d materials, %d joints!", modelPath,
             model.m_NumTriangles, model.m_NumVertices, model.m_NumMaterials, model.m_NumJoints);
    return true;
}

// Needs a loaded effect, and reads the view and projection from the device, so the camera's
// transforms must be in place. The instance's shadow matrix must be current as well, which is why
// RenderAssetSelfShadow runs before the lit pass.
void SetAssetEffectParameters(const CAssetInstance& instance, bool shadowPass) {
    gfx::Effect* effect = g_testAssets.effect;
    const CRenderableAsset& asset = RenderableAssets[instance.asset];
    if (shadowPass) {
        effect->SetTechnique(asset.kind == ASSET_ENVIRONMENT ? "SelfShadowMapAlpha" : "SelfShadowMap");
    } else {
        effect->SetTechnique(asset.kind == ASSET_ENVIRONMENT ? "NormalMappingDirectionalLightingEnv"
                             : asset.kind == ASSET_SKY_DOME  ? "Skydome"
                                                             : "NormalMappingDirectionalLightingObj");
    }
    gfx::Matrix view{}, projection{}, inverse{};
    Device()->GetTransform(gfx::TransformKind::View, &view);
    Device()->GetTransform(gfx::TransformKind::Projection, &projection);
    effect->SetVector("gWorldPos", Vec4{instance.position[0], instance.position[1], instance.position[2], 1.0f});
    effect->SetMatrix("worldMatrix", instance.world);
    // Normals need the inverse transpose to stay perpendicular to surfaces under uneven scaling.
    // The worlds set by LoadTestAssets are pure translations, for which it leaves directions
    // unchanged.
    gfx::MatrixInverse(instance.world, &inverse);
    effect->SetMatrix("worldInverseTransposeMatrix", gfx::MatrixTranspose(inverse));
    effect->SetMatrix("worldViewProjectionMatrix",
                      gfx::MatrixMultiply(gfx::MatrixMultiply(instance.world, view), projection));
    effect->SetMatrix("viewMatrix", view);
    effect->SetMatrix("g_mWorldView", gfx::MatrixMultiply(instance.world, view));
    // Takes model space straight to the light's clip space, so the lit pass can find each point's
    // place in the map drawn just before.
    effect->SetMatrix("selfShadowViewProjectionMatrix",
                      gfx::MatrixMultiply(instance.world, instance.shadowViewProjection));
    effect->SetVector("gLuminosityColor", Vec4{1.0f, 1.0f, 1.0f, 1.0f});
    effect->SetTexture("selfShadowMapTexture", instance.shadowMap);
    effect->SetFloat("Shadow_epsilon", 0.002f);
}

bool RenderAssetSelfShadow(CAssetInstance* instance) {
    gfx::Device* device = Device();
    if (!device || !g_testAssets.effect) return false;
    if (!instance->shadowMap) {
        if (device->CreateTexture(ASSET_SHADOW_MAP_SIZE, ASSET_SHADOW_MAP_SIZE, 1, gfx::kUsageRenderTarget,
                                  gfx::Format::R32F, gfx::Pool::Default, &instance->shadowMap) != gfx::kOk) {
            instance->shadowMap = nullptr;
            WriteLog("CGameEngine::[ERROR: Failed to create asset self-shadow shadow map texture!]");
            return false;
        }
        if (instance->shadowMap->GetSurfaceLevel(0, &instance->shadowSurface) != gfx::kOk) {
            instance->shadowSurface = nullptr;
            WriteLog("CGameEngine::[ERROR: Failed to create asset self-shadow shadow map surface!]");
            return false;
        }
    }
    // One depth surface serves every instance, since their maps share one size and are drawn in
    // turn, each after a clear.
    if (!g_testAssets.shadowDepth &&
        device->CreateDepthStencilSurface(ASSET_SHADOW_MAP_SIZE, ASSET_SHADOW_MAP_SIZE, gfx::Format::D24X8,
                                          &g_testAssets.shadowDepth) != gfx::kOk) {
        g_testAssets.shadowDepth = nullptr;
        WriteLog(
            "Error - CGameEngine::[m_pProjectedZBuffer2k2k FAILED SetDepthStencilSurface() in "
            "CAssetInstance::RenderSelfShadow()]");
        return false;
    }
    // The light looks along its direction at the instance from far enough away.
    const Vec3 dir = LightDirection();
    const Vec3 at{instance->position[0], instance->position[1], instance->position[2]};
    // Steps back against the light by 60 units, about 34.6 on each axis: an instance at (20, 0, 0)
    // is seen from (54.6, 34.6, 34.6). With planes at 1 and 120, the instance lies near the middle
    // of the depth range.
    const Vec3 from{at.x - dir.x * SHADOW_DISTANCE, at.y - dir.y * SHADOW_DISTANCE, at.z - dir.z * SHADOW_DISTANCE};
    instance->shadowViewProjection =
        gfx::MatrixMultiply(gfx::MatrixLookAtLH(from, at, Vec3{0.0f, 1.0f, 0.0f}),
                            gfx::MatrixOrthoLH(SHADOW_SPAN, SHADOW_SPAN, 1.0f, SHADOW_DISTANCE * 2.0f));
    gfx::Surface* savedTarget = nullptr;
    gfx::Surface* savedDepth = nullptr;
    gfx::Viewport savedViewport{};
    // Done before any device state is changed, so this failure can return without restoring
    // anything.
    if (device->GetRenderTarget(0, &savedTarget) != gfx::kOk) {
        WriteLog(
            "Error - CGameEngine::[m_pShadowMapSurf FAILED GetRenderTarget() in CAssetInstance::RenderSelfShadow()]");
        return false;
    }
    device->GetDepthStencilSurface(&savedDepth);
    device->GetViewport(&savedViewport);
    device->SetRenderTarget(0, instance->shadowSurface);
    device->SetDepthStencilSurface(g_testAssets.shadowDepth);
    device->SetViewport(gfx::Viewport{0, 0, ASSET_SHADOW_MAP_SIZE, ASSET_SHADOW_MAP_SIZE, 0.0f, 1.0f});
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, SHADOW_CLEAR, 1.0f, 0);
    SetAssetEffectParameters(*instance, true);
    DrawAsset(RenderableAssets[instance->asset], g_testAssets.effect, true);
    // The target goes back before the viewport, because setting a target resets the viewport. The
    // saved surfaces are released only after they are bound again.
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    device->SetViewport(savedViewport);
    ReleaseAndClear(savedTarget);
    ReleaseAndClear(savedDepth);
    return true;
}

// Expects the camera's view and projection on the device. Values common to all instances are set
// once up front, and those that differ are set per instance inside the loop.
void RenderAssets() {
    if (!g_testAssets.loaded) LoadTestAssets();
    gfx::Effect* effect = g_testAssets.effect;
    gfx::Device* device = Device();
    if (!effect || !device || !g_testAssets.declaration) return;
    gfx::Matrix view{}, inverse{};
    device->GetTransform(gfx::TransformKind::View, &view);
    gfx::MatrixInverse(view, &inverse);
    // With row vectors, the last row of the inverted view matrix is the camera's world position.
    const float eye[3] = {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
    effect->SetValue("cameraPos", eye, sizeof eye);
    const float* ambient = g_skyColours.currentAmbient;
    effect->SetVector("globalAmbient", Vec4{ambient[0], ambient[1], ambient[2], 1.0f});
    effect->SetFloat("gLightmapLerp", 1.0f);
    effect->SetVector("material.ambient", Vec4{1.0f, 1.0f, 1.0f, 1.0f});
    effect->SetVector("material.diffuse", Vec4{1.0f, 1.0f, 1.0f, 1.0f});
    effect->SetVector("material.emissive", Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    effect->SetVector("material.specular", Vec4{1.0f, 1.0f, 1.0f, 1.0f});
    effect->SetFloat("material.shininess", 24.0f);
    SetLight(effect);
    const float* fog = g_skyColours.currentFog;
    effect->SetVector("g_FogColor", Vec4{fog[0], fog[1], fog[2], 1.0f});
    effect->SetFloat("g_FogMultiplier", FOG_BASE);
    effect->SetVector("gFogOfWarConstants", Vec4{2052.0f, 2052.0f, 1.0f / 4096.0f, -1.0f / 4096.0f});
    for (int i = 0; i < TEST_ASSET_COUNT; ++i) {
        CAssetInstance& instance = AssetInstances[i];
        if (!instance.inUse || !RenderableAssets[instance.asset].inUse) continue;
        // An instance whose shadow map could not be drawn is left out of the lit pass too, since
        // that pass samples the map.
        if (!RenderAssetSelfShadow(&instance)) continue;
        SetAssetEffectParameters(instance, false);
        DrawAsset(RenderableAssets[instance.asset], effect, false);
    }
}

// Serves both shutdown and device reset. The shadow maps are render targets in the default pool,
// which must be gone before a device can be reset; the models, buffers and textures go as well, so
// the next load starts from empty slots.
void ReleaseAssets() {
    ReleaseAndClear(g_testAssets.effect);
    ReleaseAndClear(g_testAssets.declaration);
    ReleaseAndClear(g_testAssets.shadowDepth);
    for (CRenderableAsset& asset : RenderableAssets) {
        delete asset.model;
        asset.model = nullptr;
        for (AssetMaterialSlot& slot : asset.materials) {
            slot.colour.Clear();
            slot.normal.Clear();
            slot.specular.Clear();
            ReleaseAndClear(slot.buffer);
            slot.triangles = 0;
        }
        asset.inUse = 0;
        asset.kind = ASSET_EMPTY;
    }
    for (CAssetInstance& instance : AssetInstances) {
        ReleaseAndClear(instance.shadowSurface);
        ReleaseAndClear(instance.shadowMap);
        instance.world = gfx::MatrixIdentity();
        instance.inUse = 0;
    }
    // Without this, RenderAssets would take the released set for a loaded one and return early for
    // want of an effect.
    g_testAssets.loaded = 0;
}

// Fills one slot in each of the two release tables, so the assets are released whichever sequence
// runs.
void RegisterTestAssetDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_TEST_ASSETS] = ReleaseAssets;
    g_resetReleaseSteps[RESET_TEST_ASSETS] = ReleaseAssets;
}
