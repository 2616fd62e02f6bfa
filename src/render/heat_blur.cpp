/*
 * Turns each heat source into a square of six vertices and draws it through one technique of the
 * heat blur effect, which is given the scene copy, the distortion texture and one of the masks.
 * The shared state is g_heatBlur: LoadHeatBlur fills its textures and effect, RenderHeatBlur moves
 * its scroll offsets on and draws, ReleaseHeatBlur empties it. Without an effect RenderHeatBlur
 * returns before it touches the device, so a call between a release and the next load draws
 * nothing.
 */
#include "render/heat_blur.h"

#include <algorithm>

#include "base/engine_core.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/render_group.h"
#include "render/render_group_vertex.h"

HeatBlurSet g_heatBlur{};
const char* const HeatBlurMaskPaths[HEAT_BLUR_MASKS] = {"data\\textures\\lod1\\heatblurmask1.tga",
                                                        "data\\textures\\lod1\\heatblurmask2.tga",
                                                        "data\\textures\\lod1\\heatblurmask3.tga"};

namespace {

// One quad of two triangles over the source's square, with texture
// coordinates of the screen position it covers.
void SourceQuad(const HeatSource& source, float width, float height, RenderGroupVertex out[6]) {
    const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The triangles 0-1-2 and 1-3-2 share the edge between corners 1 and 2.
    const int order[6] = {0, 1, 2, 1, 3, 2};
    for (int v = 0; v < 6; ++v) {
        const float x = source.x + corner[order[v]][0] * source.radius;
        const float y = source.y + corner[order[v]][1] * source.radius;
        RenderGroupVertex& r = out[v];
        r = RenderGroupVertex{};
        // Clip space for the effect's vertex shader.
        r.x = x / width * 2.0f - 1.0f;
        // Screen y grows downwards and clip y upwards, hence the flip: at 800 x 600 the pixel
        // (200, 150) becomes (-0.5, 0.5).
        r.y = 1.0f - y / height * 2.0f;
        r.z = 0.5f;
        r.colour = 0xffffffff;
        // A square can hang over the screen's edge; its outer corners then take the border of the
        // scene copy.
        r.u0 = std::clamp(x / width, 0.0f, 1.0f);
        r.v0 = std::clamp(y / height, 0.0f, 1.0f);
        // The mask's own coordinates across the square.
        r.u1 = (corner[order[v]][0] + 1.0f) * 0.5f;
        r.v1 = (corner[order[v]][1] + 1.0f) * 0.5f;
    }
}

}  // namespace

void LoadHeatBlur() {
    CPackage* package = &g_engineCore.m_package[0];
    CPackage::LoadTexture(HEAT_BLUR_DISTORTION_PATH, package, &g_heatBlur.distortion, 1, TEXTURE_COLOUR_KEY_MAGENTA);
    for (int i = 0; i < HEAT_BLUR_MASKS; ++i)
        CPackage::LoadTexture(HeatBlurMaskPaths[i], package, &g_heatBlur.masks[i], 1, TEXTURE_COLOUR_KEY_MAGENTA);
    // Released before the load writes to the same pointer, or a second load would lose the old
    // effect's reference.
    ReleaseAndClear(g_heatBlur.effect);
    CEffectFile effect(&g_heatBlur.effect);
    CPackage::LoadEffect(HEAT_BLUR_EFFECT_PATH, package, &effect);
}

void RenderHeatBlur(gfx::Texture* sceneCopy, const HeatSource* sources, int count, double now) {
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_heatBlur.effect;
    if (!device || !effect || !sceneCopy || count <= 0) return;
    // At most one step a call, however long the gap, so a slow frame slows the scroll rather than
    // making it jump. The x offset wraps after about 100 steps and y, at half the speed, after
    // about 200.
    if (now - g_heatBlur.lastScroll >= HEAT_BLUR_SCROLL_MS) {
        g_heatBlur.scrollX += HEAT_BLUR_SCROLL_STEP;
        g_heatBlur.scrollY += HEAT_BLUR_SCROLL_STEP * 0.5f;
        if (g_heatBlur.scrollX >= 1.0f) g_heatBlur.scrollX -= 1.0f;
        if (g_heatBlur.scrollY >= 1.0f) g_heatBlur.scrollY -= 1.0f;
        g_heatBlur.lastScroll = now;
    }
    // SourceQuad divides by both sizes, so neither may be zero.
    const float width = float(g_direct3d.m_backBufferWidth > 0 ? g_direct3d.m_backBufferWidth : 1);
    const float height = float(g_direct3d.m_backBufferHeight > 0 ? g_direct3d.m_backBufferHeight : 1);
    if (effect->SetTechnique("HeatBlur_Tech") != gfx::kOk) return;
    effect->SetMatrix("gWVP", gfx::MatrixIdentity());
    effect->SetTexture("gSceneCopyTexture", sceneCopy);
    effect->SetTexture("gDistortionTexture", g_heatBlur.distortion.Get());
    effect->SetFloat("gDistortionTextureScrollX", g_heatBlur.scrollX);
    effect->SetFloat("gDistortionTextureScrollY", g_heatBlur.scrollY);
    effect->SetFloat("gDistortionScale", HEAT_BLUR_DISTORTION_SCALE);
    uint32_t previousFvf = 0;
    device->GetFvf(&previousFvf);
    device->SetFvf(RENDER_GROUP_FVF);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        for (int i = 0; i < count; ++i) {
            // The mask number indexes the array, so a value outside it is pulled to the nearest
            // mask.
            const int mask = std::clamp(int(sources[i].mask), 0, HEAT_BLUR_MASKS - 1);
            effect->SetTexture("gMaskTexture", g_heatBlur.masks[mask].Get());
            // The mask changes inside an open pass, where a new parameter reaches the device only
            // through CommitChanges.
            effect->CommitChanges();
            RenderGroupVertex quad[6];
            SourceQuad(sources[i], width, height, quad);
            device->DrawPrimitiveUP(gfx::Primitive::TriangleList, 2, quad, sizeof(RenderGroupVertex));
        }
        effect->EndPass();
    }
    effect->End();
    device->SetFvf(previousFvf);
}

void ReleaseHeatBlur() {
    g_heatBlur.distortion.Clear();
    for (CTextureSlot& mask : g_heatBlur.masks) mask.Clear();
    ReleaseAndClear(g_heatBlur.effect);
}

void RegisterHeatBlurDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_HEAT_BLUR] = ReleaseHeatBlur;
    g_resetReleaseSteps[RESET_HEAT_BLUR] = ReleaseHeatBlur;
}
