/*
 * Drives a simulated four-wheeled car through the physics kit and checks how it rests,
 * accelerates, steers, brakes, reverses and slides, and which vehicle descriptions are refused.
 * CarScene builds a world with ground, chassis and vehicle from one shared description; Drive then
 * sets the driver input once and steps the world, after which a test reads position, speed, gear
 * or rpm. The driving tests first run a second without input so that the car has settled on its
 * suspension. Changes to driver input or chassis motion go between MarkForWrite and
 * UnmarkForWrite, because the world counts unmarked ones as access violations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physkit/kit_fixture.h"
#include "platform/physkit/vehicle.h"

using namespace kit_test;
using phys::Vec3;

namespace {

// Property key that links the two sides of the low-friction rule: the ground body carries it and
// the vehicle description names it in lowFrictionKey, so both must use the same value.
constexpr uint32_t SLIPPERY = 0x1070D;

// A light four-wheeled car on wide flat ground whose top lies at y = 0.
struct CarScene {
    // Members are destroyed in reverse order, so the car's holder goes first and the world's
    // holder last.
    Held<phys::World> world{phys::CreateWorld(GameWorldDesc())};
    Held<phys::Shape> groundShape{phys::CreateBoxShape(Vec3{1000, 1, 1000}, 0.0f)};
    Held<phys::Shape> chassisShape{phys::CreateBoxShape(Vec3{3.0f, 0.8f, 1.6f}, 0.05f)};
    // Borrowed pointers: the scene takes no reference of its own to either body, so a test that
    // removes one from the world must mind its lifetime.
    phys::Body* ground = nullptr;
    phys::Body* chassis = nullptr;
    Held<phys::Vehicle> car;

    explicit CarScene(bool slipperyGround = false) {
        ground = AddBox(world.get(), groundShape.get(), Vec3{0, -1, 0}, 0.0f);
        if (slipperyGround) {
            ground->SetProperty(SLIPPERY, 1);
        }
        phys::BodyDesc body;
        body.shape = chassisShape.get();
        body.motion = phys::MotionType::BoxInertia;
        body.mass = 1550.0f;
        body.friction = 0.01f;
        // Hardpoints sit 1.4 below the chassis centre, so at 1.8 here; with 0.55 of suspension and
        // a wheel radius of 1 the tyres start 0.25 above the ground and the car drops that far.
        body.position = Vec3{0, 3.2f, 0};
        chassis = AddToWorld(world.get(), body);
        // The chassis must be in the world before AddVehicle, which refuses a vehicle whose
        // chassis is not there.
        car.object = phys::CreateVehicle(Desc(chassis));
        world->MarkForWrite();
        EXPECT_TRUE(world->AddVehicle(car.get()));
        world->UnmarkForWrite();
    }

    // Static and free of scene state, so tests can take this valid description for another
    // chassis, alter one field and see the effect of that field alone.
    static phys::VehicleDesc Desc(phys::Body* chassis) {
        phys::VehicleDesc desc;
        desc.chassis = chassis;
        desc.wheelCount = 4;
        // The first two wheels are the front pair at x = 2 and the last two the rear pair at x =
        // -3.1. The index tests below rely on this order: wheels 0 and 1 steer, 2 and 3 take the
        // hand brake.
        const Vec3 hardpoints[4] = {{2, -1.4f, -1.8f}, {2, -1.4f, 1.8f}, {-3.1f, -1.4f, -1.6f}, {-3.1f, -1.4f, 1.6f}};
        for (int i = 0; i < 4; ++i) {
            phys::VehicleWheelDesc& w = desc.wheels[i];
            w.radius = 1.0f;
            w.friction = 2.0f;
            // Four equal shares that add up to 1, so the front and rear wheels drive alike.
            w.torqueRatio = 0.25f;
            w.maxBrakeTorque = 3000.0f;
            w.handBrake = i >= 2;
            w.steers = i < 2;
            w.hardpoint = hardpoints[i];
            w.suspensionLength = 0.55f;
            w.springStrength = 40.0f;
            w.damping = 1.0f;
        }
        desc.maxSteeringAngle = 0.6108652f;
        desc.maxSpeedFullSteering = 31.208334f;
        desc.maxTorque = 1300.0f;
        desc.minRpm = 1000.0f;
        desc.optimalRpm = 5500.0f;
        desc.maxRpm = 7500.0f;
        desc.gearCount = 6;
        const float gears[6] = {3, 2.5f, 2, 1.5f, 1, 0.75f};
        std::copy(gears, gears + 6, desc.gearRatios);
        desc.reverseRatio = 3.5f;
        // The 7500 and 0.75 repeat maxRpm and the last gear ratio above; change them together, or
        // the top speed no longer matches the top gear.
        desc.primaryRatio = phys::PrimaryTransmissionRatio(500.0f, 1.0f, 7500.0f, 0.75f);
        desc.frontalArea = 0.5f;
        desc.liftCoefficient = -0.3f;
        desc.extraGravity = Vec3{0, -5, 0};
        desc.collisionSpinDamping = 4.0f;
        desc.lowFrictionKey = SLIPPERY;
        return desc;
    }

    // Input is set once and holds for every step of the call. Negative acceleration is throttle;
    // positive acceleration brakes and then reverses. The world stays unmarked while it steps.
    void Drive(float steering, float acceleration, bool handBrake, bool reverse, float seconds) {
        world->MarkForWrite();
        car->SetDriverInput(steering, acceleration, handBrake, reverse);
        world->UnmarkForWrite();
        // The count is cut down to a whole number: 3 seconds give 180 steps, and 1/60 of a second
        // gives exactly one because the float product rounds to 1.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            world->Step(1.0f / 60.0f);
        }
    }
};

}  // namespace

TEST(PhysKitVehicle, PrimaryRatioLetsTheTopGearReachTheTopSpeed) {
    // 7500 rpm is 785.4 rad/s; 500 km/h on wheels of radius 1 is 138.9 rad/s.
    EXPECT_NEAR(phys::PrimaryTransmissionRatio(500.0f, 1.0f, 7500.0f, 0.75f), 7.5398f, 1e-3f);
}

TEST(PhysKitVehicle, CarRestsOnItsFourWheels) {
    CarScene scene;
    scene.Drive(0, 0, false, false, 3.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(scene.car->WheelInContact(i)) << i;
        Vec3 at;
        phys::Quat turn;
        ASSERT_TRUE(scene.car->WheelPose(i, &at, &turn));
        EXPECT_NEAR(at.y, 1.0f, 0.1f) << i;  // wheel centres one radius above the ground
    }
    // Valid wheel indices are 0 to 3; index 4 must be refused, and the null outputs show that
    // nothing is written in that case.
    EXPECT_FALSE(scene.car->WheelPose(4, nullptr, nullptr));
    EXPECT_LT(scene.car->SpeedMph(), 1.0f);
    // Gear 0 is the lowest forward gear and -1 is reverse. With no throttle the engine idles at
    // minRpm, not at zero.
    EXPECT_EQ(scene.car->Gear(), 0);
    EXPECT_FLOAT_EQ(scene.car->Rpm(), 1000.0f);
    const Vec3 at = scene.chassis->Position();
    // Wheel centres rest at about 1 and the suspension adds 0 to 0.55, which puts the hardpoints
    // at 1 to 1.55 and the chassis centre, 1.4 higher, at 2.4 to 2.95.
    EXPECT_GT(at.y, 1.5f);
    EXPECT_LT(at.y, 3.0f);
    EXPECT_EQ(scene.world->AccessViolationCount(), 0);
}

TEST(PhysKitVehicle, ThrottleDrivesForwardAndShiftsUp) {
    CarScene scene;
    scene.Drive(0, 0, false, false, 1.0f);
    scene.Drive(0, -1.0f, false, false, 6.0f);
    const Vec3 at = scene.chassis->Position();
    EXPECT_GT(at.x, 30.0f);
    EXPECT_LT(std::fabs(at.z), 0.1f * at.x);  // within about 6 degrees of straight on
    EXPECT_GT(scene.car->SpeedMph(), 25.0f);
    // The car starts in gear 0, so 1 or more proves at least one upward shift.
    EXPECT_GE(scene.car->Gear(), 1);
    EXPECT_GE(scene.car->Rpm(), 1000.0f);
    EXPECT_LE(scene.car->Rpm(), 7500.0f);
}

TEST(PhysKitVehicle, PositiveSteeringTurnsTowardsPositiveZ) {
    for (float steering : {1.0f, -1.0f}) {
        CarScene scene;
        scene.Drive(0, 0, false, false, 1.0f);
        scene.Drive(steering, -0.6f, false, false, 4.0f);
        const Vec3 at = scene.chassis->Position();
        // Multiplying by the steering sign lets one check serve both directions: for -1 the car
        // must end below z = -4.
        EXPECT_GT(at.z * steering, 4.0f) << steering;
    }
}

TEST(PhysKitVehicle, BrakeStopsTheCarAndThenBacksUp) {
    CarScene scene;
    scene.Drive(0, 0, false, false, 1.0f);
    scene.Drive(0, -1.0f, false, false, 3.0f);
    const float fast = scene.car->SpeedMph();
    scene.Drive(0, 1.0f, false, false, 1.0f);
    EXPECT_LT(scene.car->SpeedMph(), fast);
    // The same brake input is simply held on, with the reverse flag still false. Once the car has
    // stopped, it must change to gear -1 and move backwards.
    scene.Drive(0, 1.0f, false, false, 5.0f);
    EXPECT_EQ(scene.car->Gear(), -1);
    EXPECT_LT(scene.chassis->LinearVelocity().x, -1.0f);
}

TEST(PhysKitVehicle, ReverseButtonBacksUpFromRest) {
    CarScene scene;
    scene.Drive(0, 0, false, false, 1.0f);
    const float startX = scene.chassis->Position().x;
    scene.Drive(0, 1.0f, false, true, 3.0f);
    EXPECT_LT(scene.chassis->Position().x, startX - 3.0f);
    EXPECT_EQ(scene.car->Gear(), -1);
}

// Locked rear wheels stop the car far sooner on plain ground than on ground
// marked slippery.
TEST(PhysKitVehicle, MarkedGroundLetsALockedCarSlide) {
    // Index 0 is the slide on plain ground and index 1 the slide on marked ground. At 15 units a
    // second for 2 seconds, a car with no friction at all would cover 30.
    float slid[2] = {};
    for (int marked = 0; marked < 2; ++marked) {
        CarScene scene(marked == 1);
        scene.Drive(0, 0, false, false, 1.0f);
        scene.world->MarkForWrite();
        scene.chassis->SetLinearVelocity(Vec3{15, 0, 0});
        scene.world->UnmarkForWrite();
        const float startX = scene.chassis->Position().x;
        scene.Drive(0, 0, true, false, 2.0f);
        slid[marked] = scene.chassis->Position().x - startX;
    }
    EXPECT_GT(slid[1], slid[0] + 5.0f);
}

TEST(PhysKitVehicle, BadVehiclesAreRefused) {
    Reports reports;
    Held<phys::Shape> box(phys::CreateBoxShape(Vec3{1, 1, 1}, 0.0f));
    phys::BodyDesc body;
    body.shape = box.get();
    // Created before the motion type is changed below, so this body keeps the default motion,
    // which cannot carry a vehicle. The description is then reused for the movable one.
    Held<phys::Body> fixed(phys::CreateBody(body));
    body.motion = phys::MotionType::BoxInertia;
    body.mass = 100.0f;
    Held<phys::Body> moving(phys::CreateBody(body));
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one spoils
        // a single field of an otherwise valid description.
        void (*spoil)(phys::VehicleDesc&);
    } cases[] = {
        {"no chassis", [](phys::VehicleDesc& d) { d.chassis = nullptr; }},
        {"no wheels", [](phys::VehicleDesc& d) { d.wheelCount = 0; }},
        {"seven wheels", [](phys::VehicleDesc& d) { d.wheelCount = 7; }},
        {"flat wheel", [](phys::VehicleDesc& d) { d.wheels[2].radius = 0.0f; }},
        {"no suspension", [](phys::VehicleDesc& d) { d.wheels[0].suspensionLength = -1.0f; }},
        {"no gears", [](phys::VehicleDesc& d) { d.gearCount = 0; }},
        {"empty rpm range", [](phys::VehicleDesc& d) { d.maxRpm = d.minRpm; }},
        {"bad hardpoint", [](phys::VehicleDesc& d) { d.wheels[1].hardpoint.y = NAN; }},
    };
    for (const Case& c : cases) {
        phys::VehicleDesc desc = CarScene::Desc(moving.get());
        c.spoil(desc);
        EXPECT_EQ(phys::CreateVehicle(desc), nullptr) << c.name;
    }
    EXPECT_EQ(phys::CreateVehicle(CarScene::Desc(fixed.get())), nullptr);
    // One report for each refusal: eight spoiled descriptions plus the fixed chassis.
    EXPECT_EQ(reports.lines.size(), 9u);
    // The unspoiled description must still work; otherwise the refusals above could come from a
    // fault common to all of them.
    Held<phys::Vehicle> fine(phys::CreateVehicle(CarScene::Desc(moving.get())));
    EXPECT_NE(fine.get(), nullptr);
}

TEST(PhysKitVehicle, VehicleLeavesTheWorldWithItsChassis) {
    Reports reports;
    CarScene scene;
    EXPECT_EQ(scene.world->VehicleCount(), 1);
    EXPECT_EQ(scene.car->GetWorld(), scene.world.get());
    // One reference belongs to the scene and one to the world; removing the chassis gives back the
    // world's.
    EXPECT_EQ(scene.car->ReferenceCount(), 2);
    scene.world->MarkForWrite();
    EXPECT_FALSE(scene.world->AddVehicle(scene.car.get()));
    EXPECT_TRUE(scene.world->RemoveBody(scene.chassis));
    scene.world->UnmarkForWrite();
    EXPECT_EQ(scene.world->VehicleCount(), 0);
    EXPECT_EQ(scene.car->GetWorld(), nullptr);
    EXPECT_EQ(scene.car->ReferenceCount(), 1);
    // Its chassis is out of the world, so the vehicle cannot come back alone.
    scene.world->MarkForWrite();
    EXPECT_FALSE(scene.world->AddVehicle(scene.car.get()));
    scene.world->UnmarkForWrite();
    // The car is in no world now, so unmarked input has no world to count it and the violation
    // count stays at 0.
    scene.car->SetDriverInput(0.5f, -1.0f, false, false);
    EXPECT_EQ(scene.world->AccessViolationCount(), 0);
    EXPECT_TRUE(reports.Contains("chassis is not in this world"));
}

TEST(PhysKitVehicle, DriverInputWithoutTheWriteMarkIsCounted) {
    CarScene scene;
    scene.car->SetDriverInput(0.0f, -1.0f, false, false);
    EXPECT_EQ(scene.world->AccessViolationCount(), 1);
    scene.world->MarkForWrite();
    scene.world->RemoveAll();
    scene.world->UnmarkForWrite();
    EXPECT_EQ(scene.world->VehicleCount(), 0);
    EXPECT_EQ(scene.world->BodyCount(), 0);
}

// A chassis's inertia is its unit inertia times its mass; and the torque roll
// factor keeps a car turning hard at speed on its wheels, where the whole roll
// of its tyres' side grip throws it over.
TEST(PhysKitVehicle, UnitInertiaAndTheTorqueRollFactorShapeHowTheChassisTurns) {
    {
        CarScene scene;
        scene.world->MarkForWrite();
        scene.world->RemoveVehicle(scene.car.get());
        scene.world->UnmarkForWrite();
        phys::VehicleDesc desc = CarScene::Desc(scene.chassis);
        desc.chassisUnitInertia = Vec3{2.0f, 4.0f, 5.0f};
        // This second vehicle is created but not added to the world: creation alone has to give
        // the chassis its inertia.
        Held<phys::Vehicle> car(phys::CreateVehicle(desc));
        ASSERT_NE(car.get(), nullptr);
        scene.world->MarkForWrite();
        scene.chassis->SetAngularVelocity(Vec3{0, 0, 0});
        // With inertia 1550 * 2 = 3100 about x, an impulse of 3100 gives a spin of 1; y and z work
        // the same way. No step has run, so the chassis is still unturned and its axes match the
        // world's.
        scene.chassis->ApplyAngularImpulse(Vec3{1550.0f * 2.0f, 1550.0f * 4.0f, 1550.0f * 5.0f});
        scene.world->UnmarkForWrite();
        const Vec3 spin = scene.chassis->AngularVelocity();
        EXPECT_NEAR(spin.x, 1.0f, 1e-3f);
        EXPECT_NEAR(spin.y, 1.0f, 1e-3f);
        EXPECT_NEAR(spin.z, 1.0f, 1e-3f);
    }
    struct Case {
        float rollFactor;
        bool onItsWheels;
    } cases[] = {{1.0f, false}, {0.3f, true}};
    for (const Case& c : cases) {
        CarScene scene;
        scene.world->MarkForWrite();
        scene.world->RemoveVehicle(scene.car.get());
        scene.world->UnmarkForWrite();
        phys::VehicleDesc desc = CarScene::Desc(scene.chassis);
        desc.torqueRollFactor = c.rollFactor;
        desc.chassisUnitInertia = Vec3{1, 1, 1};
        // The object field is overwritten directly on the next line, so the scene's reference to
        // the old vehicle has to be dropped by hand first.
        scene.car.object->RemoveReference();
        scene.car.object = phys::CreateVehicle(desc);
        scene.world->MarkForWrite();
        ASSERT_TRUE(scene.world->AddVehicle(scene.car.get()));
        scene.world->UnmarkForWrite();
        scene.Drive(0, 0, false, false, 1.0f);
        scene.world->MarkForWrite();
        scene.chassis->SetLinearVelocity(Vec3{25, 0, 0});
        scene.world->UnmarkForWrite();
        // Keeps the lowest value seen, not the last, so a car that rolls right over and lands
        // upright still counts as thrown.
        float lowestUp = 1.0f;
        for (int i = 0; i < 4 * 60; ++i) {
            scene.Drive(1.0f, 0.0f, false, false, 1.0f / 60.0f);
            const phys::Quat q = scene.chassis->Rotation();
            // This is the y part of the chassis's own up direction: 1 when upright, 0 on its side
            // and -1 upside down. The limit of 0.5 below means a tilt of 60 degrees.
            lowestUp = std::min(lowestUp, 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        }
        EXPECT_EQ(lowestUp > 0.5f, c.onItsWheels) << "roll factor " << c.rollFactor << ", up " << lowestUp;
    }
}
