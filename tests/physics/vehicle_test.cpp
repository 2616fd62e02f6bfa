// Robot vehicles through the wrapper's own calls: the per-kind constants, the
// record a new vehicle writes, driving, braking, steering, the hovercraft's
// pushes, bad robot indices, resets, and the read-back into the robot record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/timer.h"
#include "physics/physics_fixture.h"
#include "physics/vehicle_setup.h"
#include "world/game_world.h"
#include "world/robot_life.h"

using namespace physics_test;

namespace {

constexpr float GROUND = 60.0f;  // above 50: open points for robots are looked for there

class FixedTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 1000.0;
};

float Length(const phys::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The chassis's forward axis (+x) in the world.
phys::Vec3 Forward(const phys::Body* body) {
    const phys::Quat q = body->Rotation();
    return phys::Vec3{1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                      2.0f * (q.x * q.z - q.w * q.y)};
}

class VehicleFixture : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        // Vehicles stand on the engine's ground, which the terrain body is made from too.
        std::memset(g_engine.m_heightGrid.heights, static_cast<int>(GROUND), sizeof(g_engine.m_heightGrid.heights));
        PhysicsHeightGrid = &g_engine.m_heightGrid;
        g_engine.m_pTimer = &timer;
        PlayerRobotIndex = -1;
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
    }
    void TearDown() override {
        g_engine.m_pTimer = nullptr;
        PhysicsFixture::TearDown();
        std::memset(g_engine.m_heightGrid.heights, 0, sizeof(g_engine.m_heightGrid.heights));
    }

    // A world with `count` robot vehicles, every one of `kind` (0 keeps the random choice).
    void MakeVehicles(int32_t count, int32_t kind = 0) {
        PhysicsRobotCount = 0;
        CHavok::ResetWorld();
        World()->MarkForWrite();
        for (int32_t robot = 0; robot < count; ++robot) {
            SeedFor(kind);
            CHavok::AddVehicle(robot, nullptr, robot + 1 > count / 2 ? 1 : 0);
        }
        World()->UnmarkForWrite();
    }

    // Seeds the C generator so that the next vehicle is of `kind`.
    static void SeedFor(int32_t kind) {
        if (kind == 0) return;
        const int32_t kinds[4] = {3, 4, 5, 7};
        for (unsigned seed = 1;; ++seed) {
            std::srand(seed);
            if (kinds[std::rand() % 4] == kind) {
                std::srand(seed);
                return;
            }
        }
    }

    static void Steps(int count) {
        for (int i = 0; i < count; ++i) CHavok::Step();
    }
    // Steps with the same driver input each frame, as the controls give it.
    static void Drive(int32_t robot, float steering, float acceleration, uint8_t handBrake, int frames) {
        for (int i = 0; i < frames; ++i) {
            CHavok::SetDriverInput(robot, steering, acceleration, handBrake, 0);
            CHavok::Step();
        }
    }

    static phys::Body* Chassis(int32_t robot) { return VehicleSlot[robot]->Chassis(); }

    FixedTimer timer;
};

}  // namespace

