// Ragdolls through the wrapper: the figure the builder makes, drops from the
// test height at both ends of the frame rate, the ring of 32 with its humans,
// and expiry after 10,000 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/timer.h"
#include "physics/physics_fixture.h"
#include "physics/ragdolls.h"
#include "world/game_world.h"

using namespace physics_test;

namespace {

constexpr float GROUND = 40.0f;

class FixedTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 1000.0;
};

class RagdollFixture : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        std::memset(g_engine.m_heightGrid.heights, static_cast<int>(GROUND), sizeof(g_engine.m_heightGrid.heights));
        PhysicsHeightGrid = &g_engine.m_heightGrid;
        g_engine.m_pTimer = &timer;
        CHavok::ResetWorld();
    }
    void TearDown() override {
        g_engine.m_pTimer = nullptr;
        PhysicsFixture::TearDown();
        std::memset(g_engine.m_heightGrid.heights, 0, sizeof(g_engine.m_heightGrid.heights));
    }
    static int LiveRagdolls() {
        int live = 0;
        for (const RagdollSlot& slot : RagdollSlots) live += slot.system != nullptr;
        return live;
    }
    FixedTimer timer;
};

}  // namespace

TEST(RagdollBuilder, ElevenBoxesTenJointsStandingUpAtThePelvis) {
    RagdollDesc desc;
    desc.height = 3.4f;
    desc.position = phys::Vec3{10.0f, 50.0f, -4.0f};
    desc.rotation = phys::Quat{-std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)};
    desc.systemNumber = 7;
    phys::System* system = CreateRagdollSystem(desc);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->BodyCount(), RAGDOLL_BODY_COUNT);
    EXPECT_EQ(system->JointCount(), RAGDOLL_JOINT_COUNT);
    const phys::Vec3 pelvis = system->GetBody(0)->Position();
    EXPECT_FLOAT_EQ(pelvis.x, 10.0f);
    EXPECT_FLOAT_EQ(pelvis.y, 50.0f);
    EXPECT_FLOAT_EQ(pelvis.z, -4.0f);
    // u = 0.425, m = 0.017: the pelvis weighs 30m, a thigh 5m.
    EXPECT_NEAR(system->GetBody(0)->Mass(), 0.51f, 1e-5f);
    EXPECT_NEAR(system->GetBody(3)->Mass(), 0.085f, 1e-5f);
    // The build frame's up is the world's +y: head above the pelvis, calves below.
    const float u = 0.425f;
    EXPECT_NEAR(system->GetBody(2)->Position().y - pelvis.y, 3.25f * u, 1e-4f);
    EXPECT_NEAR(system->GetBody(4)->Position().y - pelvis.y, -3.125f * u, 1e-4f);
    // Left is +x of the figure.
    EXPECT_NEAR(system->GetBody(7)->Position().x - pelvis.x, 1.375f * u, 1e-4f);
    // Every part shares the system's collision group, so they never hit each other.
    for (int i = 0; i < system->BodyCount(); ++i) {
        EXPECT_EQ(system->GetBody(i)->FilterInfo(), 7u << 16) << i;
    }
    system->RemoveReference();
}

