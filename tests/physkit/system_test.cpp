/*
 * Exercises systems, groups of jointed bodies that enter, leave, rest and wake in a world as one.
 * The joint tests hang an arm from a fixed anchor and compare its final height with the sine of
 * the limit that stops it; the rest tests drop a hinged pair onto a floor. Bodies and joints are
 * put into a system, and its rest settings made, before the system is added to a world, and
 * changes to the world are made between MarkForWrite and UnmarkForWrite. Refusals are counted
 * through the captured reports.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physkit/kit_fixture.h"
#include "platform/physkit/system.h"

using namespace kit_test;
using phys::Vec3;

namespace {

// Shared by the bodies of one system so that they do not collide with each other. The anchor and
// the arm overlap at the origin and would otherwise push each other apart.
constexpr uint32_t SYSTEM_GROUP = 1u << 16;

// A fixed anchor at the origin and an arm of length 2 along +x, hanging from the
// origin; returns the system with the anchor as body 0 and the arm as body 1.
phys::System* AnchorAndArm(phys::Shape* anchorShape, phys::Shape* armShape) {
    // The caller owns the system returned. The two Helds below give up their references at the
    // end, and the system's own keep the bodies alive.
    phys::System* system = phys::CreateSystem();
    phys::BodyDesc desc;
    desc.shape = anchorShape;
    desc.filterInfo = SYSTEM_GROUP;
    Held<phys::Body> anchor(phys::CreateBody(desc));
    // The same description is reused, so the arm inherits the anchor's filter group.
    desc.shape = armShape;
    desc.motion = phys::MotionType::BoxInertia;
    desc.mass = 2.0f;
    desc.position = Vec3{1.0f, 0.0f, 0.0f};
    // Strong damping lets the swing die away within the five seconds that HangingHeight waits.
    desc.angularDamping = 0.9f;
    desc.linearDamping = 0.5f;
    Held<phys::Body> arm(phys::CreateBody(desc));
    EXPECT_EQ(system->AddBody(anchor.get()), 0);
    EXPECT_EQ(system->AddBody(arm.get()), 1);
    return system;
}

float HangingHeight(phys::World* world, phys::System* system) {
    // The joint must already be in place, or the arm would simply fall. After 300 steps the arm
    // lies against its limit and the height of its centre is read.
    world->MarkForWrite();
    world->AddSystem(system);
    world->UnmarkForWrite();
    for (int i = 0; i < 300; ++i) {
        world->Step(1.0f / 60.0f);
    }
    return system->GetBody(1)->Position().y;
}

}  // namespace

// The arm swings down under gravity until the joint's limit holds it; with a wide
// limit it hangs much lower.
TEST(PhysKitSystem, HingeLimitHoldsTheArm) {
    struct Case {
        float limit;
        // The centre circles the pivot at a distance of 1, so an arm stopped at an angle a below
        // the horizontal is at -sin(a): about -0.479 for 0.5 and -0.932 for 1.2.
        float height;  // of the arm's centre, 1 from the pivot
    } cases[] = {{0.5f, -std::sin(0.5f)}, {1.2f, -std::sin(1.2f)}};
    for (const Case& c : cases) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        Held<phys::Shape> anchor(phys::CreateBoxShape(Vec3{0.2f, 0.2f, 0.2f}, 0.0f));
        Held<phys::Shape> arm(phys::CreateBoxShape(Vec3{1.0f, 0.1f, 0.1f}, 0.0f));
        Held<phys::System> system(AnchorAndArm(anchor.get(), arm.get()));
        phys::HingeJointDesc hinge;
        // Gravity pulls along -y, so the arm starting along +x makes a negative turn about z and
        // it is minAngle that stops it.
        hinge.axis = Vec3{0, 0, 1};
        hinge.minAngle = -c.limit;
        hinge.maxAngle = c.limit;
        ASSERT_TRUE(system->AddHingeJoint(0, 1, hinge));
        EXPECT_NEAR(HangingHeight(world.get(), system.get()), c.height, 0.06f) << c.limit;
        const Vec3 arm1 = system->GetBody(1)->Position();
        EXPECT_NEAR(arm1.x * arm1.x + arm1.y * arm1.y, 1.0f, 0.02f);  // still on the pivot
    }
}

TEST(PhysKitSystem, RagdollJointConeHoldsTheArm) {
    struct Case {
        float cone;
        float height;
    } cases[] = {{0.4f, -std::sin(0.4f)}, {1.1f, -std::sin(1.1f)}};
    for (const Case& c : cases) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        Held<phys::Shape> anchor(phys::CreateBoxShape(Vec3{0.2f, 0.2f, 0.2f}, 0.0f));
        Held<phys::Shape> arm(phys::CreateBoxShape(Vec3{1.0f, 0.1f, 0.1f}, 0.0f));
        Held<phys::System> system(AnchorAndArm(anchor.get(), arm.get()));
        phys::RagdollJointDesc joint;
        joint.twistAxis = Vec3{1, 0, 0};
        joint.planeAxis = Vec3{0, 1, 0};
        joint.coneHalfAngle = c.cone;
        // The plane limits equal the cone's angle, so they cannot stop the arm before the cone
        // does and spoil the expected height.
        joint.planeMin = -c.cone;
        joint.planeMax = c.cone;
        ASSERT_TRUE(system->AddRagdollJoint(0, 1, joint));
        EXPECT_NEAR(HangingHeight(world.get(), system.get()), c.height, 0.08f) << c.cone;
    }
}

TEST(PhysKitSystem, BadJointsAreRefused) {
    Reports reports;
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    Held<phys::System> system(AnchorAndArm(box.get(), box.get()));
    phys::RagdollJointDesc parallel;
    parallel.twistAxis = Vec3{1, 0, 0};
    // Twice the length but the same direction as the twist axis: it is the direction that makes
    // the pair unusable, not equality of the vectors.
    parallel.planeAxis = Vec3{2, 0, 0};
    phys::RagdollJointDesc zero;
    zero.twistAxis = Vec3{0, 0, 0};
    phys::HingeJointDesc reversed;
    reversed.minAngle = 1.0f;
    reversed.maxAngle = -1.0f;
    phys::HingeJointDesc noAxis;
    noAxis.axis = Vec3{0, 0, 0};
    EXPECT_FALSE(system->AddRagdollJoint(0, 1, parallel));
    EXPECT_FALSE(system->AddRagdollJoint(0, 1, zero));
    // The next three calls name bad bodies: the same body twice, index 2 in a system of two, and a
    // negative index. Each of the seven refusals has to add one report and no joint.
    EXPECT_FALSE(system->AddRagdollJoint(0, 0, phys::RagdollJointDesc{}));
    EXPECT_FALSE(system->AddRagdollJoint(0, 2, phys::RagdollJointDesc{}));
    EXPECT_FALSE(system->AddHingeJoint(-1, 1, phys::HingeJointDesc{}));
    EXPECT_FALSE(system->AddHingeJoint(0, 1, reversed));
    EXPECT_FALSE(system->AddHingeJoint(0, 1, noAxis));
    EXPECT_EQ(system->JointCount(), 0);
    EXPECT_EQ(reports.lines.size(), 7u);
}

TEST(PhysKitSystem, SystemEntersAndLeavesTheWorldWhole) {
    Reports reports;
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    Held<phys::System> system(AnchorAndArm(box.get(), box.get()));
    phys::Body* arm = system->GetBody(1);
    EXPECT_EQ(system->GetBody(2), nullptr);
    world->MarkForWrite();
    EXPECT_FALSE(world->AddBody(arm));  // a system's body cannot come in alone
    EXPECT_TRUE(world->AddSystem(system.get()));
    // A second add must be refused without taking another reference; the count of 2 below is one
    // for the Held and one for the world.
    EXPECT_FALSE(world->AddSystem(system.get()));
    EXPECT_EQ(arm->GetWorld(), world.get());
    EXPECT_EQ(world->SystemCount(), 1);
    // BodyCount covers standalone bodies alone, so the system's two do not appear in it.
    EXPECT_EQ(world->BodyCount(), 0);
    EXPECT_EQ(system->ReferenceCount(), 2);
    EXPECT_FALSE(world->RemoveBody(arm));  // nor leave alone
    phys::BodyDesc desc;
    desc.shape = box.get();
    Held<phys::Body> late(phys::CreateBody(desc));
    EXPECT_EQ(system->AddBody(late.get()), -1);  // no new bodies while in a world
    // Removal gives back the world's reference but does not destroy the system, which the Held
    // still owns.
    world->RemoveAll();
    world->UnmarkForWrite();
    EXPECT_EQ(world->SystemCount(), 0);
    EXPECT_EQ(arm->GetWorld(), nullptr);
    EXPECT_EQ(system->ReferenceCount(), 1);
    EXPECT_EQ(world->AccessViolationCount(), 0);
}

namespace {
// Keeps bare pointers without references, so the test has to hold the system itself for as long as
// it compares them.
struct SystemLog {
    std::vector<phys::System*> removed;
    static void Note(void* user, phys::System* system) { static_cast<SystemLog*>(user)->removed.push_back(system); }
};
}  // namespace

TEST(PhysKitSystem, SystemThatLeavesTheCubeIsRemovedAndReported) {
    Reports reports;
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    SystemLog log;
    world->SetSystemRemovedCallback(&SystemLog::Note, &log);
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    Held<phys::System> system(phys::CreateSystem());
    phys::BodyDesc desc;
    desc.shape = box.get();
    desc.motion = phys::MotionType::BoxInertia;
    desc.mass = 1.0f;
    desc.filterInfo = SYSTEM_GROUP;
    for (float x : {0.0f, 1.0f}) {
        // The cube ends at -2048, so the boxes have about 8 units to fall. Under a gravity of 12
        // that takes about 1.2 seconds, within the 120 steps allowed below.
        desc.position = Vec3{x, -2040.0f, 0.0f};
        Held<phys::Body> body(phys::CreateBody(desc));
        system->AddBody(body.get());
    }
    world->MarkForWrite();
    world->AddSystem(system.get());
    world->UnmarkForWrite();
    for (int i = 0; i < 120 && log.removed.empty(); ++i) {
        world->Step(1.0f / 60.0f);
    }
    // One call for the whole system, not one for each body. It is an ASSERT because the next line
    // reads the first entry.
    ASSERT_EQ(log.removed.size(), 1u);
    EXPECT_EQ(log.removed[0], system.get());
    EXPECT_EQ(world->SystemCount(), 0);
    EXPECT_EQ(system->GetBody(0)->GetWorld(), nullptr);
    EXPECT_TRUE(reports.Contains("system of 2 bodies left the world"));
}

// Each axis keeps its own lower and upper limit: an arm that swings down (a
// negative turn about z) stops at the lower z limit, however wide the upper one.
TEST(PhysKitSystem, AngularLimitJointHoldsEachAxisOwnRange) {
    struct Case {
        float zLow, zHigh;
        float height;
    } cases[] = {{-0.3f, 1.2f, -std::sin(0.3f)}, {-1.2f, 0.3f, -std::sin(1.2f)}};
    // The two cases swap the wide and the narrow side, so a joint that used the upper limit for
    // both directions, or mirrored one of them, would miss a height.
    for (const Case& c : cases) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        Held<phys::Shape> anchor(phys::CreateBoxShape(Vec3{0.2f, 0.2f, 0.2f}, 0.0f));
        Held<phys::Shape> arm(phys::CreateBoxShape(Vec3{1.0f, 0.1f, 0.1f}, 0.0f));
        Held<phys::System> system(AnchorAndArm(anchor.get(), arm.get()));
        phys::AngularLimitJointDesc joint;
        joint.twistAxis = Vec3{1, 0, 0};
        joint.planeAxis = Vec3{0, 1, 0};
        // The narrow ranges about x and y keep the arm in the plane z = 0, leaving the z range
        // alone to decide how far it swings.
        joint.minAngles = Vec3{-0.05f, -0.05f, c.zLow};
        joint.maxAngles = Vec3{0.05f, 0.05f, c.zHigh};
        ASSERT_TRUE(system->AddAngularLimitJoint(0, 1, joint));
        EXPECT_NEAR(HangingHeight(world.get(), system.get()), c.height, 0.06f) << c.zLow;
        const Vec3 at = system->GetBody(1)->Position();
        EXPECT_NEAR(at.x * at.x + at.y * at.y, 1.0f, 0.02f);
        EXPECT_NEAR(at.z, 0.0f, 0.05f);
    }
}

TEST(PhysKitSystem, BadAngularLimitJointsAreRefused) {
    Reports reports;
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    Held<phys::System> system(AnchorAndArm(box.get(), box.get()));
    phys::AngularLimitJointDesc reversed;
    reversed.minAngles = Vec3{0.2f, 0.0f, 0.0f};
    reversed.maxAngles = Vec3{0.1f, 0.0f, 0.0f};
    phys::AngularLimitJointDesc beyondRightAngle;
    // Just over a right angle, which is about 1.571.
    beyondRightAngle.maxAngles = Vec3{0.0f, 1.6f, 0.0f};
    phys::AngularLimitJointDesc parallel;
    parallel.planeAxis = Vec3{-3, 0, 0};
    phys::AngularLimitJointDesc notANumber;
    notANumber.minAngles.z = std::nanf("");
    for (const phys::AngularLimitJointDesc& bad : {reversed, beyondRightAngle, parallel, notANumber}) {
        EXPECT_FALSE(system->AddAngularLimitJoint(0, 1, bad));
    }
    // The four descriptions in the loop and this joint from a body to itself make up the five
    // reports expected.
    EXPECT_FALSE(system->AddAngularLimitJoint(1, 1, phys::AngularLimitJointDesc{}));
    EXPECT_EQ(system->JointCount(), 0);
    EXPECT_EQ(reports.lines.size(), 5u);
}

namespace {

// Two boxes joined by a hinge, dropped from 3 units onto a fixed floor whose top
// is at 0, in a world without deactivation; `rest` lets the pair come to rest.
struct RestingPair {
    // The world comes first and so is destroyed last, after the Helds of the system and the shapes
    // have let go.
    Held<phys::World> world{phys::CreateWorld(GameWorldDesc())};
    Held<phys::Shape> floorShape{phys::CreateBoxShape(Vec3{20.0f, 1.0f, 20.0f}, 0.0f)};
    Held<phys::Shape> box{phys::CreateBoxShape(Vec3{0.5f, 0.25f, 0.5f}, 0.0f)};
    Held<phys::System> system{phys::CreateSystem()};

    explicit RestingPair(bool rest) {
        AddBox(world.get(), floorShape.get(), Vec3{0.0f, -1.0f, 0.0f}, 0.0f);
        phys::BodyDesc desc;
        desc.shape = box.get();
        desc.motion = phys::MotionType::BoxInertia;
        desc.mass = 1.0f;
        desc.filterInfo = SYSTEM_GROUP;
        desc.restitution = 0.0f;
        // The boxes are 1 wide and meet at x = 0, which is where the hinge has its pivot, at the
        // height they are dropped from.
        for (float x : {-0.5f, 0.5f}) {
            desc.position = Vec3{x, 3.0f, 0.0f};
            Held<phys::Body> body(phys::CreateBody(desc));
            system->AddBody(body.get());
        }
        phys::HingeJointDesc hinge;
        hinge.pivot = Vec3{0.0f, 3.0f, 0.0f};
        hinge.minAngle = -0.2f;
        hinge.maxAngle = 0.2f;
        EXPECT_TRUE(system->AddHingeJoint(0, 1, hinge));
        // Has to come before AddSystem, because a system that is already in a world refuses the
        // setting.
        if (rest) system->SetRestWhenStill(0.01f, 0.5f);
        world->MarkForWrite();
        world->AddSystem(system.get());
        world->UnmarkForWrite();
    }
    void Run(float seconds) {
        // The step count is cut to a whole number, so 0.5 seconds is 15 steps and any part of a
        // step is dropped.
        for (int i = 0; i < static_cast<int>(seconds * 30.0f); ++i) world->Step(1.0f / 30.0f);
    }
    float Height() const { return system->GetBody(0)->Position().y; }
};

}  // namespace

// A system allowed to rest does so once it lies still on the floor, and then
// stays exactly where it lay; in flight, or without leave, it keeps moving.
TEST(PhysKitSystem, SystemRestsOnlyOnceStillAndOnlyWithLeave) {
    RestingPair resting(true), always(false);
    // After half a second the pair has fallen about 0.5 * 12 * 0.25 = 1.5 of the 2.75 units to the
    // floor, so it is still in the air.
    resting.Run(0.5f);
    EXPECT_FALSE(resting.system->IsResting()) << "falling";
    EXPECT_TRUE(resting.system->GetBody(1)->IsActive());
    resting.Run(3.0f);
    // 3.5 seconds at once equals the 0.5 + 3.0 of the other pair, so the two differ only in the
    // leave to rest.
    always.Run(3.5f);
    ASSERT_TRUE(resting.system->IsResting());
    EXPECT_FALSE(resting.system->GetBody(0)->IsActive());
    EXPECT_FALSE(always.system->IsResting());
    EXPECT_NEAR(resting.Height(), 0.25f, 0.05f);
    const Vec3 lay = resting.system->GetBody(1)->Position();
    resting.Run(2.0f);
    const Vec3 now = resting.system->GetBody(1)->Position();
    // Compared exactly, without a tolerance: a resting body must not be moved at all, not even by
    // a tiny drift.
    EXPECT_EQ(now.x, lay.x);
    EXPECT_EQ(now.y, lay.y);
    EXPECT_EQ(now.z, lay.z);
    EXPECT_EQ(resting.world->AccessViolationCount(), 0);
}

// Whatever moves a resting system wakes all of it: an impulse or a velocity given
// to one body, a new place, a moving body landing on it, a change of gravity.
TEST(PhysKitSystem, RestingSystemWakesWhenSomethingMovesIt) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer. It is called with the
        // write mark already held.
        void (*move)(RestingPair&);
        bool rises;  // the pair ends up higher than it lay
    } cases[] = {
        {"impulse",
         [](RestingPair& p) {
             p.system->GetBody(1)->ApplyLinearImpulse(Vec3{0.0f, 8.0f, 0.0f});
         },
         true},
        {"velocity",
         [](RestingPair& p) {
             p.system->GetBody(0)->SetLinearVelocity(Vec3{0.0f, 6.0f, 0.0f});
         },
         true},
        {"place",
         [](RestingPair& p) {
             p.system->GetBody(0)->SetPosition(Vec3{-0.5f, 2.0f, 0.0f});
         },
         false},
        {"landing box",
         [](RestingPair& p) {
             Held<phys::Shape> heavy(phys::CreateBoxShape(Vec3{0.3f, 0.3f, 0.3f}, 0.0f));
             // AddBox sets and clears a write mark inside the one the test already holds, so marks
             // have to nest; the velocity set next still relies on the outer one. Falling from 4
             // at a speed of 10, the box reaches the second body in about 0.3 seconds, inside the
             // half second that is run.
             phys::Body* body = AddBox(p.world.get(), heavy.get(), Vec3{0.5f, 4.0f, 0.0f}, 5.0f);
             body->SetLinearVelocity(Vec3{0.0f, -10.0f, 0.0f});
         },
         false},
        {"gravity",
         [](RestingPair& p) {
             p.world->SetGravity(Vec3{0.0f, 12.0f, 0.0f});
         },
         true},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that one disturbance cannot affect the next.
        RestingPair pair(true);
        pair.Run(4.0f);
        ASSERT_TRUE(pair.system->IsResting()) << c.what;
        const Vec3 lay0 = pair.system->GetBody(0)->Position(), lay1 = pair.system->GetBody(1)->Position();
        pair.world->MarkForWrite();
        c.move(pair);
        pair.world->UnmarkForWrite();
        pair.Run(0.5f);
        EXPECT_FALSE(pair.system->IsResting()) << c.what;
        const Vec3 at0 = pair.system->GetBody(0)->Position(), at1 = pair.system->GetBody(1)->Position();
        // The sum of the distances along the three axes is enough here, as it is zero only for a
        // body that has not moved.
        const float moved0 = std::fabs(at0.x - lay0.x) + std::fabs(at0.y - lay0.y) + std::fabs(at0.z - lay0.z);
        const float moved1 = std::fabs(at1.x - lay1.x) + std::fabs(at1.y - lay1.y) + std::fabs(at1.z - lay1.z);
        EXPECT_GT(moved0, 0.001f) << c.what;
        // Most of the moves touch a single body, so this shows that the joined one wakes and
        // follows.
        EXPECT_GT(moved1, 0.001f) << c.what << ": the joined body stays behind";
        if (c.rises) {
            EXPECT_GT(at0.y, lay0.y + 0.1f) << c.what;
        }
        EXPECT_EQ(pair.world->AccessViolationCount(), 0) << c.what;
    }
}

TEST(PhysKitSystem, BadRestSettingsAreRefused) {
    Reports reports;
    RestingPair pair(false);
    pair.system->SetRestWhenStill(0.1f, 1.0f);  // in a world already
    Held<phys::System> loose(phys::CreateSystem());
    // A negative value, one that is not a number and an infinite one are refused even outside a
    // world; with the late call above that makes four reports.
    loose->SetRestWhenStill(-0.1f, 1.0f);
    loose->SetRestWhenStill(0.1f, std::nanf(""));
    loose->SetRestWhenStill(0.1f, INFINITY);
    EXPECT_EQ(reports.lines.size(), 4u);
    // Four seconds is long enough for a pair with leave to come to rest, as the waking test shows,
    // so staying awake proves that the refused setting had no effect.
    pair.Run(4.0f);
    EXPECT_FALSE(pair.system->IsResting());
}
