// The ring of ragdolls and the ragdoll builder.
#include "physics/ragdolls.h"

#include <cmath>
#include <cstdlib>

#include "base/engine_core.h"
#include "base/log.h"
#include "city/terrain.h"
#include "physics/havok.h"
#include "physics/pose_matrix.h"
#include "world/game_world.h"
#include "world/infantry.h"

// Used as a ring: a spawn fills the slot NextRagdollSlot names, after removing whatever figure is
// still in it, so a full ring gives up its oldest figure first.
RagdollSlot RagdollSlots[RAGDOLL_SLOT_COUNT] = {};
int32_t NextRagdollSlot = 0;
// While this is null, RenderRagdolls logs once and draws nothing.
RagdollDrawer PhysicsRagdollDrawer = nullptr;

namespace {

constexpr float DEGREE = 3.14159265f / 180.0f;
constexpr float PART_DAMPING = 0.25f;
constexpr float SPAWN_LINEAR_DAMPING = 0.1f;
constexpr float SPAWN_FRICTION = 2.5f;
constexpr float JOINT_FRICTION_TORQUE = 0.7f;
constexpr float PELVIS_LIFT = 2.0f;
// A figure whose parts have all stayed within this distance for a second of
// simulated time lies still: it is no longer stepped until something moves it.
// Limbs that only creep or tremble where they lie count as still.
constexpr float REST_DISTANCE = 0.1f;
constexpr float REST_SECONDS = 1.0f;
constexpr float TEST_DROP_HEIGHT = 150.0f;
constexpr int TEST_DROP_SPREAD = 25;

// Without a timer the time reads 0, so figures do not reach their lifetime.
double Now() { return g_engineCore.m_pTimer ? g_engineCore.m_pTimer->GetTime() : 0.0; }

// Needs a unit quaternion; any other length would scale the vector as well.
Vec3 Rotate(const phys::Quat& q, const Vec3& v) {
    // v + 2w(q × v) + 2 q × (q × v)
    const Vec3 t{2.0f * (q.y * v.z - q.z * v.y), 2.0f * (q.z * v.x - q.x * v.z), 2.0f * (q.x * v.y - q.y * v.x)};
    return Vec3{v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z),
                v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
}

// The build frame has z up and the soles at 0. The calf centre 1.125 less half of 2.25 is 0, and
// the head centre 7.5 plus half of 1 is 8, so a figure is 8 u tall.
struct Part {
    const char* name;
    float size[3];  // full extents in units of u
    float mass;     // in units of m
    float at[3];    // centre in units of u
};

constexpr float THIRD = 1.0f / 3.0f;
// The forearm centres lie at 2 + FOREARM / 2 to either side, which puts the inner end of each box
// exactly on its elbow pivot at 2.
constexpr float FOREARM = 1.25f + 2.0f * THIRD;
// The order matters: bodies are added to the system in this order, and their index there is how
// joints and lookups name them.
constexpr Part PARTS[RAGDOLL_BODY_COUNT] = {
    {"Pelvis", {1.1375f, 0.7f, 1.0f}, 30, {0, 0, 4.25f}},
    {"Spine", {1.3f, 0.6f, 2.25f}, 20, {0, 0, 5.875f}},
    {"Head", {2 * THIRD, 1.0f, 1.0f}, 5, {0, -0.1f, 7.5f}},
    {"L_Thigh", {0.5f, 0.75f, 2.0f}, 5, {0.375f, 0, 3.25f}},
    {"L_Calf", {0.5f, 0.6f, 2.25f}, 5, {0.375f, 0, 1.125f}},
    {"R_Thigh", {0.5f, 0.75f, 2.0f}, 5, {-0.375f, 0, 3.25f}},
    {"R_Calf", {0.5f, 0.6f, 2.25f}, 5, {-0.375f, 0, 1.125f}},
    {"L_UpperArm", {1.25f, 0.5f, 0.3f}, 2.5f, {1.375f, 0, 6.75f}},
    {"L_Forearm", {FOREARM, 0.4f, 0.3f}, 2.5f, {2.0f + FOREARM / 2, 0, 6.75f}},
    {"R_UpperArm", {1.25f, 0.5f, 0.3f}, 2.5f, {-1.375f, 0, 6.75f}},
    {"R_Forearm", {FOREARM, 0.4f, 0.3f}, 2.5f, {-2.0f - FOREARM / 2, 0, 6.75f}},
};

// Must follow the order of PARTS, since these values serve both as indices into it and as body
// indices in the system.
enum { PELVIS, SPINE, HEAD, L_THIGH, L_CALF, R_THIGH, R_CALF, L_UPPER_ARM, L_FOREARM, R_UPPER_ARM, R_FOREARM };

// Joints with a cone, a plane and a twist range (degrees), build frame, units of u.
struct LimitedJoint {
    int parent, child;
    float pivot[3], twist[3], plane[3];
    float coneLow, coneHigh, planeLow, planeHigh, twistLow, twistHigh;
};
// Left and right joints mirror each other: the left hip's cone of -25 to 85 becomes -85 to 25 on
// the right. A change on one side needs its mirror on the other.
constexpr LimitedJoint LIMITED_JOINTS[6] = {
    {SPINE, HEAD, {0, 0, 7}, {0, 0, 1}, {1, 0, 0}, -45, 10, -15, 15, -5, 5},                    // neck
    {PELVIS, SPINE, {0, 0, 4.75f}, {0, 0, 1}, {0, -1, 0}, -25, 25, -20, 10, -5, 5},             // lower back
    {PELVIS, L_THIGH, {0.375f, 0, 4.25f}, {0, 0, -1}, {1, 0, 0}, -25, 85, -45, 2.5f, -5, 5},    // left hip
    {PELVIS, R_THIGH, {-0.375f, 0, 4.25f}, {0, 0, -1}, {-1, 0, 0}, -85, 25, -45, 2.5f, -5, 5},  // right hip
    {SPINE, L_UPPER_ARM, {0.75f, 0, 6.75f}, {1, 0, 0}, {0, -1, 0}, -85, 75, -65, 5, -5, 5},     // left shoulder
    {SPINE, R_UPPER_ARM, {-0.75f, 0, 6.75f}, {-1, 0, 0}, {0, -1, 0}, -75, 85, -65, 5, -5, 5},   // right shoulder
};

struct HingeJoint {
    int a, b;
    float pivot[3], axis[3];
};
// Mirroring across x reverses a turn about z but not one about x, so the elbows have opposite axes
// and the knees the same one.
constexpr HingeJoint HINGES[4] = {
    {L_FOREARM, L_UPPER_ARM, {2, 0, 6.75f}, {0, 0, -1}},  // left elbow
    {R_FOREARM, R_UPPER_ARM, {-2, 0, 6.75f}, {0, 0, 1}},  // right elbow
    {L_CALF, L_THIGH, {0.375f, 0, 2.25f}, {1, 0, 0}},     // left knee
    {R_CALF, R_THIGH, {-0.375f, 0, 2.25f}, {1, 0, 0}},    // right knee
};
// One range in degrees serves all four hinges.
constexpr float HINGE_MIN = 10.0f, HINGE_MAX = 80.0f;

// A build-frame point (units of u) placed in the world.
Vec3 Place(const RagdollDesc& desc, const float at[3], float u) {
    // Subtracting the pelvis height makes desc.position the pelvis centre: with u = 1 the head
    // centre lies 7.5 - 4.25 = 3.25 above it along the build frame's z.
    const float pelvisZ = PARTS[PELVIS].at[2];
    const Vec3 offset = Rotate(desc.rotation, Vec3{at[0] * u, at[1] * u, (at[2] - pelvisZ) * u});
    return Vec3{desc.position.x + offset.x, desc.position.y + offset.y, desc.position.z + offset.z};
}

// An axis is a direction, so it is rotated but neither scaled nor moved.
Vec3 Turn(const RagdollDesc& desc, const float axis[3]) {
    return Rotate(desc.rotation, Vec3{axis[0], axis[1], axis[2]});
}

// Only clears the record; the caller must have released the system first, or its reference is
// lost. The human index -1 keeps a later RemoveRagdoll from touching an infantry record.
void FreeSlot(RagdollSlot& slot) {
    slot.system = nullptr;
    slot.human = -1;
    slot.spawnTime = 0.0;
}

}  // namespace

