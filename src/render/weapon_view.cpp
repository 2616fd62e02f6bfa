/*
 * Loads the models and textures of the weapon table's rows on demand and draws a reflected row of
 * them through one effect. Two file-level flags steer this: one records that the row files were
 * attempted, the other that the effect or its maps could not be had; ReleaseWeaponResources clears
 * both. RenderWeaponView fills the table, loads the meshes, readies the effect and maps, writes
 * detail levels into WeaponTable, then draws the shadow map, occlusion map, lit weapons, mirror
 * images and floor. That order matters, since later passes read the maps and draw over what
 * earlier ones left on the screen.
 */
#include "render/weapon_view.h"

#include <cmath>
#include <cstdio>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "devices/graphics_device.h"
#include "models/x_mesh.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"
#include "render/effects.h"
#include "render/saved_render_states.h"
#include "render/scene_saved_targets.h"
#include "render/texture_slot.h"
#include "world/weapon_table.h"

namespace {

constexpr float kWeaponSpacing = 80.0f;
constexpr float kWeaponRowStart = -1800.0f;
constexpr float kWeaponScale = 0.021805f;
// The plane lies 3 units under the floor, so a point at height y has its image at -60 - y, and
// whatever stands above y = -33 is reflected to below the floor, which can then be drawn over it.
constexpr float kMirrorPlane = -30.0f;
constexpr float kFloorHeight = -27.0f;
constexpr float kFloorHalfSize = 10000.0f;
constexpr float kMirrorLight = 0.15f;
constexpr float kFieldOfView = 0.9f;
constexpr float kCameraBack = 75.0f;
constexpr float kCameraHeight = 18.0f;
// Detail levels by the camera's distance counted in weapon spacings.
constexpr float kNearestDistance = 1.01f;
constexpr float kNearDistance = 3.0f;
constexpr uint8_t kDetailNearest = 1, kDetailNear = 2;
// The light stands above, left of and a little in front of the weapon looked at; its
// shadow map and the occlusion map from above cover the weapons around it.
constexpr float kLightOffset[3] = {-90.0f, 110.0f, -30.0f};
constexpr float kLightBox = 280.0f;
constexpr float kLightDepth = 400.0f;
constexpr int kShadowMapSize = 512;
constexpr float kOcclusionWidth = 280.0f, kOcclusionDepth = 140.0f;
constexpr float kOcclusionEyeHeight = 60.0f;
constexpr int kOcclusionMapSize = 256;
constexpr uint32_t kIconColourKey = 0xFFFF00FFu;

struct WeaponMeshes {
    CXMesh full;
    CXMesh low;
    CTextureSlot colourMap;
    CTextureSlot specularMap;
    CTextureSlot icon;
};
WeaponMeshes g_weaponMeshes[WEAPON_ROW_COUNT];
// Set once loading has run with a device, even if some files failed, so a missing file is not
// tried again on every draw.
uint8_t g_weaponMeshesLoaded = 0;

// The view's effect and the two maps its first passes draw into.
struct ViewTarget {
    gfx::Texture* texture = nullptr;
    gfx::Surface* surface = nullptr;
    gfx::Surface* depth = nullptr;
};
gfx::Effect* g_weaponEffect = nullptr;
ViewTarget g_shadowMap, g_occlusionMap;
uint8_t g_effectRefused = 0;

void Print(const char* format, const char* text) { ConsolePrint(&g_engineCore.m_console, format, text); }

void LoadOne(gfx::Device* device, const char* path, CXMesh* mesh) {
    Print("Loading %s", path);
    // LoadMesh reports success as 0.
    Print(LoadMesh(device, path, mesh) == 0 ? "Loaded %s" : "Failed to load %s", path);
}

void LoadTexture(const char* folder, const char* file, CTextureSlot* slot, uint32_t colourKey = 0) {
    // The longest folder prefix passed in has 18 characters, which the 32 extra bytes hold
    // together with the terminator; a longer name would be cut by snprintf, not overrun the
    // buffer.
    char path[WEAPON_TEXT_LENGTH + 32];
    std::snprintf(path, sizeof(path), "%s%s", folder, file);
    CPackage::LoadTexture(path, nullptr, slot, TEXTURE_FULL_MIP_CHAIN, colourKey);
}

void ReleaseTarget(ViewTarget* t) {
    if (t->surface) t->surface->Release();
    if (t->texture) t->texture->Release();
    if (t->depth) t->depth->Release();
    *t = ViewTarget{};
}

bool MakeTarget(gfx::Device* device, int size, ViewTarget* t) {
    // A texture stands for a complete target: the failure path below releases and nulls all three
    // members, so a half-made target is not mistaken for a finished one.
    if (t->texture) return true;
    if (gfx::Failed(device->CreateTexture(size, size, 1, gfx::kUsageRenderTarget, gfx::Format::R32F, gfx::Pool::Default,
                                          &t->texture)) ||
        !t->texture || gfx::Failed(t->texture->GetSurfaceLevel(0, &t->surface)) || !t->surface ||
        gfx::Failed(device->CreateDepthStencilSurface(size, size, gfx::Format::D24S8, &t->depth)) || !t->depth) {
        ReleaseTarget(t);
        return false;
    }
    return true;
}

// The effect and both maps; false (told once) when any is missing.
bool ViewReady(gfx::Device* device) {
    // The refusal is remembered so that a failed effect or map is neither retried nor reported on
    // each frame. It holds until ReleaseWeaponResources runs.
    if (g_effectRefused) return false;
    if (!g_weaponEffect) LoadEffectFromFile(WEAPON_EFFECT_PATH, &g_weaponEffect);
    if (g_weaponEffect && MakeTarget(device, kShadowMapSize, &g_shadowMap) &&
        MakeTarget(device, kOcclusionMapSize, &g_occlusionMap))
        return true;
    Print("%s", "CWeapons::[The weapon view has no effect or no shadow and occlusion maps; it is not drawn]");
    g_effectRefused = 1;
    return false;
}

// Row 0 stands at x = -1800, row 22 at 22 * 80 - 1800 = -40 and row 44 at 1720.
float RowX(int32_t row) { return float(row) * kWeaponSpacing + kWeaponRowStart; }

// Each row's detail level from its distance to the camera in weapon spacings:
// the weapon looked at in full, its neighbours near, the rest in low detail.
void SetDetailLevels(const gfx::Vec3& eye) {
    for (int32_t row = 0; row < WEAPON_VIEW_COUNT; ++row) {
        const float dx = RowX(row) - eye.x, dy = -eye.y, dz = -eye.z;
        // The weapon looked at is sqrt(18 * 18 + 75 * 75) = 77.1 units from the eye, or 0.96
        // spacings. One row aside gives 1.39, two give 2.22 and three give 3.15, so the near level
        // reaches two rows to either side.
        const float spacings = std::sqrt(dx * dx + dy * dy + dz * dz) / kWeaponSpacing;
        WeaponTable[row].detailLevel = spacings < kNearestDistance ? kDetailNearest
                                       : spacings < kNearDistance  ? kDetailNear
                                                                   : WEAPON_DETAIL_FULL;
    }
}

// WEAPON_DETAIL_FULL is the level of the distant rows and picks the low mesh here. A distant row
// without a low mesh falls back to the full one, but a near row without a full mesh yields null
// even if its low mesh is loaded.
const CXMesh* MeshOfRow(int32_t row) {
    const WeaponMeshes& m = g_weaponMeshes[row];
    if (WeaponTable[row].detailLevel == WEAPON_DETAIL_FULL && m.low.Ready()) return &m.low;
    return m.full.Ready() ? &m.full : nullptr;
}

gfx::Matrix Mirror() {
    // The flip has to come before the shift: y = 10 becomes -10 and then -70, whereas shifting
    // first would end at 50.
    return gfx::MatrixMultiply(gfx::MatrixScaling(1, -1, 1), gfx::MatrixTranslation(0, 2 * kMirrorPlane, 0));
}

// The inverse transpose of a matrix (the identity when it has none).
gfx::Matrix InverseTranspose(const gfx::Matrix& m) {
    // Normals need this matrix to stay perpendicular to their surfaces under scaling or mirroring.
    // Their length is not kept: the world scale of 0.021805 makes them about 46 times longer.
    gfx::Matrix inverse = gfx::MatrixIdentity();
    if (!gfx::MatrixInverse(m, &inverse)) return gfx::MatrixIdentity();
    return gfx::MatrixTranspose(inverse);
}

// One pass of `technique` over the 45 weapons; `viewProjection` places them for
// the pass's own target, `offset` mirrors them or not.
void DrawWeapons(gfx::Device* device, const char* technique, const gfx::Matrix& viewProjection,
                 const gfx::Matrix& offset) {
    gfx::Effect* e = g_weaponEffect;
    e->SetTechnique(technique);
    e->SetMatrix("OffsetMatrix", offset);
    e->SetMatrix("OffsetMatrixIT", InverseTranspose(offset));
    uint32_t passes = 0;
    e->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p) {
        e->BeginPass(p);
        for (int32_t row = 0; row < WEAPON_VIEW_COUNT; ++row) {
            const CXMesh* mesh = MeshOfRow(row);
            if (!mesh) continue;
            // Scaling about the model's own origin comes first; in the other order the row's x
            // position would be shrunk too.
            const gfx::Matrix world = gfx::MatrixMultiply(gfx::MatrixScaling(kWeaponScale, kWeaponScale, kWeaponScale),
                                                          gfx::MatrixTranslation(RowX(row), 0, 0));
            e->SetMatrix("World", world);
            e->SetMatrix("WorldIT", InverseTranspose(world));
            // The offset sits between world and camera so that the mirror works on world heights,
            // while "World" itself stays unmirrored.
            e->SetMatrix("WorldVP", gfx::MatrixMultiply(gfx::MatrixMultiply(world, offset), viewProjection));
            e->SetTexture("DiffTex", g_weaponMeshes[row].colourMap.Get());
            e->SetTexture("SpecTex", g_weaponMeshes[row].specularMap.Get());
            // Parameters changed after BeginPass reach the device only through this call; without
            // it the mesh would be drawn with the matrices and textures last committed.
            e->CommitChanges();
            mesh->Draw(device);
        }
        e->EndPass();
    }
    e->End();
}

