// The occlusion pass: a 320 x 240 target of its own with a D16 depth buffer,
// where each marked cell of a square visibility table is drawn as a box from
// the device's current camera inside an occlusion query; the samples that
// passed tell how much of each cell shows (0: off the screen or hidden behind
// cells drawn before it). Offered beside the screen effects; the frame does not
// run it. The device release and reset free it.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

constexpr int OCCLUSION_TARGET_WIDTH = 320;
constexpr int OCCLUSION_TARGET_HEIGHT = 240;
constexpr gfx::Color OCCLUSION_CLEAR_COLOUR = 0xFFC8C8C8;
// Polls of a query's result before it is given up as 0 (logged).
constexpr int OCCLUSION_MAX_POLLS = 1000000;

// Our stand-in for a render-to-surface helper: a target surface and a depth
// surface that BeginScene puts in place of the device's own until EndScene.
struct CRenderToSurface {
    gfx::Surface* target;
    gfx::Surface* depth;
    gfx::Surface* savedTarget;
    gfx::Surface* savedDepth;
    gfx::Viewport savedViewport;
    int32_t width, height;

    int BeginScene();
    int EndScene();
};

struct OcclusionSet {
    gfx::Query* query;
    gfx::Texture* texture;  // in the display format
    gfx::Surface* surface;
    CRenderToSurface renderToSurface;
};
extern OcclusionSet g_occlusion;

// A table of count x count cells over the ground from `origin` (x, z), each
// `cellSize` square and `height` tall; cells marked 1 are tested.
struct OcclusionCells {
    const uint8_t* visible;
    int32_t count;
    float origin[2];
    float cellSize;
    float height;
};

// kOk, or kFail with the failure logged.
int SetupOcclusion();
// Tests every marked cell; samples[row * count + column] receives its count
// (0 for unmarked cells). kOk, or kFail when the set is not made.
int RenderOcclusion(const OcclusionCells& cells, uint32_t* samples);
void ReleaseOcclusion();
void RegisterOcclusionDeviceSteps();
