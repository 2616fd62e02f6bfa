/*
 * Owns the render targets and effects of the HDR chain, all kept in the shared g_hdr.
 * CreateSurfaces probes the device's formats and loads the effect, ResetSurfaces makes the
 * textures sized from the back buffer, and ReleaseSurfaces drops them again. ResetSurfaces relies
 * on the luminance format and float target flag found by the probe, so CreateSurfaces has to run
 * before it. RegisterHdrDeviceSteps hooks these into the shutdown, reset and restore tables, while
 * Init sets just the light and glare values.
 */
#include "render/hdr.h"

#include <cmath>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "base/package.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "platform/os/message_box.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/scene_services.h"
#include "render/scene_sun_mesh.h"

// Starts zeroed, so releasing before anything has been made finds null pointers.
HdrState g_hdr{};

// Init picks a row by its index, so reordering the rows changes the active glare.
const GlareDefinition GlareDefinitions[HDR_GLARE_COUNT] = {
    {"Disable", 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.5f},
    {"Camera", 1.5f, 1.2f, 1.0f, 1, 0.0f, 0.5f},
    {"Natural Bloom", 1.5f, 1.2f, 0.0f, 0, 0.0f, 0.0f},
    {"Cheap Lens Camera", 1.25f, 2.0f, 2.0f, 1, 0.0f, 0.5f},
    {"Cross Screen Filter", 1.0f, 2.0f, 1.5f, 2, 0.4363f, 0.5f},
    {"Spectral Cross Filter", 1.0f, 2.0f, 1.8f, 2, 1.2217f, 1.5f},
    {"Snow Cross Filter", 1.0f, 2.0f, 1.5f, 3, 0.1745f, 0.5f},
    {"Spectral Snow Cross", 1.0f, 2.0f, 1.8f, 3, 0.6981f, 1.5f},
    {"Sunny Cross Filter", 1.0f, 2.0f, 1.5f, 5, 0.0f, 0.5f},
    {"Spectral Sunny Cross", 1.0f, 2.0f, 1.8f, 5, 0.7854f, 1.5f},
    {"Cine Camera Vertical Slits", 1.0f, 2.0f, 1.0f, 4, 1.5708f, 0.5f},
    {"Cine Camera Horizontal Slits", 1.0f, 2.0f, 1.0f, 4, 0.0f, 0.5f},
};

