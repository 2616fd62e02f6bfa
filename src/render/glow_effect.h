// The glow over the finished back buffer: a copy of the picture at full size
// (for the heat haze and the composition), a small copy, its horizontal and
// vertical blurs and the screen quad. At gv_bloom_quality 2 and up the
// post-processing effect's "Bloom" technique blurs the bright parts and adds
// them back; below, the small copy, squared on two texture stages, is added back
// at four offsets with fixed-function drawing. The frame does not run it; it is offered with its
// set-up, and the device release and reset free the set.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

struct HeatSource;

constexpr int GLOW_SMALL_SIZE = 256;
constexpr float GLOW_QUALITY_SCALE = 0.33f;  // the small copies' share of the resolution at quality 2 and up
constexpr uint32_t GLOW_VERTEX_BYTES = 24;

struct GlowVertex {
    float position[4];  // clip space
    float uv[2];
};

struct GlowSet {
    gfx::Texture* sceneCopy;
    gfx::Texture* backBufferCopy;
    gfx::Texture* horizontalBlur;
    gfx::Texture* verticalBlur;
    gfx::VertexBuffer* quad;
    gfx::VertexDeclaration* declaration;
    int32_t smallWidth, smallHeight;
};
extern GlowSet g_glow;

// The screen quad's four corners as a triangle strip.
extern const GlowVertex GlowQuad[4];

// Makes the glow set for the current resolution. With no simultaneous render
// targets, or a texture that cannot be made, the glow is switched off
// (gv_glow_effect 0). kOk or the failure.
int SetupGlowEffect();
// Adds the glow to the back buffer while gv_glow_effect is above 0; with
// gv_render_heat_blur at 1 and up the heat haze over `heat` goes first. A
// failure is logged and switches the glow off.
void RenderGlowEffect(const HeatSource* heat, int heatCount);
// Releases the glow set (empty slots are skipped).
void ReleasePostProcessing();
// Puts the release into the device release and reset sequences.
void RegisterGlowDeviceSteps();
