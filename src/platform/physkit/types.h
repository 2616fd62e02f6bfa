// Plain value types shared by the physics kit's interface headers.
#pragma once

#include <cstdint>

#include "platform/vectors.h"

namespace phys {

using ::Vec3;

// Rotation quaternion; the identity is (0, 0, 0, 1).
struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Colours are 32-bit ARGB.
using DebugLineFn = void (*)(void* user, const Vec3& from, const Vec3& to, uint32_t colour);

}  // namespace phys