void DrawFloor(gfx::Device* device, const gfx::Matrix& viewProjection) {
    struct FloorVertex {
        // The members follow the fixed order of the vertex format set below (position, normal, one
        // texture coordinate pair), and sizeof gives the stride, so the two must change together.
        float x, y, z, nx, ny, nz, u, v;
    };
    // Reaches well past the camera's far plane at 1000, so the floor's far edge is not seen.
    const float h = kFloorHalfSize;
    const FloorVertex quad[4] = {{-h, kFloorHeight, -h, 0, 1, 0, 0, 0},
                                 {-h, kFloorHeight, h, 0, 1, 0, 0, 1},
                                 {h, kFloorHeight, -h, 0, 1, 0, 1, 0},
                                 {h, kFloorHeight, h, 0, 1, 0, 1, 1}};
    gfx::Effect* e = g_weaponEffect;
    e->SetTechnique("WeaponView_Background");
    e->SetMatrix("World", gfx::MatrixIdentity());
    e->SetMatrix("WorldIT", gfx::MatrixIdentity());
    e->SetMatrix("OffsetMatrix", gfx::MatrixIdentity());
    e->SetMatrix("OffsetMatrixIT", gfx::MatrixIdentity());
    e->SetMatrix("WorldVP", viewProjection);
    uint32_t passes = 0;
    e->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p) {
        e->BeginPass(p);
        device->SetFvf(gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfTex1);
        device->DrawPrimitiveUP(gfx::Primitive::TriangleStrip, 2, quad, sizeof(FloorVertex));
        e->EndPass();
    }
    e->End();
}

