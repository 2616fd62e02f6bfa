// The engine's model effects: one per effect-quality level and three more for
// the vehicles, the weapon view and one further pass. They are released
// together with the shadow maps and the GPU-particle effect before the shadow
// maps are made again, and at device release and reset.
#pragma once

#include <cstdint>

#include "platform/gfx/effect.h"

constexpr int EFFECT_QUALITY_LEVELS = 4;

struct EngineEffects {
    gfx::Effect* levelEffects[EFFECT_QUALITY_LEVELS];
    gfx::Effect* vehicleEffect;
    gfx::Effect* weaponViewEffect;
    gfx::Effect* furtherEffect;
    float qualitySetting;  // its integer part becomes qualityLevel when the shadow maps are made
    int32_t qualityLevel;  // 0 .. 3: which of levelEffects the detail views draw with
};

extern EngineEffects g_engineEffects;

class CEngineCore;

// Releases each of the ten objects that is made and empties its slot: the four
// quality-level effects, the two shadow maps, the three further effects, then
// the GPU-particle effect.
void ReleaseEngineEffects(CEngineCore* engine);
