// Animated characters on the three-bone fixture: sampled poses, two-track
// cross-fades, sets shared from the first model, the spine's aim, the cache and
// its frame clamp, and the actor's control and movement rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/console_variables.h"
#include "city/city.h"
#include "support/test_characters.h"
#include "x_fixture.h"

namespace {

constexpr float PI = 3.14159265358979f;
float Radians(float degrees) { return degrees * PI / 180.0f; }

class CharacterAnimation : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        ASSERT_EQ(Load(0, ThreeBoneText()), 0);
        ASSERT_EQ(actor.Setup(&CharacterModels[0], 0.0, 0), 0);
        bend = GetAnimIndex("Bend", &actor);
        lift = GetAnimIndex("Lift", &actor);
        ASSERT_EQ(bend, 0);
        ASSERT_EQ(lift, 1);
    }
    void TearDown() override {
        actor = CAnimatedActor{};
        CharacterFixture::TearDown();
    }
    const gfx::Matrix& Combined(const char* frame) {
        return CharacterModels[0].m_frames[size_t(Frame(0, frame))].combined;
    }

    CAnimatedActor actor;
    int32_t bend = -1, lift = -1;
};

TEST_F(CharacterAnimation, ASampledSetGivesTheExpectedBoneMatrices) {
    actor.PlayAnimationSet(bend, 0.0);
    actor.AdvanceTime(0.0);
    actor.AdvanceTime(0.5);
    // Half way through "Bend": the spine turned 45 degrees about z, 5 above Bip01 at 10.
    const gfx::Matrix bip01 = gfx::MatrixTranslation(0, 10, 0);
    ExpectMatrixNear(Combined("Bip01"), bip01);
    ExpectMatrixNear(
        Combined("Bip01_Spine1"),
        gfx::MatrixMultiply(gfx::MatrixMultiply(gfx::MatrixRotationZ(Radians(45)), gfx::MatrixTranslation(0, 5, 0)),
                            bip01));
    // The palette moves the spine's vertex (1, 15, 0) about the spine's joint.
    const SkinnedMesh& mesh = CharacterModels[0].m_meshes[0];
    const gfx::Matrix palette = gfx::MatrixMultiply(mesh.boneOffsets[2], Combined("Bip01_Spine1"));
    const gfx::Vec3 moved = gfx::Vec3TransformCoord(gfx::Vec3{1, 15, 0}, palette);
    EXPECT_NEAR(moved.x, std::cos(Radians(45)), 1e-4f);
    EXPECT_NEAR(moved.y, 15.0f + std::sin(Radians(45)), 1e-4f);
    // The set loops: 1.25 seconds in is a quarter of the way again.
    actor.AdvanceTime(0.75);
    ExpectMatrixNear(
        Combined("Bip01_Spine1"),
        gfx::MatrixMultiply(gfx::MatrixMultiply(gfx::MatrixRotationZ(Radians(22.5f)), gfx::MatrixTranslation(0, 5, 0)),
                            bip01));
}

TEST(CharacterKeys, ATimeRoundingOntoTheLastKeyGivesTheLastKey) {
    XAnimationTrack track;
    track.positionTimes = {0.0f, 100.0f};
    track.positions = {gfx::Vec3{0, 0, 0}, gfx::Vec3{0, 8, 0}};
    gfx::Vec3 scale, position;
    gfx::Quat rotation;
    for (double ticks : {99.999999999, 100.0, 150.0, -3.0, 50.0}) {
        SampleAnimationTrack(track, ticks, gfx::Vec3{1, 1, 1}, gfx::QuatIdentity(), gfx::Vec3{0, 0, 0}, &scale,
                             &rotation, &position);
        const float expect = ticks >= 100.0 - 1e-6 ? 8.0f : ticks <= 0.0 ? 0.0f : float(ticks) * 0.08f;
        EXPECT_NEAR(position.y, expect, 1e-4f) << ticks;
    }
}

