// Depth of field over the finished back buffer: the picture is copied into a
// render texture and blurred three times over, each blur wider than the last;
// the world's render groups are drawn again into a second texture whose alpha
// is each pixel's blur amount, read from a look-up of (distance, focus); the
// composition mixes the sharp copy with the blurs by that amount. Textures are
// square powers of two at least the back buffer's size. The frame does not run
// it; the device release and reset free its targets.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

#define DEPTH_OF_FIELD_EFFECT_PATH "data\\shaders\\DepthOfField\\DepthOfField.fx"

constexpr int DOF_LOOKUP_WIDTH = 256;   // distance across
constexpr int DOF_LOOKUP_HEIGHT = 128;  // focus down
constexpr int DOF_BLUR_LEVELS = 3;
constexpr float DOF_NEAR = 1.0f;
constexpr float DOF_FAR = 1000.0f;
// The blur amount grows to full over this share of the near-to-far range away from the focus.
constexpr float DOF_FOCUS_SPREAD = 0.125f;

enum DofTarget { DOF_SCENE_COPY, DOF_BLUR_AMOUNT, DOF_FILTERED_0, DOF_TARGET_COUNT = DOF_FILTERED_0 + DOF_BLUR_LEVELS };

struct DepthOfFieldSet {
    gfx::Effect* effect;
    gfx::VertexBuffer* quad;
    gfx::VertexDeclaration* declaration;
    gfx::Texture* lookup;  // 2D: the device layer has no volume textures
    gfx::Texture* targets[DOF_TARGET_COUNT];
    gfx::Surface* surfaces[DOF_TARGET_COUNT];
    gfx::Surface* depth;  // D24X8, the targets' size
    gfx::Surface* savedBackBuffer;
    gfx::Surface* savedDepth;
    int32_t size[2];  // the targets' width and height
};
extern DepthOfFieldSet g_depthOfField;

namespace DepthOfField {

// The smallest power of two not below n (1 for n below 2).
int PowerOfTwoAtLeast(int n);
// The blur amount (0 sharp .. 1 fully blurred) of a distance with the focus at
// `focus`, both as shares of the near-to-far range: what the look-up holds.
float BlurAmount(float distance, float focus);
// Checks the device, loads the effect and makes the quad, the look-up and the
// render textures. False (logged, or shown in a message box) on the first failure.
bool CheckCaps();
bool CreateLookupTextures();
// Blurs the back buffer by the world's distance from the camera (the device's
// view and projection), sharp at `focusDistance` units.
void Render(float focusDistance);
// Puts back the saved back-buffer surfaces and frees the set.
void ReleaseTargets();
void RegisterDeviceSteps();

}  // namespace DepthOfField
