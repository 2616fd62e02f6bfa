/*
 * Manages the lifetime of a robot record: construction, copying, clearing and release. A record
 * owns its path and its self-shadow texture and surface, so a copy takes the plain fields and
 * leaves those three with the source. Assignment and destruction first give up what the record
 * itself holds. The last two functions only read a record.
 */
#include <cmath>
#include <cstring>

#include "platform/gfx/device.h"
#include "world/game_world.h"
#include "world/grid_paths.h"
#include "world/robot.h"

int32_t RobotCount = WORLD_ROBOT_COUNT;

namespace {

Matrix4x4 Identity() {
    Matrix4x4 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

void ResetSlot(RobotPartSlot* slot) {
    *slot = RobotPartSlot{};
    slot->m_iModel = -1;
    slot->m_iState = -1;
    slot->m_fYaw = 180.0f;
    slot->m_vUp = Vec3{0.0f, 1.0f, 0.0f};
    slot->m_mLocal = Identity();
}

void CopyFields(CRobot* to, const CRobot& from) {
    // The raw copy also brings over the source's owning pointers, so they are cleared right after
    // it. Otherwise both records would free the same path and release the same shadow map.
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(&from), sizeof(CRobot));
    to->m_pPath = nullptr;
    to->m_bSelfShadow = 0;
    to->m_pSelfShadowTexture = nullptr;
    to->m_pSelfShadowSurface = nullptr;
}

void FreeRobotPath(CRobot* robot) {
    if (robot->m_pPath) FreePath(robot->m_pPath);
    robot->m_pPath = nullptr;
}

}  // namespace

CRobot::CRobot() {
    // Zeroes everything first; the lines below then set only the fields whose empty value is not
    // zero.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    for (RobotPartSlot& slot : m_Parts) ResetSlot(&slot);
    m_iIndex = -1;
    m_iTarget = ROBOT_NO_TARGET;
    m_iPathState = ROBOT_PATH_NONE;
    m_mBody = Identity();
    for (Matrix4x4& wheel : m_mWheels) wheel = Identity();
    m_mSelfShadow = Identity();
}

CRobot::~CRobot() { ReleaseRobotRecord(this); }

void ReleaseRobotRecord(CRobot* robot) {
    FreeRobotPath(robot);
    ReleaseRobotShadowMap(robot);
}

CRobot::CRobot(const CRobot& other) { CopyFields(this, other); }

CRobot& CRobot::operator=(const CRobot& other) {
    // Without this test a self-assignment would free the path and shadow map and then copy the
    // emptied record onto itself.
    if (this == &other) return *this;
    FreeRobotPath(this);
    ReleaseRobotShadowMap(this);
    CopyFields(this, other);
    return *this;
}

void ClearRobot(CRobot* robot) {
    robot->m_vPosition = Vec3{};
    robot->m_vRotation = Vec3{};
    robot->m_bInUse = 0;
    robot->m_iKills = robot->m_iDeaths = robot->m_iPoints = 0;
    for (RobotPartSlot& slot : robot->m_Parts) {
        slot.m_iModel = -1;
        slot.m_iState = -1;
    }
    // The path is freed here but the shadow map is kept, unlike in ReleaseRobotRecord.
    FreeRobotPath(robot);
    robot->m_iPathState = ROBOT_PATH_NONE;
    robot->m_iPathNode = 0;
}

void CopyRobotIntoPool(int32_t index, const CRobot& robot) {
    if (index < 0 || index >= WORLD_ROBOT_COUNT) return;
    CRobot& row = g_world.m_robots[index];
    row = robot;
    // The assignment copied the source's index, so the row's own position is put back.
    row.m_iIndex = index;
}

void ReleaseRobotShadowMap(CRobot* robot) {
    robot->m_bSelfShadow = 0;
    robot->m_mSelfShadow = Identity();
    if (robot->m_pSelfShadowSurface) robot->m_pSelfShadowSurface->Release();
    if (robot->m_pSelfShadowTexture) robot->m_pSelfShadowTexture->Release();
    robot->m_pSelfShadowSurface = nullptr;
    robot->m_pSelfShadowTexture = nullptr;
}

float AngleToPoint(const CRobot& robot, float x, float z) {
    // Measures from +z towards +x, in degrees: an offset of (1, 0) gives 90. Straight behind, (0,
    // -1) gives 180, which wraps to -180, keeping results in -180 up to but not including 180.
    float angle = static_cast<float>(std::atan2(x - robot.m_vPosition.x, z - robot.m_vPosition.z) * 57.29578);
    if (angle >= 180.0f) angle -= 360.0f;
    return angle;
}

int32_t RobotSlotModel(const CRobot& robot, int32_t slot) {
    if (slot < 0 || slot >= ROBOT_PART_SLOTS) return -1;
    return robot.m_Parts[slot].m_iModel;
}
