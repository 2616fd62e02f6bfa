// A set of general physics helpers on the kit: vehicle demonstration helpers
// (driving from key flags, the wheels' display poses, a chassis shape), shape
// and body makers (cylinders, wavy meshes, box corners, preset hulls, ground
// boxes and box stacks), a shape's display outline, world snapshots on streams
// and a random point in a box. Nothing in the game calls them; they serve tools
// and tests that build worlds by hand. The ".tk" text files are
// physics/tk_files.h; the snapshot format is platform/physkit/snapshot.h.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "platform/physkit/body.h"
#include "platform/physkit/shape.h"
#include "platform/physkit/vehicle.h"
#include "platform/physkit/world.h"

// Key and pad flags of SteerFromKeys.
enum SteerFlags : uint32_t {
    STEER_LEFT = 1u << 0,
    STEER_RIGHT = 1u << 1,
    STEER_ACCELERATE = 1u << 2,
    STEER_BRAKE = 1u << 3,
    STEER_HAND_BRAKE = 1u << 4,
    STEER_REVERSE = 1u << 5,
};
constexpr float STEER_ACCELERATION_STEP = 0.1f;

// The driver's analog input as the keys have moved it.
struct DriverInputStatus {
    float steering;      // -1 (left) .. 1 (right)
    float acceleration;  // -1 .. 1
    bool handBrake;
    bool reverse;
};

// Adds the vehicle to the world when `active` and it is in no world; takes it
// out when not `active` and it is in one. True when something changed.
bool SetActionActive(phys::World* world, phys::Vehicle* vehicle, bool active);
// Steering follows the left and right flags; acceleration moves 0.1 a call
// towards 1 with accelerate, towards -1 with brake, and back to 0 with neither;
// both stay within -1 .. 1. The status goes to the vehicle when one is given.
void SteerFromKeys(phys::Vehicle* vehicle, uint32_t flags, DriverInputStatus* status);

// Where each wheel is drawn.
struct WheelDisplay {
    Vec3 position;
    phys::Quat rotation;
};
// The vehicle's wheel poses into `wheels` (up to `count`); returns how many.
int SyncDisplayWheels(const phys::Vehicle* vehicle, WheelDisplay* wheels, int count);

// A car body's hull of fixed points, convex radius 0.1.
phys::Shape* CreateCarChassisShape();
// A ten-sided prism round z: ten angles at -width/2 and +width/2.
phys::Shape* CreateCylinderShape(float radius, float width);
// A count x count grid of vertices (spacing `scale`) whose heights follow a sine
// along x and a cosine along z, 0.3 high; mesh radius 0.05.
phys::Shape* CreateWavyMeshShape(int count, float scale);
// The hull of the eight corners of a box of the half extents, moved by `adjustment`.
phys::Shape* CreateBoxCornerShape(const Vec3& halfExtents, const Vec3& adjustment);
// A dynamic body on the hull of the points whose coordinates are -1, 0 or 1,
// scaled by `size`.
phys::Body* CreatePresetConvexBody(float size, float mass, const Vec3& position);
// A body on `shape` at `position`, unturned: dynamic with a mass above 0, fixed otherwise.
phys::Body* CreateBodyOnShape(phys::Shape* shape, float mass, const Vec3& position);
// A fixed box (convex radius 0) of the given size added to the world (the
// caller keeps the returned reference). The world makers take the write mark.
phys::Body* CreateGroundBox(phys::World* world, const Vec3& size, const Vec3& position);
// A pyramid of `rows` rows of dynamic boxes (convex radius 0.01, mass 10) of
// the given size, the bottom row centred on `base`; returns the boxes added.
int CreateBoxStack(phys::World* world, const Vec3& boxSize, int rows, const Vec3& base);

// The shape's display outline, standing at the origin unturned: line segments
// as pairs of points appended to `lines`. A world and a body made for it are
// released again. Returns the segments added (0 when the shape is refused).
int BuildShapeDisplay(phys::Shape* shape, std::vector<Vec3>* lines);

// Writes the world to the stream as a snapshot; false after a logged reason.
bool SaveWorldSnapshot(std::ostream& out, phys::World* world);
// A new world (the caller's reference) from a snapshot on the stream, its
// vehicles made again on their chassis; null after a logged reason.
phys::World* LoadWorldSnapshot(std::istream& in);

// A point with each coordinate uniform in -0.5 .. 0.5 from `random` (a 32-bit
// generator's next value each), normalised and scaled by the half extents.
Vec3 RandomPointInBox(uint32_t (*random)(void* state), void* state, const Vec3& halfExtents);

// The rotation of a 3 x 3 matrix given by its rows (row vectors: a point times the matrix).
phys::Quat QuatFromRows(const float rows[3][3]);