TEST(VehicleKindConstants, EachKindHasItsOwnTable) {
    struct Case {
        int32_t kind;
        float mass, topSpeed, extraGravity, centreY;
        int32_t wheels;
        float maxTorque, wheelRadius, reverse, firstGear;
        float arrival;  // not in the table: what AddVehicle gives the kind
    } cases[] = {
        {3, 1550, 500, -25, -1.15f, 4, 1300, 1, 3.5f, 3, 5.5f},
        {4, 2550, 120, -14, -1.15f, 4, 1300, 1, 3.5f, 3, 2.1f},
        {5, 2550, 500, -19, -1.9f, 6, 1500, 1.15f, 2, 3.5f, 2.1f},
        {7, 3000, 500, 2, -2, 4, 1300, 1, 3.5f, 3, 2.1f},
    };
    for (const Case& c : cases) {
        SetVehicleKindConstants(c.kind);
        const VehicleKindRecord& d = VehicleKindData;
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_FLOAT_EQ(d.chassisMass, c.mass) << c.kind;
        EXPECT_FLOAT_EQ(d.topSpeed, c.topSpeed) << c.kind;
        EXPECT_FLOAT_EQ(d.extraGravity, c.extraGravity) << c.kind;
        EXPECT_FLOAT_EQ(d.centreOfMass[1], c.centreY) << c.kind;
        EXPECT_EQ(d.wheelCount, c.wheels) << c.kind;
        EXPECT_EQ(VehicleWheelCount(c.kind), c.wheels) << c.kind;
        EXPECT_FLOAT_EQ(d.maxTorque, c.maxTorque) << c.kind;
        EXPECT_FLOAT_EQ(d.transmissionWheelRadius, c.wheelRadius) << c.kind;
        EXPECT_FLOAT_EQ(d.reverseGearRatio, c.reverse) << c.kind;
        EXPECT_FLOAT_EQ(d.gearRatios[0], c.firstGear) << c.kind;
        EXPECT_FLOAT_EQ(d.gearRatios[5], 0.75f) << c.kind;
        EXPECT_EQ(d.gearCount, 6);
        EXPECT_FLOAT_EQ(d.brakeTorque, 3000.0f);
        EXPECT_FLOAT_EQ(d.liftCoefficient, -0.3f);
        // Front wheels steer and have no hand brake; the rest are on axle 1 with it.
        for (int32_t w = 0; w < c.wheels; ++w) {
            EXPECT_EQ(d.wheels[w].steers, w < 2 ? 1 : 0) << c.kind << " wheel " << w;
            EXPECT_EQ(d.wheels[w].handBrake, w < 2 ? 0 : 1) << c.kind << " wheel " << w;
            EXPECT_EQ(d.wheels[w].axle, w < 2 ? 0 : 1) << c.kind << " wheel " << w;
            EXPECT_FLOAT_EQ(d.wheels[w].torqueRatio, c.wheels == 6 ? 1.0f / 6.0f : 0.25f);
        }
    }
    // The tank's first tread grips far less than the others.
    SetVehicleKindConstants(4);
    EXPECT_FLOAT_EQ(VehicleKindData.wheels[0].friction, 0.01f);
    EXPECT_FLOAT_EQ(VehicleKindData.wheels[1].friction, 2.0f);
    // Kinds without constants change nothing; they drive as kind 3.
    SetVehicleKindConstants(5);
    SetVehicleKindConstants(6);
    EXPECT_EQ(VehicleKindData.kind, 5);
    EXPECT_EQ(VehicleKindOrDefault(6), 3);
    EXPECT_EQ(VehicleKindOrDefault(-1), 3);
    EXPECT_FLOAT_EQ(WheelGroundClearance(5), 1.2f);
    EXPECT_FLOAT_EQ(WheelGroundClearance(3), 1.05f);
}

TEST(VehicleKindConstants, KitDescriptionCarriesTheTable) {
    SetVehicleKindConstants(5);
    phys::VehicleDesc desc;
    BuildVehicleDesc(nullptr, &desc);
    EXPECT_EQ(desc.wheelCount, 6);
    EXPECT_FLOAT_EQ(desc.wheels[4].hardpoint.x, -2.9f);
    EXPECT_FLOAT_EQ(desc.wheels[5].hardpoint.z, 2.625f);
    EXPECT_FLOAT_EQ(desc.wheels[0].maxBrakeTorque, 3000.0f);
    EXPECT_TRUE(desc.wheels[2].handBrake);
    EXPECT_FALSE(desc.wheels[2].steers);
    EXPECT_FLOAT_EQ(desc.maxSteeringAngle, 0.6108652f);
    EXPECT_FLOAT_EQ(desc.slopeChangePoint, 0.8f);
    EXPECT_FLOAT_EQ(desc.initialSlope, 0.7f);
    EXPECT_TRUE(desc.autoReverse);
    EXPECT_FLOAT_EQ(desc.extraGravity.y, -19.0f);
    EXPECT_FLOAT_EQ(desc.collisionSpinDamping, 4.0f);
    EXPECT_EQ(desc.lowFrictionKey, LOW_FRICTION_PROPERTY);
    // The top gear reaches the top speed at the top rpm.
    EXPECT_NEAR(desc.primaryRatio, phys::PrimaryTransmissionRatio(500.0f, 1.15f, 7500.0f, 0.75f), 1e-6f);
}

