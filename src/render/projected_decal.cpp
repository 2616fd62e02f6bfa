/*
 * Sets up the device, an effect and g_projectedDecal for decals projected from above. The two
 * projections are stored in the struct and not handed to the effect here. Without a device or
 * effect it returns at once, leaving the struct from the previous call.
 */
#include "render/projected_decal.h"

#include <cmath>

#include "devices/graphics_device.h"
#include "render/projective_textures.h"
#include "render/scene_state.h"

ProjectedDecal g_projectedDecal{};

namespace {

constexpr int WIDE_DECAL_SLOT = 0;    // the spotlight
constexpr int NARROW_DECAL_SLOT = 1;  // the headlights

}  // namespace

void RenderProjectiveTextures(gfx::Effect* effect, const ProjectedDecalInputs& inputs) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device || !effect) return;
    ProjectedDecal& d = g_projectedDecal;
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    d.wideProjection = gfx::MatrixOrthoLH(DECAL_WIDE_SIZE, DECAL_WIDE_SIZE, DECAL_NEAR, DECAL_FAR);
    effect->SetTexture("gDecalTexture", g_projective.textures[WIDE_DECAL_SLOT].Get());
    effect->SetTexture("gFOWTexture", g_scenePasses.fogOfWarTexture ? g_scenePasses.fogOfWarTexture() : nullptr);
    effect->SetTechnique("ProjTex_Tech");
    d.narrowProjection = gfx::MatrixOrthoLH(DECAL_NARROW_SIZE, DECAL_NARROW_SIZE, DECAL_NEAR, DECAL_FAR);
    // Replaces the texture set above under the same parameter name, so this one is bound on
    // return.
    effect->SetTexture("gDecalTexture", g_projective.textures[NARROW_DECAL_SLOT].Get());
    // When this is 0 the point and cell keep older values, so test it before reading them.
    d.headlights = inputs.night && inputs.hasVehicle;
    if (d.headlights) {
        d.headlightPoint[0] = inputs.vehiclePosition[0] + inputs.vehicleForward[0] * HEADLIGHT_REACH;
        d.headlightPoint[1] = inputs.vehiclePosition[1];
        d.headlightPoint[2] = inputs.vehiclePosition[2] + inputs.vehicleForward[1] * HEADLIGHT_REACH;
        // Floor keeps negative cells apart: -1 / 8 goes to cell -1, where a plain cast would give
        // 0.
        d.headlightCell[0] = int32_t(std::floor(d.headlightPoint[0] / HEADLIGHT_CELL_SIZE));
        d.headlightCell[1] = int32_t(std::floor(d.headlightPoint[2] / HEADLIGHT_CELL_SIZE));
    }
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
}
