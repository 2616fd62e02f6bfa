#include "world/debris.h"

#include "world/game_world.h"
#include "world/waiting_part.h"

int32_t DebrisWriteIndex = 0;

void ClearDebrisPiece(DebrisPiece* piece) { *piece = DebrisPiece{}; }

void SpawnDebris(float x, float y, float z, float vx, float vy, float vz, int32_t kind, int32_t number) {
    static bool told = false;
    LogWaitingOnce(&told, "Debris flight and drawing (SpawnDebris places pieces only)");
    if (DebrisWriteIndex < 0 || DebrisWriteIndex >= DEBRIS_PIECE_COUNT) DebrisWriteIndex = 0;
    DebrisPiece& piece = g_world.m_debris[DebrisWriteIndex];
    piece = DebrisPiece{1, kind, number, {x, y, z}, {vx, vy, vz}};
    DebrisWriteIndex = DebrisWriteIndex + 1 >= DEBRIS_PIECE_COUNT ? 0 : DebrisWriteIndex + 1;
}