namespace {

// One surface of the chain: a single-level render-target texture in the default pool.
int CreateTarget(gfx::Device* device, int width, int height, gfx::Format format, gfx::Texture** out,
                 const char* failure) {
    // CreateTargetTexture reports success as true, while callers here compare against gfx codes,
    // so the result is translated.
    if (CreateTargetTexture(device, width, height, 1, 0, format, out)) return gfx::kOk;
    WriteLog("CHDR::[Error! %s]", failure);
    os::ShowMessageBox("Error!", failure, os::MessageBoxIcon::Warning);
    return gfx::kFail;
}

// The float target the scene is drawn into where the device offers multisampled
// float targets; without it (or its depth surface) the scene texture is drawn into.
void CreateFloatTarget(gfx::Device* device, int w, int h) {
    CConsole* console = &g_engineCore.m_console;
    if (gfx::Failed(device->CreateRenderTarget(w, h, gfx::Format::A16B16G16R16F, &g_hdr.floatTarget)) ||
        !g_hdr.floatTarget) {
        // Cleared so that a later release does not touch a pointer from a failed call.
        g_hdr.floatTarget = nullptr;
        ConsolePrint(
            console,
            "CHDR::[ERROR! Unable to create HDR MSAA render target surface! #1  Going to fallback!  Max = %d | "
            "Quality = %d]",
            g_hdr.maxSamples, g_hdr.sampleQuality);
        // ResetSurfaces checks this flag before trying the float target, so after a failure it is
        // not tried again until CreateSurfaces probes the device anew.
        g_hdr.floatTargetSupport = 0;
        return;
    }
    if (gfx::Failed(device->CreateDepthStencilSurface(w, h, gfx::Format::D24X8, &g_hdr.floatTargetDepth)) ||
        !g_hdr.floatTargetDepth) {
        g_hdr.floatTargetDepth = nullptr;
        ConsolePrint(console,
                     "CHDR::[ERROR! Unable to create FALLBACK HDR MSAA depth stencil surface! Max = %d | Quality = %d]",
                     g_hdr.maxSamples, g_hdr.sampleQuality);
        g_hdr.floatTargetSupport = 0;
        // The colour target and its depth surface exist together or not at all; a lone colour
        // target is given back.
        ReleaseAndClear(g_hdr.floatTarget);
    }
}

void ClearToBlack(gfx::Device* device, gfx::Texture* texture) {
    gfx::Surface* surface = nullptr;
    // A missing texture or surface is passed over silently, since this is only preparation of the
    // contents.
    if (!texture || gfx::Failed(texture->GetSurfaceLevel(0, &surface)) || !surface) return;
    device->ColorFill(surface, nullptr, 0xFF000000);
    // GetSurfaceLevel added a reference. Keeping it would hold the default-pool texture alive
    // after ReleaseSurfaces, and a device reset fails while such resources exist.
    surface->Release();
}

// The reset table takes a function without a result, whereas the restore table wants an int with 1
// for success, hence two wrappers around the same release.
void ReleaseStep() { CHDR::ReleaseSurfaces(); }
int RestoreRelease() {
    CHDR::ReleaseSurfaces();
    return 1;
}
// Turns the gfx code into the table's 1 or 0. An effect that fails to load does not count as
// failure, because CreateSurfaces still returns kOk then.
int RestoreCreate() { return gfx::Failed(CHDR::CreateSurfaces(g_direct3d.m_device)) ? 0 : 1; }
// A surface or the sun's sphere that could not be made was reported where it
// failed; the re-making goes on (the environment map and the GUI targets follow)
// and the frame does without what is missing.
int RestoreReset() {
    CHDR::ResetSurfaces(g_direct3d.m_device, g_direct3d.m_backBufferDesc);
    return 1;
}

}  // namespace

void CHDR::Init() {
    ShowLoadingProgress("Initializing...");
    const float position[4] = {4.0f, 2.0f, 18.0f, 1.0f};
    for (int i = 0; i < 4; ++i) g_hdr.lightPosition[i] = position[i];
    g_hdr.lightMantissa = 4;
    g_hdr.lightExponent = 1;
    // Mantissa times a power of ten: 4 * 10^1 gives 40 for each of the first three components.
    float intensity = static_cast<float>(g_hdr.lightMantissa * std::pow(10.0, g_hdr.lightExponent));
    g_hdr.lightIntensity[0] = g_hdr.lightIntensity[1] = g_hdr.lightIntensity[2] = intensity;
    g_hdr.lightIntensity[3] = 1.0f;
    // This is a copy of the row, so later changes to currentGlare leave the table untouched.
    g_hdr.currentGlare = GlareDefinitions[HDR_CURRENT_GLARE_ROW];
}

int CHDR::CreateSurfaces(gfx::Device* device) {
    ShowLoadingProgress("Creating HDR Surfaces...");
    g_hdr.device = device;
    if (!device || !g_direct3d.m_d3d) return gfx::kFail;
    // The luminance chain takes 16-bit floats where the device can render into
    // them; a multisampled float target is used only where the device offers one.
    gfx::Driver* driver = g_direct3d.m_d3d;
    g_hdr.luminanceFormat = driver->CheckDeviceFormat(0, gfx::kUsageRenderTarget, gfx::Format::R16F) == gfx::kOk
                                ? gfx::Format::R16F
                                : gfx::Format::R32F;
    g_hdr.floatTargetSupport = 0;
    g_hdr.maxSamples = 0;
    g_hdr.sampleQuality = 0;
    // The loop runs through to 16 without stopping, so the highest supported count wins: if 2, 4
    // and 8 are offered, maxSamples ends as 8.
    for (int samples = 2; samples <= 16; ++samples) {
        uint32_t levels = 0;
        if (driver->CheckDeviceMultiSampleType(0, gfx::Format::A16B16G16R16F, g_engineCore.m_windowed != 0, samples,
                                               &levels) != gfx::kOk)
            continue;
        g_hdr.floatTargetSupport = 1;
        ConsolePrint(&g_engineCore.m_console, "Multisampling floating point buffer possible %d!", samples);
        g_hdr.maxSamples = samples;
        // Quality is numbered from 0, so the best one is the level count less one: 4 levels give
        // 3. The test keeps a count of 0 from turning into -1.
        g_hdr.sampleQuality = levels > 0 ? static_cast<int32_t>(levels) - 1 : 0;
    }

    // This also runs when the device is restored, so the effect from the earlier run is released
    // before its pointer is reused.
    ReleaseAndClear(g_hdr.effect);
    CEffectFile effect(&g_hdr.effect);
    CPackage::LoadEffect(HDR_EFFECT_PATH, &g_engineCore.m_package[0], &effect);
    ReleaseAndClear(g_hdr.secondEffect);
    UseSceneEffectForMinimap();
    // Success of the load is judged by the pointer. These parameters are set once per load, and
    // the projection is whatever the device holds at this moment.
    if (g_hdr.effect) {
        gfx::Matrix projection{};
        device->GetTransform(gfx::TransformKind::Projection, &projection);
        g_hdr.effect->SetMatrix("g_mProjection", projection);
        g_hdr.effect->SetFloat("g_fBloomScale", 1.75f);
        g_hdr.effect->SetFloat("g_fStarScale", 1.0f);
    }
    return gfx::kOk;
}