TEST_F(CharacterAnimation, ACrossFadeBlendsBothTracksAndThenDropsTheOldOne) {
    actor.PlayAnimationSet(lift, 0.0);
    actor.AdvanceTime(0.0);
    actor.AdvanceTime(1.0);
    EXPECT_NEAR(Combined("Bip01").m[3][1], 15.0f, 1e-4f);
    const int32_t oldTrack = actor.m_currentTrack;
    actor.PlayAnimationSet(bend, 1.0);
    EXPECT_EQ(actor.m_currentTrack, 1 - oldTrack);
    EXPECT_EQ(actor.m_currentSet, bend);
    actor.PlayAnimationSet(bend, 1.0);  // already playing: nothing changes
    EXPECT_EQ(actor.m_currentTrack, 1 - oldTrack);

    actor.AdvanceTime(0.5);
    const CAnimationController& c = actor.m_instance->m_controller;
    EXPECT_NEAR(c.m_tracks[oldTrack].weight, 0.5f, 1e-5f);
    EXPECT_NEAR(c.m_tracks[actor.m_currentTrack].weight, 0.5f, 1e-5f);
    // Lift at 1.5 s holds Bip01 at 17.5, Bend at 10: half of each.
    EXPECT_NEAR(Combined("Bip01").m[3][1], 13.75f, 1e-3f);

    actor.AdvanceTime(0.6);
    EXPECT_FALSE(c.m_tracks[oldTrack].enabled);
    EXPECT_NEAR(c.m_tracks[actor.m_currentTrack].weight, 1.0f, 1e-6f);
    EXPECT_NEAR(Combined("Bip01").m[3][1], 10.0f, 1e-4f);
    actor.CopyCurrentAnimationName();
    EXPECT_STREQ(actor.m_animationName, "Bend");
}

TEST_F(CharacterAnimation, AModelWithOneSetPlaysTheFirstModelsSets) {
    const std::string one = std::string(kThreeBoneFrames) +
                            "AnimationSet Solo { Animation { {Bip01} AnimationKey { 2; 1; 0;3;0,1,0;;; } } }\n";
    ASSERT_EQ(Load(1, one), 0);
    ASSERT_EQ(Load(2, ThreeBoneText()), 0);
    const CAnimationController& shared = *CharacterModels[1].m_controller;
    EXPECT_EQ(shared.GetNumAnimationSets(), 2);
    EXPECT_EQ(shared.m_sets, CharacterModels[0].m_controller->m_sets);
    EXPECT_EQ(shared.FindAnimationSet("Solo"), -1);
    EXPECT_EQ(shared.FindAnimationSet("Lift"), 1);
    // A file with sets of its own keeps them.
    EXPECT_NE(CharacterModels[2].m_controller->m_sets, CharacterModels[0].m_controller->m_sets);

    // The shared sets drive the second model's own frames.
    CAnimatedActor second;
    ASSERT_EQ(second.Setup(&CharacterModels[1], 0.0, 1), 0);
    second.PlayAnimationSet(GetAnimIndex("Lift", &second), 0.0);
    second.AdvanceTime(0.0);
    second.AdvanceTime(2.0 - 1e-6);
    EXPECT_NEAR(CharacterModels[1].m_frames[size_t(Frame(1, "Bip01"))].combined.m[3][1], 20.0f, 1e-3f);
    EXPECT_NEAR(Combined("Bip01").m[3][1], 10.0f, 1e-4f);
}

