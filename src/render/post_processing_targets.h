// The post-processing set: its effect, the information and blurred-scene
// targets and their surfaces. Each pointer is empty while not made; the
// device release and reset empty the set.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

constexpr int POST_INFORMATION_TARGETS = 2;
constexpr int POST_BLURRED_SCENE_TARGETS = 3;
#define POST_PROCESSING_EFFECT_PATH "data\\shaders\\PostProcessing.fx"

struct PostProcessingTargets {
    gfx::Effect* effect;
    gfx::Texture* informationTextures[POST_INFORMATION_TARGETS];
    gfx::Surface* informationSurfaces[POST_INFORMATION_TARGETS];
    gfx::Texture* blurredInformationTexture;
    gfx::Surface* blurredInformationSurface;
    gfx::Texture* blurredSceneTextures[POST_BLURRED_SCENE_TARGETS];
    gfx::Surface* blurredSceneSurfaces[POST_BLURRED_SCENE_TARGETS];
};

extern PostProcessingTargets g_postProcessingTargets;

// Makes the set again: the effect, the two 512 x 512 information targets, the
// 256 x 256 blurred-information target and the blurred-scene targets of 256, 128
// and 64. The first failure is logged and ends the set-up (kFail).
int SetupPostProcessing();
// Releases every object of the set that is made and empties its pointer: the
// targets and their surfaces first, the effect last.
void ReleasePostProcessingTargets();
// Puts the release into the device release and reset sequences.
void RegisterPostProcessingDeviceSteps();
