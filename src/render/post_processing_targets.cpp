/*
 * Creates and frees the off-screen colour targets of the post-processing pass, together with its
 * effect, all kept in one global struct. SetupPostProcessing first releases the old set, then
 * loads the effect and makes each target through MakeTarget. A failed target ends the set-up with
 * the earlier ones still in place, to be freed by the next release. The release function also goes
 * into the shutdown and reset tables, while making the set again takes another call of
 * SetupPostProcessing.
 */
#include "render/post_processing_targets.h"

#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"
#include "render/effects.h"

// Zeroed at start, since the first SetupPostProcessing releases the set before anything has been
// made.
PostProcessingTargets g_postProcessingTargets{};

void ReleasePostProcessingTargets() {
    PostProcessingTargets& t = g_postProcessingTargets;
    for (int i = 0; i < POST_INFORMATION_TARGETS; ++i) {
        ReleaseAndClear(t.informationTextures[i]);
        ReleaseAndClear(t.informationSurfaces[i]);
    }
    ReleaseAndClear(t.blurredInformationTexture);
    ReleaseAndClear(t.blurredInformationSurface);
    for (int i = 0; i < POST_BLURRED_SCENE_TARGETS; ++i) {
        ReleaseAndClear(t.blurredSceneTextures[i]);
        ReleaseAndClear(t.blurredSceneSurfaces[i]);
    }
    ReleaseAndClear(t.effect);
}

namespace {

constexpr int INFORMATION_TARGET_SIZE = 512;
constexpr int BLURRED_INFORMATION_SIZE = 256;
constexpr int BLURRED_SCENE_SIZE = 256;

// A render target with its top level's surface; false (and a logged line) on failure.
bool MakeTarget(int size, int levels, gfx::Texture** texture, gfx::Surface** surface, const char* textureFailure,
                const char* surfaceFailure, int index) {
    gfx::Device* device = g_direct3d.m_device;
    // Level count 0 asks for a full mip chain, which the driver then fills from the top level; a
    // count of 1 gives a single level and needs no such flag.
    const uint32_t usage = gfx::kUsageRenderTarget | (levels == 0 ? gfx::kUsageAutoGenMipmap : 0u);
    // A missing device takes the same path as a failed creation: null texture, logged line, false.
    if (!device || device->CreateTexture(size, size, levels, usage, gfx::Format::A8R8G8B8, gfx::Pool::Default,
                                         texture) != gfx::kOk) {
        *texture = nullptr;
        WriteLog(textureFailure, index);
        return false;
    }
    // The surface holds a reference of its own, so it is released separately from its texture. If
    // this call fails the texture stays in the set for the next release.
    if ((*texture)->GetSurfaceLevel(0, surface) != gfx::kOk) {
        *surface = nullptr;
        WriteLog(surfaceFailure, index);
        return false;
    }
    return true;
}

}  // namespace

int SetupPostProcessing() {
    PostProcessingTargets& t = g_postProcessingTargets;
    ReleasePostProcessingTargets();
    WriteLog("CGameEngine::[Setting up Post-Processing system...]");
    // The return value speaks for the targets alone, so whether the effect is there has to be read
    // from t.effect.
    CEffectFile effect(&t.effect);
    CPackage::LoadEffect(POST_PROCESSING_EFFECT_PATH, &g_engineCore.m_package[0], &effect);
    for (int i = 0; i < POST_INFORMATION_TARGETS; ++i) {
        WriteLog("CGameEngine::[Creating post-processing information texture %d...]", i);
        if (!MakeTarget(
                INFORMATION_TARGET_SIZE, 0, &t.informationTextures[i], &t.informationSurfaces[i],
                "CGameEngine::[ERROR! - Failed to create scene information texture #%d in SetupPostProcessing()!]",
                "CGameEngine::[ERROR! - Failed to get information texture surface #%d in SetupPostProcessing()!]", i))
            return gfx::kFail;
    }
    WriteLog("CGameEngine::[Creating blurred scene texture...]");
    if (!MakeTarget(BLURRED_INFORMATION_SIZE, 1, &t.blurredInformationTexture, &t.blurredInformationSurface,
                    "CGameEngine::[ERROR! - Failed to create blurred information texture in SetupPostProcessing()!]",
                    "CGameEngine::[ERROR! - Failed to get blurred information surface in SetupPostProcessing()!]", 0))
        return gfx::kFail;
    for (int j = 0; j < POST_BLURRED_SCENE_TARGETS; ++j) {
        WriteLog("CGameEngine::[Creating blurred scene texture %d...]", j);
        // Each step halves the side: 256 >> 1 is 128 and 256 >> 2 is 64.
        if (!MakeTarget(BLURRED_SCENE_SIZE >> j, 1, &t.blurredSceneTextures[j], &t.blurredSceneSurfaces[j],
                        "CGameEngine::[ERROR! - Failed to create blurred texture #%d in SetupPostProcessing()!]",
                        "CGameEngine::[ERROR! - Failed to get blurred texture surface #%d in SetupPostProcessing()!]",
                        j))
            return gfx::kFail;
    }
    return gfx::kOk;
}

void RegisterPostProcessingDeviceSteps() {
    // The set goes in the projectile-resource rows of both sequences.
    g_shutdownReleaseSteps[SHUTDOWN_PROJECTILE_RESOURCES] = ReleasePostProcessingTargets;
    // Direct3D refuses to reset a device while default-pool resources such as these targets are
    // alive.
    g_resetReleaseSteps[RESET_PROJECTILE_RESOURCES] = ReleasePostProcessingTargets;
}
