// One physics vehicle per robot: slot n belongs to robot n. Building a robot's
// vehicle writes its starting record; each frame the driver input steers it and
// the read-back poses the robot from it.
#include <cmath>
#include <cstdlib>

#include "base/engine_core.h"
#include "base/log.h"
#include "city/terrain.h"
#include "physics/havok.h"
#include "physics/model_collision.h"
#include "physics/pose_matrix.h"
#include "physics/vehicle_setup.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/robot_life.h"
#include "world/world_objects.h"

// A filled slot holds the reference gained from CreateVehicle; ReleaseSlot gives it back. Other
// functions reach a slot through SlotVehicle, which checks the index and the world first.
phys::Vehicle* VehicleSlot[VEHICLE_SLOT_COUNT] = {};
// One clock serves all wheels of the player's robot, so they lay their marks in the same frame.
double LastTyreTrackTime = 0.0;

namespace {

constexpr float START_HEIGHT = 5.0f;
// Impulse for one unit of input, applied on each SetDriverInput call, so the total push grows with
// how often that is called.
constexpr float HOVER_THRUST = 350.0f;
constexpr float HOVER_TURN = 300.0f;
constexpr double TYRE_TRACK_INTERVAL_MS = 100.0;
constexpr float TYRE_TRACK_MIN_SPEED = 1.0f;
constexpr float TYRE_TRACK_LIFT = 0.1f;
// A chassis whose model has no geometry yet drives on a box of these half extents.
constexpr Vec3 FALLBACK_CHASSIS_HALF{3.0f, 1.0f, 1.8f};

// Created on first need, shared by the chassis that have no hull, and kept until ReleaseVehicles.
phys::Shape* g_fallbackChassis = nullptr;
bool g_noChassisModel[8] = {};  // kinds whose model gave no hull since the last release

double Now() { return g_engineCore.m_pTimer ? g_engineCore.m_pTimer->GetTime() : 0.0; }

// Tries the model's hull first and falls back to the shared box. A failed kind is remembered, so
// the hull isn't asked for again until ReleaseVehicles clears the flags. The kind indexes an array
// of 8 unchecked, so pass it through VehicleKindOrDefault first.
phys::Shape* ChassisShape(int32_t kind) {
    if (!g_noChassisModel[kind]) {
        if (phys::Shape* hull = GetModelConvexShape(kind)) return hull;
        g_noChassisModel[kind] = true;
    }
    if (!g_fallbackChassis) {
        WriteLog("CHavok::[No chassis model %d: vehicles drive on a box chassis]", kind);
        g_fallbackChassis = phys::CreateBoxShape(FALLBACK_CHASSIS_HALF, phys::DEFAULT_CONVEX_RADIUS);
    }
    return g_fallbackChassis;
}

// The vehicle of a robot index, or null for an index outside the slots or an
// empty slot, or a vehicle no longer in the world.
phys::Vehicle* SlotVehicle(int32_t robot) {
    if (robot < 0 || robot >= VEHICLE_SLOT_COUNT) return nullptr;
    phys::Vehicle* vehicle = VehicleSlot[robot];
    // A vehicle that was removed, or that belongs to another world than the current one, counts as
    // absent.
    return vehicle && vehicle->GetWorld() == CHavok::World() ? vehicle : nullptr;
}

// Takes a vehicle and its chassis out of the world and drops the slot's reference.
void ReleaseSlot(int32_t slot) {
    phys::Vehicle* vehicle = VehicleSlot[slot];
    if (!vehicle) return;
    // The slot is emptied before anything is taken apart, so it never points at a vehicle being
    // released.
    VehicleSlot[slot] = nullptr;
    phys::World* world = vehicle->GetWorld();
    // The chassis is fetched while the slot's reference still keeps the vehicle alive; that
    // reference is dropped last.
    phys::Body* chassis = vehicle->Chassis();
    if (world) world->RemoveVehicle(vehicle);
    if (chassis->GetWorld()) chassis->GetWorld()->RemoveBody(chassis);
    vehicle->RemoveReference();
}

}  // namespace

