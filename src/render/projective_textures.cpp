/*
 * Owns the decal textures, the light map with its depth surface, and the targets of the mini-map
 * and GUI. InitProjectiveTextures releases the old set, then fills the texture matrix, loads the
 * decals and creates the targets, reporting failures without stopping. The registered device steps
 * release everything on shutdown and reset, and run the whole initialisation again on restore.
 */
#include "render/projective_textures.h"

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"

// The position in this table is the slot number that other code uses, so the order matters; the
// projected decal takes slots 0 and 1.
const char* const ProjectiveTexturePaths[PROJECTIVE_TEXTURE_COUNT] = {
    "data\\textures\\decals\\spotlight.tga",  "data\\textures\\decals\\headlights.tga",
    "data\\textures\\decals\\lightshaft.tga", "data\\textures\\decals\\silo_cut_texture.tga",
    "data\\textures\\decals\\spotlight.tga",  "data\\textures\\decals\\humanimposters.tga",
    "data\\textures\\decals\\tread.tga",
};

ProjectiveTextures g_projective{};

namespace {

bool CreateRenderTexture(gfx::Device* device, int size, gfx::Texture** out) {
    return CreateTargetTexture(device, size, size, 1, 0, gfx::Format::A8R8G8B8, out);
}

}  // namespace

void ReleaseProjectiveTextures(CEngineCore* engine) {
    ProjectiveTextures& p = g_projective;
    for (CTextureSlot& slot : p.textures) slot.Clear();
    ReleaseAndClear(p.lightMap);
    ReleaseAndClear(p.smallTarget);
    ReleaseAndClear(p.lightMapDepth);
    ReleaseAndClear(g_miniMapRenderTexture);
    ReleaseAndClear(g_guiRenderTarget);
}

void InitProjectiveTextures(CEngineCore* engine) {
    WriteLog("CGameEngine::[Initializing Projective Textures...]");
    ReleaseProjectiveTextures(engine);
    ProjectiveTextures& p = g_projective;
    // Maps projected x and y from -1..1 to texture coordinates. The y scale is negative because v
    // runs downward: y = 1 goes to about 0.002 and y = -1 to about 1.002.
    p.textureMatrix = gfx::Matrix{};
    p.textureMatrix.m[0][0] = 0.5f;
    p.textureMatrix.m[1][1] = -0.5f;
    p.textureMatrix.m[2][2] = 1.0f;
    p.textureMatrix.m[3][0] = 0.501953f;
    p.textureMatrix.m[3][1] = 0.501953f;
    p.textureMatrix.m[3][3] = 1.0f;
    for (int i = 0; i < PROJECTIVE_TEXTURE_COUNT; ++i)
        CPackage::LoadTexture(ProjectiveTexturePaths[i], &engine->m_package[0], &p.textures[i], TEXTURE_FULL_MIP_CHAIN,
                              TEXTURE_COLOUR_KEY_MAGENTA);

    gfx::Device* device = g_direct3d.m_device;
    // The matrix is already filled by now; without a device only the targets stay empty.
    if (!device) return;
    // If the light map fails, the small target is not tried and stays empty.
    if (!CreateRenderTexture(device, LIGHT_MAP_SIZE, &p.lightMap) ||
        !CreateRenderTexture(device, SMALL_TARGET_SIZE, &p.smallTarget))
        ConsolePrint(&engine->m_console,
                     "Error - CGameEngine::[FAILED D3DXCreateTexture() in InitProjectiveTextures()]");
    // Made the same size as the light map because Direct3D wants a depth surface at least as large
    // as its colour target.
    if (gfx::Failed(
            device->CreateDepthStencilSurface(LIGHT_MAP_SIZE, LIGHT_MAP_SIZE, gfx::Format::D24S8, &p.lightMapDepth)) ||
        !p.lightMapDepth) {
        p.lightMapDepth = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to create projected texture z-buffer!]");
    }
    if (!CreateRenderTexture(device, SMALL_TARGET_SIZE, &g_miniMapRenderTexture))
        ConsolePrint(&engine->m_console,
                     "Error - CCity::[FAILED D3DXCreateTexture() in LoadGUI(), MiniMapRenderTexture]");
    if (!CreateRenderTexture(device, LIGHT_MAP_SIZE, &g_guiRenderTarget))
        WriteLog("CGameEngine::[ERROR: Failed to create GUI render target!]");
}

void RegisterProjectiveTextureDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_PROJECTIVE_TEXTURES] = [] { ReleaseProjectiveTextures(&g_engineCore); };
    g_resetReleaseSteps[RESET_PROJECTIVE_TEXTURES] = [] { ReleaseProjectiveTextures(&g_engineCore); };
    g_restoreSteps[RESTORE_PROJECTIVE_TEXTURES] = [] {
        InitProjectiveTextures(&g_engineCore);
        // Returns 1 even if a target failed, since initialisation reports failures only through
        // the log and console.
        return 1;
    };
}