TEST_F(CharacterAnimation, TheSpineTurnsByTheAimRules) {
    struct Case {
        const char* name;
        int32_t variation;
        bool aiming;
        bool crouching;
        float speedOf;  // 0 none, else which speed
        float aim1, aim2;
        float expectX, expectY;  // degrees of the spine's turn
        float storedAim1, storedAim2;
    };
    const Case cases[] = {
        {"aiming, class 0, standing", 0, true, false, 0, 0, 0, 22.5f, 0.75f, 0, 0},
        {"aiming, class 2, crouch-walking", 4, true, true, 1.9f, 0, 0, 12.5f, 28.25f, 0, 0},
        {"aiming, class 1, running", 2, true, false, 6.0f, 0, 0, 12.5f, 8.5f, 0, 0},
        {"no window: the angles settle", 0, false, false, 0, 10, 20, 9.0f, 4.5f, 9.0f, 18.0f},
    };
    for (const Case& c : cases) {
        actor.m_variation = c.variation;
        actor.m_aiming = c.aiming;
        actor.m_crouching = c.crouching;
        actor.m_speed = c.speedOf;
        actor.m_aimAngle1 = c.aim1;
        actor.m_aimAngle2 = c.aim2;
        actor.AdvanceTime(0.0);
        const gfx::Matrix expect = gfx::MatrixMultiply(
            gfx::MatrixMultiply(gfx::MatrixRotationX(Radians(c.expectX)), gfx::MatrixRotationY(Radians(c.expectY))),
            Combined("Bip01"));
        SCOPED_TRACE(c.name);
        ExpectMatrixNear(Combined("Bip01_Spine1"), expect);
        EXPECT_NEAR(actor.m_aimAngle1, c.storedAim1, 1e-4f);
        EXPECT_NEAR(actor.m_aimAngle2, c.storedAim2, 1e-4f);
    }
}

TEST_F(CharacterAnimation, TheCacheIsReadInTheShotWindowAtAClampedFrame) {
    // Walk order: Root 0, Bip01 1, Bip01_Spine1 2.
    AnimationCacheBlock& block = CharacterModels[0].m_cache[3];
    block.frameCount = CACHE_FRAMES;
    block.matrices.assign(size_t(CACHE_FRAMES) * 3, gfx::MatrixIdentity());
    block.matrices[31 * 3 + 1] = gfx::MatrixTranslation(0, 0, 9);
    block.matrices[31 * 3 + 2] = gfx::MatrixTranslation(7, 0, 0);
    actor.m_variation = 3;  // class 3: only the spine takes the cache
    actor.m_cacheFrame = 40.0f;
    actor.m_lastShotTime = g_engineCore.m_pTimer->GetTime();
    actor.AdvanceTime(0.0);
    EXPECT_NEAR(Combined("Bip01_Spine1").m[3][0], 7.0f, 1e-5f);
    EXPECT_NEAR(Combined("Bip01").m[3][2], 0.0f, 1e-5f);
    // 3001 ms after the shot the window has closed.
    clock.Advance(3001.0);
    actor.AdvanceTime(0.0);
    EXPECT_NEAR(Combined("Bip01_Spine1").m[3][0], 0.0f, 1e-5f);
}

TEST_F(CharacterAnimation, MissingSetsAreLoggedMissesNeverIndices) {
    EXPECT_EQ(GetAnimIndex("NoSuchSet", &actor), -1);
    EXPECT_EQ(actor.m_animIndex[ANIM_IDLE], -1);
    const int32_t before = actor.m_currentSet;
    actor.PlayIdle(true);
    actor.PlayDeath();
    actor.m_speed = actor.m_walkSpeed;
    actor.PlayMove(3);
    actor.PlayAnimationSet(57, 0.3);
    EXPECT_EQ(actor.m_currentSet, before);
    CAnimatedActor empty;
    EXPECT_EQ(GetAnimIndex("Walk", &empty), 0);
    EXPECT_TRUE(ConsoleHas("ERROR! GetAnimIndex Walk FAILED!"));
}