// A test ragdoll falls from 150 onto ground at 40 (about 50 units/s at impact);
// with limbs 0.13 thick no part may end up below the ground, whether a frame is
// 1/15 s (four substeps) or 1/60 s.
TEST_F(RagdollFixture, DropFromTheTestHeightLeavesNoPartBelowTheGround) {
    for (int32_t fps : {15, 60})
        for (unsigned seed : {1u, 7u}) {
            CHavok::ResetWorld();
            g_engine.m_fps = fps;
            std::srand(seed);  // where the test ragdolls fall
            for (int drop = 0; drop < 4; ++drop) CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
            float lowest = 1.0e9f;
            for (int frame = 0; frame < 8 * fps; ++frame) {
                CHavok::Step();
                for (const RagdollSlot& slot : RagdollSlots) {
                    if (!slot.system) continue;
                    for (int i = 0; i < slot.system->BodyCount(); ++i) {
                        lowest = std::fmin(lowest, slot.system->GetBody(i)->Position().y);
                    }
                }
            }
            ASSERT_EQ(LiveRagdolls(), 4) << fps;
            // A body's centre can come no nearer the ground than half its thinnest side,
            // less the solver's allowed overlap.
            EXPECT_GT(lowest, GROUND) << fps << " frames per second, seed " << seed;
            for (const RagdollSlot& slot : RagdollSlots) {
                if (!slot.system) continue;
                const phys::Vec3 at = slot.system->GetBody(0)->Position();
                EXPECT_LT(at.y, GROUND + 1.5f) << "the ragdoll did not come to rest on the ground";
                EXPECT_GE(at.x, -2.0f);
                EXPECT_LE(at.x, 26.0f);
            }
        }
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(RagdollFixture, TheThirtyThirdTakesTheOldestSlotAndItsHumanLiesDead) {
    InfantryRecord& human = g_world.m_infantry[7];
    human = InfantryRecord{{30.0f, GROUND, -12.0f}, 0};
    CHavok::SpawnRagdoll(7, 0.0f, 5.0f, 0.0f);
    EXPECT_EQ(human.m_iState, INFANTRY_RAGDOLL);
    EXPECT_EQ(RagdollSlots[0].human, 7);
    const phys::Vec3 pelvis = RagdollSlots[0].system->GetBody(0)->Position();
    EXPECT_FLOAT_EQ(pelvis.x, 30.0f);
    EXPECT_FLOAT_EQ(pelvis.y, GROUND + 2.0f);
    EXPECT_FLOAT_EQ(pelvis.z, -12.0f);
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    for (int i = 0; i < 30; ++i) CHavok::Step();
    const float lastX = RagdollSlots[0].lastPelvis[0];
    EXPECT_FLOAT_EQ(lastX, RagdollSlots[0].system->GetBody(0)->Position().x);
    for (int i = 1; i < RAGDOLL_SLOT_COUNT; ++i) CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(LiveRagdolls(), RAGDOLL_SLOT_COUNT);
    EXPECT_EQ(World()->SystemCount(), RAGDOLL_SLOT_COUNT);
    EXPECT_EQ(NextRagdollSlot, 0);
    CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(World()->SystemCount(), RAGDOLL_SLOT_COUNT);
    EXPECT_EQ(RagdollSlots[0].human, -1);
    EXPECT_EQ(NextRagdollSlot, 1);
    EXPECT_EQ(human.m_iState, INFANTRY_DEAD);
    EXPECT_FLOAT_EQ(human.m_vPosition[0], lastX);
    EXPECT_FLOAT_EQ(human.m_vPosition[1], GROUND);
    // Bad human indices are refused and take no slot.
    CHavok::SpawnRagdoll(-2, 0.0f, 0.0f, 0.0f);
    CHavok::SpawnRagdoll(WORLD_INFANTRY_COUNT, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(NextRagdollSlot, 1);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(RagdollFixture, ExpiresAfterTenSecondsInTheStepNotTheDrawing) {
    InfantryRecord& human = g_world.m_infantry[3];
    human = InfantryRecord{{5.0f, GROUND, 5.0f}, 0};
    CHavok::SpawnRagdoll(3, 0.0f, 0.0f, 0.0f);
    CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
    // Until the world has been drawn often enough nothing expires.
    timer.now += 20000.0;
    CHavok::Step();
    EXPECT_EQ(LiveRagdolls(), 2);
    timer.now = 1000.0;
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    timer.now += RAGDOLL_LIFETIME_MS;
    CHavok::Step();
    EXPECT_EQ(LiveRagdolls(), 2) << "gone at exactly 10,000 ms";
    timer.now += 1.0;
    CHavok::Step();
    EXPECT_EQ(LiveRagdolls(), 0);
    EXPECT_EQ(World()->SystemCount(), 0);
    EXPECT_EQ(human.m_iState, INFANTRY_DEAD);
    EXPECT_FLOAT_EQ(human.m_vPosition[1], GROUND);
}

TEST_F(RagdollFixture, DrawingHandsElevenBonesPerRagdollToTheDrawer) {
    static int drawn = 0;
    static float pelvisY = 0.0f;
    drawn = 0;
    PhysicsRagdollDrawer = [](const float bones[RAGDOLL_BODY_COUNT][16], int32_t team) {
        ++drawn;
        pelvisY = bones[0][13];
        EXPECT_EQ(team, 0);
    };
    CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
    CHavok::SpawnRagdoll(-1, 0.0f, 0.0f, 0.0f);
    CHavok::RenderRagdolls();
    EXPECT_EQ(drawn, 0) << "drawn before the world's warm-up";
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    CHavok::RenderRagdolls();
    EXPECT_EQ(drawn, 2);
    EXPECT_FLOAT_EQ(pelvisY, RagdollSlots[1].system->GetBody(0)->Position().y);
    PhysicsRagdollDrawer = nullptr;
}

// A soldier's ragdoll that lies still stops costing steps, and a second one
// thrown onto it sets it moving again: the fall is not frozen half-way.
TEST_F(RagdollFixture, RagdollLyingStillRestsUntilAnotherLandsOnIt) {
    g_engine.m_fps = 30;
    InfantryRecord& first = g_world.m_infantry[1];
    first = InfantryRecord{{30.0f, GROUND, -12.0f}, 0};
    CHavok::SpawnRagdoll(1, 0.0f, 0.0f, 0.0f);
    phys::System* lying = RagdollSlots[0].system;
    for (int frame = 0; frame < 15; ++frame) CHavok::Step();
    EXPECT_FALSE(lying->IsResting()) << "at rest while still falling";
    int frames = 15;
    for (; frames < 8 * 30 && !lying->IsResting(); ++frames) CHavok::Step();
    ASSERT_TRUE(lying->IsResting()) << "still moving after 8 s on flat ground";
    EXPECT_LT(lying->GetBody(0)->Position().y, GROUND + 1.0f);
    InfantryRecord& second = g_world.m_infantry[2];
    second = InfantryRecord{{30.0f, GROUND + 3.0f, -12.0f}, 0};
    CHavok::SpawnRagdoll(2, 0.0f, -20.0f, 0.0f);
    bool woken = false;
    for (int frame = 0; frame < 30 && !woken; ++frame) {
        CHavok::Step();
        woken = !lying->IsResting();
    }
    EXPECT_TRUE(woken);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}
