/*
 * Checks the physics world itself: how a step is cut into substeps, when bodies and phantoms enter
 * and leave, who owns them, and what rays and debug lines report. Each test that needs a world
 * creates its own, fills it and reads the results back after stepping, casting or drawing. Changes
 * to a world or its bodies are made between MarkForWrite and UnmarkForWrite; the world counts
 * breaches in AccessViolationCount instead of stopping the caller. Bodies added through AddBox are
 * reached by borrowed pointers, since the world holds the reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "physkit/kit_fixture.h"

using namespace kit_test;
using phys::Vec3;

// The count is the step divided by the limit, rounded up, and at least 1: 0.02 / (1/60) is 1.2, so
// 2 substeps of 0.01 each. Exact multiples such as 1/15 must give 4, not gain a fifth through
// float rounding.
TEST(PhysKitWorld, SubstepsAreEqualAndNoLongerThanTheLimit) {
    struct Case {
        float dt;
        int substeps;
    } cases[] = {
        {1.0f / 15.0f, 4}, {1.0f / 60.0f, 1}, {1.0f / 30.0f, 2}, {1.0f, 60}, {0.00001f, 1}, {0.02f, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phys::SubstepCount(c.dt, 1.0f / 60.0f), c.substeps) << c.dt;
    }
}

TEST(PhysKitWorld, RefusesBadStepLengthsWithoutSimulating) {
    Reports reports;
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::Body* body = AddBox(world.get(), box.get(), Vec3{0, 10, 0}, 1.0f);
    // NAN needs its own case because it fails every comparison, so a check for dt <= 0 alone would
    // let it through.
    for (float dt : {0.0f, -1.0f, NAN, INFINITY}) {
        world->Step(dt);
    }
    // The body hangs in the air under gravity, so a height of exactly 10 shows that no simulation
    // took place.
    EXPECT_FLOAT_EQ(body->Position().y, 10.0f);
    EXPECT_TRUE(reports.Contains("refused"));
}

// A box dropped on flat ground settles on it, whether a frame step is one substep
// or is cut into four.
TEST(PhysKitWorld, DroppedBoxComesToRestOnTheGround) {
    for (float dt : {1.0f / 15.0f, 1.0f / 60.0f}) {
        Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
        Held<phys::Shape> ground(phys::CreateBoxShape(Vec3{50, 1, 50}, 0.0f));
        AddBox(world.get(), ground.get(), Vec3{0, -1, 0}, 0.0f);
        Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
        phys::Body* body = AddBox(world.get(), box.get(), Vec3{3, 8, -2}, 5.0f);
        // Rounded, not cut off, because the float quotient may fall just under a whole number.
        // Both runs cover 5 seconds, in 75 or 300 steps.
        const int steps = static_cast<int>(std::lround(5.0f / dt));
        for (int i = 0; i < steps; ++i) {
            world->Step(dt);
        }
        // 1/15 is about 0.067 and takes four substeps; 1/60 is about 0.017 and takes one.
        EXPECT_EQ(world->LastSubstepCount(), dt > 0.05f ? 4 : 1);
        // The ground's top is at 0 and the box reaches 1 below its centre, so it rests with its
        // centre at 1.
        EXPECT_NEAR(body->Position().y, 1.0f, 0.05f) << "dt " << dt;
        EXPECT_NEAR(body->Position().x, 3.0f, 0.05f);
        Vec3 v = body->LinearVelocity();
        EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.05f) << "dt " << dt;
    }
}

TEST(PhysKitWorld, GravityIsTheWorldsAndCanBeChanged) {
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::Body* body = AddBox(world.get(), box.get(), Vec3{0, 100, 0}, 2.0f);
    world->Step(1.0f);
    // One second from rest gives a speed equal to gravity itself, so the shared world description
    // pulls down at 12.
    EXPECT_NEAR(body->LinearVelocity().y, -12.0f, 0.01f);
    world->MarkForWrite();
    world->SetGravity(Vec3{0, 0, 0});
    // The speed gained in the first second must be cleared too, or the body would keep drifting
    // without gravity. With both at zero its height has to stay exactly the same.
    body->SetLinearVelocity(Vec3{0, 0, 0});
    world->UnmarkForWrite();
    const float y = body->Position().y;
    world->Step(1.0f);
    EXPECT_FLOAT_EQ(body->Position().y, y);
    EXPECT_EQ(world->AccessViolationCount(), 0);
}

namespace {
// Collects the bodies the world reports as removed. Note is static so that it fits a plain
// callback, and the user pointer leads back to the log. The stored pointers hold no references, so
// the log does not keep a body alive.
struct RemovedLog {
    std::vector<phys::Body*> bodies;
    static void Note(void* user, phys::Body* body) { static_cast<RemovedLog*>(user)->bodies.push_back(body); }
};
}  // namespace

TEST(PhysKitWorld, BodyThatLeavesTheCubeIsRemovedAndReported) {
    Reports reports;
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    RemovedLog removed;
    world->SetBodyRemovedCallback(&RemovedLog::Note, &removed);
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::Body* fast = AddBox(world.get(), box.get(), Vec3{2040, 0, 0}, 1.0f);
    phys::Body* still = AddBox(world.get(), box.get(), Vec3{0, 0, 0}, 1.0f);
    world->MarkForWrite();
    // At 600 units a second one step of 1/60 moves the body 10 units, from 2040 to 2050, which
    // carries it over the edge of the world. Gravity is switched off so that only this motion
    // counts.
    fast->SetLinearVelocity(Vec3{600, 0, 0});
    world->SetGravity(Vec3{0, 0, 0});
    world->UnmarkForWrite();
    // The callback's holder keeps a reference so the removed body can be checked.
    fast->AddReference();
    Held<phys::Body> keep(fast);
    world->Step(1.0f / 60.0f);
    // Exactly one entry: the body is reported once, and the one at the centre is not reported at
    // all.
    ASSERT_EQ(removed.bodies.size(), 1u);
    EXPECT_EQ(removed.bodies[0], fast);
    EXPECT_EQ(fast->GetWorld(), nullptr);
    EXPECT_EQ(still->GetWorld(), world.get());
    EXPECT_EQ(world->BodyCount(), 1);
    EXPECT_TRUE(reports.Contains("left the world"));
    // Removing it again is refused, not done twice.
    world->MarkForWrite();
    EXPECT_FALSE(world->RemoveBody(fast));
    world->UnmarkForWrite();
    EXPECT_EQ(world->BodyCount(), 1);
}

TEST(PhysKitWorld, AddingTwiceAndRemovingForeignBodiesAreRefused) {
    Reports reports;
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::World> other(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::BodyDesc desc;
    desc.shape = box.get();
    Held<phys::Body> body(phys::CreateBody(desc));
    // Both worlds are marked, so the refusals below come from the body's own state and not from a
    // missing mark.
    world->MarkForWrite();
    other->MarkForWrite();
    EXPECT_TRUE(world->AddBody(body.get()));
    EXPECT_FALSE(world->AddBody(body.get()));
    // A body belongs to at most one world, so a second world refuses it too, and may not remove it
    // either.
    EXPECT_FALSE(other->AddBody(body.get()));
    EXPECT_FALSE(other->RemoveBody(body.get()));
    EXPECT_EQ(world->BodyCount(), 1);
    // One reference from the holder and one from the world. The refused adds must not have taken
    // more, or the body would never be freed.
    EXPECT_EQ(body->ReferenceCount(), 2);
    EXPECT_TRUE(world->RemoveBody(body.get()));
    EXPECT_FALSE(world->RemoveBody(body.get()));
    EXPECT_EQ(body->ReferenceCount(), 1);
    world->UnmarkForWrite();
    other->UnmarkForWrite();
    EXPECT_TRUE(reports.Contains("added twice"));
}

TEST(PhysKitWorld, RemoveAllEmptiesTheWorldAndReleasesItsReferences) {
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    for (int i = 0; i < 5; ++i) {
        AddBox(world.get(), box.get(), Vec3{static_cast<float>(i) * 3, 0, 0}, 1.0f);
    }
    Held<phys::Phantom> phantom(phys::CreatePhantom(Vec3{-1, -1, -1}, Vec3{1, 1, 1}));
    world->MarkForWrite();
    world->AddPhantom(phantom.get());
    // Five bodies and the holder each keep a reference to the shared shape, which makes 6.
    EXPECT_EQ(box->ReferenceCount(), 6);
    world->RemoveAll();
    world->UnmarkForWrite();
    EXPECT_EQ(world->BodyCount(), 0);
    EXPECT_EQ(world->PhantomCount(), 0);
    // Back to the holder's reference alone: the world held the only references to the bodies, so
    // dropping them destroyed the bodies and released their shape.
    EXPECT_EQ(box->ReferenceCount(), 1);
    EXPECT_EQ(phantom->ReferenceCount(), 1);
}

TEST(PhysKitWorld, ChangesWithoutTheWriteMarkAreCounted) {
    Reports reports;
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::BodyDesc desc;
    desc.shape = box.get();
    desc.motion = phys::MotionType::BoxInertia;
    desc.mass = 1.0f;
    Held<phys::Body> body(phys::CreateBody(desc));
    // This add, the impulse and the gravity change are all made without a mark, which accounts for
    // the three violations expected below.
    world->AddBody(body.get());
    body->ApplyLinearImpulse(Vec3{1, 0, 0});
    world->SetGravity(Vec3{0, -1, 0});
    EXPECT_EQ(world->AccessViolationCount(), 3);
    // Nested marks on one thread are fine.
    world->MarkForWrite();
    world->MarkForRead();
    world->MarkForWrite();
    body->SetPosition(Vec3{1, 2, 3});
    world->UnmarkForWrite();
    world->UnmarkForRead();
    // Two write marks were set and one has been taken back, so the world is still marked; only the
    // matching last unmark clears it.
    EXPECT_TRUE(world->IsMarkedForWrite());
    world->UnmarkForWrite();
    EXPECT_FALSE(world->IsMarkedForWrite());
    EXPECT_EQ(world->AccessViolationCount(), 3);
    // An unmatched unmark is reported, not obeyed.
    world->UnmarkForWrite();
    world->UnmarkForRead();
    world->Unlock();
    // The three unmatched calls add one violation each to the earlier 3.
    EXPECT_EQ(world->AccessViolationCount(), 6);
}

TEST(PhysKitWorld, MarksConflictAcrossThreadsAndTheLockNests) {
    Reports reports;
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    // Lock also marks the world for writing, and the same thread may take it again. Each Lock
    // needs its own Unlock before the mark goes.
    world->Lock();
    world->Lock();
    EXPECT_TRUE(world->IsMarkedForWrite());
    std::thread reader([&] {
        // A read mark from another thread during a write counts as one violation but does not
        // wait. If it waited, join below would never return, because this thread still holds the
        // lock.
        world->MarkForRead();
        world->UnmarkForRead();
    });
    reader.join();
    EXPECT_EQ(world->AccessViolationCount(), 1);
    world->Unlock();
    world->Unlock();
    EXPECT_FALSE(world->IsMarkedForWrite());
    std::thread writer([&] {
        world->MarkForWrite();
        world->UnmarkForWrite();
    });
    writer.join();
    // Still 1: once both locks are released, another thread may mark for writing without a
    // conflict.
    EXPECT_EQ(world->AccessViolationCount(), 1);
}

TEST(PhysKitWorld, RayHitsTheClosestBody) {
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
    phys::Body* low = AddBox(world.get(), box.get(), Vec3{0, 0, 0}, 0.0f);
    phys::Body* high = AddBox(world.get(), box.get(), Vec3{0, 10, 0}, 0.0f);
    phys::RayHit hit;
    // The ray runs down through both boxes, and the upper one, with its top at 11, is met first.
    ASSERT_TRUE(world->CastRay(Vec3{0, 50, 0}, Vec3{0, -50, 0}, &hit));
    EXPECT_EQ(hit.body, high);
    EXPECT_NEAR(hit.position.y, 11.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // Starting at y = 5, between the boxes, leaves only the lower one ahead. The ray is 55 long
    // and meets the top at y = 1 after 4, hence the fraction 4/55.
    ASSERT_TRUE(world->CastRay(Vec3{0, 5, 0}, Vec3{0, -50, 0}, &hit));
    EXPECT_EQ(hit.body, low);
    EXPECT_NEAR(hit.fraction, 4.0f / 55.0f, 1e-4f);
    // The boxes reach only from -1 to 1 in x, so a ray at x = 5 passes both.
    EXPECT_FALSE(world->CastRay(Vec3{5, 50, 0}, Vec3{5, -50, 0}, &hit));
}

TEST(PhysKitWorld, DebugLinesOutlineTheBodies) {
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 2, 3}, 0.0f));
    AddBox(world.get(), box.get(), Vec3{10, 20, 30}, 0.0f);
    struct Lines {
        int count = 0;
        // The extremes start far outside any real value, so the first point replaces both.
        float maxY = -1e9f, minY = 1e9f;
        static void Add(void* user, const Vec3& a, const Vec3& b, uint32_t colour) {
            Lines* lines = static_cast<Lines*>(user);
            ++lines->count;
            for (const Vec3& p : {a, b}) {
                lines->maxY = std::max(lines->maxY, p.y);
                lines->minY = std::min(lines->minY, p.y);
            }
            EXPECT_EQ(colour >> 24, 0xFFu);
        }
    } lines;
    world->DrawDebugLines(&Lines::Add, &lines);
    // A box has 12 edges. More lines are allowed, but the outline must span 20 plus and minus the
    // half height of 2.
    EXPECT_GE(lines.count, 12);
    EXPECT_NEAR(lines.maxY, 22.0f, 0.01f);
    EXPECT_NEAR(lines.minY, 18.0f, 0.01f);
}

// One body's outline: only that body, at its pose, in the colour asked for.
TEST(PhysKitWorld, BodyDebugLinesOutlineOneBodyAtItsPose) {
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::World> other(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 2, 3}, 0.0f));
    phys::Body* low = AddBox(world.get(), box.get(), Vec3{10, 20, 30}, 0.0f);
    // A second body high above the first: if it were drawn as well, maxY would come out near 122
    // instead of 22.
    AddBox(world.get(), box.get(), Vec3{10, 120, 30}, 0.0f);
    phys::Body* foreign = AddBox(other.get(), box.get(), Vec3{0, 0, 0}, 0.0f);
    struct Lines {
        int count = 0;
        float maxY = -1e9f, minY = 1e9f;
        uint32_t colour = 0;
        static void Add(void* user, const Vec3& a, const Vec3& b, uint32_t colour) {
            Lines* lines = static_cast<Lines*>(user);
            ++lines->count;
            // Keeps only the colour of the latest line, which later shows whether the requested
            // colour came through.
            lines->colour = colour;
            for (const Vec3& p : {a, b}) {
                lines->maxY = std::max(lines->maxY, p.y);
                lines->minY = std::min(lines->minY, p.y);
            }
        }
    } lines;
    // A read mark is used here because drawing changes nothing in the world.
    world->MarkForRead();
    world->DrawBodyDebugLines(low, 0xFF20C040u, &Lines::Add, &lines);
    EXPECT_GE(lines.count, 12);
    EXPECT_NEAR(lines.maxY, 22.0f, 0.01f);
    EXPECT_NEAR(lines.minY, 18.0f, 0.01f);
    EXPECT_EQ(lines.colour, 0xFF20C040u);
    const int drawn = lines.count;
    // A body of another world, a null body and a null callback must each draw nothing, so the line
    // count stays where it was.
    world->DrawBodyDebugLines(foreign, 0xFFFFFFFFu, &Lines::Add, &lines);
    world->DrawBodyDebugLines(nullptr, 0xFFFFFFFFu, &Lines::Add, &lines);
    world->DrawBodyDebugLines(low, 0xFFFFFFFFu, nullptr, &lines);
    world->UnmarkForRead();
    EXPECT_EQ(lines.count, drawn);
}

// A fixed body placed or turned by hand is met where it now stands, by rays and by
// bodies, although steps refresh the broad phase only for moving bodies.
TEST(PhysKitWorld, FixedBodyPlacedByHandIsMetWhereItNowStands) {
    Held<phys::World> world(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> slab(phys::CreateBoxShape(Vec3{2, 0.5f, 2}, 0.0f));
    Held<phys::Shape> cube(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.0f));
    phys::Body* floor = AddBox(world.get(), slab.get(), Vec3{0, 0, 0}, 0.0f);
    // A step runs before the move, so the world has already worked with the floor at its first
    // place, and a stale entry there would show up below.
    world->Step(1.0f / 60.0f);
    world->MarkForWrite();
    floor->SetPosition(Vec3{20, 0, 0});
    floor->SetRotation(phys::Quat{0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)});
    world->UnmarkForWrite();
    phys::RayHit hit;
    // Nothing may be hit at the old place, and the next ray at x = 21.5 must meet the slab where
    // it now stands.
    EXPECT_FALSE(world->CastRay(Vec3{0, 10, 0}, Vec3{0, -10, 0}, &hit));
    ASSERT_TRUE(world->CastRay(Vec3{21.5f, 10, 0}, Vec3{21.5f, -10, 0}, &hit));
    EXPECT_EQ(hit.body, floor);
    // AddBox is called without a mark around it, yet the violation count checked at the end is 0,
    // so the helper does its own marking.
    phys::Body* falling = AddBox(world.get(), cube.get(), Vec3{20, 3, 0}, 1.0f);
    for (int i = 0; i < 120; ++i) world->Step(1.0f / 60.0f);
    // The slab's top is at 0.5 and the cube reaches 0.5 below its centre, so it rests at 1. The
    // 120 steps give 2 seconds, ample for a fall of 2 units.
    EXPECT_NEAR(falling->Position().y, 1.0f, 0.05f) << "fell through the moved floor";
    EXPECT_EQ(world->AccessViolationCount(), 0);
}
