/*
 * Makes shapes, bodies and small scenes on the physics kit, steers a vehicle from key flags and
 * turns a matrix into a quaternion. The shape makers generate points and hand them to the kit as a
 * hull or a mesh; the body makers wrap a shape in a body and, where they made the shape
 * themselves, release it afterwards. Code that adds or removes bodies or vehicles takes the
 * world's write mark itself. No state is kept between calls: the driver's input, for one, lives in
 * a structure the caller owns.
 */
#include "physics/physics_utilities.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physkit/snapshot.h"

namespace {

constexpr float TWO_PI = 6.2831853f;
constexpr int CYLINDER_SIDES = 10;
constexpr float CHASSIS_CONVEX_RADIUS = 0.1f;
constexpr float WAVE_HEIGHT = 0.3f;
constexpr float WAVY_MESH_RADIUS = 0.05f;
constexpr float STACK_CONVEX_RADIUS = 0.01f;
constexpr float STACK_BOX_MASS = 10.0f;

// Half a car: a low, long box with a cabin on top, mirrored across x.
constexpr float CHASSIS_POINTS[][3] = {
    {1.75f, -0.25f, 1.0f}, {1.75f, -0.25f, -1.0f}, {1.75f, 0.15f, 1.0f},  {1.75f, 0.15f, -1.0f},
    {-1.9f, -0.25f, 1.0f}, {-1.9f, -0.25f, -1.0f}, {-1.9f, 0.15f, 1.0f},  {-1.9f, 0.15f, -1.0f},
    {0.7f, 0.7f, 1.1f},    {0.7f, 0.7f, -1.1f},    {-1.2f, 0.7f, 1.1f},   {-1.2f, 0.7f, -1.1f},
    {1.2f, 0.15f, 1.2f},   {1.2f, 0.15f, -1.2f},   {-1.75f, 0.15f, 1.2f}, {-1.75f, 0.15f, -1.2f},
};

phys::Shape* Hull(const std::vector<Vec3>& points, float radius) {
    return phys::CreateConvexHullShape(points.data(), int(points.size()), radius);
}

}  // namespace

bool SetActionActive(phys::World* world, phys::Vehicle* vehicle, bool active) {
    if (!world || !vehicle) return false;
    phys::World* in = vehicle->GetWorld();
    // Nothing to do when the vehicle is already in the wanted state. A vehicle active in another
    // world stays there; it is not moved to this one.
    if (active == (in != nullptr)) return false;
    // Removal acts on the world that holds the vehicle, which need not be the one passed in.
    phys::World* changed = active ? world : in;
    changed->MarkForWrite();
    const bool done = active ? changed->AddVehicle(vehicle) : changed->RemoveVehicle(vehicle);
    changed->UnmarkForWrite();
    return done;
}

void SteerFromKeys(phys::Vehicle* vehicle, uint32_t flags, DriverInputStatus* status) {
    // Left and right together cancel out to 0.
    float steering = 0.0f;
    if (flags & STEER_LEFT) steering -= 1.0f;
    if (flags & STEER_RIGHT) steering += 1.0f;
    float a = status->acceleration;
    // Accelerate wins when the brake flag is set as well.
    if (flags & STEER_ACCELERATE) {
        a += STEER_ACCELERATION_STEP;
    } else if (flags & STEER_BRAKE) {
        a -= STEER_ACCELERATION_STEP;
    } else if (a > 0.0f) {
        // The limit at 0 stops the return from overshooting: 0.05 goes to 0, not to -0.05.
        a = std::max(0.0f, a - STEER_ACCELERATION_STEP);
    } else {
        a = std::min(0.0f, a + STEER_ACCELERATION_STEP);
    }
    status->steering = std::clamp(steering, -1.0f, 1.0f);
    status->acceleration = std::clamp(a, -1.0f, 1.0f);
    status->handBrake = (flags & STEER_HAND_BRAKE) != 0;
    status->reverse = (flags & STEER_REVERSE) != 0;
    // The status has been updated by now, so it can be driven without a vehicle.
    if (!vehicle) return;
    phys::World* world = vehicle->GetWorld();
    // A vehicle outside any world has no mark to take but still receives the input.
    if (world) world->MarkForWrite();
    vehicle->SetDriverInput(status->steering, status->acceleration, status->handBrake, status->reverse);
    if (world) world->UnmarkForWrite();
}

int SyncDisplayWheels(const phys::Vehicle* vehicle, WheelDisplay* wheels, int count) {
    if (!vehicle) return 0;
    // A negative count gives no loop turns and a result of 0.
    const int n = std::min(count, vehicle->WheelCount());
    int placed = 0;
    for (int i = 0; i < n; ++i)
        if (vehicle->WheelPose(i, &wheels[i].position, &wheels[i].rotation)) ++placed;
    // Each pose stays at its wheel's index. If wheel 1 of 4 has no pose, the result is 3 although
    // index 3 was written.
    return placed;
}

