// Debris pieces thrown by explosions and kills: a ring of 200 in the world
// object with one shared write index, so a new piece replaces the oldest slot.
// Pieces fall, bounce, trail smoke and disappear 10 seconds after they were
// thrown; each is drawn as one group of a model (DebrisPieceShape).
#pragma once

#include <cstdint>

class CModel;

constexpr int DEBRIS_PIECE_COUNT = 200;
constexpr double DEBRIS_LIFETIME_MS = 10000.0;
constexpr float DEBRIS_DROP = 0.6f;       // pieces start this far below their joint
constexpr float DEBRIS_GRAVITY = 0.035f;  // per 1/30-second frame
constexpr float DEBRIS_DRAW_SCALE = 2.0f;
// The gib model: one group per piece of a gibbed gangster, each bound to the
// joint that gives the piece's start offset. Loaded with the infantry data.
constexpr const char* DEBRIS_GIB_MODEL_PATH = "data\\models\\GangsterGibs.ms3d";

struct DebrisPiece {
    uint8_t inUse;
    float position[3];
    float velocity[3];  // units per 1/30-second frame
    uint8_t drawPart;   // the group drawn
    uint8_t jointPart;  // the group whose joint gives the start offset
    float matrix[16];   // identity with the position as translation
    double spawnTime;   // engine-timer ms
};

extern int32_t DebrisWriteIndex;
// The loaded gib model, or null (pieces then start at their point and are not drawn).
extern CModel* DebrisGibModel;

// What a piece shows: a destroyed robot's pieces (drawPart ROBOT_DEBRIS_MODEL)
// one group of that model-table row, chosen by jointPart; every other piece the
// gib model's group jointPart, the group whose joint it starts from. A null
// model or a group of -1 when that model is not loaded or has no groups.
struct DebrisShape {
    const CModel* model;
    int32_t group;
};
DebrisShape DebrisPieceShape(const DebrisPiece& piece);

void ClearDebrisPiece(DebrisPiece* piece);
// Write index 0 and every slot cleared.
void ClearAllDebris();
// Throws one piece from a point; the slot at the write index is overwritten.
void SpawnDebris(float x, float y, float z, float vx, float vy, float vz, int32_t drawPart, int32_t jointPart);
// Moves every piece by one frame: falling, bouncing on the ground, smoke, and
// expiry after 10 seconds. Run by the world tick.
void UpdateDebris();
