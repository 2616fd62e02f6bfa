// The robot record: a wheeled, tracked or hovering combat machine assembled from
// part models (a chassis in slot 0, a weapon in slot 1), driven as a physics
// vehicle and steered by the AI script or the local player. The 64 records live
// in the world object; RobotCount of them take part in a game.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

struct GridPath;
struct TyreTrackPoint;
namespace gfx {
class Texture;
class Surface;
}  // namespace gfx

constexpr int ROBOT_PART_SLOTS = 16;
constexpr int ROBOT_WHEELS = 6;
constexpr int32_t ROBOT_SLOT_CHASSIS = 0;
constexpr int32_t ROBOT_SLOT_WEAPON = 1;
constexpr int32_t ROBOT_NO_TARGET = -1;
constexpr int32_t ROBOT_PATH_NONE = -1;
constexpr int32_t ROBOT_PATH_FOLLOWING = 0;

// One part mounted on a robot.
struct RobotPartSlot {
    int32_t m_iModel;  // row of the model table, -1 for an empty slot
    int32_t m_iState;  // -1 when empty; 0 for the chassis and 1 for the weapon of a built robot
    float m_fPitch;    // barrel elevation in degrees relative to the chassis
    float m_fYaw;      // turret yaw in degrees relative to the chassis
    float m_fRoll;
    Vec3 m_vUp;
    Matrix4x4 m_mLocal;  // slot 0: the chassis rotation, written by the physics read-back
    int32_t m_iPartParam;
};

struct CRobot {
    CRobot();
    ~CRobot();
    // A copy carries no owned resource: the path and the self-shadow map stay
    // with the original (the copy's are null).
    CRobot(const CRobot& other);
    CRobot& operator=(const CRobot& other);

    RobotPartSlot m_Parts[ROBOT_PART_SLOTS];
    uint8_t m_bInUse;         // alive in the world
    uint8_t m_bVisible;       // on screen at the last AI tick
    uint8_t m_bPhysicsPosed;  // the physics read-back wrote the body and wheels this frame
    Matrix4x4 m_mBody;
    Matrix4x4 m_mWheels[ROBOT_WHEELS];  // translation row: the wheel centre in world space
    int32_t m_iCellX, m_iCellZ;         // cell of the 512 x 512 walkability grid
    int32_t m_iPrevCellX, m_iPrevCellZ;
    int32_t m_iIndex;  // pool index = vehicle slot = player number; -1 when unbuilt
    int8_t m_iTeam;
    float m_fCameraDistance;
    Vec3 m_vPosition;
    Vec3 m_vRotation;  // pitch, heading, roll in degrees
    float m_fSteering;
    Vec3 m_vForward;    // unit forward on the ground plane
    Vec3 m_vForward3D;  // unit forward including the slope
    Vec3 m_vHome;       // respawn point of the player's robot
    float m_fThrottle;
    float m_fArrivalRadius;  // a path point within 1.25 x this counts as reached
    float m_fTrackScroll[2];
    uint8_t m_bWheelContact[ROBOT_WHEELS];
    TyreTrackPoint* m_pLastTyreTrack[ROBOT_WHEELS];
    double m_fLastFire;
    uint8_t m_bHandBrake;
    uint8_t m_bLightOn;
    double m_fDeathTime;
    GridPath* m_pPath;  // owned
    int32_t m_iPathNode;
    int32_t m_iPathState;  // ROBOT_PATH_NONE or ROBOT_PATH_FOLLOWING
    int32_t m_iTarget;     // pool index of the enemy aimed at, or ROBOT_NO_TARGET
    Vec3 m_vLightPos, m_vLightDir;
    float m_fArmor;   // 0 .. 100
    float m_fEnergy;  // 0 .. 100; destroyed at 0
    int32_t m_iKills, m_iDeaths, m_iPoints;
    uint8_t m_bSelfShadow;
    Matrix4x4 m_mSelfShadow;
    gfx::Texture* m_pSelfShadowTexture;  // owned
    gfx::Surface* m_pSelfShadowSurface;  // owned
    double m_fLastFlare;
    int32_t m_iFlares;
    double m_fLastSmoke;  // engine time of the last smoke puff
    float m_fSpeed;       // miles per hour
    float m_fEngine;      // revolutions per minute
    uint8_t m_iGear;
    uint8_t m_bPhysicsByte;

    // The target state last reported on the console, so "No Target" is told once
    // per change of state and not every frame: 1 after the message, 0 once a target is found.
    uint8_t m_bNoTargetTold;
};

// Robots taking part in a game: the tick and the physics run over 0 .. RobotCount - 1.
extern int32_t RobotCount;

// Takes a robot out of the game: position and rotation 0, not in use, score 0,
// every slot empty, the path freed.
void ClearRobot(CRobot* robot);
// Copies a record into pool row `index` with its own index set and no path.
void CopyRobotIntoPool(int32_t index, const CRobot& robot);
// Drops the robot's self-shadow map.
void ReleaseRobotShadowMap(CRobot* robot);
// What the destructor does: the path freed and the self-shadow map dropped; safe
// to repeat.
void ReleaseRobotRecord(CRobot* robot);
// Degrees from the robot to (x, z) as atan2(dx, dz), folded into -180 .. 180.
float AngleToPoint(const CRobot& robot, float x, float z);
// The model row in a slot, or -1 for a bad slot.
int32_t RobotSlotModel(const CRobot& robot, int32_t slot);
