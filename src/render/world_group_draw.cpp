/*
 * Draws the filled render groups as triangle lists, once per pass of whatever technique the caller
 * has selected on the effect. The vertex format is saved first and put back at the end, while
 * stream 0 stays bound to the last group drawn.
 */
#include "render/world_group_draw.h"

#include "base/log.h"
#include "devices/graphics_device.h"
#include "render/render_group.h"

int DrawWorldGroups(gfx::Effect* effect, const char* textureName) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device || !effect) return 0;
    uint32_t previousFvf = 0;
    device->GetFvf(&previousFvf);
    device->SetFvf(RENDER_GROUP_FVF);
    int drawn = 0;
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        for (int g = 0; g < g_renderGroupCount && g < RENDER_GROUP_COUNT; ++g) {
            RenderGroup& group = g_renderGroupTable[g];
            gfx::VertexBuffer* buffer = group.vertexBuffers[0];
            if (!buffer || group.vertexCount < 3) continue;
            if (group.vertexCount > group.vertexLimit) {
                WriteLog("CGameEngine::[***VB overflow in group %d (%d)***", g, group.vertexCount);
                continue;
            }
            if (textureName) effect->SetTexture(textureName, group.colourTexture.Get());
            // Needed because the texture changes inside an open pass.
            effect->CommitChanges();
            device->SetStreamSource(0, buffer, 0, sizeof(RenderGroupVertex));
            // Leftover vertices are dropped: 8 vertices make 2 triangles.
            device->DrawPrimitive(gfx::Primitive::TriangleList, 0, group.vertexCount / 3);
            // Counting in the first pass alone keeps a multi-pass technique from counting a group
            // twice.
            if (pass == 0) ++drawn;
        }
        effect->EndPass();
    }
    effect->End();
    device->SetFvf(previousFvf);
    return drawn;
}