int CHDR::ResetSurfaces(gfx::Device* device, const gfx::SurfaceDesc& backBuffer) {
    ShowLoadingProgress("Resetting HDR Surfaces...");
    if (!device) return gfx::kFail;
    // Counterpart of the OnLostDevice calls in ReleaseSurfaces: an effect has to be told about the
    // reset before it is used again. A failure returns before any target is made.
    for (gfx::Effect* effect : {g_hdr.effect, g_hdr.secondEffect}) {
        if (!effect) continue;
        int result = effect->OnResetDevice();
        if (gfx::Failed(result)) return result;
    }
    const int w = backBuffer.width, h = backBuffer.height;
    if (g_hdr.floatTargetSupport) CreateFloatTarget(device, w, h);
    // Rounded down to a multiple of 8 so that the quarter and eighth sizes divide evenly. A 1366 x
    // 768 back buffer is cropped to 1360 x 768, which gives a 340 x 192 scaled scene and a 170 x
    // 96 final bloom texture.
    g_hdr.cropWidth = w - w % 8;
    g_hdr.cropHeight = h - h % 8;
    const int cw = g_hdr.cropWidth, ch = g_hdr.cropHeight;
    const gfx::Format half = gfx::Format::A16B16G16R16F, argb = gfx::Format::A8R8G8B8;
    const gfx::Format lum = g_hdr.luminanceFormat;

    struct Target {
        gfx::Texture** texture;
        int width, height;
        gfx::Format format;
        const char* failure;
    };
    // The scene and post-processing textures keep the full back buffer size; the smaller stages
    // use the cropped one. Each entry points at the g_hdr field it fills.
    const Target targets[] = {
        {&g_hdr.scene, w, h, half, "Unable to create HDR scene texture"},
        {&g_hdr.postProcessing, w, h, half, "Unable to create post processing texture!"},
        {&g_hdr.scaledScene, cw / 4, ch / 4, half, "Unable to create scaled scene texture"},
        {&g_hdr.brightPass, cw / 4 + 2, ch / 4 + 2, argb, "Unable to create bright pass texture"},
        {&g_hdr.starSource, cw / 4 + 2, ch / 4 + 2, argb, "Unable to create star source texture"},
        {&g_hdr.bloomSource, cw / 8 + 2, ch / 8 + 2, argb, "Unable to create bloom source texture"},
        {&g_hdr.adaptedLuminanceCurrent, 1, 1, lum, "Unable to create luminance texture 1"},
        {&g_hdr.adaptedLuminanceLast, 1, 1, lum, "Unable to create luminance texture 2"},
        {&g_hdr.toneMaps[0], 1, 1, lum, "Unable to create tone map texture"},
        {&g_hdr.toneMaps[1], 4, 4, lum, "Unable to create tone map texture"},
        {&g_hdr.toneMaps[2], 16, 16, lum, "Unable to create tone map texture"},
        {&g_hdr.toneMaps[3], 64, 64, lum, "Unable to create tone map texture"},
        {&g_hdr.blooms[1], cw / 8 + 2, ch / 8 + 2, argb, "Unable to create bloom textures"},
        {&g_hdr.blooms[2], cw / 8 + 2, ch / 8 + 2, argb, "Unable to create bloom textures"},
        {&g_hdr.blooms[0], cw / 8, ch / 8, argb, "Unable to create final blooming texture"},
    };
    // Stops at the first failure. Targets already made stay in g_hdr until ReleaseSurfaces drops
    // them, and the clearing and the sun mesh below are not reached.
    for (const Target& t : targets) {
        int result = CreateTarget(device, t.width, t.height, t.format, t.texture, t.failure);
        if (result != gfx::kOk) return result;
    }
    for (gfx::Texture*& star : g_hdr.stars) {
        int result = CreateTarget(device, cw / 4, ch / 4, half, &star, "Unable to create star textures");
        if (result != gfx::kOk) return result;
    }
    // New render targets have undefined contents, so these get a known start before any pass
    // samples them.
    for (gfx::Texture* texture :
         {g_hdr.adaptedLuminanceCurrent, g_hdr.adaptedLuminanceLast, g_hdr.bloomSource, g_hdr.brightPass,
          g_hdr.starSource, g_hdr.blooms[0], g_hdr.blooms[1], g_hdr.blooms[2]})
        ClearToBlack(device, texture);
    // The final pass samples the first star texture, which no pass of the frame
    // draws: every star texture starts black rather than with leftover memory.
    for (gfx::Texture* star : g_hdr.stars) ClearToBlack(device, star);
    // The sun's sphere: its failure is on the console and the sun is not drawn.
    return CreateSunMesh(device);
}

