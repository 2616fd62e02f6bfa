/*
 * Gathers the debris pieces into one static vertex array and draws it as two ranges, since the two
 * sorts of piece use different texture rows. FillGibVertices runs CopyPieces twice, once for each
 * sort, and reports where the first sort ends. RenderGibModels passes that split to DrawRange,
 * which draws each range in all of the technique's passes.
 */
#include "render/debris_render.h"

#include <cstring>

#include "devices/graphics_device.h"
#include "models/model.h"
#include "models/model_vertex_copy.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"
#include "render/render_group.h"
#include "render/robot_models_gpu.h"
#include "render/robot_render.h"
#include "world/debris.h"
#include "world/game_world.h"
#include "world/robot_life.h"
#include "world/robot_model_table.h"
#include "world/world_links.h"

namespace {

RenderGroupVertex GibVertices[GIB_VERTEX_CAPACITY];

void CopyPieces(bool robotPieces, RenderGroupVertex* out, int32_t capacity, int32_t* count) {
    for (const DebrisPiece& piece : g_world.m_debris) {
        // Keeps a piece only when its sort matches the one asked for, so the two calls together
        // take each drawable piece once.
        if (!piece.inUse || (piece.drawPart == ROBOT_DEBRIS_MODEL) != robotPieces) continue;
        const DebrisShape shape = DebrisPieceShape(piece);
        if (!shape.model) continue;
        Matrix4x4 matrix;
        std::memcpy(matrix.m, piece.matrix, sizeof(matrix.m));
        const float* p = piece.position;
        CopyModelToVertexArray(shape.model, out, count, capacity, p[0], p[1], p[2], GIB_DRAW_SCALE, GIB_DRAW_SCALE,
                               GIB_DRAW_SCALE, shape.group, 0, &matrix, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// One range of the array with one row's textures, in every pass of the technique.
void DrawRange(gfx::Device* device, gfx::Effect* effect, const RenderGroupVertex* first, int32_t count,
               int32_t textureRow) {
    // Either range can be empty; under three vertices there is no triangle to draw.
    if (count < 3) return;
    SetMaterialTextures(0, 0, &RobotModel[textureRow]);
    uint32_t savedFvf = 0;
    // Read once before the passes, so each pass can put the caller's vertex format back after its
    // draw.
    device->GetFvf(&savedFvf);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p) {
        effect->BeginPass(p);
        device->SetFvf(RENDER_GROUP_FVF);
        device->DrawPrimitiveUP(gfx::Primitive::TriangleList, count / 3, first, sizeof(RenderGroupVertex));
        device->SetFvf(savedFvf);
        effect->EndPass();
    }
    effect->End();
}

}  // namespace

int32_t FillGibVertices(RenderGroupVertex* out, int32_t capacity, int32_t* fleshCount) {
    int32_t count = 0;
    CopyPieces(false, out, capacity, &count);
    // The running count is at the boundary here. The second call goes on from it, so robot pieces
    // follow directly and share the capacity that is left.
    if (fleshCount) *fleshCount = count;
    CopyPieces(true, out, capacity, &count);
    return count;
}

void RenderGibModels() {
    gfx::Effect* effect = g_robotEffect;
    gfx::Device* device = g_direct3d.m_device;
    if (!effect || !device || WorldMenuHold()) return;
    int32_t flesh = 0;
    const int32_t count = FillGibVertices(GibVertices, GIB_VERTEX_CAPACITY, &flesh);
    // Leaves before the technique, transforms or cull mode are touched.
    if (count == 0) return;
    effect->SetTechnique("RenderGibs");
    SetDeviceTransforms(effect, device);
    device->SetRenderState(gfx::RenderState::CullMode, uint32_t(gfx::kCullCCW));
    DrawRange(device, effect, GibVertices, flesh, GIB_FLESH_TEXTURE_ROW);
    // With 900 vertices of which 600 are flesh, this range starts at index 600 and holds 300, or
    // 100 triangles.
    DrawRange(device, effect, GibVertices + flesh, count - flesh, ROBOT_DEBRIS_MODEL);
}
