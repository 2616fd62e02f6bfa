/*
 * Checks single bodies of the physics kit: how they answer impulses, pose changes, filters, sweeps
 * and a shifted mass centre. Most tests make a world, add bodies to it from a shape and a
 * BodyDesc, step it and read the pose or velocity back. Changes to a body that is in a world stand
 * between MarkForWrite and UnmarkForWrite, and steps are taken outside that pair; a body made by
 * CreateBody alone is set without it. Where the kit should refuse a value, a Reports object made
 * beforehand collects what it says.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physkit/kit_fixture.h"

using namespace kit_test;
using phys::Vec3;

namespace {
// Without gravity, a body's speed comes from the test's own impulses alone, so the expected
// numbers are exact. The caller owns the world returned.
phys::World* ZeroGravityWorld() {
    phys::WorldDesc desc = GameWorldDesc();
    desc.gravity = Vec3{0, 0, 0};
    return phys::CreateWorld(desc);
}
}  // namespace

TEST(PhysKitBody, ImpulsesChangeVelocityByImpulseOverMass) {
    Held<phys::World> world(ZeroGravityWorld());
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::Body* body = AddBox(world.get(), box.get(), Vec3{0, 0, 0}, 5.0f);
    world->MarkForWrite();
    body->Activate();
    // On a mass of 5, the impulse (10, -5, 2.5) gives the velocity (2, -1, 0.5); half a second at
    // 2 along x then moves the body by 1.
    body->ApplyLinearImpulse(Vec3{10, -5, 2.5f});
    world->UnmarkForWrite();
    const Vec3 v = body->LinearVelocity();
    EXPECT_FLOAT_EQ(v.x, 2.0f);
    EXPECT_FLOAT_EQ(v.y, -1.0f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
    world->Step(0.5f);
    EXPECT_NEAR(body->Position().x, 1.0f, 1e-4f);
    world->MarkForWrite();
    body->ApplyAngularImpulse(Vec3{0, 1, 0});
    world->UnmarkForWrite();
    EXPECT_GT(body->AngularVelocity().y, 0.0f);
    EXPECT_TRUE(body->IsActive());
}

TEST(PhysKitBody, FixedBodiesIgnoreVelocitiesAndImpulses) {
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
    // A mass of 0 makes the box fixed: gravity does not move it either, and it counts as inactive.
    phys::Body* body = AddBox(world.get(), box.get(), Vec3{0, 5, 0}, 0.0f);
    world->MarkForWrite();
    body->ApplyLinearImpulse(Vec3{100, 100, 0});
    body->SetLinearVelocity(Vec3{3, 0, 0});
    world->UnmarkForWrite();
    world->Step(1.0f);
    EXPECT_FLOAT_EQ(body->Position().y, 5.0f);
    EXPECT_FLOAT_EQ(body->Mass(), 0.0f);
    EXPECT_FALSE(body->IsActive());
}

TEST(PhysKitBody, PoseSettersMoveTheBodyAndRefuseNonsense) {
    Reports reports;
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
    phys::BodyDesc desc;
    desc.shape = box.get();
    // A length of 2 is scaled to 1, so w reads back as 1. This is not reported as an error.
    desc.rotation = phys::Quat{0, 0, 0, 2};  // normalised on the way in
    Held<phys::Body> body(phys::CreateBody(desc));
    EXPECT_FLOAT_EQ(body->Rotation().w, 1.0f);
    body->SetPosition(Vec3{1, 2, 3});
    // One bad coordinate refuses the whole position, so z keeps the 3 set just before.
    body->SetPosition(Vec3{NAN, 0, 0});
    EXPECT_FLOAT_EQ(body->Position().z, 3.0f);
    const float s = std::sqrt(0.5f);
    body->SetRotation(phys::Quat{0, s, 0, s});
    // A quaternion of length zero cannot be normalised and is refused; the quarter turn about y
    // set before it stays.
    body->SetRotation(phys::Quat{0, 0, 0, 0});
    EXPECT_NEAR(body->Rotation().y, s, 1e-6f);
    // One report for the bad position and one for the bad rotation.
    EXPECT_EQ(reports.lines.size(), 2u);
}

TEST(PhysKitBody, MaterialSettingsAndPropertiesAreKept) {
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
    phys::BodyDesc desc;
    desc.shape = box.get();
    desc.friction = 0.55f;
    desc.restitution = 0.0f;
    desc.filterInfo = 3u << 16;
    Held<phys::Body> body(phys::CreateBody(desc));
    EXPECT_FLOAT_EQ(body->Friction(), 0.55f);
    EXPECT_FLOAT_EQ(body->Restitution(), 0.0f);
    EXPECT_EQ(body->FilterInfo(), 3u << 16);
    body->SetFriction(2.5f);
    body->SetDamping(0.1f, 0.25f);
    EXPECT_FLOAT_EQ(body->Friction(), 2.5f);
    EXPECT_FLOAT_EQ(body->LinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(body->AngularDamping(), 0.25f);

    Reports reports;
    uint64_t value = 0;
    EXPECT_FALSE(body->GetProperty(0x1070D, &value));
    EXPECT_TRUE(body->SetProperty(0x1070D, 7));
    // Setting a key again replaces its value and takes no second place, which the count of keys
    // below relies on.
    EXPECT_TRUE(body->SetProperty(0x1070D, 9));
    ASSERT_TRUE(body->GetProperty(0x1070D, &value));
    EXPECT_EQ(value, 9u);
    EXPECT_TRUE(body->SetProperty(1, 1));
    EXPECT_TRUE(body->SetProperty(2, 2));
    EXPECT_TRUE(body->SetProperty(3, 3));
    // A body holds four properties: 0x1070D, 1, 2 and 3 fill it, and a fifth key is refused with a
    // report.
    EXPECT_FALSE(body->SetProperty(4, 4));
    EXPECT_TRUE(reports.Contains("refused"));
}

// Bodies of one system group pass through each other; other bodies collide.
TEST(PhysKitBody, BodiesOfOneSystemGroupDoNotCollide) {
    // The group is in the upper 16 bits of the filter value, and group 0 means no group. So 5 and
    // 5, alike only in the low bits, still collide, as do 0 and 0.
    struct Case {
        uint32_t lower, upper;
        bool collide;
    } cases[] = {{1u << 16, 1u << 16, false}, {1u << 16, 2u << 16, true}, {0, 0, true}, {5, 5, true}};
    for (const Case& c : cases) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
        phys::BodyDesc desc;
        desc.shape = box.get();
        desc.filterInfo = c.lower;
        AddToWorld(world.get(), desc);  // fixed
        // The same description is used again for the second box; the first was added with the
        // default motion, which is fixed.
        desc.motion = phys::MotionType::BoxInertia;
        desc.mass = 1.0f;
        desc.restitution = 0.0f;
        desc.filterInfo = c.upper;
        desc.position = Vec3{0, 3, 0};
        phys::Body* falling = AddToWorld(world.get(), desc);
        for (int i = 0; i < 120; ++i) {
            world->Step(1.0f / 60.0f);
        }
        if (c.collide) {
            // Both boxes have a half height of 1, so the upper one rests with its centre at 2. One
            // that passes through goes on falling.
            EXPECT_NEAR(falling->Position().y, 2.0f, 0.05f) << c.lower << " " << c.upper;
        } else {
            EXPECT_LT(falling->Position().y, -5.0f) << c.lower << " " << c.upper;
        }
    }
}

TEST(PhysKitBody, PhantomSeesTheBodiesInsideItsBox) {
    Held<phys::World> world(ZeroGravityWorld());
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::Body* inside = AddBox(world.get(), box.get(), Vec3{0, 0, 0}, 1.0f);
    AddBox(world.get(), box.get(), Vec3{10, 0, 0}, 1.0f);
    Held<phys::Phantom> phantom(phys::CreatePhantom(Vec3{-2, -2, -2}, Vec3{2, 2, 2}));
    world->MarkForWrite();
    EXPECT_TRUE(world->AddPhantom(phantom.get()));
    // Adding a phantom that is already in the world is refused.
    EXPECT_FALSE(world->AddPhantom(phantom.get()));
    world->UnmarkForWrite();
    world->Step(1.0f / 60.0f);
    ASSERT_EQ(phantom->OverlappingBodyCount(), 1);
    EXPECT_EQ(phantom->OverlappingBody(0), inside);
    // An index past the last overlapping body gives null.
    EXPECT_EQ(phantom->OverlappingBody(1), nullptr);
    // A phantom is not solid: rays pass through it.
    phys::RayHit hit;
    // At a height of 1.8 the ray runs above the inner box, whose top is at 0.5, but within the
    // phantom, which reaches up to 2. Only the phantom could be hit.
    EXPECT_FALSE(world->CastRay(Vec3{0, 1.8f, -5}, Vec3{0, 1.8f, 5}, &hit));
    world->MarkForWrite();
    // The new box spans 8 to 12 along x, so it takes in the body at 10 and leaves out the one at
    // 0.
    phantom->SetBox(Vec3{8, -2, -2}, Vec3{12, 2, 2});
    world->UnmarkForWrite();
    world->Step(1.0f / 60.0f);
    ASSERT_EQ(phantom->OverlappingBodyCount(), 1);
    EXPECT_NE(phantom->OverlappingBody(0), inside);
}

// A thin plate falling at 60 units/s onto a thin fixed slab moves farther than
// both are thick in one 1/60 s substep: without the sweep it passes through, with
// it it lands on top.
TEST(PhysKitBody, ContinuousCollisionStopsAThinFastBodyOnThinGround) {
    for (bool sweep : {false, true}) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        Held<phys::Shape> slab(phys::CreateBoxShape(phys::Vec3{20.0f, 0.05f, 20.0f}, 0.0f));
        Held<phys::Shape> plate(phys::CreateBoxShape(phys::Vec3{0.4f, 0.065f, 0.4f}, 0.0f));
        AddBox(world.get(), slab.get(), phys::Vec3{}, 0.0f);
        phys::BodyDesc desc;
        desc.shape = plate.get();
        desc.motion = phys::MotionType::BoxInertia;
        desc.mass = 0.1f;
        desc.restitution = 0.0f;
        // The two touch only while the plate's centre is within 0.115 of the slab's (0.05 +
        // 0.065). One step moves it by about 1, from 0.6 to roughly -0.4, so neither end of the
        // step shows a contact.
        desc.position = phys::Vec3{0.0f, 0.6f, 0.0f};
        desc.continuousCollision = sweep;
        phys::Body* body = AddToWorld(world.get(), desc);
        ASSERT_NE(body, nullptr);
        world->MarkForWrite();
        body->SetLinearVelocity(phys::Vec3{0.0f, -60.0f, 0.0f});
        world->UnmarkForWrite();
        for (int i = 0; i < 30; ++i) world->Step(1.0f / 60.0f);
        if (sweep) {
            EXPECT_GT(body->Position().y, 0.0f);
        } else {
            EXPECT_LT(body->Position().y, -1.0f) << "the plate should have tunnelled without the sweep";
        }
    }
}

// A tall box stood on the ground leaning 35 degrees: with its mass centred at
// its middle it falls over, with the mass low down it rights itself. The body's
// place stays the shape's origin, set and read alike.
TEST(PhysKitBody, ALowCentreOfMassRightsALeaningBody) {
    struct Case {
        float centreY;
        bool upright;
    } cases[] = {{0.0f, false}, {-1.9f, true}};
    const float lean = 35.0f * 3.14159265f / 180.0f;
    for (const Case& c : cases) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        Held<phys::Shape> ground(phys::CreateBoxShape(Vec3{50, 1, 50}, 0.0f));
        Held<phys::Shape> tall(phys::CreateBoxShape(Vec3{0.5f, 2.0f, 0.5f}, 0.0f));
        AddBox(world.get(), ground.get(), Vec3{0, -1, 0}, 0.0f);
        phys::BodyDesc desc;
        desc.shape = tall.get();
        desc.motion = phys::MotionType::BoxInertia;
        desc.mass = 100.0f;
        desc.restitution = 0.0f;
        desc.friction = 1.0f;
        // Turned about z; the lower corner just above the ground.
        desc.rotation = phys::Quat{0, 0, std::sin(lean / 2), std::cos(lean / 2)};
        // Height of the box's centre above its lowest corner, plus a gap of 0.01: 1.638 + 0.287 +
        // 0.01 = 1.935.
        desc.position = Vec3{0, 2.0f * std::cos(lean) + 0.5f * std::sin(lean) + 0.01f, 0};
        // The lowest corner lies 0.74 to the side of the box's middle. A mass centre in the middle
        // is beyond that corner, so the box tips over. At 1.9 below the middle the mass centre is
        // 1.9 * sin(35°) = 1.09 to the same side, back over the base, and its weight turns the box
        // upright.
        desc.centreOfMass = Vec3{0, c.centreY, 0};
        phys::Body* body = AddToWorld(world.get(), desc);
        ASSERT_NE(body, nullptr);
        // The position stays that of the shape's origin. If it were the mass centre's, the second
        // case would read about 1.56 lower.
        EXPECT_NEAR(body->Position().y, desc.position.y, 1e-4f) << c.centreY;
        for (int i = 0; i < 240; ++i) world->Step(1.0f / 60.0f);
        const phys::Quat q = body->Rotation();
        const float upY = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);  // the body's up axis, y part
        // At the start the up part is cos(35°) = 0.82, so a box that merely kept its lean does not
        // pass as upright; 0.95 allows about 18 degrees.
        EXPECT_EQ(upY > 0.95f, c.upright) << "centre " << c.centreY << ", up " << upY;
        // Set and read back at the shape's origin, whatever the turn.
        world->MarkForWrite();
        body->SetPosition(Vec3{3, 4, 5});
        // The turn comes after the move on purpose: turning about the mass centre instead of the
        // shape's origin would carry the position away from (3, 4, 5).
        body->SetRotation(phys::Quat{0, std::sin(0.3f), 0, std::cos(0.3f)});
        world->UnmarkForWrite();
        EXPECT_NEAR(body->Position().x, 3.0f, 1e-4f);
        EXPECT_NEAR(body->Position().y, 4.0f, 1e-4f);
        EXPECT_NEAR(body->Position().z, 5.0f, 1e-4f);
    }
}
