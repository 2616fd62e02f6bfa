/*
 * Holds the engine's effect slots and frees them together with the shadow maps; each slot is
 * emptied, so a second call does nothing.
 */
#include "render/engine_effects.h"

#include "render/device_objects.h"
#include "render/shadow_maps.h"

EngineEffects g_engineEffects{{}, nullptr, nullptr, nullptr, 1.0f, 0};

void ReleaseEngineEffects(CEngineCore* engine) {
    EngineEffects& e = g_engineEffects;
    for (gfx::Effect*& effect : e.levelEffects) ReleaseAndClear(effect);
    for (gfx::Texture*& map : g_shadowMaps.maps) ReleaseAndClear(map);
    ReleaseAndClear(e.vehicleEffect);
    ReleaseAndClear(e.weaponViewEffect);
    ReleaseAndClear(e.furtherEffect);
    ReleaseAndClear(g_shadowMaps.gpuParticleEffect);
}
