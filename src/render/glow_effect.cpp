/*
 * Makes a set of render targets and a screen quad, then uses them to lay a blurred, brightened
 * copy of the back buffer over itself. SetupGlowEffect fills g_glow and has to succeed before
 * RenderGlowEffect can draw. Each render takes the surfaces, optionally applies the heat haze,
 * shrinks the picture into the small copy, and then blurs it with the effect or with
 * fixed-function drawing. A failed creation, surface or shrinking copy sets gv_glow_effect to 0,
 * which makes later renders return at once. ReleasePostProcessing empties the set and also serves
 * the device reset and shutdown.
 */
#include "render/glow_effect.h"

#include <cstring>

#include "base/console_variables.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"
#include "render/heat_blur.h"
#include "render/post_processing_targets.h"
#include "render/scene_state.h"

GlowSet g_glow{};
// Corners are in strip order: top left, top right, bottom left, bottom right. They are already in
// clip space with w 1, so they cover the whole viewport without a transform.
const GlowVertex GlowQuad[4] = {
    {{-1.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f}},
    {{1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f}},
    {{-1.0f, -1.0f, 0.0f, 1.0f}, {0.0f, 0.0f}},
    {{1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, 0.0f}},
};

namespace {

constexpr int GLOW_EFFECT_QUALITY = 2;  // gv_bloom_quality from which the effect blurs
constexpr int GLOW_OFFSET_TAPS = 4;
// The flags fix the vertex layout, which FixedGlowVertex has to match in order: transformed
// position, colour, then two texture coordinate pairs, 36 bytes in all.
constexpr uint32_t GLOW_FIXED_FVF = gfx::kFvfXyzRhw | gfx::kFvfDiffuse | gfx::kFvfTex2;

struct FixedGlowVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
    float u1, v1;
};

// Sets the stage to texture times the result of the previous stage. A null texture disables the
// stage instead, which also ends the chain of stages there.
void ModulateStage(gfx::Device* device, int stage, gfx::BaseTexture* texture) {
    device->SetTexture(stage, texture);
    device->SetTextureStageState(stage, gfx::StageState::ColorOp, texture ? gfx::kOpModulate : gfx::kOpDisable);
    device->SetTextureStageState(stage, gfx::StageState::ColorArg1, gfx::kArgTexture);
    device->SetTextureStageState(stage, gfx::StageState::ColorArg2, gfx::kArgCurrent);
}

gfx::Device* Device() { return g_direct3d.m_device; }

float Variable(ConsoleVariableIndex index) { return ConsoleVariables[index].value; }

// Also keeps a failure from being logged on each frame, since RenderGlowEffect tests this variable
// before doing anything. Setup does not raise it again.
void SwitchGlowOff() { ConsoleVariables[GV_GLOW_EFFECT].value = 0.0f; }

// Makes a one-level render target, which Direct3D allows only in the default pool. On failure the
// slot is set to null, so that a later release or TakeSurfaces finds no stale pointer.
int MakeTarget(int width, int height, gfx::Texture** out, const char* failure) {
    if (Device()->CreateTexture(width, height, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default,
                                out) == gfx::kOk)
        return gfx::kOk;
    *out = nullptr;
    WriteLog("%s", failure);
    SwitchGlowOff();
    return gfx::kFail;
}

// Surfaces of the glow set, taken for one render and released together.
struct GlowSurfaces {
    gfx::Surface* backBuffer = nullptr;
    // Same order as the textures in TakeSurfaces: 0 scene copy, 1 small copy, 2 horizontal blur, 3
    // vertical blur. The renderer picks its sources and targets by these indices.
    gfx::Surface* levels[4] = {};
    ~GlowSurfaces() {
        ReleaseAndClear(backBuffer);
        for (gfx::Surface*& s : levels) ReleaseAndClear(s);
    }
};

bool Fail(const char* line) {
    WriteLog("%s", line);
    SwitchGlowOff();
    return false;
}

