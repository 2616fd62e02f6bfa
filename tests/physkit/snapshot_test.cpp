/*
 * Saves physics worlds to bytes, loads them back, and checks that a loaded world moves like the
 * one it came from and that damaged bytes or a failing stream are refused with a report. Scene
 * builds the varied world, Drive steps it with scripted input, Save and Load convert between world
 * and bytes, and Places lists body positions for the comparison. The worlds must be saved before
 * they are stepped further, and both must get the same number of steps, or their positions cannot
 * be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "physkit/kit_fixture.h"
#include "platform/physkit/snapshot.h"
#include "platform/physkit/system.h"
#include "platform/physkit/vehicle.h"

using namespace kit_test;
using phys::Vec3;

namespace {

constexpr float STEP = 1.0f / 60.0f;

// A mass of 0 makes the body fixed and turns continuous collision off. The spin is an angle in
// radians about y, written as a half-angle quaternion: 1.0 gives roughly (0, 0.479, 0, 0.878). The
// pointer returned carries no reference; the world keeps the body alive.
phys::Body* AddBody(phys::World* world, phys::Shape* shape, const Vec3& at, float mass, float spin = 0.0f) {
    phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = mass > 0.0f ? phys::MotionType::BoxInertia : phys::MotionType::Fixed;
    desc.mass = mass;
    desc.position = at;
    desc.rotation = phys::Quat{0.0f, std::sin(spin / 2), 0.0f, std::cos(spin / 2)};
    desc.continuousCollision = mass > 0.0f;
    return AddToWorld(world, desc);
}

// Unlike AddBody, this puts the body in no world and hands its reference to the caller, because a
// limb has to enter the world through its system.
phys::Body* Limb(phys::Shape* shape, const Vec3& at, float mass) {
    phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = phys::MotionType::BoxInertia;
    desc.mass = mass;
    desc.position = at;
    desc.filterInfo = 3u << 16;  // the limbs do not collide with each other
    desc.angularDamping = 0.2f;
    return phys::CreateBody(desc);
}

// Ground (a box, a height field and a scaled mesh), a few loose bodies of every
// moving kind of shape, a driven car and a falling ragdoll of four limbs held by
// each kind of joint.
struct Scene {
    // Declared first so that it is destroyed last: ~Scene gives back the shape references while
    // the world and its bodies still exist, and the bodies hold references of their own.
    Held<phys::World> world{phys::CreateWorld(GameWorldDesc())};
    std::vector<phys::Shape*> shapes;
    phys::Vehicle* car = nullptr;

    // Takes over the reference from the create call and returns the same pointer, so that creation
    // can be nested in AddBody. The shape must not be null, as ~Scene releases each entry without
    // a test.
    phys::Shape* Keep(phys::Shape* shape) {
        shapes.push_back(shape);
        return shape;
    }
    ~Scene() {
        for (phys::Shape* shape : shapes) shape->RemoveReference();
    }

    Scene() {
        phys::World* w = world.get();
        AddBody(w, Keep(phys::CreateBoxShape(Vec3{200, 1, 200}, 0.0f)), Vec3{0, -1, 0}, 0.0f);
        const float heights[9] = {0, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 0};
        phys::HeightFieldDesc field;
        field.xResolution = field.zResolution = 3;
        field.samples = heights;
        field.scale = Vec3{2, 1, 2};
        AddBody(w, Keep(phys::CreateHeightFieldShape(field)), Vec3{20, 0, 20}, 0.0f);
        const Vec3 ramp[4] = {{0, 0, 0}, {4, 1, 0}, {0, 0, 4}, {4, 1, 4}};
        const int32_t triangles[6] = {0, 2, 1, 1, 2, 3};
        phys::Shape* mesh = Keep(phys::CreateTriangleMeshShape(ramp, 4, triangles, 2, 0.05f));
        AddBody(w, Keep(phys::CreateScaledMeshShape(mesh, Vec3{2, 1, 2})), Vec3{-20, 0, -20}, 0.0f);

        phys::Shape* crate = Keep(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.01f));
        // With the 0.01 radius a crate is 1.02 high, so the 1.05 spacing leaves gaps of 0.03. Each
        // crate is also shifted and turned against the one below, which gives the stack uneven
        // contacts.
        for (int i = 0; i < 4; ++i) AddBody(w, crate, Vec3{5.0f + 0.2f * i, 0.5f + 1.05f * i, 0}, 10.0f, 0.3f * i);
        AddBody(w, Keep(phys::CreateSphereShape(0.4f)), Vec3{21, 3, 21}, 5.0f);
        const Vec3 rock[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.7f, 0.7f, 0.7f}};
        AddBody(w, Keep(phys::CreateConvexHullShape(rock, 5, 0.02f)), Vec3{-15, 4, -15}, 8.0f, 1.0f);

        phys::BodyDesc chassis;
        chassis.shape = Keep(phys::CreateBoxShape(Vec3{2.0f, 0.5f, 1.0f}, 0.05f));
        chassis.motion = phys::MotionType::BoxInertia;
        chassis.mass = 1200.0f;
        chassis.position = Vec3{-10, 1.5f, 10};
        chassis.centreOfMass = Vec3{0, -0.3f, 0};
        phys::Body* body = AddToWorld(w, chassis);
        phys::VehicleDesc car;
        car.chassis = body;
        car.wheelCount = 4;
        const Vec3 corners[4] = {{1.5f, -0.4f, -1}, {1.5f, -0.4f, 1}, {-1.5f, -0.4f, -1}, {-1.5f, -0.4f, 1}};
        for (int i = 0; i < 4; ++i) {
            car.wheels[i].hardpoint = corners[i];
            car.wheels[i].radius = 0.4f;
            car.wheels[i].steers = i < 2;
            car.wheels[i].handBrake = i >= 2;
            car.wheels[i].springStrength = 40.0f;
        }
        car.maxTorque = 3000.0f;
        car.gearCount = 3;
        const float gears[3] = {3, 2, 1.2f};
        std::copy(gears, gears + 3, car.gearRatios);
        // 0.4 and 1.2 repeat the wheel radius and the last gear ratio set above, so they have to
        // be changed together.
        car.primaryRatio = phys::PrimaryTransmissionRatio(150.0f, 0.4f, 7000.0f, 1.2f);
        car.chassisUnitInertia = Vec3{1.0f, 2.0f, 1.5f};
        Held<phys::Vehicle> vehicle(phys::CreateVehicle(car));
        w->MarkForWrite();
        EXPECT_TRUE(w->AddVehicle(vehicle.get()));
        w->UnmarkForWrite();
        // The local description hides the member of the same name, hence this->. The pointer
        // outlives the Held above because the world has taken its own reference to the vehicle.
        this->car = vehicle.get();

        phys::Shape* torso = Keep(phys::CreateBoxShape(Vec3{0.2f, 0.35f, 0.15f}, 0.02f));
        phys::Shape* limb = Keep(phys::CreateCapsuleShape(Vec3{0, -0.2f, 0}, Vec3{0, 0.2f, 0}, 0.08f));
        Held<phys::System> ragdoll(phys::CreateSystem());
        const Vec3 at{10, 4, -5};
        const Vec3 places[4] = {at, {at.x, at.y + 0.6f, at.z}, {at.x + 0.45f, at.y, at.z}, {at.x, at.y - 0.65f, at.z}};
        const float masses[4] = {20, 4, 3, 6};
        for (int i = 0; i < 4; ++i) {
            // The system keeps the limb after this Held lets go. The index AddBody returns
            // matters, since the joints below name their bodies by it, with the torso as 0.
            Held<phys::Body> part(Limb(i == 0 ? torso : limb, places[i], masses[i]));
            EXPECT_EQ(ragdoll->AddBody(part.get()), i);
        }
        phys::RagdollJointDesc neck;
        // Pivots are given in world coordinates. The torso reaches 0.35 + 0.02 = 0.37 above its
        // centre, so the neck sits on its top face, and the hip below mirrors it on the bottom
        // one.
        neck.pivot = Vec3{at.x, at.y + 0.37f, at.z};
        neck.twistAxis = Vec3{0, 1, 0};
        neck.planeAxis = Vec3{1, 0, 0};
        EXPECT_TRUE(ragdoll->AddRagdollJoint(0, 1, neck));
        phys::HingeJointDesc shoulder;
        shoulder.pivot = Vec3{at.x + 0.22f, at.y + 0.2f, at.z};
        shoulder.axis = Vec3{0, 0, 1};
        shoulder.minAngle = -1.0f;
        shoulder.maxAngle = 1.0f;
        EXPECT_TRUE(ragdoll->AddHingeJoint(0, 2, shoulder));
        phys::AngularLimitJointDesc hip;
        hip.pivot = Vec3{at.x, at.y - 0.37f, at.z};
        hip.twistAxis = Vec3{0, -1, 0};
        hip.planeAxis = Vec3{0, 0, 1};
        hip.frictionTorque = 2.0f;
        EXPECT_TRUE(ragdoll->AddAngularLimitJoint(0, 3, hip));
        w->MarkForWrite();
        EXPECT_TRUE(w->AddSystem(ragdoll.get()));
        // The volume encloses the lowest crate at (5, 0.5, 0), so the saved phantom has a body
        // inside it.
        phys::Phantom* zone = phys::CreatePhantom(Vec3{4, 0, -1}, Vec3{6, 3, 1});
        EXPECT_TRUE(w->AddPhantom(zone));
        zone->RemoveReference();
        w->UnmarkForWrite();
    }
};

// Every moving body's place, standalone bodies first, then each system's.
std::vector<Vec3> Places(phys::World* world) {
    std::vector<Vec3> places;
    for (int i = 0; i < world->BodyCount(); ++i) places.push_back(world->GetBody(i)->Position());
    for (int s = 0; s < world->SystemCount(); ++s) {
        for (int i = 0; i < world->GetSystem(s)->BodyCount(); ++i) {
            places.push_back(world->GetSystem(s)->GetBody(i)->Position());
        }
    }
    return places;
}

// The first input is 0.5 for 60 steps and -0.3 for the next 60, then repeats. The count restarts
// at 0 on each call, so two worlds driven by separate calls of equal length get identical input.
// The write mark is dropped again before Step.
void Drive(phys::World* world, phys::Vehicle* car, int steps) {
    for (int i = 0; i < steps; ++i) {
        world->MarkForWrite();
        car->SetDriverInput(i % 120 < 60 ? 0.5f : -0.3f, -1.0f, false, false);
        world->UnmarkForWrite();
        world->Step(STEP);
    }
}

// EXPECT is used rather than ASSERT because a fatal assertion can only return from a void
// function.
std::string Save(phys::World* world) {
    std::ostringstream out;
    EXPECT_TRUE(phys::SaveSnapshot(world, out));
    return out.str();
}

// The caller owns the world returned, or gets null when the bytes are refused.
phys::World* Load(const std::string& bytes) {
    return phys::LoadSnapshot(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

// Saved after a second of driving and falling, loaded, and both worlds stepped
// 300 more steps side by side with the same driver input: every body, the car
// and its wheels stay within 5 cm of the original (the contact cache, which a
// snapshot does not hold, is all that parts them). The loaded world saves to the
// same bytes.
TEST(PhysKitSnapshot, LoadedWorldStepsAsTheOriginal) {
    constexpr float TOLERANCE = 0.05f;
    Scene scene;
    Drive(scene.world.get(), scene.car, 60);
    const std::string bytes = Save(scene.world.get());
    Held<phys::World> loaded(Load(bytes));
    ASSERT_NE(loaded.get(), nullptr);
    // This has to come before either world is stepped, since the bytes describe the state at the
    // moment of saving.
    EXPECT_EQ(Save(loaded.get()), bytes);
    ASSERT_EQ(loaded->BodyCount(), scene.world->BodyCount());
    ASSERT_EQ(loaded->SystemCount(), 1);
    ASSERT_EQ(loaded->VehicleCount(), 1);
    EXPECT_EQ(loaded->PhantomCount(), 1);
    EXPECT_EQ(loaded->GetSystem(0)->JointCount(), 3);
    phys::Vehicle* car = loaded->GetVehicle(0);
    EXPECT_EQ(car->Gear(), scene.car->Gear());

    Drive(scene.world.get(), scene.car, 300);
    Drive(loaded.get(), car, 300);
    const std::vector<Vec3> original = Places(scene.world.get()), copy = Places(loaded.get());
    // The bodies are paired by index, so equal sizes are needed before the loop, and loading must
    // have kept the order.
    ASSERT_EQ(original.size(), copy.size());
    float worst = 0.0f;
    for (size_t i = 0; i < original.size(); ++i) {
        const float d = std::hypot(original[i].x - copy[i].x, original[i].y - copy[i].y, original[i].z - copy[i].z);
        EXPECT_LT(d, TOLERANCE) << "body " << i;
        worst = std::max(worst, d);
    }
    for (int i = 0; i < 4; ++i) {
        Vec3 a, b;
        ASSERT_TRUE(scene.car->WheelPose(i, &a, nullptr));
        ASSERT_TRUE(car->WheelPose(i, &b, nullptr));
        EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), TOLERANCE) << "wheel " << i;
    }
    // The car has driven and the ragdoll fallen: the comparison is not of still bodies.
    EXPECT_GT(car->SpeedMph(), 10.0f) << car->SpeedMph();
    // The torso started at a height of 4.
    EXPECT_LT(loaded->GetSystem(0)->GetBody(0)->Position().y, 1.0f);
    std::printf("snapshot: %zu bytes, worst distance after 300 steps %.5f m\n", bytes.size(), worst);
}

// A bad snapshot is refused with a reason and makes no world: cut short at
// every length, a foreign file, a later version, a number that is not one, a frame that
// is not a rotation, an index past its table, and bytes after the end.
TEST(PhysKitSnapshot, BadSnapshotsAreRefused) {
    Scene scene;
    const std::string good = Save(scene.world.get());
    // Each length up to 64 is tried, then every 37th (101, 138 and so on), which keeps the number
    // of loads down for a large scene.
    for (size_t length = 0; length < good.size(); length += (length < 64 ? 1 : 37)) {
        // A fresh capture for each length, so that a message from an earlier load cannot satisfy
        // the check.
        Reports reports;
        EXPECT_EQ(Load(good.substr(0, length)), nullptr) << length;
        EXPECT_TRUE(reports.Contains("world snapshot refused: ")) << length;
    }
    // One box body: its shape index is at byte 59, its frame's first row at 101.
    Held<phys::World> small(phys::CreateWorld(GameWorldDesc()));
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
    AddBody(small.get(), box.get(), Vec3{0, 0, 0}, 1.0f);
    const std::string one = Save(small.get());
    // Returns a copy of the good bytes with four of them overwritten by a float, leaving the
    // original for the next case.
    auto with = [&one](size_t at, float value) {
        std::string bytes = one;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // These fixed offsets fit the snapshot of a world with a single box body. A change to the
    // snapshot's layout, or to what the small world holds, moves them.
    std::string version = one, unknownShape = one, farShape = one;
    version[4] = 2;
    unknownShape[37] = 9;
    // The world has one shape, at index 0, so 1 is the first index past the table.
    farShape[59] = 1;
    // Each entry spoils one thing, so the reason reported is definite. 1e30 is finite and so tests
    // the range alone; 2.0 at byte 101 replaces the 1 that starts an unturned frame, making that
    // row too long to belong to a rotation.
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"PK\x03\x04 not a snapshot at all", "it is not a world snapshot"},
        {version, "a snapshot version this game does not read"},
        {with(8, std::nanf("")), "a number is not finite or out of range"},
        {with(12, 1e30f), "a number is not finite or out of range"},
        {unknownShape, "a shape of an unknown kind"},
        {farShape, "an index points past its table"},
        {with(101, 2.0f), "a frame is not a rotation"},
        {one + '\0', "bytes follow the end of the snapshot"},
    };
    for (const Case& c : cases) {
        Reports reports;
        EXPECT_EQ(Load(c.bytes), nullptr) << c.reason;
        EXPECT_TRUE(reports.Contains(std::string("world snapshot refused: ") + c.reason)) << c.reason;
    }
}

// A stream that fails while the snapshot is written says so.
TEST(PhysKitSnapshot, FailedStreamIsReported) {
    Scene scene;
    std::ostringstream out;
    // Set before saving, so that the stream already refuses the first write.
    out.setstate(std::ios::badbit);
    Reports reports;
    EXPECT_FALSE(phys::SaveSnapshot(scene.world.get(), out));
    EXPECT_TRUE(reports.Contains("snapshot not saved: the stream refused"));
}