void RagdollBoneHalfExtents(int32_t bone, float height, float out[3]) {
    const float u = height / 8.0f;
    // The bone number is in the drawer's order and is mapped to a body of PARTS; a number out of
    // range gets the pelvis.
    const int32_t body = bone >= 0 && bone < RAGDOLL_BODY_COUNT ? RagdollBoneBody[bone] : PELVIS;
    for (int k = 0; k < 3; ++k) out[k] = PARTS[body].size[k] * u / 2.0f;
}

phys::System* CreateRagdollSystem(const RagdollDesc& desc) {
    // The part masses add up to 85, so a figure of height 200 weighs 85 and one of height 100
    // weighs 42.5.
    const float u = desc.height / 8.0f, m = desc.height / 200.0f;
    phys::System* system = phys::CreateSystem();
    // All parts of one figure carry the same number in the upper 16 bits: system number 3 gives
    // 0x30000.
    const uint32_t filter = static_cast<uint32_t>(desc.systemNumber) << 16;
    bool built = true;
    for (const Part& part : PARTS) {
        phys::Shape* box =
            phys::CreateBoxShape(Vec3{part.size[0] * u / 2, part.size[1] * u / 2, part.size[2] * u / 2}, 0.0f);
        phys::BodyDesc body;
        body.shape = box;
        body.motion = phys::MotionType::BoxInertia;
        body.mass = part.mass * m;
        body.linearDamping = PART_DAMPING;
        body.angularDamping = PART_DAMPING;
        body.position = Place(desc, part.at, u);
        body.rotation = desc.rotation;
        body.filterInfo = filter;
        body.continuousCollision = true;
        phys::Body* made = box ? phys::CreateBody(body) : nullptr;
        if (box) box->RemoveReference();
        // Once a part fails, built stays false and no further body is added. The joints below are
        // then skipped, because their body indices would no longer be right.
        built = built && made && system->AddBody(made) >= 0;
        // The system keeps the body from here on, so the creation reference is given up.
        if (made) made->RemoveReference();
    }
    for (const LimitedJoint& j : LIMITED_JOINTS) {
        if (!built) break;
        phys::AngularLimitJointDesc joint;
        joint.pivot = Place(desc, j.pivot, u);
        joint.twistAxis = Turn(desc, j.twist);
        joint.planeAxis = Turn(desc, j.plane);
        // The cone's own range about the plane axis; across it the cone's half
        // angle and the plane range, whichever is narrower.
        const float half = (j.coneHigh - j.coneLow) / 2;
        // The components are twist, cone about the plane axis and range across it. For the neck,
        // half is (10 + 45) / 2 = 27.5, so the narrower plane range of -15 to 15 stands.
        joint.minAngles = Vec3{j.twistLow * DEGREE, j.coneLow * DEGREE, std::fmax(j.planeLow, -half) * DEGREE};
        joint.maxAngles = Vec3{j.twistHigh * DEGREE, j.coneHigh * DEGREE, std::fmin(j.planeHigh, half) * DEGREE};
        joint.frictionTorque = JOINT_FRICTION_TORQUE;
        built = system->AddAngularLimitJoint(j.parent, j.child, joint);
    }
    for (const HingeJoint& h : HINGES) {
        if (!built) break;
        phys::HingeJointDesc hinge;
        hinge.pivot = Place(desc, h.pivot, u);
        hinge.axis = Turn(desc, h.axis);
        hinge.minAngle = HINGE_MIN * DEGREE;
        hinge.maxAngle = HINGE_MAX * DEGREE;
        built = system->AddHingeJoint(h.a, h.b, hinge);
    }
    if (!built) {
        WriteLog("CHavok::[Ragdoll refused by the physics kit]");
        // Gives up the half-built system; SpawnRagdoll then treats the null result as a failed
        // spawn.
        system->RemoveReference();
        return nullptr;
    }
    return system;
}