TEST_F(CharacterAnimation, MovementStepsTowardsTheTargetAndArrives) {
    actor.m_position[0] = actor.m_position[1] = actor.m_position[2] = 0.0f;
    actor.m_target[0] = 10.0f;
    actor.m_target[1] = actor.m_target[2] = 0.0f;
    actor.FaceTarget();
    EXPECT_NEAR(actor.m_targetHeading, 0.0f, 1e-5f);  // straight along +x
    actor.m_target[2] = 10.0f;
    actor.m_target[0] = 0.0f;
    actor.FaceTarget();
    EXPECT_NEAR(actor.m_targetHeading, PI / 2, 1e-5f);
    actor.m_stopped = 0;
    actor.m_speed = actor.m_walkSpeed;
    actor.m_instance->m_controller.m_tracks[actor.m_currentTrack].speed = 1.0f;
    const gfx::Vec3 facing = GetDirection(&actor, 0.0f);
    actor.MoveStep(0.1);  // k = 0.25: a step of 0.2625 along the facing vector, then turned to the target
    EXPECT_NEAR(actor.m_position[0], facing.x * 0.2625f, 1e-5f);
    EXPECT_NEAR(actor.m_position[2], facing.z * 0.2625f, 1e-5f);
    EXPECT_NEAR(actor.m_velocity[0], 0.2625f, 1e-5f);
    EXPECT_NEAR(actor.m_heading, PI / 2, 1e-5f);
    actor.MoveStep(1.0);  // k = 2.5: arrived
    EXPECT_FLOAT_EQ(actor.m_position[2], 10.0f);
    EXPECT_EQ(actor.m_stopped, 1);
    EXPECT_EQ(actor.m_stopCountdown, 4.0);
}

TEST(CharacterSlots, SlotsDirectionsAndTheInstancedTable) {
    ResetAnimatedActors();
    AnimatedActors[0].m_active = AnimatedActors[1].m_active = 1;
    EXPECT_EQ(GetFreeAnimatedActorSlot(), -1);
    AnimatedActors[1].m_active = 0;
    EXPECT_EQ(GetFreeAnimatedActorSlot(), 1);
    CAnimatedActor still;
    const gfx::Vec3 d = GetDirection(&still, 0.0f);
    EXPECT_FLOAT_EQ(d.x, 1.0f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);
    EXPECT_NEAR(d.z, 0.0f, 1e-7f);
    EXPECT_EQ(CAnimatedActor::ShotInterval(13), 120.0f);
    EXPECT_EQ(CAnimatedActor::ShotInterval(9), 1200.0f);
    EXPECT_EQ(CAnimatedActor::ShotInterval(7), 350.0f);
    EXPECT_EQ(VariationClass(18), 0);
    EXPECT_EQ(VariationClass(10), 2);
    EXPECT_EQ(VariationClass(25), 4);
    EXPECT_EQ(VariationClass(7), 1);

    g_engineCore.m_logging = 1;
    for (int i = 0; i < INSTANCED_CHARACTER_SLOTS; ++i) EXPECT_EQ(SpawnInstancedCharacter(1, 0, 2, 0), i);
    EXPECT_EQ(SpawnInstancedCharacter(1, 0, 2, 0), -1);
    EXPECT_STREQ(g_engineCore.m_console.m_lines[0], "ERROR! Unable to spawn instanced character, no free slots!");
    ResetAnimatedActors();
    EXPECT_EQ(AnimatedActors[0].m_active, 0);
    EXPECT_EQ(AnimatedCharacterTable[0].inUse, 0);
}

