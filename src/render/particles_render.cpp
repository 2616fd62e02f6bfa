/*
 * Turns the visible particles into quads facing the eye and draws them in two groups, dust last,
 * because dust has its own texture and multiplier. RenderParticles first lets the shafts, beams
 * and tracers draw, then fills the shared BillboardVertexArray through AddParticleQuads and
 * empties it with DrawBillboardBatch. Pending quads take whatever texture and values are set when
 * they are drawn, so the batch must be drawn before either changes.
 */
#include "render/particles_render.h"

#include "base/engine_core.h"
#include "base/timer.h"
#include "devices/graphics_device.h"
#include "render/light_shafts_render.h"
#include "render/particle_quads.h"
#include "render/particles.h"
#include "render/render_groups.h"
#include "world/game_world.h"

namespace {

constexpr float GLOW_MULTIPLIER = 13.5f;
constexpr float DUST_MULTIPLIER = 1.0f;
constexpr QuadRect SMOKE_RECT{0.5f, 0.0f, 1.0f, 0.5f};
// One cell of an 8 x 8 grid over the texture: the second in its first row.
constexpr QuadRect FLASH_RECT{0.125f, 0.0f, 0.25f, 0.125f};

// The rectangle can be written even when the answer is false, so only the return value tells
// whether the particle belongs to this group.
bool RectOf(uint8_t kind, bool dust, QuadRect* rect) {
    if (dust) {
        *rect = FULL_QUAD_RECT;
        return kind == PARTICLE_KIND_DUST;
    }
    if (kind == PARTICLE_KIND_SMOKE || kind == PARTICLE_KIND_TRAIL) {
        *rect = SMOKE_RECT;
        return true;
    }
    if (kind == PARTICLE_KIND_FLASH) {
        *rect = FLASH_RECT;
        return true;
    }
    return false;
}

}  // namespace

int32_t AddParticleQuads(const ParticlePool& pool, bool dust, const float eye[3]) {
    BillboardBatch& batch = BillboardVertexArray;
    gfx::Device* device = g_direct3d.m_device;
    int32_t added = 0;
    for (const Particle& p : pool.particles) {
        QuadRect rect{};
        if (p.inUse == 1 && p.visible == 1 && RectOf(p.kind, dust, &rect) && batch.pending < PARTICLE_BATCH_ROOM) {
            float at[3];
            ParticleWorldPosition(p, at);
            const float half = p.size * 0.5f;
            // The quad stands on a vertical axis and is as wide as it is tall: size 2 at height 5
            // spans heights 4 to 6 and is 2 wide.
            const float top[3] = {at[0], at[1] + half, at[2]};
            const float bottom[3] = {at[0], at[1] - half, at[2]};
            const uint32_t colour = ColourToArgb(p.colour[0], p.colour[1], p.colour[2], p.life);
            added += AddBillboardQuad(top, bottom, half, colour, rect, eye) ? 1 : 0;
        }
        // From an empty batch the flush comes at 3,006 vertices, since 3,000 is not above the
        // limit and a quad adds six. That draws 1,002 triangles.
        if (batch.pending > PARTICLE_BATCH_FLUSH) DrawBillboardBatch(device);
    }
    return added;
}

int32_t RenderParticles(gfx::Effect* effect) {
    gfx::Device* device = g_direct3d.m_device;
    if (!effect || !device) return 0;
    // The signs are turned because m_camPos is kept negated, while the quads need the eye's own
    // position to turn toward.
    const float eye[3] = {-g_engineCore.m_camPos[0], -g_engineCore.m_camPos[1], -g_engineCore.m_camPos[2]};
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    // With depth writes off, overlapping see-through quads do not cut pieces out of one another.
    device->SetRenderState(gfx::RenderState::ZWriteEnable, 0);
    BillboardVertexArray.quadCount = 0;
    DrawLightShaftsAndBeams(effect, device, eye);
    const double now = g_engineCore.m_pTimer ? g_engineCore.m_pTimer->GetTime() : 0.0;
    DrawTracers(effect, device, g_world.m_projectiles, WORLD_PROJECTILE_COUNT, now, eye);

    effect->SetFloat("gAdditiveMultValue", GLOW_MULTIPLIER);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    effect->SetTexture("diffuseTexture", g_renderGroupTable[RENDER_GROUP_PARTICLES].colourTexture.Get());
    // Inside an effect pass, changed parameters reach the device only on CommitChanges, so it must
    // come before the quads are drawn.
    effect->CommitChanges();
    // Drops anything still pending, which would otherwise be drawn with the particle texture.
    BillboardVertexArray.pending = 0;
    AddParticleQuads(g_particlePool, false, eye);
    DrawBillboardBatch(device);
    effect->SetFloat("gAdditiveMultValue", DUST_MULTIPLIER);
    const CTextureSlot* dust = g_effectDrawTextures.dustCloud;
    effect->SetTexture("diffuseTexture", dust ? dust->Get() : nullptr);
    effect->CommitChanges();
    AddParticleQuads(g_particlePool, true, eye);
    DrawBillboardBatch(device);
    effect->CommitChanges();

    // These are fixed values for whatever draws next, not the states found on entry.
    device->SetTextureStageState(0, gfx::StageState::ColorArg1, gfx::kArgTexture);
    device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgCurrent);
    device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::kOpModulate);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::ZWriteEnable, 1);
    return BillboardVertexArray.quadCount;
}
