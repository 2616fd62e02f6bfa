// Debris pieces thrown by explosions and kills: a pool of 200 in the world
// object with one shared write index. Explosions, the pieces' flight and their
// drawing are built with the combat work; until then a piece is an in-use flag,
// a kind and where it is.
#pragma once

#include <cstdint>

constexpr int DEBRIS_PIECE_COUNT = 200;

struct DebrisPiece {
    uint8_t inUse;
    int32_t kind;
    int32_t piece;
    float position[3];
    float velocity[3];
};

extern int32_t DebrisWriteIndex;

void ClearDebrisPiece(DebrisPiece* piece);
// Throws one piece from a point; the slot at the write index is overwritten.
void SpawnDebris(float x, float y, float z, float vx, float vy, float vz, int32_t kind, int32_t piece);
