/*
 * Turns a character's local pose into combined matrices by walking its model's frame tree,
 * replacing upper-body poses from a cache and bending the spine while a weapon is in use.
 * CacheAnimations fills that cache beforehand by playing each class's set on a temporary actor.
 * The writing walk and the reading walk share g_boneCounter and must visit frames in the same
 * order, since the counter is the only link between a frame and its cached matrix.
 * g_processedActor must point at the character being advanced, or the walk does nothing.
 */
#include "models/anim_instance.h"

#include <cmath>
#include <cstring>

#include "base/engine_core.h"
#include "base/timer.h"
#include "models/animated_actor.h"
#include "models/multi_anim.h"

CAnimatedActor* g_processedActor = nullptr;
int32_t g_boneCounter = 0;
int32_t g_cacheFrame = 0;
bool g_upperBody = false;

namespace {

constexpr double PI = 3.141592653589;
constexpr double SHOT_WINDOW_MS = 3000.0;
// The use animation of each cache block, by the class names below.
constexpr int32_t BLOCK_CLASS[CACHE_BLOCKS] = {0, 1, 2, 3, 4, 5, 3, 3, 3, 3};
// Indexed by class. Blocks 0 to 5 hold the class of their own number, which lets GetBoneMatrices
// use a class directly as a block index.
const char* const CLASS_SETS[6] = {"AK_Fire_Aim", "Pistol_Fire", "AK_Fire", "SwingBat", "Death1", "Reload"};

double EngineMilliseconds() { return g_engineCore.m_pTimer ? g_engineCore.m_pTimer->GetTime() : 0.0; }

// The placement of a character's attachments in the world.
gfx::Matrix Placement(const CAnimatedActor& a) {
    const int32_t kind = a.m_modelIndex >= 0 && a.m_modelIndex < CHARACTER_MODEL_COUNT ? a.m_modelIndex : 0;
    const float s = CharacterSizeFactors[kind] * 0.015f;
    float w = 0.0f;
    const char* name = a.m_animationName;
    // The diagonal walks turn the attachments by an eighth of a turn, right and left in opposite
    // directions; other animations add nothing.
    if (!std::strcmp(name, "Walk_45Right") || !std::strcmp(name, "Walk_45RightBack")) w = float(PI / 4);
    if (!std::strcmp(name, "Walk_45LeftBack") || !std::strcmp(name, "Walk_45Left")) w = -float(PI / 4);
    const float angle = a.m_headingOffset - a.m_heading + 3.1415f + w + float(PI / 2);
    return gfx::MatrixMultiply(gfx::MatrixMultiply(gfx::MatrixScaling(s, s, s), gfx::MatrixRotationY(angle)),
                               gfx::MatrixTranslation(a.m_position[0], a.m_position[1], a.m_position[2]));
}

}  // namespace

// Values not listed, negative ones included, fall to class 1; 19 does too, while 20 and above give
// 4. The result stays within 0 to 4, so it can index the cache unchecked.
int32_t VariationClass(int32_t v) {
    if (v == 0 || v == 1 || v == 18) return 0;
    if (v == 3 || v == 9) return 3;
    if (v == 4 || v == 10) return 2;
    if (v == 14 || v == 17 || v > 19) return 4;
    return 1;
}

// The copy has its own tracks, clock and events but shares the sets and binding through their
// pointers. Both tracks start disabled, so nothing plays until one is enabled.
int32_t CAnimInstance::Setup(const CAnimationController& controller) {
    m_controller = controller;
    for (int t = 0; t < ANIMATION_TRACKS; ++t) m_controller.SetTrackEnable(t, false);
    return 0;
}

// The pose goes into the owner model's frames, which its instances share, so it holds only until
// another instance advances. The counters restart here because the walk numbers frames from 0.
void CAnimInstance::AdvanceTime(double seconds) {
    m_controller.AdvanceTime(seconds, &m_owner->m_frames);
    g_boneCounter = 0;
    g_cacheFrame = 0;
    if (!m_owner->m_frames.empty()) GetBoneMatrices(0, gfx::MatrixIdentity());
}

void CAnimInstance::ResetTime() { m_controller.ResetTime(); }