TEST_F(VehicleFixture, WorldCreationGivesEachRobotItsVehicleAndRecord) {
    PhysicsRobotCount = 5;
    CHavok::ResetWorld();
    EXPECT_EQ(World()->VehicleCount(), 5);
    for (int32_t robot = 0; robot < VEHICLE_SLOT_COUNT; ++robot) {
        const CRobot& r = g_world.m_robots[robot];
        if (robot >= 5) {
            EXPECT_EQ(VehicleSlot[robot], nullptr) << robot;
            EXPECT_EQ(r.m_iIndex, -1) << robot;
            continue;
        }
        ASSERT_NE(VehicleSlot[robot], nullptr) << robot;
        // 5 / 2 = 2: robots 0 and 1 are team 0, the rest team 1.
        EXPECT_EQ(r.m_iTeam, robot < 2 ? 0 : 1) << robot;
        EXPECT_EQ(r.m_bInUse, 1);
        EXPECT_EQ(r.m_iIndex, robot);
        EXPECT_TRUE(r.m_Parts[0].m_iModel == 3 || r.m_Parts[0].m_iModel == 4 || r.m_Parts[0].m_iModel == 5 ||
                    r.m_Parts[0].m_iModel == 7);
        EXPECT_EQ(VehicleSlot[robot]->WheelCount(), VehicleWheelCount(r.m_Parts[0].m_iModel));
        EXPECT_FLOAT_EQ(r.m_fArrivalRadius, r.m_Parts[0].m_iModel == 3 ? 5.5f : 2.1f);
        EXPECT_EQ(r.m_Parts[1].m_iModel == 19, r.m_Parts[0].m_iModel == 4);
        EXPECT_FLOAT_EQ(r.m_fArmor, 100.0f);
        EXPECT_FLOAT_EQ(r.m_fEnergy, 100.0f);
        EXPECT_EQ(r.m_iFlares, 1000);
        EXPECT_FLOAT_EQ(r.m_vRotation.y, 180.0f);
        EXPECT_FLOAT_EQ(r.m_vPosition.y, GROUND + 5.0f);
        EXPECT_FLOAT_EQ(r.m_vHome.x, r.m_vPosition.x);
        EXPECT_FLOAT_EQ(r.m_vHome.y, r.m_vPosition.y);
        EXPECT_FLOAT_EQ(r.m_vHome.z, r.m_vPosition.z);
        // Each robot starts on a spot of its own.
        for (int32_t other = 0; other < robot; ++other) {
            const phys::Vec3 a = Chassis(robot)->Position(), b = Chassis(other)->Position();
            EXPECT_GT(std::hypot(a.x - b.x, a.z - b.z), 8.0f) << robot << " and " << other;
        }
    }
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

TEST_F(VehicleFixture, ResetEmptiesTheSlotsTheNewWorldDoesNotFill) {
    PhysicsRobotCount = 6;
    CHavok::ResetWorld();
    phys::Vehicle* old = VehicleSlot[1];
    PhysicsRobotCount = 2;
    CHavok::ResetWorld();
    EXPECT_EQ(World()->VehicleCount(), 2);
    EXPECT_NE(VehicleSlot[1], nullptr);
    EXPECT_NE(VehicleSlot[1], old);
    for (int32_t robot = 2; robot < 6; ++robot) {
        EXPECT_EQ(VehicleSlot[robot], nullptr) << robot;
        // Calls for a robot whose slot the new world left empty change nothing.
        CHavok::SetDriverInput(robot, 0.0f, -1.0f, 0, 0);
        CHavok::ApplyVehicleImpulse(robot, 0.0f, 1000.0f, 0.0f);
        CHavok::StopVehicle(robot);
        CHavok::SetVehiclePosition(robot, 0.0f, 0.0f, 0.0f);
    }
    // Shutting down with vehicles in the slots removes each once (the sanitizer
    // catches a second release).
    CHavok::Shutdown();
    for (phys::Vehicle* slot : VehicleSlot) EXPECT_EQ(slot, nullptr);
    CHavok::Initialize();
}

TEST_F(VehicleFixture, RobotIndicesOutsideTheSlotsAreRefused) {
    MakeVehicles(VEHICLE_SLOT_COUNT, 3);
    Steps(60);
    const phys::Vec3 before = Chassis(0)->LinearVelocity();
    for (int32_t robot : {-1, -64, VEHICLE_SLOT_COUNT, VEHICLE_SLOT_COUNT + 1, 1 << 30}) {
        CHavok::SetDriverInput(robot, 1.0f, -1.0f, 0, 0);
        CHavok::ApplyVehicleImpulse(robot, 0.0f, 1.0e6f, 0.0f);
        CHavok::StopVehicle(robot);
        CHavok::SetVehiclePosition(robot, 0.0f, 0.0f, 0.0f);
        EXPECT_FALSE(CHavok::HasVehicle(robot)) << robot;
        CRobot outside{};
        outside.m_iIndex = robot;
        PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
        CHavok::UpdateVehicle(&outside);
        EXPECT_EQ(outside.m_bPhysicsPosed, 0) << robot;
    }
    EXPECT_NEAR(Chassis(0)->LinearVelocity().y, before.y, 1e-4f);
    EXPECT_TRUE(CHavok::HasVehicle(VEHICLE_SLOT_COUNT - 1));
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

// Full throttle along the chassis's forward axis for each wheeled kind: the
// robot moves forward, the gears rise and the rpm stays in the engine's range.
TEST_F(VehicleFixture, ThrottleDrivesForwardThroughTheGears) {
    for (int32_t kind : {3, 4, 5}) {
        MakeVehicles(1, kind);
        Steps(90);  // settle on the springs, brake on
        const phys::Vec3 start = Chassis(0)->Position();
        const phys::Vec3 forward = Forward(Chassis(0));
        int highestGear = 0;
        for (int i = 0; i < 600; ++i) {
            Drive(0, 0.0f, -1.0f, 0, 1);
            const float rpm = VehicleSlot[0]->Rpm();
            ASSERT_GE(rpm, 1000.0f) << kind;
            ASSERT_LE(rpm, 7500.0f) << kind;
            highestGear = std::max(highestGear, VehicleSlot[0]->Gear());
        }
        const phys::Vec3 end = Chassis(0)->Position();
        const float along = (end.x - start.x) * forward.x + (end.z - start.z) * forward.z;
        EXPECT_GT(along, 50.0f) << kind;
        EXPECT_GE(highestGear, 2) << kind;
        EXPECT_GT(VehicleSlot[0]->SpeedMph(), 20.0f) << kind;
        EXPECT_EQ(World()->AccessViolationCount(), 0);
    }
}

TEST_F(VehicleFixture, SteeringTurnsAndTheHandBrakeStops) {
    MakeVehicles(1, 3);
    Steps(90);
    const phys::Vec3 forward = Forward(Chassis(0));
    Drive(0, 0.0f, -1.0f, 0, 60);
    Drive(0, 0.6f, -0.3f, 0, 120);
    const phys::Vec3 turned = Forward(Chassis(0));
    const float cosine = forward.x * turned.x + forward.z * turned.z;
    EXPECT_LT(cosine, 0.9f) << "the heading hardly changed";
    // Positive steering turns towards +z of the chassis.
    const float side = forward.x * turned.z - forward.z * turned.x;
    EXPECT_GT(side, 0.0f);
    const float moving = Length(Chassis(0)->LinearVelocity());
    ASSERT_GT(moving, 5.0f);
    Drive(0, 0.0f, 0.0f, 1, 600);
    EXPECT_LT(Length(Chassis(0)->LinearVelocity()), 0.5f);
}

TEST_F(VehicleFixture, HovercraftAnswersItsPushesAndStopsOnTheHandBrake) {
    MakeVehicles(1, 7);
    Steps(90);
    CRobot& robot = g_world.m_robots[0];
    ASSERT_EQ(robot.m_Parts[0].m_iModel, 7);
    robot.m_vForward.x = 1.0f;
    robot.m_vForward.z = 0.0f;
    const phys::Vec3 before = Chassis(0)->LinearVelocity();
    const phys::Vec3 spinBefore = Chassis(0)->AngularVelocity();
    CHavok::SetDriverInput(0, 0.5f, -1.0f, 0, 0);
    const phys::Vec3 after = Chassis(0)->LinearVelocity();
    // 350 along the facing for full forward throttle, on a chassis of 3000.
    EXPECT_NEAR(after.x - before.x, 350.0f / 3000.0f, 1e-3f);
    EXPECT_NEAR(after.z - before.z, 0.0f, 1e-4f);
    EXPECT_LT(Chassis(0)->AngularVelocity().y, spinBefore.y);
    // Its position is copied into the record as the input is written.
    EXPECT_FLOAT_EQ(robot.m_vPosition.x, Chassis(0)->Position().x);
    CHavok::SetDriverInput(0, 0.5f, -1.0f, 1, 0);
    EXPECT_FLOAT_EQ(Length(Chassis(0)->LinearVelocity()), 0.0f);
    EXPECT_FLOAT_EQ(Length(Chassis(0)->AngularVelocity()), 0.0f);
}

TEST_F(VehicleFixture, ImpulsesPushByMassAndStopStops) {
    MakeVehicles(2, 4);
    Steps(60);
    const phys::Vec3 before = Chassis(1)->LinearVelocity();
    CHavok::ApplyVehicleImpulse(1, 2550.0f, 0.0f, -5100.0f);
    const phys::Vec3 after = Chassis(1)->LinearVelocity();
    EXPECT_NEAR(after.x - before.x, 1.0f, 1e-3f);
    EXPECT_NEAR(after.z - before.z, -2.0f, 1e-3f);
    CHavok::StopVehicle(1);
    EXPECT_FLOAT_EQ(Length(Chassis(1)->LinearVelocity()), 0.0f);
    CHavok::SetVehiclePosition(1, 10.0f, 60.0f, 20.0f);
    EXPECT_FLOAT_EQ(Chassis(1)->Position().y, 60.0f);
}

TEST_F(VehicleFixture, ReadBackPosesTheRobotOnceTheWorldHasBeenDrawn) {
    MakeVehicles(2, 5);
    PlayerRobotIndex = 0;
    Steps(90);
    CRobot& player = g_world.m_robots[0];
    CRobot& other = g_world.m_robots[1];
    const CRobot unchanged = player;
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING - 1;
    CHavok::UpdateVehicle(&player);
    EXPECT_EQ(std::memcmp(&player, &unchanged, sizeof(CRobot)), 0) << "read back before the world was drawn";
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    Drive(0, 0.0f, -1.0f, 0, 120);
    Drive(1, 0.0f, -1.0f, 0, 1);
    // The first read-back gives the speed; tracks are laid from the next one on.
    CHavok::UpdateVehicle(&player);
    timer.now += 200.0;
    CHavok::UpdateVehicle(&player);
    CHavok::UpdateVehicle(&other);
    for (CRobot* r : {&player, &other}) {
        phys::Vehicle* vehicle = VehicleSlot[r->m_iIndex];
        const phys::Vec3 at = vehicle->Chassis()->Position();
        EXPECT_EQ(r->m_bPhysicsPosed, 1);
        EXPECT_FLOAT_EQ(r->m_vPosition.x, at.x);
        EXPECT_FLOAT_EQ(r->m_vPosition.z, at.z);
        EXPECT_FLOAT_EQ(r->m_fSpeed, vehicle->SpeedMph());
        EXPECT_FLOAT_EQ(r->m_fEngine, vehicle->Rpm());
        EXPECT_EQ(r->m_iGear, vehicle->Gear());
        // The body matrix is a rotation without translation.
        EXPECT_FLOAT_EQ(r->m_mBody.m[3][0], 0.0f);
        EXPECT_FLOAT_EQ(r->m_mBody.m[3][3], 1.0f);
        const float* x = &r->m_mBody.m[0][0];
        EXPECT_NEAR(x[0] * x[0] + x[1] * x[1] + x[2] * x[2], 1.0f, 1e-4f);
        for (int w = 0; w < 6; ++w) {
            phys::Vec3 wheel;
            vehicle->WheelPose(w, &wheel, nullptr);
            EXPECT_FLOAT_EQ(r->m_mWheels[w].m[3][0], wheel.x) << w;
            EXPECT_FLOAT_EQ(r->m_mWheels[w].m[3][2], wheel.z) << w;
        }
    }
    EXPECT_GT(player.m_fSpeed, 1.0f);
    // Only the player's wheels test the ground: standing on it, they are drawn at
    // the kind's clearance above it.
    for (int w = 0; w < 6; ++w) {
        EXPECT_EQ(player.m_bWheelContact[w], 1) << w;
        EXPECT_FLOAT_EQ(player.m_mWheels[w].m[3][1], GROUND + 1.2f) << w;
        EXPECT_EQ(other.m_bWheelContact[w], 0) << w;
        EXPECT_EQ(other.m_pLastTyreTrack[w], nullptr) << w;
    }
    EXPECT_DOUBLE_EQ(LastTyreTrackTime, timer.now);
    EXPECT_EQ(World()->AccessViolationCount(), 0);
}

// A robot that fell through the ground is put back beside its base at rest: with
// the speed of its fall it would drop through the ground again at once.
TEST_F(VehicleFixture, ARobotPutBackFromBelowTheGroundStartsAtRest) {
    MakeVehicles(2, 4);
    Steps(30);
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    CHavok::ApplyVehicleImpulse(1, 0.0f, -5.0e6f, 0.0f);
    ASSERT_LT(Chassis(1)->LinearVelocity().y, -100.0f);
    g_world.m_robots[1].m_vPosition.y = -50.0f;
    SpawnRobot(1);
    EXPECT_FLOAT_EQ(Chassis(1)->Position().y, g_world.m_robots[1].m_vPosition.y);
    EXPECT_FLOAT_EQ(Length(Chassis(1)->LinearVelocity()), 0.0f);
    EXPECT_FLOAT_EQ(Length(Chassis(1)->AngularVelocity()), 0.0f);
}
