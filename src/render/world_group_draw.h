// Draws the world's render groups (world-space triangles) through an effect's
// current technique, each group with its colour texture under `textureName`
// (null: no texture).
// Used by the screen effects that need the world again in a pass of their own.
#pragma once

#include "platform/gfx/effect.h"

// The groups drawn; a group whose count runs past its buffer is logged and
// left out.
int DrawWorldGroups(gfx::Effect* effect, const char* textureName);