void CHavok::AddVehicle(int32_t robot, const float*, int32_t team) {
    phys::World* world = World();
    if (!world || robot < 0 || robot >= VEHICLE_SLOT_COUNT) {
        WriteLog("CHavok::[Vehicle for robot %d refused]", robot);
        return;
    }
    // The record has to be set up first, because the vehicle kind is read from its chassis part
    // below.
    SetUpRobotRecord(robot, team);
    const CRobot& record = g_world.m_robots[robot];

    const int32_t kind = VehicleKindOrDefault(record.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel);
    // Both the body description here and BuildVehicleDesc further down read the shared
    // VehicleKindData, so no other kind may be set in between.
    SetVehicleKindConstants(kind);
    phys::BodyDesc body;
    body.filterInfo = 1;
    body.shape = ChassisShape(kind);
    body.mass = VehicleKindData.chassisMass;
    body.friction = VehicleKindData.chassisFriction;
    body.motion = phys::MotionType::BoxInertia;
    body.centreOfMass =
        Vec3{VehicleKindData.centreOfMass[0], VehicleKindData.centreOfMass[1], VehicleKindData.centreOfMass[2]};
    // The player's robot starts at its base; the others at a free point of the
    // map. The record keeps the base position until the first read-back.
    Vec3 at{record.m_vPosition.x, 0.0f, record.m_vPosition.z};
    if (robot != PlayerRobotIndex) {
        const Vec3 open = FindOpenPointInWorld();
        at.x = open.x;
        at.z = open.z;
    }
    // The chassis starts 5 units above the terrain and drops onto its wheels: over ground at
    // height 12 it is placed at 17.
    at.y = GetTerrainHeight(at.x, at.z) + START_HEIGHT;
    body.position = at;
    phys::Body* chassis = phys::CreateBody(body);
    // Leaving here keeps any earlier vehicle in its slot, since the old one is released only after
    // the new chassis exists. The robot's record has already been rewritten by then.
    if (!chassis) {
        WriteLog("CHavok::[Chassis of robot %d refused by the physics kit]", robot);
        return;
    }
    world->MarkForWrite();
    // The old chassis leaves the world before the new one enters, so a rebuilt robot never has two
    // bodies in it.
    ReleaseSlot(robot);
    world->AddBody(chassis);
    chassis->Activate();
    phys::VehicleDesc desc;
    BuildVehicleDesc(chassis, &desc);
    phys::Vehicle* vehicle = phys::CreateVehicle(desc);
    if (vehicle && world->AddVehicle(vehicle)) {
        // A robot nothing drives yet stands still with its brake on.
        vehicle->SetDriverInput(0.0f, 0.0f, true, false);
        VehicleSlot[robot] = vehicle;
    } else {
        // The slot was emptied above, so after a refusal HasVehicle reports false for this robot.
        // The chassis is already in the world and has to be taken out again.
        WriteLog("CHavok::[Vehicle of robot %d refused by the physics kit]", robot);
        if (vehicle) vehicle->RemoveReference();
        world->RemoveBody(chassis);
    }
    world->UnmarkForWrite();
    // Gives up the creation reference on both paths; the slot keeps a reference to the vehicle
    // only, none to the chassis.
    chassis->RemoveReference();
}

// Splits the robots into two teams by index, with the odd one going to team 1: of 5 robots, 0 and
// 1 get team 0, and 2 to 4 get team 1. The split uses the full robotCount even when the slots cap
// how many are built.
void CHavok::AddRobotVehicles(int32_t robotCount) {
    const int32_t count = robotCount < VEHICLE_SLOT_COUNT ? robotCount : VEHICLE_SLOT_COUNT;
    for (int32_t robot = 0; robot < count; ++robot) {
        AddVehicle(robot, nullptr, robot + 1 > robotCount / 2 ? 1 : 0);
    }
}

