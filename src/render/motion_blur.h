// Per-pixel motion blur over the finished back buffer: the world's render
// groups are drawn into a velocity texture (how far each pixel moved on the
// screen since the last frame's view and projection), then the picture is
// smeared along that velocity. Two velocity textures take turns as this
// frame's and the last. Switched by gv_terrain_quality (1 and up; exactly 1
// takes the low-quality effect). The frame does not run it; the device release
// and reset free the set.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

#define MOTION_BLUR_LOW_EFFECT_PATH "data\\shaders\\motionblur\\PixelMotionBlur_Low.fx"
#define MOTION_BLUR_HIGH_EFFECT_PATH "data\\shaders\\motionblur\\PixelMotionBlur_High.fx"
constexpr int MOTION_BLUR_PASSES = 2;
constexpr int MOTION_BLUR_TARGETS = 1;
// The longest velocity kept, as a share of the screen (squared).
constexpr float MOTION_BLUR_VELOCITY_CAP_SQ = 0.01f;

struct MotionBlurSet {
    gfx::Effect* effect;
    gfx::Format velocityFormat;
    gfx::Texture* velocity[2];  // [current] this frame's, the other the last frame's
    gfx::Surface* velocitySurfaces[2];
    gfx::Texture* sceneTarget;  // the back buffer's copy
    gfx::Surface* sceneSurface;
    gfx::Surface* depth;
    int32_t current;
    int32_t width, height;
    gfx::Matrix lastViewProjection;
    uint8_t hasLast;
};
extern MotionBlurSet g_motionBlur;

// Checks the device and makes the set at the current resolution. A device that
// can't run it switches the blur off (gv_terrain_quality 0). kOk or kFail.
int SetupMotionBlur();
// Smears the back buffer by the movement since the last call (the device's
// view and projection) while gv_terrain_quality is 1 and up.
void RenderMotionBlur();
void ReleaseMotionBlur();
void RegisterMotionBlurDeviceSteps();
