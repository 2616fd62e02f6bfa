#include "render/weapon_view.h"

#include <cstdio>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/file_routines.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "devices/graphics_device.h"
#include "models/x_mesh.h"
#include "platform/gfx/math.h"
#include "render/saved_render_states.h"
#include "render/texture_slot.h"
#include "world/weapon_table.h"

namespace {

constexpr float kWeaponSpacing = 80.0f;
constexpr float kWeaponRowStart = -1800.0f;
constexpr float kWeaponScale = 0.021805f;
constexpr float kMirrorPlane = -30.0f;
constexpr float kFloorHeight = -27.0f;
constexpr float kFloorHalfSize = 10000.0f;
constexpr float kMirrorLight = 0.15f;
constexpr float kFieldOfView = 0.9f;
constexpr float kCameraBack = 75.0f;
constexpr float kCameraHeight = 18.0f;

struct WeaponMeshes {
    CXMesh full;
    CXMesh low;
    CTextureSlot colourMap;
};
WeaponMeshes g_weaponMeshes[WEAPON_ROW_COUNT];
uint8_t g_weaponMeshesLoaded = 0;

void LoadOne(gfx::Device* device, const char* path, CXMesh* mesh) {
    ConsolePrint(&g_engineCore.m_console, "Loading %s", path);
    if (LoadMesh(device, path, mesh) == 0)
        ConsolePrint(&g_engineCore.m_console, "Loaded %s", path);
    else
        ConsolePrint(&g_engineCore.m_console, "Failed to load %s", path);
}

gfx::Material Lit(float light) {
    gfx::Material m{};
    m.diffuse = {light, light, light, 1.0f};
    m.ambient = {light * 0.4f, light * 0.4f, light * 0.4f, 1.0f};
    return m;
}

void DrawWeapon(gfx::Device* device, int32_t row, bool mirrored) {
    const WeaponMeshes& meshes = g_weaponMeshes[row];
    if (!meshes.full.Ready()) return;
    const float x = float(row) * kWeaponSpacing + kWeaponRowStart;
    gfx::Matrix world = gfx::MatrixMultiply(gfx::MatrixScaling(kWeaponScale, kWeaponScale, kWeaponScale),
                                            gfx::MatrixTranslation(x, 0, 0));
    if (mirrored)
        world = gfx::MatrixMultiply(
            world, gfx::MatrixMultiply(gfx::MatrixScaling(1, -1, 1), gfx::MatrixTranslation(0, 2 * kMirrorPlane, 0)));
    device->SetTransform(gfx::TransformKind::World, world);
    device->SetTexture(0, meshes.colourMap.Get());
    meshes.full.Draw(device);
}

void DrawFloor(gfx::Device* device) {
    struct FloorVertex {
        float x, y, z;
        uint32_t colour;
    };
    const uint32_t c = 0xC0202428u;
    const FloorVertex quad[4] = {{-kFloorHalfSize, kFloorHeight, -kFloorHalfSize, c},
                                 {-kFloorHalfSize, kFloorHeight, kFloorHalfSize, c},
                                 {kFloorHalfSize, kFloorHeight, -kFloorHalfSize, c},
                                 {kFloorHalfSize, kFloorHeight, kFloorHalfSize, c}};
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetTexture(0, nullptr);
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetFvf(gfx::kFvfXyz | gfx::kFvfDiffuse);
    device->DrawPrimitiveUP(gfx::Primitive::TriangleStrip, 2, quad, sizeof(FloorVertex));
}

}  // namespace

void LoadWeaponMeshes() {
    ReleaseWeaponResources();
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    char path[WEAPON_TEXT_LENGTH + 32];
    for (int32_t row = 0; row < WEAPON_ROW_COUNT; ++row) {
        const WeaponRecord& w = WeaponTable[row];
        if (!w.used) continue;
        LoadOne(device, w.modelPath, &g_weaponMeshes[row].full);
        LoadOne(device, w.lodModelPath, &g_weaponMeshes[row].low);
        std::snprintf(path, sizeof(path), "data\\textures\\%s", w.colourMap);
        CPackage::LoadTexture(path, nullptr, &g_weaponMeshes[row].colourMap, TEXTURE_FULL_MIP_CHAIN, 0);
    }
    g_weaponMeshesLoaded = 1;
}

void ReleaseWeaponResources() {
    for (WeaponMeshes& meshes : g_weaponMeshes) {
        meshes.full.Release();
        meshes.low.Release();
        meshes.colourMap.Clear();
    }
    g_weaponMeshesLoaded = 0;
}

int32_t LoadedWeaponMeshCount() {
    int32_t n = 0;
    for (const WeaponMeshes& meshes : g_weaponMeshes) n += meshes.full.Ready() ? 1 : 0;
    return n;
}

void RenderWeaponView(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device || width <= 0 || height <= 0) return;
    if (!WeaponTable[0].used) FillWeaponTable();
    if (!g_weaponMeshesLoaded) LoadWeaponMeshes();
    if (index < 0) index = 0;
    if (index >= WEAPON_VIEW_COUNT) index = WEAPON_VIEW_COUNT - 1;
    const SavedRenderStates saved(
        device,
        {gfx::RenderState::ZEnable, gfx::RenderState::ZWriteEnable, gfx::RenderState::ZFunc, gfx::RenderState::CullMode,
         gfx::RenderState::Lighting, gfx::RenderState::FogEnable, gfx::RenderState::AlphaRef});
    device->SetViewport({x, y, width, height, 0.0f, 1.0f});
    device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
    const float centre = float(index) * kWeaponSpacing + kWeaponRowStart;
    device->SetTransform(gfx::TransformKind::View,
                         gfx::MatrixLookAtLH({centre, kCameraHeight, -kCameraBack}, {centre, -8, 0}, {0, 1, 0}));
    device->SetTransform(gfx::TransformKind::Projection,
                         gfx::MatrixPerspectiveFovLH(kFieldOfView, float(width) / float(height), 1.0f, 1000.0f));
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetRenderState(gfx::RenderState::ZWriteEnable, 1);
    device->SetRenderState(gfx::RenderState::ZFunc, gfx::kCmpLessEqual);
    device->SetRenderState(gfx::RenderState::FogEnable, 0);
    device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::kOpModulate);
    device->SetTextureStageState(0, gfx::StageState::ColorArg1, gfx::kArgTexture);
    device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgDiffuse);
    gfx::Light light{};
    light.type = gfx::LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.3f, -0.8f, 0.5f};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    device->SetRenderState(gfx::RenderState::Lighting, 1);
    // The mirror images first, dimmed and wound the other way, then the floor
    // over them and the weapons themselves.
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCW);
    device->SetMaterial(Lit(kMirrorLight));
    for (int32_t row = index - 1; row <= index + 1; ++row)
        if (row >= 0 && row < WEAPON_VIEW_COUNT) DrawWeapon(device, row, true);
    DrawFloor(device);
    device->SetRenderState(gfx::RenderState::Lighting, 1);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCCW);
    device->SetMaterial(Lit(1.0f));
    for (int32_t row = index - 1; row <= index + 1; ++row)
        if (row >= 0 && row < WEAPON_VIEW_COUNT) DrawWeapon(device, row, false);

    device->LightEnable(0, false);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgCurrent);
}