// Draws one map: its target cleared to `clear`, then the weapons through `technique`.
void DrawMap(gfx::Device* device, const ViewTarget& map, int size, uint32_t clear, const char* technique,
             const gfx::Matrix& viewProjection) {
    device->SetRenderTarget(0, map.surface);
    device->SetDepthStencilSurface(map.depth);
    device->SetViewport({0, 0, size, size, 0.0f, 1.0f});
    // Clearing acts on the current target, depth surface and viewport, so it follows all three. In
    // the R32F maps white is stored as 1.0 and a clear colour of 0 as 0.0.
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, clear, 1.0f, 0);
    DrawWeapons(device, technique, viewProjection, gfx::MatrixIdentity());
}

// Clip space to a map's texture coordinates: x to 0 .. 1, y downwards.
gfx::Matrix TextureSpace() {
    // Clip corner (-1, 1) goes to (0, 0) and (1, -1) to (1, 1); depth passes through unchanged.
    gfx::Matrix m = gfx::MatrixScaling(0.5f, -0.5f, 1.0f);
    return gfx::MatrixMultiply(m, gfx::MatrixTranslation(0.5f, 0.5f, 0.0f));
}

}  // namespace

void LoadWeaponMeshes() {
    ReleaseWeaponResources();
    gfx::Device* device = g_direct3d.m_device;
    // The flag stays 0 here, so a later request tries again once there is a device.
    if (!device) return;
    for (int32_t row = 0; row < WEAPON_ROW_COUNT; ++row) {
        const WeaponRecord& w = WeaponTable[row];
        if (!w.used) continue;
        WeaponMeshes& m = g_weaponMeshes[row];
        LoadOne(device, w.modelPath, &m.full);
        LoadOne(device, w.lodModelPath, &m.low);
        LoadTexture("data\\textures\\", w.colourMap, &m.colourMap);
        LoadTexture("data\\textures\\", w.specularMap, &m.specularMap);
        LoadTexture("data\\textures\\GUI\\", w.iconFile, &m.icon, kIconColourKey);
    }
    g_weaponMeshesLoaded = 1;
}

