// The skinned draw's device objects: the character skinning effect and the
// 64-byte vertex declaration, made at the first draw and released around a
// device reset and at shutdown.
#pragma once

#include <cstdint>

#include "platform/gfx/effect.h"

struct SkinnedMesh;

extern gfx::Effect* g_characterEffect;
extern gfx::VertexDeclaration* g_characterVertexDecl;

// 1 when the effect is loaded (or was already).
int32_t LoadCharacterEffect();
// The meshes' buffers, the effect and the declaration let go.
void ReleaseCharacterDrawing();
// The technique of one draw: shadow before depth pass before the rest.
const char* CharacterTechnique(bool shadow, bool depthPass, float distance, bool instanced);
// Vertices at head height whose influences name a plain "bone" follow the head.
void RebindHeadVertices(SkinnedMesh* mesh);
// Registers the device steps of the character models (release, reload, shutdown).
void RegisterCharacterDeviceSteps();