void CHavok::ReleaseVehicles() {
    phys::World* world = World();
    if (world) world->MarkForWrite();
    // Runs even without a current world, because ReleaseSlot asks each vehicle and chassis for its
    // own world.
    for (int32_t slot = 0; slot < VEHICLE_SLOT_COUNT; ++slot) ReleaseSlot(slot);
    if (world) world->UnmarkForWrite();
    if (g_fallbackChassis) g_fallbackChassis->RemoveReference();
    g_fallbackChassis = nullptr;
    // Lets the next build ask again for models that had no hull this time.
    for (bool& none : g_noChassisModel) none = false;
    LastTyreTrackTime = 0.0;
}

// Passes the input to the vehicle for every kind; the hovercraft also gets direct impulses on its
// chassis. Non-finite steering or acceleration skips that hovercraft part, its hand brake
// included.
void CHavok::SetDriverInput(int32_t robot, float steering, float acceleration, uint8_t handBrake, uint8_t reverse) {
    phys::Vehicle* vehicle = SlotVehicle(robot);
    if (!vehicle) return;
    phys::World* world = World();
    world->MarkForWrite();
    vehicle->SetDriverInput(steering, acceleration, handBrake != 0, reverse != 0);
    CRobot& record = g_world.m_robots[robot];
    if (record.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel == 7 && std::isfinite(steering) && std::isfinite(acceleration)) {
        // The hovercraft is pushed along its facing and turned about the up axis.
        phys::Body* chassis = vehicle->Chassis();
        const Vec3 at = chassis->Position();
        record.m_vPosition = at;
        // The sign is reversed: acceleration -1 with m_vForward (1, 0, 0) gives an impulse of +350
        // along x. The y part stays 0, so tilting never lifts or presses the craft.
        chassis->ApplyLinearImpulse(Vec3{-HOVER_THRUST * acceleration * record.m_vForward.x, 0.0f,
                                         -HOVER_THRUST * acceleration * record.m_vForward.z});
        const Vec3 up = record.m_Parts[ROBOT_SLOT_WEAPON].m_vUp;
        chassis->ApplyAngularImpulse(
            Vec3{-HOVER_TURN * steering * up.x, -HOVER_TURN * steering * up.y, -HOVER_TURN * steering * up.z});
        // Comes after the impulses so that it also wipes out the push just given.
        if (handBrake) {
            chassis->SetLinearVelocity(Vec3{});
            chassis->SetAngularVelocity(Vec3{});
        }
    }
    world->UnmarkForWrite();
}

bool CHavok::HasVehicle(int32_t robot) { return SlotVehicle(robot) != nullptr; }

// Moves the chassis only; the robot's record follows at the next UpdateVehicle.
void CHavok::SetVehiclePosition(int32_t robot, float x, float y, float z) {
    phys::Vehicle* vehicle = SlotVehicle(robot);
    if (!vehicle) return;
    World()->MarkForWrite();
    vehicle->Chassis()->SetPosition(Vec3{x, y, z});
    World()->UnmarkForWrite();
}

void CHavok::ApplyVehicleImpulse(int32_t robot, float x, float y, float z) {
    phys::Vehicle* vehicle = SlotVehicle(robot);
    if (!vehicle) return;
    World()->MarkForWrite();
    // A resting body may be asleep in the simulation, so it is woken before the push.
    vehicle->Chassis()->Activate();
    vehicle->Chassis()->ApplyLinearImpulse(Vec3{x, y, z});
    World()->UnmarkForWrite();
}

// Clears motion but leaves the driver input as last set, so a held acceleration can set the
// vehicle moving again.
void CHavok::StopVehicle(int32_t robot) {
    phys::Vehicle* vehicle = SlotVehicle(robot);
    if (!vehicle) return;
    World()->MarkForWrite();
    vehicle->Chassis()->SetLinearVelocity(Vec3{});
    vehicle->Chassis()->SetAngularVelocity(Vec3{});
    World()->UnmarkForWrite();
}

