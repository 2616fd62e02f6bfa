// The heat haze: around each heat source on the screen the picture is drawn
// again from the glow set's full-size copy, shifted by a scrolling distortion
// texture and faded out by a mask. Run from the glow (RenderGlowEffect) while
// gv_render_heat_blur is 1 and up; loaded by LoadHeatBlur and freed by the
// device release and reset.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "render/texture_slot.h"

constexpr int HEAT_BLUR_MASKS = 3;
constexpr double HEAT_BLUR_SCROLL_MS = 33.3333;
constexpr float HEAT_BLUR_SCROLL_STEP = 0.01f;
constexpr float HEAT_BLUR_DISTORTION_SCALE = 0.05f;
#define HEAT_BLUR_EFFECT_PATH "data\\shaders\\heatblur\\heatblur.fx"
#define HEAT_BLUR_DISTORTION_PATH "data\\textures\\lod1\\heatblurtexture.tga"

// A hot spot in screen pixels; the mask picks the fade-out (0 .. 2).
struct HeatSource {
    float x, y;
    float radius;
    int32_t mask;
};

struct HeatBlurSet {
    gfx::Effect* effect;
    CTextureSlot distortion;
    CTextureSlot masks[HEAT_BLUR_MASKS];
    float scrollX, scrollY;
    double lastScroll;  // engine milliseconds
};
extern HeatBlurSet g_heatBlur;
extern const char* const HeatBlurMaskPaths[HEAT_BLUR_MASKS];

void LoadHeatBlur();
// Draws the haze onto the current target for each source from `sceneCopy`,
// a copy of that target; the scroll advances at most once every 33.3 ms of `now`.
void RenderHeatBlur(gfx::Texture* sceneCopy, const HeatSource* sources, int count, double now);
void ReleaseHeatBlur();
void RegisterHeatBlurDeviceSteps();
