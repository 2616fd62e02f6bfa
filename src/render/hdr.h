// The HDR pipeline's device objects: the floating-point scene texture and the
// chain of smaller targets the luminance, bright-pass and bloom passes draw
// into, the scene effect, the HDR light and the glare table. Made when the game
// is entered and again after every device reset; released before a reset and
// at shutdown.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

constexpr int HDR_TONE_MAP_COUNT = 4;
constexpr int HDR_BLOOM_COUNT = 3;
constexpr int HDR_STAR_COUNT = 12;
constexpr int HDR_GLARE_COUNT = 12;
constexpr int HDR_CURRENT_GLARE_ROW = 2;
#define HDR_EFFECT_PATH "data\\shaders\\HDRLighting.fx"

struct GlareDefinition {
    const char* name;
    float glareLuminance;
    float bloomLuminance;
    float starLuminance;
    int32_t starType;
    float starInclination;  // radians
    float chromaticAberration;
};
extern const GlareDefinition GlareDefinitions[HDR_GLARE_COUNT];

struct HdrState {
    gfx::Device* device;
    gfx::Effect* effect;
    gfx::Effect* secondEffect;  // only ever released
    gfx::Format luminanceFormat;
    uint8_t floatTargetSupport;  // multisampled float target available
    int32_t maxSamples;
    int32_t sampleQuality;
    int32_t cropWidth, cropHeight;

    gfx::Surface* floatTarget;
    gfx::Surface* floatTargetDepth;
    gfx::Texture* scene;
    gfx::Texture* postProcessing;
    gfx::Texture* scaledScene;
    gfx::Texture* brightPass;
    gfx::Texture* starSource;
    gfx::Texture* bloomSource;
    gfx::Texture* adaptedLuminanceCurrent;
    gfx::Texture* adaptedLuminanceLast;
    gfx::Texture* toneMaps[HDR_TONE_MAP_COUNT];
    gfx::Texture* blooms[HDR_BLOOM_COUNT];
    gfx::Texture* stars[HDR_STAR_COUNT];

    float lightPosition[4];
    int32_t lightMantissa;
    int32_t lightExponent;
    float lightIntensity[4];
    GlareDefinition currentGlare;
};
extern HdrState g_hdr;

class CHDR {
public:
    // Start-up: the HDR light and the current glare.
    static void Init();
    // Device-dependent set-up: formats, the scene effect and its fixed values.
    static int CreateSurfaces(gfx::Device* device);
    // Makes every surface for the back-buffer size and clears the ones that are read first.
    static int ResetSurfaces(gfx::Device* device, const gfx::SurfaceDesc& backBuffer);
    static void ReleaseSurfaces();
    // Once a frame before Render: the menu camera, the adaptation request and the
    // effect's switches.
    static void SetEffectSwitches();
    // The frame's scene into the HDR target, then the chain and the final pass
    // onto the back buffer.
    static void Render(gfx::Device* device);
};

// Registers the release and re-make steps of the device reset and shutdown.
void RegisterHdrDeviceSteps();
