// The render-group record: one texture and one vertex buffer of world-space
// triangles, drawn with a single call. The engine object holds the table.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "render/render_group_vertex.h"
#include "render/texture_slot.h"

constexpr int RENDER_GROUP_COUNT = 256;
constexpr int RENDER_GROUP_NAME_LENGTH = 128;
constexpr int RENDER_GROUP_BUFFER_SLOTS = 4;
constexpr uint32_t RENDER_GROUP_FVF = 0x352;

struct RenderGroup {
    char textureName[RENDER_GROUP_NAME_LENGTH];
    char texturePath[RENDER_GROUP_NAME_LENGTH];
    char infoTexturePath[RENDER_GROUP_NAME_LENGTH];
    CTextureSlot colourTexture;
    CTextureSlot infoTexture;
    CTextureSlot normalTexture;
    CTextureSlot spareTexture;  // released with the others; nothing loads it
    // Only the first slot is made; users take the engine's current-buffer index.
    gfx::VertexBuffer* vertexBuffers[RENDER_GROUP_BUFFER_SLOTS];
    int32_t vertexLimit;
    int32_t vertexCount;  // whole triangles: a multiple of 3
    uint8_t dynamic;
    int32_t savedCount;
    uint8_t loaded;
    uint8_t mipChain;
    uint8_t secondState;
    uint8_t level;
    int32_t storedVertexLimit;  // saved to and restored from map files
    int32_t requestedVertices;
};

// Render groups: created in order, released all together; the engine object refers to them.
extern RenderGroup g_renderGroupTable[RENDER_GROUP_COUNT];
extern int32_t g_renderGroupCount;