// Stops at the first surface it cannot get. Those already taken stay in `s`, and its destructor
// releases them when the render returns. A texture slot that is still null counts as a failure, so
// rendering before the set-up switches the glow off.
bool TakeSurfaces(GlowSurfaces* s) {
    gfx::Device* device = Device();
    if (device->GetBackBuffer(0, &s->backBuffer) != gfx::kOk || !s->backBuffer)
        return Fail("ERROR! - CGameEngine::[FAILED call to GetBackBuffer() in RenderGlowEffect()!]");
    gfx::Texture* textures[4] = {g_glow.sceneCopy, g_glow.backBufferCopy, g_glow.horizontalBlur, g_glow.verticalBlur};
    static const char* const failures[4] = {
        "ERROR! - CGameEngine::[FAILED call to GetSurfaceLevel() 1 in RenderGlowEffect()!]",
        "ERROR! - CGameEngine::[FAILED call to GetSurfaceLevel() 2 in RenderGlowEffect()!]",
        "ERROR! - CGameEngine::[FAILED call to GetSurfaceLevel() 3 in RenderGlowEffect()!]",
        "ERROR! - CGameEngine::[FAILED call to GetSurfaceLevel() 4 in RenderGlowEffect()!]"};
    for (int i = 0; i < 4; ++i) {
        if (!textures[i] || textures[i]->GetSurfaceLevel(0, &s->levels[i]) != gfx::kOk) return Fail(failures[i]);
    }
    return true;
}

// One pass of the effect into `target` (null: the back buffer).
void EffectPass(gfx::Effect* effect, uint32_t pass, gfx::Surface* target, int width, int height) {
    gfx::Device* device = Device();
    device->SetRenderTarget(0, target);
    // Has to follow SetRenderTarget, because Direct3D resets the viewport to the full target
    // whenever target 0 changes.
    device->SetViewport(gfx::Viewport{0, 0, width, height, 0.0f, 1.0f});
    effect->BeginPass(pass);
    device->SetVertexDeclaration(g_glow.declaration);
    device->SetStreamSource(0, g_glow.quad, 0, GLOW_VERTEX_BYTES);
    device->DrawPrimitive(gfx::Primitive::TriangleStrip, 0, 2);
    effect->EndPass();
}

void BlurWithEffect(gfx::Effect* effect, const GlowSurfaces& s, int width, int height) {
    effect->SetTechnique("Bloom");
    effect->SetVector("WindowSize", Vec4{float(width), float(height), 0.0f, 0.0f});
    // The small width as a share of the full width, for example 633 / 1920 = 0.33. A width of 0 is
    // replaced by 1 to avoid dividing by zero.
    effect->SetFloat("downsampleScale", float(g_glow.smallWidth) / float(width > 0 ? width : 1));
    effect->SetFloat("SceneIntensity", Variable(GV_SCENE_BLEND));
    effect->SetFloat("GlowIntensity", Variable(GV_GLOW_BLEND));
    effect->SetFloat("HighlightIntensity", 1.0f);
    effect->SetFloat("HighlightThreshold", Variable(GV_HIGHLIGHT_THRESHOLD));
    effect->SetFloat("BlurWidth", Variable(GV_BLUR_WIDTH));
    effect->SetTexture("SceneMap", g_glow.sceneCopy);
    effect->SetTexture("DownsampleMap", g_glow.backBufferCopy);
    effect->SetTexture("HBlurMap", g_glow.horizontalBlur);
    effect->SetTexture("FinalBlurMap", g_glow.verticalBlur);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    // Pass 0 writes the horizontal blur, pass 1 the vertical blur, both at the small size, and
    // pass 2 composes into the back buffer at full size. Passes beyond the third are not drawn, as
    // there is no target for them.
    gfx::Surface* targets[3] = {s.levels[2], s.levels[3], s.backBuffer};
    for (uint32_t pass = 0; pass < passes && pass < 3; ++pass) {
        const bool small = pass < 2;
        EffectPass(effect, pass, targets[pass], small ? g_glow.smallWidth : width, small ? g_glow.smallHeight : height);
    }
    effect->End();
}