void ReleaseWeaponResources() {
    for (WeaponMeshes& meshes : g_weaponMeshes) {
        meshes.full.Release();
        meshes.low.Release();
        meshes.colourMap.Clear();
        meshes.specularMap.Clear();
        meshes.icon.Clear();
    }
    ReleaseTarget(&g_shadowMap);
    ReleaseTarget(&g_occlusionMap);
    if (g_weaponEffect) g_weaponEffect->Release();
    g_weaponEffect = nullptr;
    // Gives the effect and maps a fresh attempt at the next draw after an earlier refusal.
    g_effectRefused = 0;
    g_weaponMeshesLoaded = 0;
}

int32_t LoadedWeaponMeshCount() {
    int32_t n = 0;
    for (const WeaponMeshes& meshes : g_weaponMeshes) n += meshes.full.Ready() ? 1 : 0;
    return n;
}

gfx::Texture* WeaponIcon(int32_t row) {
    if (row < 0 || row >= WEAPON_ROW_COUNT) return nullptr;
    // The table has to be filled before loading: the load skips rows not marked used, and after it
    // has set its flag, rows filled in later would not be picked up.
    if (!WeaponTable[0].used) FillWeaponTable();
    if (!g_weaponMeshesLoaded) LoadWeaponMeshes();
    return g_weaponMeshes[row].icon.GetFlat();
}

