/*
 * Makes the two shadow maps and the GPU-particle effect again as one set, and hooks that work into
 * the device's reset, restore and shutdown sequences. Everything lives in g_shadowMaps, which
 * CreateShadowMaps refills after releasing the old set.
 */
#include "render/shadow_maps.h"

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/engine_effects.h"

const int32_t ShadowMapSizes[SHADOW_MAP_COUNT] = {2048, 2048};
ShadowMaps g_shadowMaps{};

void CreateShadowMaps(CEngineCore* engine) {
    ShadowMaps& s = g_shadowMaps;
    // Must come first: the pointers below are overwritten, and the old objects would be lost if
    // they still held any.
    ReleaseEngineEffects(engine);
    g_engineEffects.qualityLevel = static_cast<int32_t>(g_engineEffects.qualitySetting);
    s.filtering = static_cast<int32_t>(ConsoleVariables[GV_SHADOW_MAP_FILTERING].value);
    CEffectFile effect(&s.gpuParticleEffect);
    CPackage::LoadEffect(GPU_PARTICLE_EFFECT_PATH, &engine->m_package[0], &effect);
    for (int i = 0; i < SHADOW_MAP_COUNT; ++i) {
        s.sizes[i] = ShadowMapSizes[i];
        s.lightViewProjection[i] = gfx::MatrixIdentity();
    }
    gfx::Device* device = g_direct3d.m_device;
    // Without a device the effect load has been tried and the sizes and matrices are set, but no
    // map is made and staticDue is left alone.
    if (!device) return;
    for (int i = 0; i < SHADOW_MAP_COUNT; ++i) {
        if (!CreateTargetTexture(device, s.sizes[i], s.sizes[i], 1, 0, gfx::Format::R32F, &s.maps[i])) {
            WriteLog("CGameEngine::[ERROR: Failed to create shadow map texture #%d!]", i + 1);
            return;
        }
    }
    // Reached only when both maps exist, since a failed one returns above; the new textures hold
    // no depths until the scene generates them.
    s.staticDue = 1;
}

void RegisterShadowMapDeviceSteps() {
    // The effects and shadow maps go in the infantry-texture rows of both sequences.
    g_resetReleaseSteps[RESET_INFANTRY_TEXTURES] = [] { ReleaseEngineEffects(&g_engineCore); };
    g_shutdownReleaseSteps[SHUTDOWN_INFANTRY_TEXTURES] = [] { ReleaseEngineEffects(&g_engineCore); };
    g_restoreSteps[RESTORE_SHADOW_MAPS] = [] {
        CreateShadowMaps(&g_engineCore);
        return 1;
    };
}
