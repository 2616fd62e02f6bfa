// The two floating-point shadow maps the environment pass samples, and the
// GPU-particle effect loaded with them. Made when the game is entered, after a
// device reset and from the city editor; released before each re-make.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"

constexpr int SHADOW_MAP_COUNT = 2;
#define GPU_PARTICLE_EFFECT_PATH "data\\shaders\\gpuparticles.fx"

// The shadow-map sizes by quality; both maps take the same entry.
extern const int32_t ShadowMapSizes[SHADOW_MAP_COUNT];

struct ShadowMaps {
    gfx::Texture* maps[SHADOW_MAP_COUNT];
    int32_t sizes[SHADOW_MAP_COUNT];
    int32_t filtering;  // gv_shadow_map_filtering when the maps were made
    gfx::Effect* gpuParticleEffect;
    // The light's view x projection of the near and far map ("gLVP" when each
    // was generated), kept for the passes that sample the maps.
    gfx::Matrix lightViewProjection[SHADOW_MAP_COUNT];
    // Set when the maps are made: the next scene generates them before it samples them.
    uint8_t staticDue;
};

class CEngineCore;

// Releases the engine's effects and shadow maps, takes the effect-quality level,
// reloads the GPU-particle effect and makes both maps again.
void CreateShadowMaps(CEngineCore* engine);
// Registers the release and re-make steps of the device reset and shutdown.
void RegisterShadowMapDeviceSteps();

extern ShadowMaps g_shadowMaps;