// Without the effect: the small copy, multiplied by itself on the two texture
// stages so mostly its bright parts remain, added back over the picture four
// times, each shifted by the blur width, at a quarter of the glow's strength.
void BlurFixedFunction(int width, int height) {
    gfx::Device* device = Device();
    const float shift = Variable(GV_BLUR_WIDTH);
    const float offsets[GLOW_OFFSET_TAPS][2] = {{-shift, 0}, {shift, 0}, {0, -shift}, {0, shift}};
    // The four additions share the strength. A glow blend of 1 gives 0.25 each, and int(63.75)
    // makes the grey 63. Blends above 4 are capped at 1 per addition, which keeps the grey within
    // a byte.
    float strength = Variable(GV_GLOW_BLEND) / float(GLOW_OFFSET_TAPS);
    if (strength > 1.0f) strength = 1.0f;
    const int grey = int(strength * 255.0f);
    const uint32_t colour = gfx::MakeArgb(255, grey, grey, grey);
    ModulateStage(device, 0, g_glow.backBufferCopy);
    // Comes after ModulateStage, which writes the other argument. Stage 0 then gives texel times
    // grey and stage 1 multiplies by the texel again: with grey 63, a texel of 0.9 adds about 0.2
    // per draw, one of 0.2 only about 0.01.
    device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgDiffuse);
    ModulateStage(device, 1, g_glow.backBufferCopy);
    device->SetFvf(GLOW_FIXED_FVF);
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    // Source and destination both count in full, so each quad is added to the picture instead of
    // replacing it.
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendOne);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
    for (const auto& offset : offsets) {
        // The half pixel lines texels up with pixels, whose centres lie on whole coordinates in
        // Direct3D 9. With a shift of 2 and a width of 1280, the right-hand copy spans 1.5 to
        // 1281.5.
        const float l = offset[0] - 0.5f, t = offset[1] - 0.5f, r = l + float(width), b = t + float(height);
        const FixedGlowVertex quad[4] = {{l, t, 0.0f, 1.0f, colour, 0.0f, 0.0f, 0.0f, 0.0f},
                                         {r, t, 0.0f, 1.0f, colour, 1.0f, 0.0f, 1.0f, 0.0f},
                                         {l, b, 0.0f, 1.0f, colour, 0.0f, 1.0f, 0.0f, 1.0f},
                                         {r, b, 0.0f, 1.0f, colour, 1.0f, 1.0f, 1.0f, 1.0f}};
        device->DrawPrimitiveUP(gfx::Primitive::TriangleStrip, 2, quad, sizeof(FixedGlowVertex));
    }
    // Stage 1 is switched off so that later drawing is not multiplied by the small copy. Blending
    // and depth are set to fixed values, not to ones saved beforehand.
    ModulateStage(device, 1, nullptr);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
}

}  // namespace

int SetupGlowEffect() {
    gfx::Device* device = Device();
    if (!device) return gfx::kFail;
    const int width = g_direct3d.m_backBufferWidth, height = g_direct3d.m_backBufferHeight;
    // Releasing first lets the set-up run again, for example at a new resolution, without leaking
    // the previous set.
    ReleasePostProcessing();
    WriteLog("CGameEngine::[Setting up glow effect...]");
    WriteLog("CGameEngine::[Creating scene copy texture (%dx%d)]", width, height);
    if (MakeTarget(width, height, &g_glow.sceneCopy,
                   "ERROR! - CGameEngine::[FAILED to create scene copy texture in SetupGlowEffect()!]") != gfx::kOk)
        return gfx::kFail;
    if (g_direct3d.m_caps.numSimultaneousRTs == 0) {
        // The scene copy already exists at this point, so the set is released before giving up.
        ReleasePostProcessing();
        WriteLog("CGameEngine::[Post-process glow effect disabled, not enough render targets...]");
        SwitchGlowOff();
        return gfx::kFail;
    }
    const bool scaled = Variable(GV_BLOOM_QUALITY) >= float(GLOW_EFFECT_QUALITY);
    // At 1920x1080 the scaled size is 633x356, fractions dropped; below quality 2 it is a 256
    // square. The sizes are stored because the effect passes need the textures' real size, even if
    // gv_bloom_quality changes after the set-up.
    g_glow.smallWidth = scaled ? int(float(width) * GLOW_QUALITY_SCALE) : GLOW_SMALL_SIZE;
    g_glow.smallHeight = scaled ? int(float(height) * GLOW_QUALITY_SCALE) : GLOW_SMALL_SIZE;
    if (g_glow.smallWidth < 1) g_glow.smallWidth = 1;
    if (g_glow.smallHeight < 1) g_glow.smallHeight = 1;
    const struct {
        gfx::Texture** texture;
        const char* failure;
    } small[] = {
        {&g_glow.backBufferCopy,
         "ERROR! - CGameEngine::[FAILED to create back buffer copy texture in SetupGlowEffect()!]"},
        {&g_glow.horizontalBlur,
         "ERROR! - CGameEngine::[FAILED to create horizontal blur texture in SetupGlowEffect()!]"},
        {&g_glow.verticalBlur, "ERROR! - CGameEngine::[FAILED to create vertical blur texture in SetupGlowEffect()!]"},
    };
    for (const auto& target : small) {
        if (MakeTarget(g_glow.smallWidth, g_glow.smallHeight, target.texture, target.failure) != gfx::kOk)
            return gfx::kFail;
    }
    void* data = nullptr;
    // Lock is tried only when the creation succeeded, so the quad pointer is valid there. If the
    // lock fails, the buffer is released, and RenderGlowEffect can take a non-null quad as a
    // filled one.
    if (device->CreateVertexBuffer(sizeof GlowQuad, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, &g_glow.quad) !=
            gfx::kOk ||
        g_glow.quad->Lock(0, 0, &data, 0) != gfx::kOk) {
        ReleaseAndClear(g_glow.quad);
        Fail("CGameEngine::[ERROR: Failed to create the glow's screen quad!]");
        return gfx::kFail;
    }
    std::memcpy(data, GlowQuad, sizeof GlowQuad);
    g_glow.quad->Unlock();
    // Has to match GlowVertex: four floats of position at byte 0, two of texture coordinates at
    // byte 16, 24 bytes in total.
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float4, gfx::DeclUsage::Position, 0},
        {0, 16, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
    };
    if (device->CreateVertexDeclaration(elements, 2, &g_glow.declaration) != gfx::kOk) {
        g_glow.declaration = nullptr;
        Fail("CGameEngine::[ERROR: Failed to create glow shader declaration!]");
        return gfx::kFail;
    }
    return gfx::kOk;
}

