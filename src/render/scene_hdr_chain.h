// The HDR chain that runs after the scene is drawn: the sample offsets and
// weights of its filters, the full-screen quad, and the passes from the scene
// texture down to the luminance, the bright pass and the bloom. Each pass
// returns 0 or the first failing device or effect code.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"

constexpr int HDR_MAX_SAMPLES = 16;
constexpr int HDR_GAUSS_TAPS = 13;
constexpr int HDR_BLOOM_TAPS = 15;

// Texture coordinates of a quad: left, top, right, bottom.
struct CoordRect {
    float left, top, right, bottom;
};

// 16 offsets over a 4 x 4 block of a w x h source, row by row.
void GetSampleOffsetsDownScale4x4(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES]);
// 4 offsets over a 2 x 2 block.
void GetSampleOffsetsDownScale2x2(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES]);
// 9 offsets of the 3 x 3 luminance sample.
void GetSampleOffsetsLuminance3x3(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES]);
// The 13 taps of the 5 x 5 Gaussian (|x| + |y| <= 2), weights normalised to
// sum to `multiplier`; returns the tap count.
int GetSampleOffsetsGaussBlur5x5(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES], Vec4 weights[HDR_MAX_SAMPLES],
                                 float multiplier);
// The 15 taps of one bloom line over `size` texels: 0, then +1..+7, then -1..-7
// texels (as texture coordinates along the line); returns the tap count.
int GetSampleOffsetsBloom(int size, float offsets[HDR_MAX_SAMPLES], Vec4 weights[HDR_MAX_SAMPLES], float deviation,
                          float multiplier);
// exp(-(x^2 + y^2) / (2 rho^2)) / sqrt(2 pi rho^2).
float GaussianDistribution(float x, float y, float rho);

// Level 0's whole rectangle of a texture.
gfx::Rect GetTextureRect(gfx::Texture* texture);
// The coordinates that map `sourceRect` of `source` onto `destRect` of `dest`
// (either rectangle may be null for the whole texture).
CoordRect GetTextureCoords(gfx::Texture* source, const gfx::Rect* sourceRect, gfx::Texture* dest,
                           const gfx::Rect* destRect);
gfx::Rect ShrinkRect(gfx::Rect rect, int by);

// Draws the current render target's whole area with the given coordinates
// (culling and depth test off while drawing, depth test on after). Inside a
// pass of `effect` the target's size goes to its "gTargetSize" first.
void DrawFullScreenQuad(gfx::Device* device, const CoordRect& coords, gfx::Effect* effect = nullptr);

int SceneToSceneScaled();
int MeasureLuminance();
int CalculateAdaptation();
int SceneScaledToBrightPass();
int BrightPassToStarSource();
int StarSourceToBloomSource();
int RenderBloom();
// The star lines of the current glare into the first star texture. Part of the
// chain, but the frame does not run it: the final pass samples the cleared
// first star texture.
int RenderStar();
