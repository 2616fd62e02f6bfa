// The instanced infantry: two armies of foot soldiers (team 0 blue, team 1 red)
// laid out in formation, that pick an enemy soldier, turn to it, walk, fire
// lasers and die. The 6000 records live in the world object; the world tick
// updates them and the scene draws them in instanced batches.
#pragma once

#include <cstdint>

constexpr int32_t INFANTRY_RECORD_COUNT = 6000;

constexpr uint8_t INFANTRY_HALTED = 0;
constexpr uint8_t INFANTRY_ADVANCING = 1;
constexpr uint8_t INFANTRY_DEAD = 3;
constexpr uint8_t INFANTRY_RAGDOLL = 4;
constexpr uint8_t INFANTRY_GIBBED = 5;

constexpr int32_t INFANTRY_GIB_MODEL = 44;
constexpr int32_t INFANTRY_GIB_COUNT = 10;
constexpr double INFANTRY_UPDATE_STEP_MS = 30.0;  // the update runs when more than this has passed
constexpr double INFANTRY_UPDATE_CAP_MS = 100.0;  // a longer gap counts as this much
constexpr double INFANTRY_ANIMATION_STEP_MS = 40.0;
constexpr double INFANTRY_FIRST_WALK_FRAME = 16.0;
constexpr double INFANTRY_LAST_WALK_FRAME = 36.0;
constexpr float INFANTRY_HALT_RANGE = 8.0f;
constexpr float INFANTRY_RUN_OVER_RANGE = 4.5f;
constexpr float INFANTRY_RUN_OVER_RANGE_HOVER = 11.0f;
constexpr int32_t HOVERCRAFT_CHASSIS_MODEL = 7;
constexpr float INFANTRY_LASER_SPEED = 20.0f;

struct InfantryRecord {
    float m_vPosition[3] = {};       // y follows the ground
    float m_fHeading = 0.0f;         // degrees 0 .. 359 about y
    int8_t m_iTeam = -1;             // 0 or 1
    uint8_t m_iState = 0;            // INFANTRY_*
    int16_t m_iTarget = -1;          // enemy soldier it faces, -1 none
    float m_fCameraDistance2 = 999;  // twice the camera distance, refreshed by the drawing
    uint8_t m_bSeen = 0;             // set by every update once the armies are out
};

// The records in use: the first half is team 0, the rest team 1. The game set-up
// writes it; every reader goes through ActiveInfantryCount, which bounds it by
// the table.
extern int32_t InfantryCount;
// 1 once the formation has been laid out; starting a game clears it.
extern uint8_t InfantryPlaced;
extern double InfantryUpdateTime;
extern double InfantryAnimTime;
extern double InfantryWalkFrame;  // 16 .. 36, advanced every 40 ms

// InfantryCount within 0 .. 6000.
int32_t ActiveInfantryCount();
// Lays the whole table out in formation.
void PlaceInfantry();
// Brings back the first dead soldier (state 3) of `team`'s half at (x, ground, z);
// nothing when none of that half is dead.
void SpawnInfantry(float x, float y, float z, int32_t team);
// The per-frame update: formation, run-over, targets, lasers, walking, and the
// walk animation's frame. Nothing while gv_o_humans is 0.
void UpdateInfantry();
// Kills soldier `index`: `impact` 1 makes a ragdoll with the impulse, `gibs` 1
// blows it apart; out-of-range indices are ignored.
void KillInfantry(int32_t index, uint8_t impact, uint8_t gibs, float ix, float iy, float iz);