void CAnimInstance::GetBoneMatrices(int32_t index, const gfx::Matrix& parent) {
    CAnimatedActor* actor = g_processedActor;
    if (!actor || index < 0 || size_t(index) >= m_owner->m_frames.size()) return;
    CharacterFrame& frame = m_owner->m_frames[size_t(index)];
    // Worked on as a copy, so that the cached pose and the aim bend never reach frame.transform.
    gfx::Matrix local = frame.transform;
    const bool spine1 = frame.role == FRAME_SPINE1, spine2 = frame.role == FRAME_SPINE2;
    // The flag persists along the walk, siblings included, from Spine2 until a Bip01 or thigh
    // frame clears it.
    if (frame.role == FRAME_BIP01 || frame.role == FRAME_THIGH) g_upperBody = false;
    if (spine2) g_upperBody = true;
    const int32_t cls = VariationClass(actor->m_variation);
    const bool window = EngineMilliseconds() - actor->m_lastShotTime <= SHOT_WINDOW_MS || actor->m_aiming;

    // The upper body's pose from the cache while the character uses its weapon.
    const int32_t kind = actor->m_modelIndex;
    // Class 3 takes only Spine1 from the cache; the other classes take the flagged upper body as
    // well.
    if (((g_upperBody && cls != 3) || spine1) && window && kind >= 0 && kind < CHARACTER_MODEL_COUNT &&
        g_boneCounter < CACHE_BONES) {
        const AnimationCacheBlock& block = CharacterModels[kind].m_cache[cls];
        const size_t bones = std::min<size_t>(CharacterModels[kind].m_frames.size(), CACHE_BONES);
        if (block.frameCount > 0 && bones > 0 && size_t(g_boneCounter) < bones) {
            // The cache position is clamped and its fraction dropped: with 32 frames, 40 reads
            // frame 31, 12.7 reads frame 12 and a negative value frame 0.
            float f = actor->m_cacheFrame;
            if (f > float(block.frameCount - 1)) f = float(block.frameCount - 1);
            const int32_t frameIndex = f > 0.0f ? static_cast<int32_t>(f) : 0;
            // One row of bones per cached frame: with 50 bones, frame 3 and bone 7 give 157. The
            // bone count must be computed as in UpdateFrameBones.
            const size_t at = size_t(frameIndex) * bones + size_t(g_boneCounter);
            if (at < block.matrices.size()) local = block.matrices[at];
        }
    }
    // Counted for each frame visited, whether or not the cache was used, to stay in step with the
    // cached rows.
    ++g_boneCounter;

    if (spine1 || spine2) {
        float a, b;
        if (cls <= 2 && window) {
            a = actor->m_aimAngle1 + 1.5f;
            b = actor->m_aimAngle2 + 25.0f;
            if (cls == 0) b += 20.0f;
            if (actor->m_crouching) {
                a += 25.0f;
                // Exact comparison relies on m_speed being assigned from these same fields.
                if (actor->m_speed == actor->m_crouchSpeed) a += 20.0f;
            }
            if (actor->m_speed == actor->m_runSpeed) a += 15.5f;
            if (cls == 1 && actor->m_speed != actor->m_runSpeed) a -= 4.0f;
            if (cls == 2) a += 10.0f;
            if (actor->m_crouching && cls == 1) a += 2.5f;
        } else {
            // The angles shrink at each spine frame visited, so 10 becomes 9 at the first and 8.1
            // at the second.
            actor->m_aimAngle1 *= 0.9f;
            actor->m_aimAngle2 *= 0.9f;
            a = actor->m_aimAngle1;
            b = actor->m_aimAngle2;
        }
        // Degrees, halved because Spine1 and Spine2 each take a share. In class 0, neither
        // crouching nor running, aim angles 10 and 0 make a 11.5 and b 45, so each joint turns
        // 5.75 about Y and 22.5 about X.
        local = gfx::MatrixMultiply(local, gfx::MatrixRotationX(float(b * 0.5 * PI / 180.0)));
        local = gfx::MatrixMultiply(local, gfx::MatrixRotationY(float(a * 0.5 * PI / 180.0)));
    }
    frame.combined = gfx::MatrixMultiply(local, parent);
    // Hand and head matrices are stored in world space on the actor, since the model's frames are
    // overwritten by the next instance.
    if (frame.role == FRAME_RIGHT_HAND) actor->m_handMatrix = gfx::MatrixMultiply(frame.combined, Placement(*actor));
    if (frame.role == FRAME_HEAD) actor->m_headMatrix = gfx::MatrixMultiply(frame.combined, Placement(*actor));

    const gfx::Matrix combined = frame.combined;
    // Siblings come before children, as in UpdateFrameBones; changing the order in one walk alone
    // would give bones each other's cached poses.
    GetBoneMatrices(frame.sibling, parent);
    GetBoneMatrices(frame.firstChild, combined);
}

