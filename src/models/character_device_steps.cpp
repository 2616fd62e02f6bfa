// The character models around the device: their buffers and effect are let go
// before a reset and at shutdown, and the models are read again after a reset.
#include "devices/graphics_device_steps.h"
#include "models/animated_actor.h"
#include "models/multi_anim.h"
#include "models/skinned_draw.h"

void RegisterCharacterDeviceSteps() {
    g_resetReleaseSteps[RESET_CHARACTER_MODELS] = ReleaseCharacterDrawing;
    g_shutdownReleaseSteps[SHUTDOWN_CHARACTER_MODELS] = ReleaseCharacterDrawing;
    g_restoreSteps[RESTORE_CHARACTER_MODELS] = [] {
        LoadCharacterModels();
        // The live characters' instances took the sets as read: they get their
        // compressed copies and their playing set back.
        RestoreAnimatedActors();
        return 1;
    };
}