void RenderWeaponView(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height) {
    gfx::Device* device = g_direct3d.m_device;
    // The size test also keeps the aspect ratio below from dividing by zero.
    if (!device || width <= 0 || height <= 0) return;
    if (!WeaponTable[0].used) FillWeaponTable();
    if (!g_weaponMeshesLoaded) LoadWeaponMeshes();
    // Must follow the mesh load, which begins by releasing everything, including the effect and
    // maps made here.
    if (!ViewReady(device)) return;
    if (index < 0) index = 0;
    if (index >= WEAPON_VIEW_COUNT) index = WEAPON_VIEW_COUNT - 1;
    // Created after the last early return, so the states are noted just before this function and
    // the effect's passes begin to change them.
    const SavedRenderStates saved(
        device,
        {gfx::RenderState::ZEnable, gfx::RenderState::ZWriteEnable, gfx::RenderState::ZFunc, gfx::RenderState::CullMode,
         gfx::RenderState::AlphaBlendEnable, gfx::RenderState::SrcBlend, gfx::RenderState::DestBlend,
         gfx::RenderState::BlendOp, gfx::RenderState::AlphaRef, gfx::RenderState::FogEnable});
    const float centre = RowX(index);
    const gfx::Vec3 eye{centre, kCameraHeight, -kCameraBack};
    const gfx::Matrix view = gfx::MatrixLookAtLH(eye, {centre, -8, 0}, {0, 1, 0});
    const gfx::Matrix camera = gfx::MatrixMultiply(
        view, gfx::MatrixPerspectiveFovLH(kFieldOfView, float(width) / float(height), 1.0f, 1000.0f));
    const gfx::Vec3 light{centre + kLightOffset[0], kLightOffset[1], kLightOffset[2]};
    const gfx::Matrix lightVP = gfx::MatrixMultiply(gfx::MatrixLookAtLH(light, {centre, kFloorHeight, 0}, {0, 1, 0}),
                                                    gfx::MatrixOrthoLH(kLightBox, kLightBox, 1.0f, kLightDepth));
    // Looking straight down makes y useless as the up vector, so z takes its place. The far plane
    // is 60 + 27 + 1 = 88 units away and the floor 87, which keeps the floor just inside the box.
    const gfx::Matrix above = gfx::MatrixMultiply(
        gfx::MatrixLookAtLH({centre, kOcclusionEyeHeight, 0}, {centre, kFloorHeight, 0}, {0, 0, 1}),
        gfx::MatrixOrthoLH(kOcclusionWidth, kOcclusionDepth, 1.0f, kOcclusionEyeHeight - kFloorHeight + 1.0f));
    gfx::Matrix viewInverse = gfx::MatrixIdentity();
    gfx::MatrixInverse(view, &viewInverse);
    // Comes before the map passes because MeshOfRow reads these levels in every weapon pass;
    // shadows are thus cast by the same meshes that appear on screen.
    SetDetailLevels(eye);

    gfx::Effect* e = g_weaponEffect;
    e->SetMatrix("gLVP", lightVP);
    e->SetMatrix("gNearShadowMat", gfx::MatrixMultiply(lightVP, TextureSpace()));
    e->SetMatrix("g_AOTransMat", above);
    e->SetMatrix("ViewI", viewInverse);
    e->SetVector("LightPosition1", {light.x, light.y, light.z, 1.0f});
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetRenderState(gfx::RenderState::FogEnable, 0);
    {
        // The shadow pass and the occlusion pass, each into its own map.
        const SavedTargets targets(device, false);
        // A texture must not be bound for reading while it is the render target, so both maps are
        // taken out of the effect before they are drawn into.
        e->SetTexture("shadowMapTexture", nullptr);
        e->SetTexture("occlusionMapTexture", nullptr);
        DrawMap(device, g_shadowMap, kShadowMapSize, 0xFFFFFFFFu, "Weapon_Shadow", lightVP);
        DrawMap(device, g_occlusionMap, kOcclusionMapSize, 0u, "Weapon_SSAO", above);
    }
    e->SetTexture("shadowMapTexture", g_shadowMap.texture);
    e->SetTexture("occlusionMapTexture", g_occlusionMap.texture);
    // Set again here because the map passes used viewports of their own size.
    device->SetViewport({x, y, width, height, 0.0f, 1.0f});
    // Depth alone is cleared, and just within the viewport, so the picture already on the screen
    // stays as the backdrop.
    device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
    // The weapons, their mirror images dimmed and wound the other way, then the
    // see-through floor over the images.
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCCW);
    e->SetVector("LightColour1", {1.0f, 1.0f, 1.0f, 1.0f});
    DrawWeapons(device, "Weapon_1_Light", camera, gfx::MatrixIdentity());
    // Mirroring reverses the winding of each triangle, so the opposite side has to be culled or
    // the images would show their insides.
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCW);
    e->SetVector("LightColour1", {kMirrorLight, kMirrorLight, kMirrorLight, 1.0f});
    DrawWeapons(device, "Weapon_1_Light", camera, Mirror());
    // Drawn last because it is see-through: the mirror images must already be on the screen for it
    // to blend over them.
    DrawFloor(device, camera);
    e->SetTexture("shadowMapTexture", nullptr);
    e->SetTexture("occlusionMapTexture", nullptr);
}