void CHavok::RemoveRagdoll(int32_t index) {
    if (index < 0 || index >= RAGDOLL_SLOT_COUNT) return;
    RagdollSlot& slot = RagdollSlots[index];
    // Test ragdolls carry -1 and have no record to update.
    if (slot.human >= 0 && slot.human < WORLD_INFANTRY_COUNT) {
        // The human lies dead where the pelvis was.
        InfantryRecord& human = g_world.m_infantry[slot.human];
        human.m_iState = INFANTRY_DEAD;
        human.m_vPosition[0] = slot.lastPelvis[0];
        // The height comes from the terrain, not from the pelvis, so a figure removed in mid-air
        // still leaves its human on the ground.
        human.m_vPosition[1] = GetTerrainHeight(slot.lastPelvis[0], slot.lastPelvis[2]);
        human.m_vPosition[2] = slot.lastPelvis[2];
    }
    if (slot.system) {
        phys::World* world = slot.system->GetWorld();
        if (world) {
            // SpawnRagdoll calls this with the world already locked, so the lock has to allow
            // nesting on one thread.
            world->Lock();
            world->RemoveSystem(slot.system);
            world->Unlock();
        }
        slot.system->RemoveReference();
    }
    FreeSlot(slot);
}

// Unlike RemoveRagdoll, this takes no system out of its world and leaves the infantry records
// alone; only the slots' own references go.
void CHavok::ReleaseRagdolls() {
    for (RagdollSlot& slot : RagdollSlots) {
        if (slot.system) slot.system->RemoveReference();
        FreeSlot(slot);
    }
    NextRagdollSlot = 0;
}