// Stores the local transforms, not the combined ones, because GetBoneMatrices multiplies them by
// the parent itself. The block must already be sized: matrices beyond its end are skipped.
void CAnimInstance::UpdateFrameBones(int32_t index, const gfx::Matrix& parent, int32_t blockIndex) {
    if (index < 0 || size_t(index) >= m_owner->m_frames.size()) return;
    CharacterFrame& frame = m_owner->m_frames[size_t(index)];
    AnimationCacheBlock& block = m_owner->m_cache[blockIndex];
    const size_t bones = std::min<size_t>(m_owner->m_frames.size(), CACHE_BONES);
    const size_t at = size_t(g_cacheFrame) * bones + size_t(g_boneCounter);
    if (size_t(g_boneCounter) < bones && at < block.matrices.size()) block.matrices[at] = frame.transform;
    ++g_boneCounter;
    frame.combined = gfx::MatrixMultiply(frame.transform, parent);
    const gfx::Matrix combined = frame.combined;
    UpdateFrameBones(frame.sibling, parent, blockIndex);
    UpdateFrameBones(frame.firstChild, combined, blockIndex);
}

// Only adds the frames reached to g_boneCounter; no matrix changes.
void CAnimInstance::UpdateFrames(int32_t index) {
    if (index < 0 || size_t(index) >= m_owner->m_frames.size()) return;
    ++g_boneCounter;
    UpdateFrames(m_owner->m_frames[size_t(index)].sibling);
    UpdateFrames(m_owner->m_frames[size_t(index)].firstChild);
}

void CAnimInstance::UpdateAllFrames() { UpdateFrames(0); }

namespace {

// One block of a model's cache: 32 frames of the class's set, played alone.
void CacheAnimation(int32_t blockIndex, int32_t cls, int32_t character) {
    CMultiAnim& model = CharacterModels[character];
    AnimationCacheBlock& block = model.m_cache[blockIndex];
    ConsolePrint(&g_engineCore.m_console, "Caching use animation for model %d", character);
    CAnimatedActor actor;
    if (actor.Setup(&model, 0.0, character) != 0) {
        ConsolePrint(&g_engineCore.m_console, "ERROR! Failed to Setup character in CacheAnimation()!");
        return;
    }
    g_processedActor = &actor;
    CAnimationController& c = actor.m_instance->m_controller;
    const int32_t set = c.FindAnimationSet(CLASS_SETS[cls]);
    const XAnimationSet* s = c.GetAnimationSet(set);
    const size_t bones = std::min<size_t>(model.m_frames.size(), CACHE_BONES);
    if (s) {
        block.frameCount = CACHE_FRAMES;
        // Sized before the walk, which writes only inside the vector.
        block.matrices.assign(size_t(CACHE_FRAMES) * bones, gfx::MatrixIdentity());
        // Leftover events would alter the speeds and weights set below.
        for (int32_t t = 0; t < ANIMATION_TRACKS; ++t) c.UnkeyAllTrackEvents(t);
        c.SetTrackAnimationSet(0, set);
        c.SetTrackEnable(0, true);
        c.SetTrackPosition(0, 0.0);
        c.SetTrackSpeed(0, 1.0f);
        c.SetTrackWeight(0, 1.0f);
        c.SetTrackEnable(1, false);
        c.SetTrackSpeed(1, 0.0f);
        c.SetTrackWeight(1, 0.0f);
        for (int32_t i = 0; i < CACHE_FRAMES; ++i) {
            // Calls the controller directly, bypassing GetBoneMatrices, so no aim bend enters the
            // cache. The step comes before the store: with a period of 1.6 seconds, row 0 holds
            // the pose at 0.05 seconds.
            c.AdvanceTime(s->PeriodSeconds() / CACHE_FRAMES, &model.m_frames);
            g_cacheFrame = i;
            g_boneCounter = 0;
            actor.m_instance->UpdateFrameBones(0, gfx::MatrixIdentity(), blockIndex);
        }
    } else {
        // A model without the set has nothing to cache: the block stays empty and
        // the frame update keeps the played pose.
        block.frameCount = 0;
        block.matrices.clear();
        ConsolePrint(&g_engineCore.m_console, "Animation set %s missing for model %d", CLASS_SETS[cls], character);
    }
    // The actor is a local, so the global must not outlive it.
    g_processedActor = nullptr;
    actor.Cleanup();
}

}  // namespace

void CacheAnimations() {
    ConsolePrint(&g_engineCore.m_console, "Caching use animations...");
    for (int32_t character = 0; character < CHARACTER_MODEL_COUNT; ++character) {
        CMultiAnim& model = CharacterModels[character];
        if (!model.HasController()) continue;
        // Blocks 6 to 9 repeat block 3's set: they share its matrices instead
        // of holding four more copies.
        for (int32_t j = 0; j < 6; ++j) CacheAnimation(j, BLOCK_CLASS[j], character);
        // Reset to empty; the frame walk picks blocks by VariationClass, which stops at 4.
        for (int32_t j = 6; j < CACHE_BLOCKS; ++j) model.m_cache[j] = AnimationCacheBlock{};
        DestroyAllInstances(&model);
    }
}
