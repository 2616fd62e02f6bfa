// The Bullet backend's kit objects, shared by the bullet_*.cpp files only.
#pragma once

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physkit/access_marks.h"
#include "platform/physkit/body.h"
#include "platform/physkit/phantom.h"
#include "platform/physkit/shape.h"
#include "platform/physkit/system.h"
#include "platform/physkit/vehicle.h"
#include "platform/physkit/world.h"

namespace phys {

inline btVector3 ToBullet(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBullet(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 FromBullet(const btVector3& v) { return Vec3{v.x(), v.y(), v.z()}; }
inline Quat FromBullet(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}; }
inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class BulletWorld;
class BulletSystem;

class BulletShape final : public Shape {
public:
    ShapeKind Kind() const override { return m_kind; }
    int VertexCount() const override { return m_vertexCount; }

    btCollisionShape* Collision() const { return m_shape.get(); }
    // Only convex shapes (and compounds of them) can carry a moving body.
    bool CanMove() const {
        return m_kind != ShapeKind::TriangleMesh && m_kind != ShapeKind::ScaledMesh && m_kind != ShapeKind::HeightField;
    }

    ShapeKind m_kind = ShapeKind::Box;
    int m_vertexCount = 0;
    std::unique_ptr<btCollisionShape> m_shape;
    // Inner shape of a compound wrapper (capsule placement, height-field origin).
    std::unique_ptr<btCollisionShape> m_child;
    // Mesh data; Bullet reads it in place.
    std::vector<btVector3> m_vertices;
    std::vector<int32_t> m_indices;
    std::vector<float> m_heights;
    std::unique_ptr<btTriangleIndexVertexArray> m_meshData;
    // The mesh a scaled mesh shape stands on.
    BulletShape* m_base = nullptr;
    // What a box or capsule was made from, so a snapshot can make it again: the
    // box's half extents (m_madeA), the capsule's end points (m_madeA, m_madeB),
    // and either's convex radius.
    // A height field keeps its sample counts and scale (m_madeA) here.
    Vec3 m_madeA, m_madeB;
    float m_madeRadius = 0.0f;
    int m_madeColumns = 0, m_madeRows = 0;

private:
    ~BulletShape() override;
};

class BulletBody final : public Body {
public:
    explicit BulletBody(const BodyDesc& desc, BulletShape* shape, float mass, const btVector3& inertia);

    MotionType Motion() const override { return m_motion; }
    Shape* GetShape() const override { return m_shape; }
    World* GetWorld() const override;
    float Mass() const override { return m_motion == MotionType::Fixed ? 0.0f : m_mass; }

    Vec3 Position() const override;
    Quat Rotation() const override;
    void SetPosition(const Vec3& position) override;
    void SetRotation(const Quat& rotation) override;
    Vec3 LinearVelocity() const override;
    Vec3 AngularVelocity() const override;
    void SetLinearVelocity(const Vec3& velocity) override;
    void SetAngularVelocity(const Vec3& velocity) override;
    void ApplyLinearImpulse(const Vec3& impulse) override;
    void ApplyAngularImpulse(const Vec3& impulse) override;
    void Activate() override;
    bool IsActive() const override;
    float Friction() const override;
    void SetFriction(float friction) override;
    float Restitution() const override;
    void SetRestitution(float restitution) override;
    void SetDamping(float linear, float angular) override;
    float LinearDamping() const override;
    float AngularDamping() const override;
    uint32_t FilterInfo() const override;
    void SetFilterInfo(uint32_t filterInfo) override;
    bool SetProperty(uint32_t key, uint64_t value) override;
    bool GetProperty(uint32_t key, uint64_t* value) const override;

    btRigidBody* Rigid() { return m_body.get(); }
    const btRigidBody* Rigid() const { return m_body.get(); }
    // The user property at `index` (0 .. PropertyCount() - 1).
    int PropertyCount() const { return m_propertyCount; }
    void PropertyAt(int index, uint32_t* key, uint64_t* value) const {
        *key = m_properties[index].key;
        *value = m_properties[index].value;
    }
    bool ContinuousCollision() const { return m_body->getCcdMotionThreshold() > 0; }
    // The centre of mass in body space: Bullet's body frame sits there.
    const btVector3& CentreOfMass() const { return m_centre; }
    // A resting body (and the rest of its system) moves again.
    void WakeIfResting();
    BulletWorld* m_world = nullptr;
    BulletSystem* m_system = nullptr;  // the system the body belongs to, if any

private:
    ~BulletBody() override;
    // Reports a change of a body in a world that holds no write mark.
    void CheckWrite(const char* what);

    static constexpr int MAX_PROPERTIES = 4;
    struct Property {
        uint32_t key;
        uint64_t value;
    };

    // The shape's origin in the world from Bullet's frame at the centre of mass.
    btTransform ShapeFrame() const;
    void PlaceShapeFrame(const btTransform& frame);

    MotionType m_motion;
    float m_mass;
    BulletShape* m_shape;
    btVector3 m_centre{0, 0, 0};
    // The shape moved so that the centre of mass is Bullet's body origin.
    std::unique_ptr<btCompoundShape> m_offsetShape;
    std::unique_ptr<btRigidBody> m_body;
    Property m_properties[MAX_PROPERTIES] = {};
    int m_propertyCount = 0;
};

class BulletPhantom final : public Phantom {
public:
    BulletPhantom(const Vec3& minimum, const Vec3& maximum);

    World* GetWorld() const override;
    void SetBox(const Vec3& minimum, const Vec3& maximum) override;
    int OverlappingBodyCount() const override;
    Body* OverlappingBody(int index) const override;

    btGhostObject* Ghost() { return &m_ghost; }
    void Box(Vec3* minimum, Vec3* maximum) const;
    BulletWorld* m_world = nullptr;

private:
    ~BulletPhantom() override = default;
    void Place(const Vec3& minimum, const Vec3& maximum);

    btBoxShape m_box{btVector3(0.5f, 0.5f, 0.5f)};
    btGhostObject m_ghost;
};

class BulletSystem final : public System {
public:
    int AddBody(Body* body) override;
    bool AddRagdollJoint(int parent, int child, const RagdollJointDesc& desc) override;
    bool AddHingeJoint(int bodyA, int bodyB, const HingeJointDesc& desc) override;
    bool AddAngularLimitJoint(int parent, int child, const AngularLimitJointDesc& desc) override;
    int BodyCount() const override { return static_cast<int>(m_bodies.size()); }
    Body* GetBody(int index) const override;
    int JointCount() const override { return static_cast<int>(m_joints.size()); }
    World* GetWorld() const override;
    void SetRestWhenStill(float distance, float seconds) override;
    bool IsResting() const override;

    // Rest watch, after each substep: bodies that stayed within the rest distance
    // of where the watch last saw them move add to the still time; once it is
    // long enough the system is put to rest.
    void WatchForRest(btScalar substep);
    bool MayRest() const { return m_restSeconds > 0.0f; }

    float RestDistance() const { return m_restDistance; }
    float RestSeconds() const { return m_restSeconds; }

    // How each joint was made: its description and both bodies' frames at the
    // time, so a snapshot can make it again exactly.
    enum class JointKind : uint8_t { Ragdoll, Hinge, AngularLimit };
    struct JointRecord {
        JointKind kind;
        int a, b;
        RagdollJointDesc ragdoll;
        HingeJointDesc hinge;
        AngularLimitJointDesc angular;
        btTransform frameA, frameB;
    };

    std::vector<BulletBody*> m_bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> m_joints;
    std::vector<JointRecord> m_jointRecords;
    BulletWorld* m_world = nullptr;

private:
    ~BulletSystem() override;
    bool ValidPair(int a, int b, const char* what) const;
    void Record(JointKind kind, int a, int b, const JointRecord& descs);
    void RestartWatch();

    float m_restDistance = 0.0f;
    float m_restSeconds = 0.0f;
    float m_stillSeconds = 0.0f;
    bool m_watching = false;  // false while resting, and before the first watched substep
    std::vector<btVector3> m_watchPlaces;
};

class BulletVehicle final : public Vehicle {
public:
    explicit BulletVehicle(const VehicleDesc& desc);

    void SetDriverInput(float steering, float acceleration, bool handBrake, bool reverse) override;
    Body* Chassis() const override;
    World* GetWorld() const override;
    int WheelCount() const override { return m_desc.wheelCount; }
    bool WheelPose(int wheel, Vec3* position, Quat* rotation) const override;
    bool WheelInContact(int wheel) const override;
    float SpeedMph() const override;
    float Rpm() const override { return m_rpm; }
    int Gear() const override { return m_backing ? -1 : m_gear; }

    // Joins or leaves a Bullet world (null to leave).
    void Attach(btDynamicsWorld* dynamics);
    btActionInterface* Action();
    // One substep of driving: steering, engine, transmission, brakes, drag, damping.
    void Drive(float dt);
    // Keeps the torque factors' share, about each chassis axis, of the turn the
    // wheels' grip gave the chassis since its spin was `before`.
    void KeepGripTurn(const btVector3& before);
    // The grip of a wheel whose ray hit `ground` (null when it hit nothing).
    float WheelGrip(int wheel, const btCollisionObject* ground) const;

    // What the driver and the drive train hold between steps, and each wheel's
    // spin: a snapshot saves it and gives it to the vehicle made again.
    struct DriveState {
        float steering, acceleration;
        bool handBrake, reverse, backing;
        int gear;
        float rpm, clutch;
        float wheelRotation[MAX_VEHICLE_WHEELS], wheelSpin[MAX_VEHICLE_WHEELS];
    };
    const VehicleDesc& Desc() const { return m_desc; }
    DriveState GetDriveState() const;
    void SetDriveState(const DriveState& state);

    BulletBody* m_chassis;
    BulletWorld* m_world = nullptr;

private:
    ~BulletVehicle() override;

    struct Parts;
    VehicleDesc m_desc;
    std::unique_ptr<Parts> m_parts;
    float m_steering = 0.0f, m_acceleration = 0.0f;
    bool m_handBrake = false, m_reverse = false, m_backing = false;
    int m_gear = 0;
    float m_rpm = 0.0f;
    float m_clutch = 0.0f;  // seconds left without drive after a shift
};

class BulletWorld final : public World {
public:
    explicit BulletWorld(const WorldDesc& desc);

    void SetGravity(const Vec3& gravity) override;
    Vec3 Gravity() const override;
    bool AddBody(Body* body) override;
    bool RemoveBody(Body* body) override;
    bool AddPhantom(Phantom* phantom) override;
    bool RemovePhantom(Phantom* phantom) override;
    bool AddSystem(System* system) override;
    bool RemoveSystem(System* system) override;
    bool AddVehicle(Vehicle* vehicle) override;
    bool RemoveVehicle(Vehicle* vehicle) override;
    int VehicleCount() const override { return static_cast<int>(m_vehicles.size()); }
    void RemoveAll() override;
    int BodyCount() const override { return static_cast<int>(m_bodies.size()); }
    int SystemCount() const override { return static_cast<int>(m_systems.size()); }
    int PhantomCount() const override { return static_cast<int>(m_phantoms.size()); }
    void SetBodyRemovedCallback(BodyRemovedFn callback, void* user) override;
    void SetSystemRemovedCallback(SystemRemovedFn callback, void* user) override;
    void Step(float dt) override;
    int LastSubstepCount() const override { return m_lastSubsteps; }
    bool CastRay(const Vec3& from, const Vec3& to, RayHit* hit) const override;
    void DrawDebugLines(DebugLineFn fn, void* user) const override;
    void DrawBodyDebugLines(const Body* body, uint32_t colour, DebugLineFn fn, void* user) const override;
    void MarkForRead() override { m_marks.MarkForRead(); }
    void UnmarkForRead() override { m_marks.UnmarkForRead(); }
    void MarkForWrite() override { m_marks.MarkForWrite(); }
    void UnmarkForWrite() override { m_marks.UnmarkForWrite(); }
    void Lock() override { m_marks.Lock(); }
    void Unlock() override { m_marks.Unlock(); }
    bool IsMarkedForWrite() const override { return m_marks.HasWriteMark(); }
    int AccessViolationCount() const override { return m_marks.ViolationCount(); }

    Body* GetBody(int index) const override;
    System* GetSystem(int index) const override;
    Vehicle* GetVehicle(int index) const override;

    AccessMarks& Marks() { return m_marks; }
    const WorldDesc& Desc() const { return m_desc; }
    const btDiscreteDynamicsWorld& Dynamics() const { return *m_dynamics; }
    // The broad phase's box of a body placed by hand: a step refreshes only the
    // boxes of moving bodies.
    void RefreshBounds(BulletBody* body) { m_dynamics->updateSingleAabb(body->Rigid()); }

private:
    ~BulletWorld() override;
    void Detach(BulletBody* body);
    void DetachSystem(BulletSystem* system);
    void DetachVehicle(BulletVehicle* vehicle);
    void DetachPhantom(BulletPhantom* phantom);
    // Vehicles leave the world with their chassis.
    void DetachVehiclesOn(BulletBody* chassis);
    bool IsOutsideCube(BulletBody* body) const;
    void RemoveBodiesOutsideCube();

    WorldDesc m_desc;
    AccessMarks m_marks;
    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btOverlapFilterCallback> m_filter;
    std::unique_ptr<btGhostPairCallback> m_ghostPairs;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_dynamics;
    std::vector<BulletBody*> m_bodies;
    std::vector<BulletPhantom*> m_phantoms;
    std::vector<BulletSystem*> m_systems;
    std::vector<BulletVehicle*> m_vehicles;
    BodyRemovedFn m_removedCallback = nullptr;
    void* m_removedUser = nullptr;
    SystemRemovedFn m_systemRemovedCallback = nullptr;
    void* m_systemRemovedUser = nullptr;
    int m_lastSubsteps = 0;
};

}  // namespace phys
