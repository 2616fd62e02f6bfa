// The scene passes' drawing of the loose bodies, on the recording device.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "devices/graphics_device.h"
#include "physics/physics_fixture.h"
#include "platform/gfx/recording_device.h"
#include "support/recording_device.h"

using namespace physics_test;

namespace {

// The lambdas the tests install in PhysicsDrawers capture nothing, so they record through the
// file-level g_calls. It outlives a single test, which is why SetUp replaces it: calls left from
// one test would otherwise count in the next.
struct DrawerCalls {
    std::vector<int32_t> bodyModels;
    std::vector<int32_t> bodyPostPasses;
    // One entry per call, holding the arguments in the order shadow, post, nearOnly; commandPoints
    // holds shadow and post.
    std::vector<std::vector<int32_t>> environment;
    std::vector<std::vector<int32_t>> commandPoints;
};
DrawerCalls g_calls;

class RigidBodyDrawing : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        g_calls = DrawerCalls{};
        ASSERT_TRUE(recording.Create(320, 240));
        device = recording.device;
        // Starts with no drawer hooked, so loose bodies go down the outline path until a test sets
        // drawBody.
        PhysicsDrawers = RigidBodyDrawers{};
        // The camera at (10, 50, 0); the engine keeps it negated.
        g_engine.m_camPos[0] = -10.0f;
        g_engine.m_camPos[1] = -50.0f;
        g_engine.m_camPos[2] = 0.0f;
        CHavok::ResetWorld();
    }

    void TearDown() override {
        PhysicsDrawers = RigidBodyDrawers{};
        recording.Release();
        PhysicsFixture::TearDown();
    }

    // The cast is unchecked, so device must still be the one SetUp took from recording.
    gfx::RecordingDevice* Rec() { return static_cast<gfx::RecordingDevice*>(device); }

    // Leaves drawBody unset on purpose: loose bodies then show up as DrawPrimitiveUP calls on the
    // device, while world objects show up in g_calls.
    static void HookWorldObjects() {
        PhysicsDrawers.environmentObjects = [](int32_t shadow, int32_t post, int32_t nearOnly) {
            g_calls.environment.push_back({shadow, post, nearOnly});
        };
        PhysicsDrawers.commandPoints = [](int32_t shadow, int32_t post) {
            g_calls.commandPoints.push_back({shadow, post});
        };
    }

    RecordingEngineDevice recording;
    gfx::Device* device = nullptr;
};

// Bodies within 100 units of the camera are drawn, farther ones are not.
TEST_F(RigidBodyDrawing, OnlyBodiesNearTheCameraReachTheDrawer) {
    PhysicsDrawers.drawBody = [](const DrawableRigidBody& body, int32_t post) {
        g_calls.bodyModels.push_back(body.modelIndex);
        g_calls.bodyPostPasses.push_back(post);
    };
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{109.0f, 50.0f, 0.0f});            // 99 away
    CHavok::AddRigidBody(MANY_TRIANGLE_MODEL, phys::Vec3{}, phys::Vec3{10.0f, 50.0f, 101.0f});  // 101 away
    CHavok::AddRigidBody(PLAIN_MODEL, phys::Vec3{}, phys::Vec3{10.0f, 60.0f, 0.0f});
    CHavok::RenderRigidBodies(0, 1);
    // The plain model is only 10 units above the camera, so it is drawn, and the models arrive in
    // the order they were added. The 1s below are RenderRigidBodies' second argument, passed on
    // with each body.
    EXPECT_EQ(g_calls.bodyModels, (std::vector<int32_t>{CUBE_MODEL, PLAIN_MODEL}));
    EXPECT_EQ(g_calls.bodyPostPasses, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0);  // the drawer drew them
}

