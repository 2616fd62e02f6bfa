/*
 * Draws, in one effect pass sequence, the render groups that hold at least one triangle and are
 * not claimed by a pass of their own. GroupPassDraws does the filtering; RenderGroupPass asks it
 * once to count and again to draw, so the effect is begun only when something will be submitted.
 */
#include "render/render_group_pass.h"

#include "render/render_groups.h"

bool GroupPassDraws(int32_t index) {
    const RenderGroupState& s = g_renderGroups;
    if (index < 0 || index >= g_renderGroupCount) return false;
    // The cloud row's index is not kept at creation, so it is also reached as the row after the
    // sky: with skyGroup 6 that is 7.
    const int32_t own[] = {
        RENDER_GROUP_PARTICLES, RENDER_GROUP_SKY, RENDER_GROUP_CLOUDS, RENDER_GROUP_BACKGROUND, s.skyGroup,
        s.skyGroup + 1,         s.waterGroup,     s.backgroundGroup,   s.lightningGroup,        s.scrollingSkyGroup,
        s.scrollingCloudsGroup, s.nightSkyGroup};
    for (int32_t row : own)
        if (row == index) return false;
    return true;
}

int RenderGroupPass(gfx::Device* device, gfx::Effect* effect, uint8_t night) {
    if (!device || !effect) return 0;
    int drawn = 0;
    for (int32_t i = 0; i < g_renderGroupCount; ++i)
        drawn += GroupPassDraws(i) && g_renderGroupTable[i].vertexCount >= 3;
    if (drawn == 0) return 0;
    effect->SetTechnique(night ? "RenderSceneNight" : "RenderScene");
    uint32_t passes = 0;
    if (gfx::Failed(effect->Begin(&passes, 0))) return 0;
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetFvf(RENDER_GROUP_FVF);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        for (int32_t i = 0; i < g_renderGroupCount; ++i) {
            RenderGroup* group = &g_renderGroupTable[i];
            if (!GroupPassDraws(i) || group->vertexCount < 3) continue;
            effect->SetTexture("diffuseTexture", group->colourTexture.Get());
            // The texture changes while a pass is open, so without this commit the draw could
            // still use the previous group's.
            effect->CommitChanges();
            DrawRenderGroup(device, group);
        }
        effect->EndPass();
    }
    effect->End();
    return drawn;
}