// The table's frame: cell and matrix every frame, distance every fourth frame,
// visibility by range and view plane, a quarter turn toward the camera every
// sixth, and the close flag near the camera.
TEST(CharacterSlots, TheInstancedTableFollowsTheCamera) {
    ResetAnimatedActors();
    const int32_t savedSize = CitySize;
    CitySize = 512;
    const int near = SpawnInstancedCharacter(16.0f, 3.0f, 0.0f, 0);
    const int far = SpawnInstancedCharacter(200.0f, 3.0f, 0.0f, 1);
    const int behind = SpawnInstancedCharacter(-40.0f, 3.0f, 0.0f, 2);
    for (AnimatedCharacterSlot& row : AnimatedCharacterTable) row.distance = 1000.0f;  // not measured yet
    // A camera at the origin looking along +x (its position is stored negated):
    // in front means x > 0.
    const float camera[3] = {0.0f, 0.0f, 0.0f};
    const float plane[4] = {1.0f, 0.0f, 0.0f, 0.0f};

    UpdateInstancedCharacters(camera, plane, 1);  // neither the 4th nor the 6th frame
    const AnimatedCharacterSlot& a = AnimatedCharacterTable[near];
    EXPECT_EQ(a.cellX, 258);
    EXPECT_EQ(a.cellZ, 256);
    EXPECT_FLOAT_EQ(a.world.m[3][0], 16.0f);
    EXPECT_FLOAT_EQ(a.world.m[3][1], 0.0f);
    EXPECT_EQ(a.visible, 0);  // no distance measured yet
    EXPECT_FLOAT_EQ(a.position[1], 0.0f);

    UpdateInstancedCharacters(camera, plane, 12);  // both steps
    EXPECT_NEAR(a.distance, 16.0f, 1e-4f);
    EXPECT_EQ(a.visible, 1);
    EXPECT_EQ(a.close, 1);
    EXPECT_NEAR(a.targetHeading, float(M_PI), 1e-5f);  // toward the camera, along -x
    EXPECT_NEAR(a.heading, 0.25f * float(M_PI), 1e-5f);
    EXPECT_EQ(AnimatedCharacterTable[far].visible, 0);  // beyond 140
    EXPECT_EQ(AnimatedCharacterTable[far].close, 0);
    EXPECT_EQ(AnimatedCharacterTable[behind].visible, 0);  // behind the camera
    CitySize = savedSize;
    ResetAnimatedActors();
}

// The view test reads the camera's plane as the robots' view test does: in world
// coordinates, positive in front. Cameras away from the origin, looking along
// each ground axis and down, with one row just in front and one just behind.
TEST(CharacterSlots, TheInstancedTableSeesWhatIsInFrontOfACameraAnywhere) {
    struct Case {
        const char* name;
        Vec3 eye, look;
    };
    const Case cases[] = {
        {"east of the origin looking +x", {100.0f, 5.0f, 50.0f}, {1.0f, 0.0f, 0.0f}},
        {"looking -z", {-300.0f, 20.0f, 400.0f}, {0.0f, 0.0f, -1.0f}},
        {"high up, looking down and along +z", {40.0f, 60.0f, -200.0f}, {0.0f, -0.6f, 0.8f}},
    };
    const int32_t savedSize = CitySize;
    CitySize = 512;
    for (const Case& c : cases) {
        ResetAnimatedActors();
        // The plane through the eye across the look direction, as the cameras build it.
        const float plane[4] = {c.look.x, c.look.y, c.look.z,
                                -(c.look.x * c.eye.x + c.look.y * c.eye.y + c.look.z * c.eye.z)};
        const float stored[3] = {-c.eye.x, -c.eye.y, -c.eye.z};
        const Vec3 ground{c.look.x, 0.0f, c.look.z};
        const Vec3 ahead = c.eye + gfx::Vec3Normalize(ground) * 30.0f;
        const Vec3 behind = c.eye - gfx::Vec3Normalize(ground) * 30.0f;
        const int front = SpawnInstancedCharacter(ahead.x, c.eye.y, ahead.z, 0);
        const int back = SpawnInstancedCharacter(behind.x, c.eye.y, behind.z, 0);
        UpdateInstancedCharacters(stored, plane, 4);
        EXPECT_EQ(AnimatedCharacterTable[front].visible, 1) << c.name;
        EXPECT_EQ(AnimatedCharacterTable[back].visible, 0) << c.name;
    }
    CitySize = savedSize;
    ResetAnimatedActors();
}

TEST_F(CharacterFixture, SetupOnAModelWithoutAnimationsFailsWithItsLines) {
    CAnimatedActor character;
    EXPECT_EQ(character.Setup(&CharacterModels[5], 0.0, 5), static_cast<int32_t>(0x8007000E));
    EXPECT_EQ(character.m_active, 0);
    EXPECT_STREQ(g_engineCore.m_console.m_lines[2], "Error!  NULL pAC in CAnimatedActor::Setup()");
    EXPECT_STREQ(g_engineCore.m_console.m_lines[1], "Error. CMultiAnim::CreateInstance() m_pAC == NULL");
    EXPECT_STREQ(g_engineCore.m_console.m_lines[0], "ERROR! CAnimatedActor::CreateNewInstance() FAILED! E_OUTOFMEMORY");
}