void RenderGlowEffect(const HeatSource* heat, int heatCount) {
    gfx::Device* device = Device();
    if (!device || Variable(GV_GLOW_EFFECT) <= 0.0f) return;
    GlowSurfaces s;
    if (!TakeSurfaces(&s)) return;
    const int width = g_direct3d.m_backBufferWidth, height = g_direct3d.m_backBufferHeight;
    if (Variable(GV_RENDER_HEAT_BLUR) >= 1.0f && heatCount > 0) {
        // The haze reads the scene copy while it draws into the back buffer, since a target cannot
        // be sampled while it is being drawn to.
        device->StretchRect(s.backBuffer, nullptr, s.levels[0], nullptr, gfx::TextureFilter::Linear);
        device->SetRenderTarget(0, s.backBuffer);
        RenderHeatBlur(g_glow.sceneCopy, heat, heatCount, SceneNow());
    }
    // Taken after the haze, so the glow follows the distorted picture. The linear filter does the
    // shrinking to the small size.
    if (device->StretchRect(s.backBuffer, nullptr, s.levels[1], nullptr, gfx::TextureFilter::Linear) != gfx::kOk) {
        Fail("ERROR! - CGameEngine::[FAILED call to StretchRect() in RenderGlowEffect()!]");
        return;
    }
    gfx::Effect* effect = g_postProcessingTargets.effect;
    // The effect belongs to g_postProcessingTargets and may be null. The fixed-function way then
    // takes over, whatever the quality.
    if (Variable(GV_BLOOM_QUALITY) >= float(GLOW_EFFECT_QUALITY) && effect && g_glow.quad && g_glow.declaration) {
        // The composition reads the picture as it stands, haze and all.
        device->StretchRect(s.backBuffer, nullptr, s.levels[0], nullptr, gfx::TextureFilter::None);
        BlurWithEffect(effect, s, width, height);
    } else {
        device->SetRenderTarget(0, s.backBuffer);
        BlurFixedFunction(width, height);
    }
    device->SetRenderTarget(0, s.backBuffer);
    device->SetViewport(gfx::Viewport{0, 0, width, height, 0.0f, 1.0f});
    // Unbinds the glow textures, which the next call uses as render targets again. A bound texture
    // would also be kept alive by the device after its release.
    for (int stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
}

void ReleasePostProcessing() {
    ReleaseAndClear(g_glow.sceneCopy);
    ReleaseAndClear(g_glow.backBufferCopy);
    ReleaseAndClear(g_glow.horizontalBlur);
    ReleaseAndClear(g_glow.verticalBlur);
    ReleaseAndClear(g_glow.quad);
    ReleaseAndClear(g_glow.declaration);
    g_glow.smallWidth = g_glow.smallHeight = 0;
}

void RegisterGlowDeviceSteps() {
    // Default-pool textures must be gone before Direct3D 9 can reset the device. Afterwards the
    // slots stay null until SetupGlowEffect runs again.
    g_shutdownReleaseSteps[SHUTDOWN_POST_PROCESSING] = ReleasePostProcessing;
    g_resetReleaseSteps[RESET_POST_PROCESSING] = ReleasePostProcessing;
}
