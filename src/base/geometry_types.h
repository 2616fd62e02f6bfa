// Plain float records shared by the geometry routines and their callers.
// Matrices are row-major for row vectors: the translation is the fourth row.
#pragma once

#include "platform/vectors.h"

struct Matrix4x4 {
    float m[4][4];
};

// x, y, z, w; a new one is the identity rotation.
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};