phys::Shape* CreateCarChassisShape() {
    std::vector<Vec3> points;
    for (const auto& p : CHASSIS_POINTS) points.push_back(Vec3{p[0], p[1], p[2]});
    return Hull(points, CHASSIS_CONVEX_RADIUS);
}

phys::Shape* CreateCylinderShape(float radius, float width) {
    std::vector<Vec3> points;
    for (int i = 0; i < CYLINDER_SIDES; ++i) {
        // The angles are 36 degrees apart. The points lie on the radius, so the middle of each
        // flat side is at only about 0.95 of it.
        const float angle = TWO_PI * float(i) / float(CYLINDER_SIDES);
        for (float z : {-width * 0.5f, width * 0.5f})
            points.push_back(Vec3{std::cos(angle) * radius, std::sin(angle) * radius, z});
    }
    return Hull(points, 0.0f);
}

phys::Shape* CreateWavyMeshShape(int count, float scale) {
    // A single row or column of vertices encloses no cell and so no triangle.
    if (count < 2) return nullptr;
    std::vector<Vec3> vertices;
    std::vector<int32_t> indices;
    // Vertex (i, j) gets index i * count + j, which the triangle loop below relies on. The two
    // waves add up, so heights stay within 0.6 * scale of zero.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            vertices.push_back(Vec3{float(i) * scale, (std::sin(float(i)) + std::cos(float(j))) * WAVE_HEIGHT * scale,
                                    float(j) * scale});
    for (int i = 0; i + 1 < count; ++i)
        for (int j = 0; j + 1 < count; ++j) {
            // The corners of one grid cell. With count 3, cell (1, 0) has a = 3, b = 4, c = 6 and
            // d = 7, giving triangles 3, 6, 4 and 4, 6, 7, both wound the same way.
            const int32_t a = i * count + j, b = a + 1, c = a + count, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return phys::CreateTriangleMeshShape(vertices.data(), int(vertices.size()), indices.data(), int(indices.size() / 3),
                                         WAVY_MESH_RADIUS);
}

phys::Shape* CreateBoxCornerShape(const Vec3& halfExtents, const Vec3& adjustment) {
    std::vector<Vec3> points;
    // Bits 0, 1 and 2 of the number choose the sign of x, y and z: corner 5 is +x, -y, +z.
    for (int corner = 0; corner < 8; ++corner)
        points.push_back(Vec3{(corner & 1 ? 1.0f : -1.0f) * halfExtents.x + adjustment.x,
                              (corner & 2 ? 1.0f : -1.0f) * halfExtents.y + adjustment.y,
                              (corner & 4 ? 1.0f : -1.0f) * halfExtents.z + adjustment.z});
    return Hull(points, 0.0f);
}

// The caller's reference to the shape is not consumed; the makers below release theirs after this
// call, whether or not a body was made.
phys::Body* CreateBodyOnShape(phys::Shape* shape, float mass, const Vec3& position) {
    if (!shape) return nullptr;
    phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = mass > 0.0f ? phys::MotionType::BoxInertia : phys::MotionType::Fixed;
    desc.mass = mass;
    desc.position = position;
    return phys::CreateBody(desc);
}

phys::Body* CreatePresetConvexBody(float size, float mass, const Vec3& position) {
    std::vector<Vec3> points;
    // Gives 27 points, of which only the eight with no zero coordinate are hull corners. The size
    // is a half extent: 0.5 makes a cube of side 1.
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) points.push_back(Vec3{float(x) * size, float(y) * size, float(z) * size});
    phys::Shape* shape = Hull(points, 0.0f);
    phys::Body* body = CreateBodyOnShape(shape, mass, position);
    if (shape) shape->RemoveReference();
    return body;
}

phys::Body* CreateGroundBox(phys::World* world, const Vec3& size, const Vec3& position) {
    // The kit takes half extents, while the size given here is the full one.
    phys::Shape* shape = phys::CreateBoxShape(Vec3{size.x * 0.5f, size.y * 0.5f, size.z * 0.5f}, 0.0f);
    phys::Body* body = CreateBodyOnShape(shape, 0.0f, position);
    if (shape) shape->RemoveReference();
    // Without a world the body is still made and returned, outside any world.
    if (body && world) {
        world->MarkForWrite();
        world->AddBody(body);
        world->UnmarkForWrite();
    }
    return body;
}

