#include "models/animated_actor.h"

#include "base/engine_core.h"

CMultiAnim CharacterModels[CHARACTER_MODEL_COUNT]{};
CAnimatedActor AnimatedActors[ANIMATED_ACTOR_SLOTS]{};
CAnimatedActor WalkingCharacters[WALKING_CHARACTER_SLOTS]{};
int32_t CameraFollowIndex = -1;

int32_t CAnimatedActor::Setup(CMultiAnim* model, double timeSeconds, int32_t index) {
    ConsolePrint(&g_engineCore.m_console, "Setup() CAnimatedActor, type %d...", index);
    if (!model || !model->animationController) {
        ConsolePrint(&g_engineCore.m_console, "Error!  NULL pAC in CAnimatedActor::Setup()");
        ConsolePrint(&g_engineCore.m_console, "Error. CMultiAnim::CreateInstance() m_pAC == NULL");
        return ANIMATED_SETUP_NO_CONTROLLER;
    }
    active = 1;
    controller.running = 1;
    modelIndex = index;
    setupTime = timeSeconds;
    return 0;
}

int32_t GetFreeAnimatedActorSlot() {
    for (int32_t slot = 0; slot < ANIMATED_ACTOR_SLOTS; ++slot) {
        if (AnimatedActors[slot].active != 1) return slot;
    }
    return -1;
}

void ResetAnimatedActors() {
    for (CAnimatedActor& actor : AnimatedActors) actor = CAnimatedActor{};
    for (CAnimatedActor& actor : WalkingCharacters) actor = CAnimatedActor{};
    CameraFollowIndex = -1;
}