void CHavok::SpawnRagdoll(int32_t human, float x, float y, float z) {
    phys::World* world = World();
    if (!world) return;
    // The value -1 is allowed and asks for a test drop without a human.
    if (human < -1 || human >= WORLD_INFANTRY_COUNT) {
        WriteLog("CHavok::[Ragdoll for human %d refused]", human);
        return;
    }
    if (human != -1) g_world.m_infantry[human].m_iState = INFANTRY_RAGDOLL;
    world->Lock();
    // Frees the slot before it is filled again; a human still tied to it is left dead at his last
    // pelvis position.
    RemoveRagdoll(NextRagdollSlot);
    RagdollDesc desc;
    desc.height = RAGDOLL_HEIGHT;
    if (human != -1) {
        const float* at = g_world.m_infantry[human].m_vPosition;
        desc.position = Vec3{at[0], at[1] + PELVIS_LIFT, at[2]};
    } else {
        // Gives whole numbers from 0 to 24.
        const float dropX = static_cast<float>(std::rand() % TEST_DROP_SPREAD);
        const float dropZ = static_cast<float>(std::rand() % TEST_DROP_SPREAD);
        desc.position = Vec3{dropX, TEST_DROP_HEIGHT, dropZ};
        WriteLog("CHavok::[Test ragdoll dropped at (%.0f, %.0f, %.0f)]", desc.position.x, desc.position.y,
                 desc.position.z);
    }
    // -90 degrees about x: the build frame's +z becomes the world's +y.
    desc.rotation = phys::Quat{-std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)};
    // Counting from 1 keeps 0 out of use, and figures in different slots get different numbers.
    desc.systemNumber = NextRagdollSlot + 1;
    RagdollSlot& slot = RagdollSlots[NextRagdollSlot];
    slot.system = CreateRagdollSystem(desc);
    if (slot.system) {
        for (int i = 0; i < slot.system->BodyCount(); ++i) {
            phys::Body* body = slot.system->GetBody(i);
            body->SetFriction(SPAWN_FRICTION);
            // Lowers the linear damping from the 0.25 set by the builder to 0.1; the angular
            // damping stays at 0.25.
            body->SetDamping(SPAWN_LINEAR_DAMPING, PART_DAMPING);
        }
        slot.system->SetRestWhenStill(REST_DISTANCE, REST_SECONDS);
        world->AddSystem(slot.system);
        slot.spawnTime = Now();
        slot.human = human;
        // Filled in at once, so a figure removed before the first UpdateRagdolls still has a
        // position to leave its human at.
        slot.lastPelvis[0] = desc.position.x;
        slot.lastPelvis[1] = desc.position.y;
        slot.lastPelvis[2] = desc.position.z;
        phys::Body* pelvis = slot.system->GetBody(PELVIS);
        // The impulse goes to the pelvis alone; the joints carry it on to the other parts.
        pelvis->Activate();
        pelvis->ApplyLinearImpulse(Vec3{x, y, z});
    } else if (human != -1) {
        // With no system in the slot, nothing would later end the ragdoll state, so the human is
        // set dead right away.
        g_world.m_infantry[human].m_iState = INFANTRY_DEAD;
    }
    world->Unlock();
    // Moves on even after a failed spawn, which leaves that slot empty until the ring comes round
    // again.
    NextRagdollSlot = (NextRagdollSlot + 1) % RAGDOLL_SLOT_COUNT;
}

