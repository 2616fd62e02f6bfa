// The gang vehicles' records: the pool of WORLD_VEHICLE_COUNT lives in the world
// object. A vehicle is spawned from a type row (world/vehicle_types.h), driven
// along road paths and damaged (world/vehicle_movement.h), and carries gangsters
// on its seats (world/vehicle_seats.h).
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

struct GridPath;

constexpr float VEHICLE_NEAR_RANGE = 1.5f;  // IsPointNearVehicle's reach over the ground (x and z)
constexpr float VEHICLE_FULL_HEALTH = 100.0f;
constexpr float VEHICLE_NOT_VISIBLE_DISTANCE = 9999.0f;
constexpr int VEHICLE_WHEELS = 4;
constexpr float VEHICLE_CRUISE = 100.0f;  // m_fCruise while nobody drives it
constexpr int32_t VEHICLE_ENGINE_SILENT = -3000;

struct VehicleWheel {
    float state[3];
    Matrix4x4 matrix;
};

struct CVehicle {
    CVehicle();
    ~CVehicle();
    CVehicle(const CVehicle&) = delete;
    CVehicle& operator=(const CVehicle&) = delete;

    Matrix4x4 m_mWorld;
    GridPath* m_pPath;
    int32_t m_iPathNode;
    int32_t m_iPathState;  // 0 following a path, -1 none
    float m_vPathStart[3];
    float m_vPathGoal[3];
    int32_t m_iTileX, m_iTileY;
    int32_t m_iPrevTileX, m_iPrevTileY;
    float m_fWheelSpin;
    float m_fBrake;
    float m_fThrottle;
    float m_fSpawnValue;
    int32_t m_iJunctionTileX, m_iJunctionTileY;  // the junction ahead; -1 none
    int32_t m_iLane;
    uint8_t m_bInUse;
    uint8_t m_bVisible;
    int32_t m_iType;  // VehicleType row
    uint8_t m_bLineOfSight;
    uint8_t m_iSpawnValue;
    float m_fCameraDistance, m_fCameraDistanceRaw;  // 9999 while not visible
    float m_vPosition[3];
    float m_vRotation[3];  // pitch, heading (degrees), roll
    float m_vDelta[3];     // previous position minus position
    float m_vPrevPosition[3];
    float m_vGroundNormal[3];
    float m_fGroundHeight;
    float m_fSpawnHeading;
    float m_fSpeed;
    float m_fSteer;
    float m_fCruise;  // 100 while nobody drives it, 0 while a driver sits in it
    float m_fEngineValue;
    int32_t m_iDriverState;  // 1 after spawn, 0 while an actor drives it
    int32_t m_iSpawnPointValue;
    uint8_t m_bEngineOn;
    uint8_t m_bAccelerating;
    double m_fDestroyTime;
    double m_fStopTime;
    uint8_t m_bDestroyed;
    int32_t m_iDriveState;  // 0 driving, 1 waiting
    double m_fWaitStart;
    double m_fSlowTime;
    uint8_t m_bAtJunction;
    uint8_t m_bVisibleLast;
    uint8_t m_bDriven, m_bPlayerDriven;
    int32_t m_iEngineLevel;  // -3000 silent .. 0
    int32_t m_iIndex;        // its slot in the pool; -1 after construction
    VehicleWheel m_Wheels[VEHICLE_WHEELS];
    float m_fHealth;  // smoke below 65, fire below 25, destroyed at 0
    uint8_t m_bOnSpecialRoad;
    double m_fDriverTime;
    uint8_t m_bKeepJunctionMark;
    int8_t m_iDoorLeft1, m_iDoorLeft2, m_iDoorRight1, m_iDoorRight2, m_iTrunk;
    // What the server's vehicle message mirrors beside the fields above.
    Quaternion m_qRotation;  // the body's rotation
    float m_fDriveValue;
    uint8_t m_iBodyValue;
    float m_fEngineSpeed;
    uint8_t m_bFlagA, m_bFlagB;
};

// The pool row of an index from outside (network, HUD, the server's numbering),
// or null for an index outside the pool.
CVehicle* VehicleAt(int32_t index);

// Empties a vehicle slot: in use, wheel spin, driven flags and the wheels; the
// decals it owns are cleared. Its path is released.
void ResetVehicle(CVehicle* vehicle);
// Puts a vehicle of `type` into the slot at (x, y, z) heading `heading` degrees:
// the record is emptied first, and a type outside the table's rows 0 .. 63 (or a
// position that is not finite) leaves it empty.
void SpawnVehicle(CVehicle* vehicle, int32_t type, int32_t index, float x, float y, float z, float heading = 0.0f);
// 1 when a vehicle in use lies closer than VEHICLE_NEAR_RANGE to the point, over x and z.
uint8_t IsPointNearVehicle(float x, float y, float z);
// Index of the nearest vehicle in use (3D distance) and that distance; -1 and
// 9999 when none.
int32_t FindNearestVehicle(float x, float y, float z, float* distance);
// The world matrix from the rotation (degrees) and position, and the wheels'.
void UpdateVehicleMatrix(CVehicle* vehicle);