// Without a drawer each near body is drawn as its shape's outline: one unlit
// line list for the pass, the lighting state put back.
TEST_F(RigidBodyDrawing, OutlinesGoToTheDeviceAsOneLineList) {
    // With nothing near there must be no draw call at all, not an empty one. The one-body case has
    // to come before the three-body case, because it sets the oneBodyLines that the later one
    // multiplies.
    struct Case {
        int nearBodies;
        int farBodies;
        int draws;
    } cases[] = {{0, 2, 0}, {1, 0, 1}, {3, 1, 1}};
    int oneBodyLines = 0;
    for (const Case& c : cases) {
        CHavok::ResetWorld();
        Rec()->calls.clear();
        for (int i = 0; i < c.nearBodies; ++i) {
            // Near bodies stand at x = 10, 15 and 20 and 10 units up, so the third is about 14
            // units from the camera; the far ones are some 290 away in x.
            CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{10.0f + 5.0f * i, 60.0f, 0.0f});
        }
        for (int i = 0; i < c.farBodies; ++i) {
            CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{300.0f, 60.0f, 5.0f * i});
        }
        // Lighting is switched on first, so that a pass which turns it off and forgets to put it
        // back is caught below.
        device->SetRenderState(gfx::RenderState::Lighting, 1);
        CHavok::RenderRigidBodies(0, 0);
        EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP LineList"), c.draws) << c.nearBodies;
        uint32_t lighting = 0;
        device->GetRenderState(gfx::RenderState::Lighting, &lighting);
        EXPECT_EQ(lighting, 1u);
        if (c.draws == 0) {
            continue;
        }
        const int at = Rec()->FindCall("DrawPrimitiveUP LineList");
        int lines = 0;
        ASSERT_EQ(std::sscanf(Rec()->calls[at].c_str(), "DrawPrimitiveUP LineList %d", &lines), 1);
        EXPECT_GT(lines, 0);
        if (c.nearBodies == 1) {
            oneBodyLines = lines;
        } else {
            // Three near bodies must give exactly three times the lines of one; lines from the far
            // body would break the equality.
            EXPECT_EQ(lines, oneBodyLines * c.nearBodies);
        }
        // Checked against zero first, since a negative index would also pass the order check that
        // follows.
        EXPECT_GE(Rec()->FindCall("SetFvf"), 0);
        EXPECT_LT(Rec()->FindCall("SetFvf"), at);
    }
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(RigidBodyDrawing, ShadowPassSkipsLooseBodiesButNotWorldObjects) {
    HookWorldObjects();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{10.0f, 60.0f, 0.0f});
    CHavok::RenderRigidBodies(1, 0);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0);
    // Only the low byte tells the shadow pass.
    CHavok::RenderRigidBodies(0x100, 1);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP LineList"), 1);
    // 0x100 has a low byte of 0, so the second call counted as a normal pass and drew the outline.
    // The hooks ran in both passes and got the whole value, not just its low byte.
    const std::vector<std::vector<int32_t>> environment = {{1, 0, 0}, {0x100, 1, 0}};
    const std::vector<std::vector<int32_t>> points = {{1, 0}, {0x100, 1}};
    EXPECT_EQ(g_calls.environment, environment);
    EXPECT_EQ(g_calls.commandPoints, points);
}

TEST_F(RigidBodyDrawing, NoDeviceOrNoWorldDrawsNothing) {
    HookWorldObjects();
    CHavok::AddRigidBody(CUBE_MODEL, phys::Vec3{}, phys::Vec3{10.0f, 60.0f, 0.0f});
    // The body is within range, so only the missing device can keep it from being drawn. The
    // device is put back before Shutdown, so that the second call tests the missing world alone.
    g_direct3d.m_device = nullptr;
    CHavok::RenderRigidBodies(0, 0);
    g_direct3d.m_device = device;
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0);
    CHavok::Shutdown();
    CHavok::RenderRigidBodies(0, 0);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0);
    // The environment hook ran in both calls: it depends on neither the device nor the physics
    // world.
    EXPECT_EQ(g_calls.environment.size(), 2u);
}

}  // namespace