TEST_F(CharacterFixture, TheCacheHoldsThirtyTwoFramesOfEachUseAnimation) {
    ASSERT_EQ(testing_support::LoadTestCharacterModels(), 0);
    CacheAnimations();
    const CMultiAnim& model = CharacterModels[4];
    const size_t bones = model.m_frames.size();
    for (int block = 0; block < 6; ++block) {
        EXPECT_EQ(model.m_cache[block].frameCount, CACHE_FRAMES) << block;
        EXPECT_EQ(model.m_cache[block].matrices.size(), bones * CACHE_FRAMES) << block;
    }
    for (int block = 6; block < CACHE_BLOCKS; ++block) EXPECT_TRUE(model.m_cache[block].matrices.empty()) << block;
    // The pistol's recoil moves the right forearm between frames 0 and 4.
    const AnimationCacheBlock& pistol = model.m_cache[1];
    bool moved = false;
    for (size_t b = 0; b < bones; ++b)
        moved = moved || std::memcmp(&pistol.matrices[b], &pistol.matrices[4 * bones + b], sizeof(gfx::Matrix)) != 0;
    EXPECT_TRUE(moved);
    EXPECT_EQ(model.GetNumInstances(), 0u);
    EXPECT_EQ(g_processedActor, nullptr);
}

TEST(CharacterDrawRules, TheHeadTakesPlainBonesAboveItsHeight) {
    SkinnedMesh mesh{};
    mesh.boneNames = {"Bip01_Spine", "Bone01", "bone_cloth2", "Bip01_Head", "BONE_Hair"};
    auto vertex = [](float y, uint8_t bone, float weight) {
        SkinnedVertex v{};
        v.position[1] = y;
        v.indices[0] = bone;
        v.weights[0] = weight;
        v.indices[1] = 0;
        v.weights[1] = 1.0f - weight;
        return v;
    };
    mesh.vertices = {vertex(160, 1, 0.5f), vertex(150, 1, 0.5f), vertex(160, 2, 0.5f), vertex(170, 4, 1.0f),
                     vertex(160, 1, 0.00005f)};
    RebindHeadVertices(&mesh);
    EXPECT_EQ(mesh.vertices[0].indices[0], 3);  // a plain bone at head height follows the head
    EXPECT_EQ(mesh.vertices[0].indices[1], 0);  // the spine is no "bone"
    EXPECT_EQ(mesh.vertices[1].indices[0], 1);  // below the head's height
    EXPECT_EQ(mesh.vertices[2].indices[0], 2);  // cloth keeps its bone
    EXPECT_EQ(mesh.vertices[3].indices[0], 3);  // any case of "bone"
    EXPECT_EQ(mesh.vertices[4].indices[0], 1);  // a weight too small to count
}

TEST(CharacterDrawRules, TheTechniqueFollowsPassDistanceAndQuality) {
    struct Case {
        bool shadow, depth, instanced;
        float distance, quality;
        const char* technique;
    };
    const Case cases[] = {
        {false, false, false, 49, 1, "Skinning30"},     {false, false, false, 50, 1, "Skinning20"},
        {false, false, false, 10, 0, "Skinning20"},     {true, true, false, 10, 1, "Skinning20_Shadow"},
        {false, true, false, 10, 1, "Skinning20_SSAO"}, {false, false, true, 10, 1, "Skinning20_Instance"},
    };
    for (const Case& c : cases) {
        ConsoleVariables[GV_ACTOR_SHADER_QUALITY].value = c.quality;
        EXPECT_STREQ(CharacterTechnique(c.shadow, c.depth, c.distance, c.instanced), c.technique);
    }
    ConsoleVariables[GV_ACTOR_SHADER_QUALITY].value = 1.0f;
}

}  // namespace
