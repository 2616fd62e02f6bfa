// One animated copy of a character model: its own controller and world
// matrix, the frame walks that turn the pose into combined bone matrices for
// the actor being processed (with the spine's aim and the animation cache),
// and the skinned draw.
#pragma once

#include <cstdint>

#include "models/anim_controller.h"
#include "platform/gfx/math.h"

class CMultiAnim;
class CAnimatedActor;
struct CharacterFrame;

class CAnimInstance {
public:
    CAnimInstance(CMultiAnim* owner, int32_t index) : m_owner(owner), m_index(index) {}

    // Takes the controller clone and disables both of its tracks.
    int32_t Setup(const CAnimationController& controller);
    // Moves the controller on, then walks the frames from the root.
    void AdvanceTime(double seconds);
    void ResetTime();
    // Draws the model's skinned meshes (see skinned_draw.cpp); 0 or a failure.
    int32_t Render(bool shadow, bool depthPass, float distance);
    void Cleanup() {}

    void GetBoneMatrices(int32_t frame, const gfx::Matrix& parent);
    void UpdateFrameBones(int32_t frame, const gfx::Matrix& parent, int32_t block);
    void UpdateFrames(int32_t frame);
    void UpdateAllFrames();

    CMultiAnim* m_owner;
    gfx::Matrix m_world = gfx::MatrixIdentity();
    CAnimationController m_controller;
    int32_t m_index;
    uint8_t m_instanced = 0;
    // A gang's colour (red, green, blue) and the share of the body it colours
    // (alpha; 0 leaves the model's own colour); the single draw only.
    float m_gangColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The actor whose instance is being advanced or drawn; null outside.
extern CAnimatedActor* g_processedActor;
// The walks' shared counters.
extern int32_t g_boneCounter;
extern int32_t g_cacheFrame;
extern bool g_upperBody;

// The class of a variation for the aim and the cache (0 .. 4).
int32_t VariationClass(int32_t variation);
