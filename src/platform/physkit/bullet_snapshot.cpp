// World snapshots of the Bullet backend: the writer walks the world in the order
// Bullet steps its objects, the reader checks every count, index and number
// before it makes anything, and makes the kit objects through their own Create*
// functions, so their own checks apply too.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "platform/physkit/bullet_objects.h"
#include "platform/physkit/messages.h"
#include "platform/physkit/snapshot.h"

namespace phys {

namespace {

// Saves a Bullet world as one block of bytes and builds a new world from such a block.
// SaveSnapshot writes the settings, then a shape table, then bodies, systems and phantoms, then
// vehicles; ReadWorld takes them back in that order, because later parts name earlier ones by
// index. The functions that write and read one kind of item must handle the same fields in the
// same order, so a change to one needs the same change to the other and a new version number.
// Reader keeps the first fault and yields zeros from then on, and a faulty load returns null.
constexpr char MAGIC[4] = {'B', 'X', 'W', 'S'};
// Loading compares this for equality, so raising it makes every older snapshot unreadable.
constexpr uint32_t VERSION = 1;
// Every number read must be finite and no larger than this: places, speeds,
// masses and engine figures all stay far below it.
constexpr float MAX_VALUE = 1e7f;
// The counts that follow are checked against these limits before memory is set aside for the
// items.
constexpr uint32_t MAX_HULL_POINTS = 1u << 16;
// Caps the vertices and the triangles of a mesh, and also the total samples of a height field:
// 4194304, or 2048 x 2048.
constexpr uint32_t MAX_MESH_ITEMS = 1u << 22;
// The same side limit as in CreateHeightFieldShape.
constexpr int MAX_FIELD_SIDE = 65536;
// One of these tags stands before each object, and ReadWorld chooses the reading function by it.
constexpr uint8_t OBJECT_BODY = 'B', OBJECT_SYSTEM = 'S', OBJECT_PHANTOM = 'P';

// Holds one reference to a kit object until the end of the scope.
template <typename T>
struct Hold {
    T* object = nullptr;
    explicit Hold(T* o = nullptr) : object(o) {}
    ~Hold() {
        if (object) object->RemoveReference();
    }
    // A copy would release the same reference twice.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // A growing vector of holds moves its elements. The source is emptied so that its destructor
    // releases nothing.
    Hold(Hold&& other) noexcept : object(other.object) { other.object = nullptr; }
    // Hands the reference over to the caller, who must release it from then on.
    T* Release() {
        T* o = object;
        object = nullptr;
        return o;
    }
};

class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U32(uint32_t v) {
        // Writes the low byte first on every machine: 0x0102 becomes 02 01 00 00. Reader::U32 puts
        // the bytes together in the same order.
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void F(float v) {
        uint32_t bits;
        // The bits are copied, not converted, so a float comes back exactly. A NaN or infinity
        // would also be written, but Reader::F refuses it.
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void V(const Vec3& v) {
        F(v.x);
        F(v.y);
        F(v.z);
    }
    void V(const btVector3& v) {
        F(v.x());
        F(v.y());
        F(v.z());
    }
    // The frame's basis row by row, then its origin: exact, unlike a quaternion.
    void Frame(const btTransform& t) {
        for (int row = 0; row < 3; ++row) V(t.getBasis()[row]);
        V(t.getOrigin());
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Faults are sticky, so callers can read a whole run of fields and ask once at the end. They
    // must ask before they use a value for something that a zero would break.
    bool Ok() const { return !m_why; }
    const char* Why() const { return m_why; }
    size_t At() const { return m_at; }
    bool AtEnd() const { return m_at == m_size; }
    // Notes the first fault; every later read then fails.
    bool Fail(const char* why) {
        if (!m_why) m_why = why;
        return false;
    }

    bool Take(void* out, size_t n) {
        if (m_why) return false;
        // The position never passes the size, so the difference cannot wrap. Nothing is copied
        // when too few bytes are left, and the caller's zeroed buffer stays as it was.
        if (m_size - m_at < n) return Fail("the snapshot ends early");
        std::memcpy(out, m_data + m_at, n);
        m_at += n;
        return true;
    }
    uint8_t U8() {
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    uint32_t U32() {
        uint8_t b[4] = {};
        Take(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    uint64_t U64() {
        // The low half is read in a statement of its own, because the operands of | may be
        // evaluated in either order.
        const uint64_t low = U32();
        return low | static_cast<uint64_t>(U32()) << 32;
    }
    bool Flag() {
        const uint8_t v = U8();
        if (v > 1) Fail("a yes-or-no byte is neither 0 nor 1");
        return v == 1;
    }
    float F() {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        // After a fault the bits are 0, which passes this test, so the earlier reason is kept.
        if (!std::isfinite(v) || std::fabs(v) > MAX_VALUE) {
            Fail("a number is not finite or out of range");
            return 0.0f;
        }
        return v;
    }
    Vec3 V() {
        Vec3 v;
        // Separate statements fix the order of the reads as x, y, z.
        v.x = F();
        v.y = F();
        v.z = F();
        return v;
    }
    btVector3 BV() { return ToBullet(V()); }
    // A frame whose basis must be a rotation.
    btTransform Frame() {
        btMatrix3x3 basis;
        for (int row = 0; row < 3; ++row) basis[row] = BV();
        const btVector3 origin = BV();
        // For a rotation the basis times its transpose is the identity. Each of the nine entries
        // may be off by 0.001, which leaves room for rounding in a saved frame.
        const btMatrix3x3 square = basis * basis.transpose();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (std::fabs(square[r][c] - (r == c ? 1.0f : 0.0f)) > 1e-3f) {
                    Fail("a frame is not a rotation");
                    return btTransform::getIdentity();
                }
            }
        }
        // A mirrored basis passes the test above too, since its rows are still unit length and at
        // right angles. Only the sign of the determinant tells it apart.
        if (basis.determinant() < 0) {
            Fail("a frame is mirrored");
            return btTransform::getIdentity();
        }
        return btTransform(basis, origin);
    }
    // A count of items of at least `itemBytes` each: no more than `limit` and no
    // more than the rest of the snapshot can hold.
    uint32_t Count(size_t itemBytes, uint32_t limit) {
        const uint32_t n = U32();
        if (m_why) return 0;
        // Dividing what is left avoids the overflow that n * itemBytes could have. With 100 bytes
        // left and 12 bytes an item, 8 is accepted and 9 is not. This keeps a damaged count from
        // asking for a huge allocation.
        if (n > limit || n > (m_size - m_at) / itemBytes) {
            Fail("a count is larger than the snapshot can hold");
            return 0;
        }
        return n;
    }
    // An index below `count`.
    uint32_t Index(uint32_t count) {
        const uint32_t i = U32();
        if (Ok() && i >= count) Fail("an index points past its table");
        // Returns 0 on a fault, which is still past the end of an empty table. Callers that index
        // straight away must test for an empty table first.
        return Ok() ? i : 0;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    const char* m_why = nullptr;
};

// ---------------------------------------------------------------- writing

void WriteShape(Writer& w, const BulletShape* shape, const std::unordered_map<const Shape*, uint32_t>& shapeIndex) {
    // The kind byte tells ReadShape which fields follow.
    w.U8(static_cast<uint8_t>(shape->m_kind));
    switch (shape->m_kind) {
        case ShapeKind::Box:
            // These are the sizes the caller gave. Bullet's own extents already include the
            // radius, and reading them back would add it a second time.
            w.V(shape->m_madeA);
            w.F(shape->m_madeRadius);
            break;
        case ShapeKind::Sphere:
            w.F(static_cast<const btSphereShape*>(shape->Collision())->getRadius());
            break;
        case ShapeKind::Capsule:
            w.V(shape->m_madeA);
            w.V(shape->m_madeB);
            w.F(shape->m_madeRadius);
            break;
        case ShapeKind::ConvexHull: {
            const auto* hull = static_cast<const btConvexHullShape*>(shape->Collision());
            // These are the points left after optimising, so the count can be below what the hull
            // was first made from.
            w.U32(static_cast<uint32_t>(hull->getNumPoints()));
            for (int i = 0; i < hull->getNumPoints(); ++i) w.V(hull->getUnscaledPoints()[i]);
            w.F(hull->getMargin());
            break;
        }
        case ShapeKind::TriangleMesh:
            // The number of vertices must come before the indices, because the reader checks each
            // index against it.
            w.U32(static_cast<uint32_t>(shape->m_vertices.size()));
            for (const btVector3& v : shape->m_vertices) w.V(v);
            w.U32(static_cast<uint32_t>(shape->m_indices.size() / 3));
            for (int32_t i : shape->m_indices) w.U32(static_cast<uint32_t>(i));
            w.F(shape->Collision()->getMargin());
            break;
        case ShapeKind::ScaledMesh:
            // The base mesh must already have its place in the table; at() throws if it has none.
            // SaveSnapshot adds the base before the scaled mesh.
            w.U32(shapeIndex.at(shape->m_base));
            w.V(shape->Collision()->getLocalScaling());
            break;
        case ShapeKind::HeightField: {
            // The heights as the field holds them (already scaled, edges closed):
            // read back with a height scale of 1 they make the same field.
            const int nx = shape->m_madeColumns, nz = shape->m_madeRows;
            w.U32(static_cast<uint32_t>(nx));
            w.U32(static_cast<uint32_t>(nz));
            w.F(shape->m_madeA.x);
            w.F(shape->m_madeA.z);
            for (int x = 0; x < nx; ++x) {
                // The stored rows are nx + 1 long because of the closing column, so that is the
                // stride. The closing row and column are not written, as CreateHeightFieldShape
                // makes them again. The order is z fastest, as that function expects its samples.
                for (int z = 0; z < nz; ++z) w.F(shape->m_heights[static_cast<size_t>(z) * (nx + 1) + x]);
            }
            break;
        }
    }
}

void WriteBody(Writer& w, const BulletBody* body, const std::unordered_map<const Shape*, uint32_t>& shapeIndex) {
    const btRigidBody& rigid = *body->Rigid();
    w.U32(shapeIndex.at(body->GetShape()));
    w.U8(static_cast<uint8_t>(body->Motion()));
    // Mass() gives 0 for a fixed body, whatever mass it was described with.
    w.F(body->Mass());
    w.F(body->Friction());
    w.F(body->Restitution());
    w.F(body->LinearDamping());
    w.F(body->AngularDamping());
    w.V(body->CentreOfMass());
    w.U32(body->FilterInfo());
    w.U8(body->ContinuousCollision() ? 1 : 0);
    // This is Bullet's frame at the centre of mass, not the origin of the shape. The reader sets
    // it through the same Bullet body, so no offset is added or taken away on the way.
    w.Frame(rigid.getWorldTransform());
    w.V(rigid.getLinearVelocity());
    w.V(rigid.getAngularVelocity());
    // The sleep state and its timer are saved, so a body that was asleep or about to fall asleep
    // goes on from the same point.
    w.U8(static_cast<uint8_t>(rigid.getActivationState()));
    w.F(rigid.getDeactivationTime());
    // The count takes one byte. Each property after it takes 12: four for the key and eight for
    // the value.
    w.U8(static_cast<uint8_t>(body->PropertyCount()));
    for (int i = 0; i < body->PropertyCount(); ++i) {
        uint32_t key;
        uint64_t value;
        body->PropertyAt(i, &key, &value);
        w.U32(key);
        w.U64(value);
    }
}

void WriteJoint(Writer& w, const BulletSystem::JointRecord& joint) {
    w.U8(static_cast<uint8_t>(joint.kind));
    // The two numbers are places in the system's own body list, not in the world's.
    w.U32(static_cast<uint32_t>(joint.a));
    w.U32(static_cast<uint32_t>(joint.b));
    // These are the frames from when the joint was made, not where the bodies are now. The pivot
    // and axes below belong to that moment, and ReadJoint puts the bodies back there.
    w.Frame(joint.frameA);
    w.Frame(joint.frameB);
    switch (joint.kind) {
        case BulletSystem::JointKind::Ragdoll: {
            const RagdollJointDesc& d = joint.ragdoll;
            w.V(d.pivot);
            w.V(d.twistAxis);
            w.V(d.planeAxis);
            for (float f : {d.coneHalfAngle, d.planeMin, d.planeMax, d.twistMin, d.twistMax}) w.F(f);
            break;
        }
        case BulletSystem::JointKind::Hinge:
            w.V(joint.hinge.pivot);
            w.V(joint.hinge.axis);
            w.F(joint.hinge.minAngle);
            w.F(joint.hinge.maxAngle);
            break;
        case BulletSystem::JointKind::AngularLimit: {
            const AngularLimitJointDesc& d = joint.angular;
            w.V(d.pivot);
            w.V(d.twistAxis);
            w.V(d.planeAxis);
            w.V(d.minAngles);
            w.V(d.maxAngles);
            w.F(d.frictionTorque);
            break;
        }
    }
}

// Every number of a vehicle's description but its chassis, in one order for
// the writer and the reader.
template <typename Fn, typename Desc>
void VehicleNumbers(Desc& d, Fn&& f) {
    // All wheel slots are visited, used or not, so the block has the same size for every vehicle.
    // The order of these lists is the file layout: adding, removing or moving an entry changes the
    // format.
    for (int i = 0; i < MAX_VEHICLE_WHEELS; ++i) {
        auto& wheel = d.wheels[i];
        for (auto* v :
             {&wheel.radius, &wheel.friction, &wheel.torqueRatio, &wheel.maxBrakeTorque, &wheel.hardpoint.x,
              &wheel.hardpoint.y, &wheel.hardpoint.z, &wheel.suspensionLength, &wheel.springStrength, &wheel.damping})
            f(*v);
    }
    for (auto* v : {&d.deadZone,
                    &d.slopeChangePoint,
                    &d.initialSlope,
                    &d.maxSteeringAngle,
                    &d.maxSpeedFullSteering,
                    &d.maxTorque,
                    &d.minRpm,
                    &d.optimalRpm,
                    &d.maxRpm,
                    &d.resistanceAtMin,
                    &d.resistanceAtOptimal,
                    &d.resistanceAtMax,
                    &d.reverseRatio,
                    &d.primaryRatio,
                    &d.downshiftRpm,
                    &d.upshiftRpm,
                    &d.clutchDelay,
                    &d.airDensity,
                    &d.frontalArea,
                    &d.dragCoefficient,
                    &d.liftCoefficient,
                    &d.extraGravity.x,
                    &d.extraGravity.y,
                    &d.extraGravity.z,
                    &d.normalSpinDamping,
                    &d.collisionSpinDamping,
                    &d.collisionThreshold,
                    &d.torqueRollFactor,
                    &d.torquePitchFactor,
                    &d.torqueYawFactor,
                    &d.chassisUnitInertia.x,
                    &d.chassisUnitInertia.y,
                    &d.chassisUnitInertia.z,
                    &d.markedFriction})
        f(*v);
    // All gear slots are visited as well, whatever gearCount says.
    for (auto& ratio : d.gearRatios) f(ratio);
}

void WriteVehicle(Writer& w, BulletVehicle* vehicle, uint32_t chassis) {
    // A copy, because Desc() is const and VehicleNumbers is used here with the same non-const type
    // as in ReadVehicle.
    VehicleDesc desc = vehicle->Desc();
    w.U32(chassis);
    w.U32(static_cast<uint32_t>(desc.wheelCount));
    w.U32(static_cast<uint32_t>(desc.gearCount));
    for (int i = 0; i < MAX_VEHICLE_WHEELS; ++i) {
        // The flags are not floats, so they are written apart from VehicleNumbers, again for every
        // slot.
        w.U8(desc.wheels[i].handBrake ? 1 : 0);
        w.U8(desc.wheels[i].steers ? 1 : 0);
    }
    w.U8(desc.autoReverse ? 1 : 0);
    w.U32(desc.lowFrictionKey);
    // The writer's callback takes each number by value; the reader passes one that takes a
    // reference and fills it in.
    VehicleNumbers(desc, [&w](float v) { w.F(v); });
    const BulletVehicle::DriveState state = vehicle->GetDriveState();
    for (float v : {state.steering, state.acceleration, state.rpm, state.clutch}) w.F(v);
    for (bool b : {state.handBrake, state.reverse, state.backing}) w.U8(b ? 1 : 0);
    // The gear is saved as the drive train holds it, with reverse kept in the separate backing
    // flag.
    w.U32(static_cast<uint32_t>(state.gear));
    for (int i = 0; i < desc.wheelCount; ++i) {
        // Bullet lets a wheel's angle grow without end. It is kept as it is (the
        // axle's direction comes from it to the last bit); only an angle too large
        // to read back is taken down by whole turns.
        const float angle = state.wheelRotation[i];
        // The remainder lies between -pi and pi, so it passes the range check in Reader::F, and
        // the wheel points the same way.
        w.F(std::fabs(angle) < MAX_VALUE ? angle : std::remainder(angle, 2.0f * SIMD_PI));
        w.F(state.wheelSpin[i]);
    }
}

// ---------------------------------------------------------------- reading

Shape* ReadShape(Reader& r, const std::vector<Hold<Shape>>& made) {
    const uint8_t kind = r.U8();
    // The byte may match no kind at all. Such a value falls through the switch to the fault at the
    // end.
    switch (static_cast<ShapeKind>(kind)) {
        case ShapeKind::Box: {
            const Vec3 half = r.V();
            const float radius = r.F();
            // Nothing is made from zeros left by a failed read. A null result is turned into a
            // fault by ReadWorld, unless one is already noted.
            return r.Ok() ? CreateBoxShape(half, radius) : nullptr;
        }
        case ShapeKind::Sphere: {
            const float radius = r.F();
            return r.Ok() ? CreateSphereShape(radius) : nullptr;
        }
        case ShapeKind::Capsule: {
            const Vec3 a = r.V(), b = r.V();
            const float radius = r.F();
            return r.Ok() ? CreateCapsuleShape(a, b, radius) : nullptr;
        }
        case ShapeKind::ConvexHull: {
            // A point takes 12 bytes, three floats of four. A count of 0 gives an empty vector,
            // which CreateConvexHullShape refuses because it wants at least 4 points.
            std::vector<Vec3> points(r.Count(12, MAX_HULL_POINTS));
            for (Vec3& p : points) p = r.V();
            const float radius = r.F();
            return r.Ok() ? CreateConvexHullShape(points.data(), static_cast<int>(points.size()), radius) : nullptr;
        }
        case ShapeKind::TriangleMesh: {
            std::vector<Vec3> vertices(r.Count(12, MAX_MESH_ITEMS));
            for (Vec3& v : vertices) v = r.V();
            // One item is a triangle of three 4-byte indices. The count is widened before it is
            // multiplied by 3.
            std::vector<int32_t> indices(static_cast<size_t>(r.Count(12, MAX_MESH_ITEMS)) * 3);
            // Each index is checked against the vertices just read, so an index can already fail
            // here and not first in CreateTriangleMeshShape.
            for (int32_t& i : indices) i = static_cast<int32_t>(r.Index(static_cast<uint32_t>(vertices.size())));
            const float radius = r.F();
            return r.Ok() ? CreateTriangleMeshShape(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                                    static_cast<int>(indices.size() / 3), radius)
                          : nullptr;
        }
        case ShapeKind::ScaledMesh: {
            // The table holds the shapes read so far, so a scaled mesh can only stand on an
            // earlier one and no cycle can form. An empty table gives null, as there is no element
            // 0 to fall back on.
            Shape* base = made.empty() ? nullptr : made[r.Index(static_cast<uint32_t>(made.size()))].object;
            const Vec3 scale = r.V();
            return r.Ok() ? CreateScaledMeshShape(base, scale) : nullptr;
        }
        case ShapeKind::HeightField: {
            // The sides are plain numbers and not item counts, so their limits are tested by hand
            // below.
            const uint32_t nx = r.U32(), nz = r.U32();
            HeightFieldDesc desc;
            // No height scale is stored, because the saved samples already have it in them.
            desc.scale.x = r.F();
            desc.scale.z = r.F();
            if (!r.Ok() || nx > MAX_FIELD_SIDE || nz > MAX_FIELD_SIDE) {
                r.Fail("a height field is larger than the snapshot can hold");
                return nullptr;
            }
            // Widened first: two sides of 65536 each pass the test above, but their product needs
            // 33 bits.
            const size_t count = static_cast<size_t>(nx) * nz;
            // Too many samples leave the vector empty, and the size mismatch below then turns into
            // a fault. 2048 x 2048 is the largest square field that passes.
            std::vector<float> samples(count <= MAX_MESH_ITEMS ? count : 0);
            if (samples.size() != count) {
                r.Fail("a height field is larger than the snapshot can hold");
                return nullptr;
            }
            for (float& h : samples) h = r.F();
            desc.xResolution = static_cast<int>(nx);
            desc.zResolution = static_cast<int>(nz);
            // The description points into the local vector, which stays alive until the Create
            // function has copied the heights.
            desc.samples = samples.data();
            return r.Ok() ? CreateHeightFieldShape(desc) : nullptr;
        }
    }
    r.Fail("a shape of an unknown kind");
    return nullptr;
}

// A body's pose, speeds and sleep, given once it is in its world.
struct BodyState {
    // The frame is set while the body is read. The speeds and the sleep state wait for GiveState,
    // because joining a world resets the sleep.
    btTransform frame;
    btVector3 linear, angular;
    int activation;
    float deactivationTime;
};

Body* ReadBody(Reader& r, const std::vector<Hold<Shape>>& shapes, BodyState* state) {
    BodyDesc desc;
    // With an empty shape table there is no element 0 to look at, so the shape stays null and no
    // body is made.
    desc.shape = shapes.empty() ? nullptr : shapes[r.Index(static_cast<uint32_t>(shapes.size()))].object;
    const uint8_t motion = r.U8();
    // BoxInertia is the upper bound for the motion byte. A kind added after it needs this test
    // changed too.
    if (motion > static_cast<uint8_t>(MotionType::BoxInertia)) r.Fail("a body of an unknown motion");
    desc.motion = static_cast<MotionType>(motion);
    desc.mass = r.F();
    desc.friction = r.F();
    desc.restitution = r.F();
    desc.linearDamping = r.F();
    desc.angularDamping = r.F();
    desc.centreOfMass = r.V();
    desc.filterInfo = r.U32();
    desc.continuousCollision = r.Flag();
    state->frame = r.Frame();
    state->linear = r.BV();
    state->angular = r.BV();
    state->activation = r.U8();
    // Bullet numbers its sleep states from ACTIVE_TAG to DISABLE_SIMULATION. The value is forced
    // onto the body later without another check.
    if (state->activation < ACTIVE_TAG || state->activation > DISABLE_SIMULATION) {
        r.Fail("a body's sleep state is unknown");
    }
    state->deactivationTime = r.F();
    struct {
        uint32_t key;
        uint64_t value;
    } properties[8];
    const uint8_t propertyCount = r.U8();
    // Must come before the loop, which would otherwise write past the array. The fault also keeps
    // the loop from running at all.
    if (propertyCount > 8) r.Fail("a body has too many properties");
    for (int i = 0; r.Ok() && i < propertyCount; ++i) {
        properties[i].key = r.U32();
        properties[i].value = r.U64();
    }
    if (!r.Ok() || !desc.shape) {
        return nullptr;
    }
    Body* body = CreateBody(desc);
    if (!body) {
        r.Fail("a body the kit refused");
        return nullptr;
    }
    for (int i = 0; i < propertyCount; ++i) {
        // The body can take fewer properties than the array here, so SetProperty has the last word
        // on how many fit.
        if (!body->SetProperty(properties[i].key, properties[i].value)) {
            r.Fail("a body has too many properties");
            // The body has not been handed to the caller yet, so its reference is released here.
            // On success the caller takes it over.
            body->RemoveReference();
            return nullptr;
        }
    }
    // Bullet's body frame (at the centre of mass) exactly as saved; the inertia
    // in the world follows the frame.
    static_cast<BulletBody*>(body)->Rigid()->setCenterOfMassTransform(state->frame);
    return body;
}

// Speeds and sleep once the body is in the world (joining it resets the sleep).
void GiveState(Body* body, const BodyState& state) {
    btRigidBody& rigid = *static_cast<BulletBody*>(body)->Rigid();
    // A fixed body does not move, so its saved speeds are left out.
    if (body->Motion() != MotionType::Fixed) {
        rigid.setLinearVelocity(state.linear);
        rigid.setAngularVelocity(state.angular);
    }
    // The forced form is needed because setActivationState leaves a body alone once its
    // deactivation or simulation is disabled.
    rigid.forceActivationState(state.activation);
    rigid.setDeactivationTime(state.deactivationTime);
}

bool ReadJoint(Reader& r, BulletSystem* system) {
    const uint8_t kind = r.U8();
    const uint32_t count = static_cast<uint32_t>(system->BodyCount());
    // Two declarators in one statement are evaluated from left to right, so a is read before b.
    // The same holds for the two frames below.
    const int a = static_cast<int>(r.Index(count)), b = static_cast<int>(r.Index(count));
    const btTransform frameA = r.Frame(), frameB = r.Frame();
    RagdollJointDesc ragdoll;
    HingeJointDesc hinge;
    AngularLimitJointDesc angular;
    switch (static_cast<BulletSystem::JointKind>(kind)) {
        case BulletSystem::JointKind::Ragdoll:
            ragdoll.pivot = r.V();
            ragdoll.twistAxis = r.V();
            ragdoll.planeAxis = r.V();
            for (float* f :
                 {&ragdoll.coneHalfAngle, &ragdoll.planeMin, &ragdoll.planeMax, &ragdoll.twistMin, &ragdoll.twistMax})
                *f = r.F();
            break;
        case BulletSystem::JointKind::Hinge:
            hinge.pivot = r.V();
            hinge.axis = r.V();
            hinge.minAngle = r.F();
            hinge.maxAngle = r.F();
            break;
        case BulletSystem::JointKind::AngularLimit:
            angular.pivot = r.V();
            angular.twistAxis = r.V();
            angular.planeAxis = r.V();
            angular.minAngles = r.V();
            angular.maxAngles = r.V();
            angular.frictionTorque = r.F();
            break;
        default:
            // After this default the second switch can only meet one of the three known kinds.
            return r.Fail("a joint of an unknown kind");
    }
    // Must come before the bodies are touched: a failed index reads as 0, and the system may have
    // no body 0.
    if (!r.Ok()) {
        return false;
    }
    // The joint is made with the bodies where they stood when it was first made,
    // so its frames come out as the original's.
    system->m_bodies[a]->Rigid()->setWorldTransform(frameA);
    // This leaves both bodies where the joint was made and not where they were saved. ReadSystem
    // moves them back once all joints are done.
    system->m_bodies[b]->Rigid()->setWorldTransform(frameB);
    bool made = false;
    switch (static_cast<BulletSystem::JointKind>(kind)) {
        case BulletSystem::JointKind::Ragdoll:
            made = system->AddRagdollJoint(a, b, ragdoll);
            break;
        case BulletSystem::JointKind::Hinge:
            made = system->AddHingeJoint(a, b, hinge);
            break;
        case BulletSystem::JointKind::AngularLimit:
            made = system->AddAngularLimitJoint(a, b, angular);
            break;
    }
    // Fail returns false, so the expression notes the reason and gives the result at once.
    return made || r.Fail("a joint the kit refused");
}

bool ReadSystem(Reader& r, BulletWorld* world, const std::vector<Hold<Shape>>& shapes) {
    Hold<BulletSystem> system(static_cast<BulletSystem*>(CreateSystem()));
    // A body takes at least 120 bytes, so 64 is a cautious lower bound that still ties the size of
    // the state list to the bytes left.
    const uint32_t bodyCount = r.Count(64, 1u << 16);
    std::vector<BodyState> states(bodyCount);
    for (BodyState& state : states) {
        // The hold drops the creating reference at the end of each turn.
        Hold<Body> body(ReadBody(r, shapes, &state));
        if (!body.object) {
            return false;
        }
        // Bodies join in the saved order, so states[i] goes with m_bodies[i] and the joints' body
        // numbers stay right.
        if (system.object->AddBody(body.object) < 0) {
            return r.Fail("a system body the kit refused");
        }
    }
    const float restDistance = r.F(), restSeconds = r.F();
    // A joint takes 105 bytes before the numbers of its kind, so 100 is a lower bound.
    const uint32_t jointCount = r.Count(100, 1u << 16);
    for (uint32_t i = 0; i < jointCount; ++i) {
        if (!ReadJoint(r, system.object)) {
            return false;
        }
    }
    if (!r.Ok()) {
        return false;
    }
    system.object->SetRestWhenStill(restDistance, restSeconds);
    // Undoes the moves made by ReadJoint. It must come after the last joint and before the system
    // joins the world, so that the bodies enter at their saved places.
    for (uint32_t i = 0; i < bodyCount; ++i) {
        system.object->m_bodies[i]->Rigid()->setCenterOfMassTransform(states[i].frame);
    }
    if (!world->AddSystem(system.object)) {
        return r.Fail("a system the world refused");
    }
    // Given after joining, because AddSystem would reset the sleep states.
    for (uint32_t i = 0; i < bodyCount; ++i) {
        GiveState(system.object->m_bodies[i], states[i]);
    }
    return true;
}

bool ReadVehicle(Reader& r, BulletWorld* world) {
    VehicleDesc desc;
    // The chassis must already be in the world, which is why vehicles are read after all the
    // objects.
    const uint32_t chassis = r.Index(static_cast<uint32_t>(world->BodyCount()));
    desc.chassis = world->GetBody(static_cast<int>(chassis));
    // The mask keeps the number between 0 and 255, so the cast cannot make it negative.
    desc.wheelCount = static_cast<int>(r.U32() & 0xFF);
    desc.gearCount = static_cast<int>(r.U32() & 0xFF);
    for (int i = 0; i < MAX_VEHICLE_WHEELS; ++i) {
        desc.wheels[i].handBrake = r.Flag();
        desc.wheels[i].steers = r.Flag();
    }
    desc.autoReverse = r.Flag();
    desc.lowFrictionKey = r.U32();
    VehicleNumbers(desc, [&r](float& v) { v = r.F(); });
    // Zeroed, because only the first wheelCount entries of the wheel arrays are filled below.
    BulletVehicle::DriveState state{};
    for (float* v : {&state.steering, &state.acceleration, &state.rpm, &state.clutch}) *v = r.F();
    for (bool* b : {&state.handBrake, &state.reverse, &state.backing}) *b = r.Flag();
    state.gear = static_cast<int>(r.U32() & 0xFF);
    // Guards the two fixed arrays that the loop below writes to.
    if (desc.wheelCount > MAX_VEHICLE_WHEELS) {
        return r.Fail("a vehicle has too many wheels");
    }
    for (int i = 0; i < desc.wheelCount; ++i) {
        state.wheelRotation[i] = r.F();
        state.wheelSpin[i] = r.F();
    }
    if (!r.Ok()) {
        return false;
    }
    // Bullet's files hold no vehicle: it is made again on its loaded chassis.
    Hold<Vehicle> vehicle(CreateVehicle(desc));
    if (!vehicle.object || !world->AddVehicle(vehicle.object)) {
        return r.Fail("a vehicle the kit refused");
    }
    // Comes last, so that the saved gear, engine speed and wheel angles go into a vehicle that has
    // already joined the world.
    static_cast<BulletVehicle*>(vehicle.object)->SetDriveState(state);
    return true;
}

World* ReadWorld(Reader& r) {
    char magic[4] = {};
    r.Take(magic, 4);
    if (r.Ok() && std::memcmp(magic, MAGIC, 4) != 0) {
        r.Fail("it is not a world snapshot");
        return nullptr;
    }
    if (r.Ok() && r.U32() != VERSION) {
        r.Fail("a snapshot version this game does not read");
        return nullptr;
    }
    WorldDesc desc;
    desc.gravity = r.V();
    desc.halfSize = r.F();
    desc.maxSubstep = r.F();
    desc.deactivation = r.Flag();
    // The mask limits the iterations to 65535.
    desc.solverIterations = static_cast<int>(r.U32() & 0xFFFF);
    if (!r.Ok()) {
        return nullptr;
    }
    // Until Release at the end, the hold owns the half-built world, so every early return drops
    // it.
    Hold<World> made(CreateWorld(desc));
    if (!made.object) {
        r.Fail("world settings the kit refused");
        return nullptr;
    }
    BulletWorld* world = static_cast<BulletWorld*>(made.object);
    // The kit reports changes to a world that has no write mark. There is no return between here
    // and UnmarkForWrite, so the two stay paired.
    world->MarkForWrite();
    // The holds keep the shapes alive while bodies are being made from them, and let go when the
    // function ends.
    std::vector<Hold<Shape>> shapes;
    // The smallest shape is a sphere, with 1 byte of kind and 4 of radius.
    const uint32_t shapeCount = r.Count(5, 1u << 20);
    for (uint32_t i = 0; r.Ok() && i < shapeCount; ++i) {
        Shape* shape = ReadShape(r, shapes);
        if (!shape) {
            r.Fail("a shape the kit refused");
        }
        // A shape's place in this table is the number that bodies and scaled meshes use for it. A
        // null may be added after a failure, but the loop then ends and nothing looks it up.
        shapes.emplace_back(shape);
    }
    // One byte, the tag, is the least that is certain here; each object then checks its own length
    // as it is read.
    const uint32_t objectCount = r.Count(1, 1u << 20);
    for (uint32_t i = 0; r.Ok() && i < objectCount; ++i) {
        const uint8_t tag = r.U8();
        if (tag == OBJECT_BODY) {
            BodyState state;
            Hold<Body> body(ReadBody(r, shapes, &state));
            // The body has to be in the world before GiveState, for the reason given there. A null
            // body and a refused one end in the same fault, but an earlier reason from ReadBody is
            // kept.
            if (body.object && world->AddBody(body.object)) {
                GiveState(body.object, state);
            } else {
                r.Fail("a body the world refused");
            }
        } else if (tag == OBJECT_SYSTEM) {
            ReadSystem(r, world, shapes);
        } else if (tag == OBJECT_PHANTOM) {
            const Vec3 low = r.V(), high = r.V();
            Hold<Phantom> phantom(r.Ok() ? CreatePhantom(low, high) : nullptr);
            if (!phantom.object || !world->AddPhantom(phantom.object)) {
                r.Fail("a phantom the kit refused");
            }
        } else {
            r.Fail("an object of an unknown kind");
        }
    }
    const uint32_t vehicleCount = r.Count(100, MAX_VEHICLE_WHEELS * 1024);
    for (uint32_t i = 0; r.Ok() && i < vehicleCount; ++i) {
        // The result can be dropped, because ReadVehicle notes a fault whenever it returns false,
        // and the loop tests for that.
        ReadVehicle(r, world);
    }
    // Bytes left over mean that the reader and the writer disagree about the layout, even if each
    // number looked sensible.
    if (r.Ok() && !r.AtEnd()) {
        r.Fail("bytes follow the end of the snapshot");
    }
    world->UnmarkForWrite();
    // On success the caller gets the reference. Otherwise the hold releases the world on the way
    // out.
    return r.Ok() ? made.Release() : nullptr;
}

}  // namespace

bool SaveSnapshot(World* world, std::ostream& out) {
    BulletWorld* bullet = static_cast<BulletWorld*>(world);
    if (!bullet) {
        Report("snapshot not saved: no world");
        return false;
    }
    // Taken for the whole walk and dropped before the stream is written, since by then everything
    // needed is in memory.
    bullet->MarkForRead();
    Writer w;
    for (char c : MAGIC) w.U8(static_cast<uint8_t>(c));
    w.U32(VERSION);
    const WorldDesc& desc = bullet->Desc();
    // Asked from the world and not from its description, because SetGravity can change it after
    // creation.
    w.V(bullet->Gravity());
    w.F(desc.halfSize);
    w.F(desc.maxSubstep);
    w.U8(desc.deactivation ? 1 : 0);
    w.U32(static_cast<uint32_t>(desc.solverIterations));

    // The objects in the order Bullet steps them: a system at its first body.
    const btCollisionObjectArray& objects = bullet->Dynamics().getCollisionObjectArray();
    std::vector<const BulletShape*> shapes;
    std::unordered_map<const Shape*, uint32_t> shapeIndex;
    // Each shape goes into the table once, however many bodies share it. The lambda gets itself as
    // an argument because it cannot name itself inside its own body.
    auto addShape = [&](const BulletShape* shape, auto&& self) -> void {
        if (shapeIndex.count(shape)) return;
        if (shape->m_base) self(shape->m_base, self);  // a scaled mesh follows its mesh
        // The index is taken after the call for the base, which may have added an entry and so
        // moved this shape's place by one.
        shapeIndex[shape] = static_cast<uint32_t>(shapes.size());
        shapes.push_back(shape);
    };
    for (int i = 0; i < objects.size(); ++i) {
        if (const btRigidBody* rigid = btRigidBody::upcast(objects[i])) {
            const auto* body = static_cast<const BulletBody*>(rigid->getUserPointer());
            addShape(static_cast<const BulletShape*>(body->GetShape()), addShape);
        }
    }
    w.U32(static_cast<uint32_t>(shapes.size()));
    for (const BulletShape* shape : shapes) WriteShape(w, shape, shapeIndex);

    // The number of objects is known only after the walk, but it must stand before them. They are
    // collected in a second writer and joined on afterwards.
    Writer objectBytes;
    uint32_t objectCount = 0;
    std::unordered_map<const BulletBody*, uint32_t> bodyIndex;
    std::vector<const BulletSystem*> written;
    for (int i = 0; i < objects.size(); ++i) {
        // Ghosts are looked at first. An object that is neither a ghost nor a rigid body is
        // skipped further down.
        if (const btGhostObject* ghost = btGhostObject::upcast(objects[i])) {
            Vec3 low, high;
            static_cast<const BulletPhantom*>(ghost->getUserPointer())->Box(&low, &high);
            objectBytes.U8(OBJECT_PHANTOM);
            objectBytes.V(low);
            objectBytes.V(high);
            ++objectCount;
            continue;
        }
        const btRigidBody* rigid = btRigidBody::upcast(objects[i]);
        const auto* body = rigid ? static_cast<const BulletBody*>(rigid->getUserPointer()) : nullptr;
        if (!body) {
            continue;
        }
        if (!body->m_system) {
            objectBytes.U8(OBJECT_BODY);
            WriteBody(objectBytes, body, shapeIndex);
            // The size is read before operator[] adds the new entry. The number counts the bodies
            // outside systems in the order they are written.
            const uint32_t index = static_cast<uint32_t>(bodyIndex.size());
            bodyIndex[body] = index;
            ++objectCount;
            continue;
        }
        const BulletSystem* system = body->m_system;
        // Each body of a system turns up in this walk, but the system is written whole at the
        // first one, so the others are passed over.
        if (std::find(written.begin(), written.end(), system) != written.end()) {
            continue;
        }
        written.push_back(system);
        objectBytes.U8(OBJECT_SYSTEM);
        objectBytes.U32(static_cast<uint32_t>(system->m_bodies.size()));
        // Members are written in the system's own order and not in the world's, because the joints
        // name them by their place in that list.
        for (const BulletBody* member : system->m_bodies) WriteBody(objectBytes, member, shapeIndex);
        objectBytes.F(system->RestDistance());
        objectBytes.F(system->RestSeconds());
        objectBytes.U32(static_cast<uint32_t>(system->m_jointRecords.size()));
        for (const BulletSystem::JointRecord& joint : system->m_jointRecords) WriteJoint(objectBytes, joint);
        ++objectCount;
    }
    w.U32(objectCount);
    std::vector<uint8_t> bytes = w.Bytes();
    bytes.insert(bytes.end(), objectBytes.Bytes().begin(), objectBytes.Bytes().end());

    Writer vehicles;
    vehicles.U32(static_cast<uint32_t>(bullet->VehicleCount()));
    for (int i = 0; i < bullet->VehicleCount(); ++i) {
        auto* vehicle = static_cast<BulletVehicle*>(bullet->GetVehicle(i));
        // Looks up the number given to the chassis during the walk, so this has to follow it.
        WriteVehicle(vehicles, vehicle, bodyIndex.at(vehicle->m_chassis));
    }
    bytes.insert(bytes.end(), vehicles.Bytes().begin(), vehicles.Bytes().end());
    bullet->UnmarkForRead();

    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        Report("snapshot not saved: the stream refused %zu bytes", bytes.size());
        return false;
    }
    return true;
}

World* LoadSnapshot(const uint8_t* data, size_t size) {
    // Null data becomes an empty snapshot, which the first read refuses as ending early.
    Reader r(data ? data : reinterpret_cast<const uint8_t*>(""), data ? size : 0);
    World* world = ReadWorld(r);
    if (!world) {
        // The byte position is where the reader stopped taking bytes, which is just after a number
        // that was refused for its value.
        Report("world snapshot refused: %s (byte %zu of %zu)", r.Ok() ? "the kit refused it" : r.Why(), r.At(), size);
    }
    return world;
}

World* LoadSnapshot(std::istream& in) {
    std::vector<uint8_t> bytes;
    char block[65536];
    while (in) {
        in.read(block, sizeof(block));
        // The last block is usually short. The read then sets the end and fail bits, but gcount
        // still tells how many bytes arrived.
        const size_t got = static_cast<size_t>(in.gcount());
        // Tested before the block is added, so the buffer never holds more than the limit.
        if (bytes.size() + got > MAX_SNAPSHOT_BYTES) {
            Report("world snapshot refused: longer than %zu bytes", MAX_SNAPSHOT_BYTES);
            return nullptr;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    // Reaching the end sets the fail bit as well, so only bad() tells a real read error from a
    // normal finish.
    if (in.bad()) {
        Report("world snapshot refused: the stream failed after %zu bytes", bytes.size());
        return nullptr;
    }
    // An empty stream leads here with no bytes, and possibly a null pointer, which the other
    // overload handles.
    return LoadSnapshot(bytes.data(), bytes.size());
}

}  // namespace phys
