/*
 * Writes one group of a model into a render group's vertex buffer as unindexed triangles, three
 * vertices each. The checks run first, and only a group that passes them locks its range of the
 * buffer. PlaceModelCorner then fills the locked memory corner by corner. The group's vertexCount
 * is both the place to write and the running total, so calls for the same render group land one
 * after another.
 */
#include "models/model_render_group.h"

#include "base/console.h"
#include "base/engine_core.h"
#include "devices/graphics_device.h"
#include "models/model.h"
#include "models/model_placement.h"
#include "render/render_groups.h"

namespace {

constexpr int RENDER_GROUP_SPARE_VERTICES = 10;  // always left free at the end of a buffer

}  // namespace

void AddToRenderGroup(int renderGroup, const CModel* model, float tx, float ty, float tz, float sx, float sy, float sz,
                      int modelGroup, const Matrix4x4* matrix, float r, float g, float b, float a) {
    if (renderGroup < 0 || renderGroup >= RENDER_GROUP_COUNT) {
        ConsolePrint(&g_engineCore.m_console, "ERROR - Render group out of bounds...");
        return;
    }
    if (!model || !matrix) return;
    RenderGroup* group = &g_renderGroupTable[renderGroup];
    // Raised before the room check, so a refused group still counts as demand. It adds the
    // triangles of the whole model, not only of the chosen group.
    group->requestedVertices += 3 * model->m_NumTriangles;
    const ModelGroup& source = model->GetGroup(modelGroup);
    const long needed = 3L * source.m_NumTriangles;
    // With a limit of 100 and 9 vertices needed, a count of 80 passes (80 + 9 + 10 = 99), while 81
    // reaches 100 and is refused.
    if (long(group->vertexCount) + needed + RENDER_GROUP_SPARE_VERTICES >= long(group->vertexLimit)) {
        ConsolePrint(&g_engineCore.m_console, "Not enough space in the VB!");
        return;
    }
    const int slot = g_renderGroups.currentBuffer;
    gfx::VertexBuffer* buffer = (slot >= 0 && slot < RENDER_GROUP_BUFFER_SLOTS) ? group->vertexBuffers[slot] : nullptr;
    if (!buffer) {
        ConsolePrint(&g_engineCore.m_console, "NULL VB in AddToRenderGroup()!");
        return;
    }
    // An empty group (or an empty model) adds nothing; a lock of 0 bytes would
    // take the whole buffer.
    if (!g_direct3d.m_device || needed == 0 || source.m_Name[0] == '_' || group->vertexCount < 0) return;
    void* data = nullptr;
    // Offset and size are in bytes. A negative count would become a huge unsigned offset, which is
    // why it is turned away above.
    if (buffer->Lock(uint32_t(group->vertexCount) * sizeof(RenderGroupVertex),
                     uint32_t(needed) * sizeof(RenderGroupVertex), &data, 0) != gfx::kOk ||
        !data) {
        return;
    }
    RenderGroupVertex* out = static_cast<RenderGroupVertex*>(data);
    const uint32_t colour = PackModelColour(r, g, b, a);
    const ModelPlacement placement = {{tx, ty, tz}, {sx, sy, sz}, matrix};
    for (int t = 0; t < source.m_NumTriangles; ++t) {
        const ModelTriangle& tri = model->m_pTriangles[source.m_pTriangleIndices[t]];
        for (int c = 0; c < 3; ++c) {
            const float* position = model->m_pVertices[tri.m_VertexIndices[c]].m_Position;
            Vec4 p = {position[0], position[1], position[2], 1.0f};
            Vec4 n = {tri.m_VertexNormals[c][0], tri.m_VertexNormals[c][1], tri.m_VertexNormals[c][2], 1.0f};
            RenderGroupVertex& vertex = out[t * 3 + c];
            PlaceModelCorner(placement, p, n, false, vertex);
            vertex.colour = colour;
            vertex.u0 = vertex.u1 = vertex.u2 = tri.m_S[c];
            vertex.v0 = vertex.v1 = vertex.v2 = tri.m_T[c];
        }
        // Writes are indexed by t from the locked start, so advancing the count here does not
        // shift them.
        group->vertexCount += 3;
    }
    buffer->Unlock();
}
