/*
 * Draws the sky inside an effect pass that is already open, blends the fog vector from the
 * weather, and keeps a short list of lights in step with the device. RenderSkydome draws whatever
 * vertices the sky, cloud and lightning groups hold when it is called, so they must be filled
 * first. The lights use one numbering for both sides: record n of g_dynamicLights is device light
 * n, and record 0 is left to the base light.
 */
#include "render/sky_dome.h"

#include <cstring>

#include "base/engine_core.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "render/render_groups.h"

DynamicLights g_dynamicLights{};

namespace {

// The third component is the reciprocal of the fog's depth: 650 - 300 = 350 here, and 220 - 5 =
// 215 below.
constexpr Vec4 kClearFog{300.0f, 650.0f, 1.0f / 350.0f, 1.0f};
constexpr Vec4 kThickFog{5.0f, 220.0f, 1.0f / 215.0f, 1.0f};

// An index outside the table gives null, which callers take as "group not present" and skip.
RenderGroup* Row(int32_t index) {
    return index >= 0 && index < g_renderGroupCount ? &g_renderGroupTable[index] : nullptr;
}

gfx::VertexBuffer* CurrentBuffer(const RenderGroup* group) {
    int slot = g_renderGroups.currentBuffer;
    return slot >= 0 && slot < RENDER_GROUP_BUFFER_SLOTS ? group->vertexBuffers[slot] : nullptr;
}

// CommitChanges is needed because the texture and power are set while the pass is open; without it
// the draw would use the earlier values.
void DrawGroup(gfx::Device* device, gfx::Effect* effect, const RenderGroup* group) {
    gfx::VertexBuffer* buffer = CurrentBuffer(group);
    if (!buffer || group->vertexCount < 1) return;
    device->SetStreamSource(0, buffer, 0, sizeof(RenderGroupVertex));
    effect->CommitChanges();
    device->DrawPrimitive(gfx::Primitive::TriangleList, 0, group->vertexCount / 3);
}

}  // namespace

Vec4 SceneFogVector(float weather) {
    const Vec4& a = kClearFog;
    const Vec4& b = kThickFog;
    return {a.x + weather * (b.x - a.x), a.y + weather * (b.y - a.y), a.z + weather * (b.z - a.z),
            a.w + weather * (b.w - a.w)};
}

// Flips y first, then shifts it, so y becomes 1.2 - 2 * cameraValue[1] - y. A camera at height 10
// passes -10, and a vertex at 10 lands at 11.2.
gfx::Matrix SkyReflectionMatrix(const float cameraValue[3]) {
    gfx::Matrix mirror = gfx::MatrixIdentity();
    mirror.m[1][1] = -1.0f;
    mirror.m[3][1] = 2.0f * SKY_REFLECTION_PLANE;
    return gfx::MatrixMultiply(mirror, gfx::MatrixTranslation(0.0f, 6.0f - 2.0f * cameraValue[1], 0.0f));
}

void RenderSkydome(gfx::Device* device, gfx::Effect* effect, bool reflected) {
    if (!device || !effect) return;
    device->SetFvf(RENDER_GROUP_FVF);
    if (reflected) {
        gfx::Matrix world = SkyReflectionMatrix(g_engineCore.m_camPos);
        device->SetTransform(gfx::TransformKind::World, world);
        gfx::Matrix view{};
        device->GetTransform(gfx::TransformKind::View, &view);
        // The effect has its own matrix besides the device's world transform. The straight branch
        // does not set it, so there the caller's value stays in force.
        effect->SetMatrix("g_mObjectToView", gfx::MatrixMultiply(world, view));
    } else {
        device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    }
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::ZWriteEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressClamp);
    device->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::kAddressClamp);

    effect->SetFloat("g_SkydomePower", 2.0f);
    // The sky is drawn with power 2.0; the value then drops to 0.01 for the clouds in the next
    // row.
    for (int32_t index : {g_renderGroups.skyGroup, g_renderGroups.skyGroup + 1}) {
        // The separate test of skyGroup matters when it is -1: the second index would then be 0, a
        // valid row of another group.
        RenderGroup* group = g_renderGroups.skyGroup >= 0 ? Row(index) : nullptr;
        if (!group) continue;
        effect->SetTexture("diffuseTexture", group->colourTexture.Get());
        DrawGroup(device, effect, group);
        effect->SetFloat("g_SkydomePower", 0.01f);
    }

    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressWrap);
    device->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::kAddressWrap);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    // The source is multiplied by itself and added to the screen, so lightning only brightens and
    // its black parts leave no trace.
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcColor);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
    device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::kOpModulate);

    if (RenderGroup* lightning = Row(g_renderGroups.lightningGroup); lightning && lightning->vertexCount >= 1) {
        effect->SetTexture("diffuseTexture", lightning->colourTexture.Get());
        device->SetTexture(0, lightning->colourTexture.Get());
        DrawGroup(device, effect, lightning);
        if (lightning->vertexCount >= lightning->vertexLimit)
            WriteLog("CGameEngine::[***VB overflow in group %d (%d)***", g_renderGroups.lightningGroup,
                     lightning->vertexCount);
        device->SetRenderState(gfx::RenderState::ZEnable, 0);
    }

    // Sets ordinary alpha blending and the depth test again whether or not lightning was drawn, so
    // later drawing starts from the same states.
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetRenderState(gfx::RenderState::ZWriteEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressClamp);
    device->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::kAddressClamp);
}

void AddDynamicLight(float x, float y, float z, float dx, float dy, float dz, float range, gfx::LightType type, float r,
                     float g, float b) {
    DynamicLights& d = g_dynamicLights;
    if (d.count >= DYNAMIC_LIGHT_LIMIT) {
        WriteLog("Dynamic light limit reached!");
        return;
    }
    // Skips the base light: with count 0 this is record 1, with count 6 it is record 7, the last
    // one.
    gfx::Light& light = d.lights[d.count + 1];
    light = gfx::Light{};
    light.type = type;
    light.diffuse = {r, g, b, 0.0f};
    light.specular = d.lights[0].diffuse;
    light.position = {x, y, z};
    light.direction = {dx, dy, dz};
    light.range = range;
    light.attenuation0 = 1.0f;
    // Without a device the light is still recorded and counted.
    if (gfx::Device* device = g_direct3d.m_device) {
        device->SetLight(d.count + 1, light);
        device->LightEnable(d.count + 1, true);
    }
    ++d.count;
}

void ClearDynamicLights() {
    // Switches off all seven lights whatever the count is; device light 0 is not touched.
    if (gfx::Device* device = g_direct3d.m_device)
        for (int i = 1; i <= DYNAMIC_LIGHT_LIMIT; ++i) device->LightEnable(i, false);
    g_dynamicLights.count = 0;
}