// Has to run before the device is reset, because default-pool resources block it. Both the reset
// and the restore steps call this, so it must cope with surfaces that are already gone; clearing
// each pointer makes that work.
void CHDR::ReleaseSurfaces() {
    // The effect objects survive and merely let go of their device resources. The terrain effect
    // gets its notice here as well.
    for (gfx::Effect* effect : {g_hdr.effect, g_hdr.secondEffect, g_terrain.effect})
        if (effect) effect->OnLostDevice();
    ReleaseAndClear(g_hdr.floatTarget);
    ReleaseAndClear(g_hdr.floatTargetDepth);
    for (gfx::Texture** t :
         {&g_hdr.scene, &g_hdr.postProcessing, &g_hdr.scaledScene, &g_hdr.brightPass, &g_hdr.starSource,
          &g_hdr.bloomSource, &g_hdr.adaptedLuminanceCurrent, &g_hdr.adaptedLuminanceLast})
        ReleaseAndClear(*t);
    // The tone map, bloom and star arrays are walked by reference, so that the entries in g_hdr
    // themselves are cleared.
    for (gfx::Texture*& t : g_hdr.toneMaps) ReleaseAndClear(t);
    for (gfx::Texture*& t : g_hdr.blooms) ReleaseAndClear(t);
    for (gfx::Texture*& t : g_hdr.stars) ReleaseAndClear(t);
    ReleaseSunMesh();
}

// The scene effect lives as long as the device: released with the surfaces at shutdown.
void RegisterHdrDeviceSteps() {
    // Surfaces go first, while the effects still exist to receive OnLostDevice; the effects
    // themselves are released last.
    g_shutdownReleaseSteps[SHUTDOWN_HDR_SURFACES] = [] {
        CHDR::ReleaseSurfaces();
        ReleaseSceneResources();
        ReleaseAndClear(g_hdr.effect);
        ReleaseAndClear(g_hdr.secondEffect);
    };
    // A reset drops the surfaces but keeps the effect objects; it is the restore's create step
    // that replaces the scene effect.
    g_resetReleaseSteps[RESET_HDR_SURFACES] = ReleaseStep;
    g_restoreSteps[RESTORE_HDR_RELEASE_SURFACES] = RestoreRelease;
    g_restoreSteps[RESTORE_HDR_CREATE_SURFACES] = RestoreCreate;
    // This step reads the probe results of the create step, so it has to come after it.
    g_restoreSteps[RESTORE_HDR_RESET_SURFACES] = RestoreReset;
}