// Copies wheel poses, chassis pose and gauges from the simulation into the robot's record. It does
// nothing until enough physics passes have run, so the record keeps its starting pose until then.
void CHavok::UpdateVehicle(CRobot* robot) {
    if (!robot || PhysicsPassCount < PHYSICS_PASSES_BEFORE_DRAWING) return;
    phys::Vehicle* vehicle = SlotVehicle(robot->m_iIndex);
    if (!vehicle) return;
    const bool player = robot->m_iIndex == PlayerRobotIndex;
    bool layTracks = false;
    // m_fSpeed still holds the value from the previous read-back, in miles per hour. The test is
    // signed, so a negative speed lays no tracks.
    if (player && robot->m_fSpeed > TYRE_TRACK_MIN_SPEED && Now() - LastTyreTrackTime > TYRE_TRACK_INTERVAL_MS) {
        LastTyreTrackTime = Now();
        layTracks = true;
    }
    phys::World* world = World();
    world->MarkForRead();
    const int32_t kind = VehicleKindOrDefault(robot->m_Parts[ROBOT_SLOT_CHASSIS].m_iModel);
    int32_t wheels = VehicleWheelCount(kind);
    // The vehicle may have been built with fewer wheels than the record's current chassis calls
    // for; the smaller count keeps WheelPose in range.
    if (wheels > vehicle->WheelCount()) wheels = vehicle->WheelCount();
    for (int32_t i = 0; i < wheels; ++i) {
        Vec3 at;
        phys::Quat turn;
        vehicle->WheelPose(i, &at, &turn);
        float* m = &robot->m_mWheels[i].m[0][0];
        PoseMatrix(turn, at, m);
        robot->m_bWheelContact[i] = 0;
        // Only the player's wheels are fitted to the terrain and leave tracks; for other robots
        // the simulated pose stands.
        if (!player) {
            robot->m_pLastTyreTrack[i] = nullptr;
            continue;
        }
        const float ground = GetTerrainHeight(at.x, at.z);
        const float clearance = WheelGroundClearance(kind);
        // A wheel whose centre is within the clearance of the terrain, above or below, counts as
        // touching and is drawn resting on it. For kind 5 over ground at 10, a centre at 10.9 is
        // raised to 11.2, while one at 11.3 stays put without contact.
        if (std::fabs(at.y - ground) < clearance) {
            m[13] = ground + clearance;
            robot->m_bWheelContact[i] = 1;
            if (layTracks)
                robot->m_pLastTyreTrack[i] =
                    AddTyreTrack(robot->m_pLastTyreTrack[i], at.x, ground + TYRE_TRACK_LIFT, at.z);
        } else if (layTracks) {
            // Ends the strip, so the next mark after a jump isn't joined to the one before it.
            // Between laying frames the last mark is kept.
            robot->m_pLastTyreTrack[i] = nullptr;
        }
    }
    const phys::Body* chassis = vehicle->Chassis();
    const Vec3 at = chassis->Position();
    // The body matrix gets a zero position and so holds rotation alone; the place goes into
    // m_vPosition.
    PoseMatrix(chassis->Rotation(), Vec3{}, &robot->m_mBody.m[0][0]);
    robot->m_Parts[ROBOT_SLOT_CHASSIS].m_mLocal = robot->m_mBody;
    robot->m_vPosition = at;
    robot->m_bPhysicsPosed = 1;
    robot->m_fSpeed = vehicle->SpeedMph();
    robot->m_fEngine = vehicle->Rpm();
    robot->m_iGear = static_cast<uint8_t>(vehicle->Gear());
    robot->m_bPhysicsByte = 5;
    world->UnmarkForRead();
}