int CreateBoxStack(phys::World* world, const Vec3& boxSize, int rows, const Vec3& base) {
    if (!world || rows <= 0) return 0;
    phys::Shape* shape =
        phys::CreateBoxShape(Vec3{boxSize.x * 0.5f, boxSize.y * 0.5f, boxSize.z * 0.5f}, STACK_CONVEX_RADIUS);
    if (!shape) return 0;
    int added = 0;
    // One write mark covers the whole stack, and all boxes share one shape.
    world->MarkForWrite();
    for (int row = 0; row < rows; ++row) {
        const int boxes = rows - row;
        for (int i = 0; i < boxes; ++i) {
            // Rows are centred on base.x, and base.y is the underside of the bottom row. With 3
            // rows, row 1 has two boxes at -0.5 and +0.5 box widths, 1.5 box heights up.
            const Vec3 at{base.x + (float(i) - float(boxes - 1) * 0.5f) * boxSize.x,
                          base.y + (float(row) + 0.5f) * boxSize.y, base.z};
            phys::Body* body = CreateBodyOnShape(shape, STACK_BOX_MASS, at);
            // A refused box leaves a gap; the rest of the stack is still built.
            if (!body) continue;
            if (world->AddBody(body)) ++added;
            body->RemoveReference();
        }
    }
    world->UnmarkForWrite();
    shape->RemoveReference();
    return added;
}

int BuildShapeDisplay(phys::Shape* shape, std::vector<Vec3>* lines) {
    // Each step depends on the one before: no shape means no body, no body means no world, and
    // then the result is 0.
    phys::Body* body = shape ? CreateBodyOnShape(shape, 0.0f, Vec3{}) : nullptr;
    phys::World* world = body ? phys::CreateWorld(phys::WorldDesc{}) : nullptr;
    const size_t before = lines->size();
    if (world) {
        world->MarkForWrite();
        world->AddBody(body);
        // The callback captures nothing, so the list reaches it through the user pointer.
        world->DrawBodyDebugLines(
            body, 0xFFFFFFFFu,
            [](void* user, const Vec3& from, const Vec3& to, uint32_t) {
                static_cast<std::vector<Vec3>*>(user)->push_back(from);
                static_cast<std::vector<Vec3>*>(user)->push_back(to);
            },
            lines);
        world->UnmarkForWrite();
        world->RemoveReference();
    }
    if (body) body->RemoveReference();
    // Two points make a segment, and lines already in the list are not counted: 24 new points
    // return 12.
    return int((lines->size() - before) / 2);
}

bool SaveWorldSnapshot(std::ostream& out, phys::World* world) { return phys::SaveSnapshot(world, out); }

phys::World* LoadWorldSnapshot(std::istream& in) { return phys::LoadSnapshot(in); }

Vec3 RandomPointInBox(uint32_t (*random)(void* state), void* state, const Vec3& halfExtents) {
    float c[3];
    // Maps 0 to -0.5 and the largest 32-bit value to 0.5.
    for (float& v : c) v = float(random(state)) / 4294967295.0f - 0.5f;
    const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Dividing by the length puts the point on a unit sphere, so the result lies on the ellipsoid
    // that touches the box faces: (0.3, 0, 0.4) becomes (0.6, 0, 0.8) before scaling. Three exact
    // zeros would divide by zero and stay at the centre instead.
    if (length > 0.0f)
        for (float& v : c) v /= length;
    return Vec3{c[0] * halfExtents.x, c[1] * halfExtents.y, c[2] * halfExtents.z};
}

phys::Quat QuatFromRows(const float rows[3][3]) {
    // The column-vector matrix is the transpose of the rows.
    auto r = [&](int i, int j) { return rows[j][i]; };
    phys::Quat q;
    const float trace = r(0, 0) + r(1, 1) + r(2, 2);
    // Each branch takes the root for a component that is clearly not zero, because the other three
    // are divided by it. Here s is 4w: the identity has trace 3, so s = 4 and w = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (r(2, 1) - r(1, 2)) / s;
        q.y = (r(0, 2) - r(2, 0)) / s;
        q.z = (r(1, 0) - r(0, 1)) / s;
    } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
        // Here s is 4x. A half turn about x has the diagonal 1, -1, -1 and trace -1, which gives s
        // = 4, x = 1 and w = 0.
        const float s = std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0f;
        q.w = (r(2, 1) - r(1, 2)) / s;
        q.x = 0.25f * s;
        q.y = (r(0, 1) + r(1, 0)) / s;
        q.z = (r(0, 2) + r(2, 0)) / s;
    } else if (r(1, 1) > r(2, 2)) {
        const float s = std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0f;
        q.w = (r(0, 2) - r(2, 0)) / s;
        q.x = (r(0, 1) + r(1, 0)) / s;
        q.y = 0.25f * s;
        q.z = (r(1, 2) + r(2, 1)) / s;
    } else {
        const float s = std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0f;
        q.w = (r(1, 0) - r(0, 1)) / s;
        q.x = (r(0, 2) + r(2, 0)) / s;
        q.y = (r(1, 2) + r(2, 1)) / s;
        q.z = 0.25f * s;
    }
    // Evens out rows that are not exactly of unit length or at right angles. A zero or NaN length
    // fails the test and gives the default quaternion.
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n > 0.0f) {
        q.x /= n;
        q.y /= n;
        q.z /= n;
        q.w /= n;
    } else {
        q = phys::Quat{};
    }
    return q;
}
