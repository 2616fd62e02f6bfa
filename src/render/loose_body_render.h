// The physics' loose bodies (robot parts, dirt and human gibs) drawn as their
// model-table rows: a temporary robot record posed by the body's rotation at
// the body's position, drawn by the robot drawing routine.
#pragma once

#include <cstdint>

struct DrawableRigidBody;

void DrawLooseBody(const DrawableRigidBody& body, int32_t postPass);