void CHavok::UpdateRagdolls() {
    phys::World* world = World();
    if (!world || PhysicsPassCount < PHYSICS_PASSES_BEFORE_DRAWING) return;
    const double now = Now();
    for (int32_t i = 0; i < RAGDOLL_SLOT_COUNT; ++i) {
        RagdollSlot& slot = RagdollSlots[i];
        if (!slot.system) continue;
        // A figure also goes when its system is not in the current world, for its pelvis could not
        // be read under this world's mark.
        if (now - slot.spawnTime > RAGDOLL_LIFETIME_MS || slot.system->GetWorld() != world) {
            RemoveRagdoll(i);
            continue;
        }
        // Marked for each slot rather than around the loop, so RemoveRagdoll above does not lock
        // the world while a read mark is held.
        world->MarkForRead();
        const Vec3 at = slot.system->GetBody(PELVIS)->Position();
        world->UnmarkForRead();
        // Kept for RemoveRagdoll, which puts the dead human where the pelvis was last seen.
        slot.lastPelvis[0] = at.x;
        slot.lastPelvis[1] = at.y;
        slot.lastPelvis[2] = at.z;
    }
}

void CHavok::RenderRagdolls() {
    phys::World* world = World();
    if (!world || PhysicsPassCount < PHYSICS_PASSES_BEFORE_DRAWING) return;
    if (!PhysicsRagdollDrawer) {
        // The static flag limits the message to one for the whole run, not one for every frame.
        static bool told = false;
        if (!told) WriteLog("CHavok::[Ragdoll figures skipped: no drawer is installed]");
        told = true;
        return;
    }
    float bones[RAGDOLL_BODY_COUNT][16];
    // Held over all slots, so every figure is drawn from the same state of the world; the drawer
    // therefore runs under the read mark.
    world->MarkForRead();
    for (const RagdollSlot& slot : RagdollSlots) {
        if (!slot.system || slot.system->GetWorld() != world) continue;
        for (int k = 0; k < RAGDOLL_BODY_COUNT; ++k) {
            // Bone k of the drawer and body k of the system need not be the same part; the table
            // translates between them.
            const phys::Body* body = slot.system->GetBody(RagdollBoneBody[k]);
            PoseMatrix(body->Rotation(), body->Position(), bones[k]);
        }
        const bool soldier = slot.human >= 0 && slot.human < INFANTRY_RECORD_COUNT;
        // The second argument is 1 only for a human of team 1; other teams and test ragdolls get
        // 0.
        PhysicsRagdollDrawer(bones, soldier && g_world.m_infantry[slot.human].m_iTeam == 1 ? 1 : 0);
    }
    world->UnmarkForRead();
}
