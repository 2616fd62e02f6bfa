// One walking character of the world: a gangster, a police officer or a
// civilian. The world holds a fixed pool of five; everything else addresses an
// actor by its pool index or a pointer into the pool. This file holds the record,
// its reset, the order entry points and the operations an order uses.
#pragma once

#include <cstdint>

struct GridPath;
struct GangMember;
struct CVehicle;

constexpr int ACTOR_ITEM_SLOTS = 6;
constexpr int ACTOR_SPEECH_LENGTH = 512;
constexpr float ACTOR_NOT_VISIBLE_DISTANCE = 9999.0f;
constexpr float ACTOR_GROUND_LIFT = 1.2f;  // an actor's position stands this far above the ground

// m_iState
constexpr uint8_t ACTOR_STATE_IDLE = 0;
constexpr uint8_t ACTOR_STATE_WALKING = 1;
constexpr uint8_t ACTOR_STATE_RUNNING = 2;
constexpr uint8_t ACTOR_STATE_DEAD = 3;
constexpr uint8_t ACTOR_STATE_TALKING = 4;

// m_iOrder
constexpr int8_t ORDER_NONE = -1;
constexpr int8_t ORDER_MOVE = 0;
constexpr int8_t ORDER_RUSH = 1;
constexpr int8_t ORDER_ATTACK = 2;
constexpr int8_t ORDER_RANDOM_PURSUIT = 3;
constexpr int8_t ORDER_RUN_TO_POINT = 7;
constexpr int8_t ORDER_RANDOM_APPROACH = 9;
constexpr int8_t ORDER_SET_UP_BUSINESS = 14;
constexpr int ORDER_NAME_COUNT = 12;  // kinds with a name in the order menu

// The point every caller sends to stop an actor: its path is cleared.
constexpr float STOP_POINT_X = -99.0f;
constexpr float STOP_POINT_Y = 1.0f;
constexpr float STOP_POINT_Z = 2.001f;

struct ActorItemSlot {
    int32_t item;  // -1 = empty
    int32_t amount;
    int32_t state;
};

struct CActor {
    CActor();
    ~CActor();
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    uint8_t m_bVisible;
    GangMember* m_pGangMember;
    int32_t m_iTileX, m_iTileY;
    float m_vScreenPos[3];
    float m_vFacing[3];
    GridPath* m_pPath;
    int32_t m_iPathState;  // 0 following a path, -1 none
    float m_vPathStart[3];
    float m_vPathGoal[3];
    int32_t m_iPathNode;
    uint8_t m_bFollowPartner;
    CActor* m_pPartner;
    uint8_t m_bSpeaking;
    double m_fSpeechEnd, m_fSpeechStart;
    char m_szSpeech[ACTOR_SPEECH_LENGTH];
    ActorItemSlot m_Items[ACTOR_ITEM_SLOTS];
    float m_fBusinessTileX, m_fBusinessTileY;
    uint8_t m_bBasementPending;
    float m_fBasementTileX, m_fBasementTileY;
    float m_fBusinessWork;
    uint8_t m_bInUse;
    uint8_t m_bSelected;
    float m_fCameraDistance;
    float m_fCameraDistanceRaw;
    uint8_t m_bLineOfSight;
    uint8_t m_iState;
    uint8_t m_bRun;
    int32_t m_iIndex;
    uint8_t m_iActivity;  // after death: the death reason
    uint8_t m_iKind;      // 0..8 gangster, 9 police, 10+ civilian
    int32_t m_iHealth;
    float m_vPosition[3];
    float m_vRotation[3];  // pitch, heading (radians), roll
    float m_fFollowDistance;
    float m_fSpeed;
    double m_fDeathTime;
    CVehicle* m_pChildVehicle;
    double m_fRunUntil;
    CActor* m_pFollowTarget;
    uint8_t m_bNearViewer;
    int8_t m_iOrder;
    uint8_t m_iSelectedItem;
    uint8_t m_iWeaponState;
    double m_fLastFireTime;
    double m_fLastIdleTick;
    CActor* m_pLastAttacker;
    uint8_t m_iSeat;  // 255 = none
    double m_fLastDamageTime;
    int32_t m_iGang;  // -1 = none
    uint8_t m_bFiring;
    uint8_t m_bFired;
    float m_vMuzzle[4];
    float m_vAimDir[4];
    uint8_t m_bOwnRotation;
    int32_t m_iDealState;  // -1 = none
    double m_fDealTime;
    CActor* m_pTargetActor;
    float m_vOrderTarget[3];
    float m_vOrderTarget2[3];
    double m_fOrderTime;
};

// The order menu's name of an order kind; "" for none (-1) and for the kinds the
// menu does not offer.
const char* OrderName(int32_t kind);

// The pool row of an index from outside (network, HUD, server numbering), or null
// for an index outside 0 .. 4.
CActor* ActorAt(int32_t index);

// Releases the path and clears the actor to its idle, empty form; returns -1.
int32_t ResetActor(CActor* actor);

CActor* GetActorTarget(const CActor* actor);
void SetActorVehicle(CActor* actor, CVehicle* vehicle);
void SetActorPosition(CActor* actor, float x, float y, float z);
void SetActorRunUntil(CActor* actor, double time);

// The order entry point of the HUD and the server. Nothing while the game client
// is connected (orders then go to the server).
void GiveOrder(CActor* actor, float x, float z, int32_t targetIndex, int32_t kind, float x2, float z2);
// Paths the actor to the point; 1 when a path was made, 0 otherwise. The stop
// point clears the path. A failed search leaves the previous path; a goal in the
// actor's own cell replaces it with a straight walk to the goal.
int32_t SetActorWaypoint(CActor* actor, float x, float y, float z);
void FollowActor(CActor* target, CActor* actor);
// The target actor's position when there is one, else the order point.
void GetOrderTargetPosition(const CActor* actor, float out[3]);
// The actor's heading minus the heading to the point, in degrees.
float HeadingToPoint(const CActor* actor, float x, float z);
// Turns the actor to face the point.
void RotateYawDegrees(CActor* actor, float x, float z);
// Gives an idle actor a random pursuit or approach of another actor; no order
// when no actor qualifies within a bounded number of draws.
void PickRandomOrder(CActor* actor);

// In use and not dead; false for null.
bool ActorAlive(const CActor* actor);
// Frees the actor's path record, if any.
void ReleaseActorPath(CActor* actor);

// The city tile under the actor's position, clamped to the grid.
void UpdateActorTile(CActor* actor);
