#include "render/shadow_maps.h"

#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "render/device_objects.h"
#include "render/effects.h"

const int32_t ShadowMapSizes[SHADOW_MAP_COUNT] = {2048, 2048};
ShadowMaps g_shadowMaps{};

void ReleaseShadowMaps(CEngineCore* engine) {
    for (gfx::Texture*& map : g_shadowMaps.maps) ReleaseAndClear(map);
}

void CreateShadowMaps(CEngineCore* engine) {
    ShadowMaps& s = g_shadowMaps;
    ReleaseShadowMaps(engine);
    s.filtering = static_cast<int32_t>(ConsoleVariables[GV_SHADOW_MAP_FILTERING].value);
    ReleaseAndClear(s.gpuParticleEffect);
    CEffectFile effect(&s.gpuParticleEffect);
    CPackage::LoadEffect(GPU_PARTICLE_EFFECT_PATH, &engine->m_package[0], &effect);
    for (int i = 0; i < SHADOW_MAP_COUNT; ++i) s.sizes[i] = ShadowMapSizes[i];
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    for (int i = 0; i < SHADOW_MAP_COUNT; ++i) {
        if (!CreateTargetTexture(device, s.sizes[i], s.sizes[i], 1, 0, gfx::Format::R32F, &s.maps[i])) {
            WriteLog("CGameEngine::[ERROR: Failed to create shadow map texture #%d!]", i + 1);
            return;
        }
    }
}

void RegisterShadowMapDeviceSteps() {
    // The infantry texture release takes the shadow maps with it.
    g_resetReleaseSteps[RESET_INFANTRY_TEXTURES] = [] { ReleaseShadowMaps(&g_engineCore); };
    g_shutdownReleaseSteps[SHUTDOWN_INFANTRY_TEXTURES] = [] {
        ReleaseShadowMaps(&g_engineCore);
        ReleaseAndClear(g_shadowMaps.gpuParticleEffect);
    };
    g_restoreSteps[RESTORE_SHADOW_MAPS] = [] {
        CreateShadowMaps(&g_engineCore);
        return 1;
    };
}
