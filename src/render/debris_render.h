// Drawing of the debris pieces: the pieces in use are copied into one array of
// scene vertices (the gib render group) and drawn with the robot effect's gib
// technique. Drawing only reads the debris pool; the world tick moves it.
#pragma once

#include <cstdint>

#include "render/render_group_vertex.h"

constexpr int32_t GIB_VERTEX_CAPACITY = 16384;
constexpr float GIB_DRAW_SCALE = 2.0f;
// The gib model's pieces take the human gib row's textures, a robot's pieces
// their own row's.
constexpr int32_t GIB_FLESH_TEXTURE_ROW = 44;

// The vertices of the pieces in use, the gib model's pieces first: returns the
// count written to `out` (at most `capacity`, whole pieces only) and sets
// `fleshCount` to how many of them belong to the gib model's pieces.
int32_t FillGibVertices(RenderGroupVertex* out, int32_t capacity, int32_t* fleshCount);
// Draws the pieces with the gib technique, the same in the scene's colour pass
// and in the early depth pass's information pass. Nothing while a menu holds
// the world.
void RenderGibModels();
