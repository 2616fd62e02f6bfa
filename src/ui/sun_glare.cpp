/*
 * Draws the sun picture, scaled to the screen width, mirrored through the screen centre from the
 * sun's projected point. It changes blending and texture addressing for this one sprite and sets
 * them back afterwards.
 */
#include "ui/sun_glare.h"

#include "render/sky_render_groups.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/hud.h"
#include "world/game_world.h"

void DrawSunGlare(CGUI* gui) {
    gfx::Device* device = GuiDevice();
    if (!device || g_world.m_clock.isNight || !HudInFront(g_sky.sunPosition)) return;
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    float px = 0, py = 0;
    HudProject(g_sky.sunPosition, &px, &py);
    const float s = float(w) / 1024.0f;
    const float dx = float(w / 2) - px, dy = float(h / 2) - py;
    uint32_t addressU = gfx::kAddressWrap;
    // Kept so that the last line can restore the caller's addressing mode.
    device->GetSamplerState(0, gfx::SamplerState::AddressU, &addressU);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcColor);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressBorder);
    // On a 1024 x 768 screen with the sun at (712, 284), the picture's centre lands at (412, 434).
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_SUN].GetFlat(), nullptr, s, s,
                  float(w / 2) + dx / SUN_GLARE_DIVISOR - 512.0f * s,
                  float(h / 2) + dy / SUN_GLARE_DIVISOR - 512.0f * s, 0xFFFFFFFFu);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    device->SetSamplerState(0, gfx::SamplerState::AddressU, addressU);
}
