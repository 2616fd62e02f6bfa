#include "render/post_processing_targets.h"

#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"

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

void RegisterPostProcessingDeviceSteps() {
    // The set goes in the projectile-resource rows of both sequences.
    g_shutdownReleaseSteps[SHUTDOWN_PROJECTILE_RESOURCES] = ReleasePostProcessingTargets;
    g_resetReleaseSteps[RESET_PROJECTILE_RESOURCES] = ReleasePostProcessingTargets;
}
