/*
 * Blurs the finished frame along per-pixel velocities. SetupMotionBlur picks a velocity format and
 * creates the effect, two velocity targets, a scene copy and a depth buffer, all held in
 * g_motionBlur. Each frame RenderMotionBlur copies the back buffer, draws the world's velocities
 * into one target, blurs the copy back onto the screen using both velocity textures, then swaps
 * their roles. ReleaseMotionBlur frees everything and is registered for both shutdown and device
 * reset; after it, rendering does nothing until setup has run again.
 */
#include "render/motion_blur.h"

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "platform/gfx/math.h"
#include "platform/gfx/sprite.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/world_group_draw.h"

MotionBlurSet g_motionBlur{};

namespace {

constexpr uint32_t QUAD_FVF = gfx::kFvfXyzRhw | gfx::kFvfTex1;
constexpr float DEBUG_VIEW_SCALE = 0.25f;

struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};

gfx::Device* Device() { return g_direct3d.m_device; }

// Returns a reference into the console variable, so assigning to it changes the setting itself.
// Below 1 the blur does not run; at setup exactly 1 loads the low effect and other values the high
// one.
float& Switch() { return ConsoleVariables[GV_TERRAIN_QUALITY].value; }

bool RenderTargetFormat(gfx::Format format) {
    gfx::Driver* driver = g_direct3d.m_d3d;
    return driver && driver->CheckDeviceFormat(0, gfx::kUsageRenderTarget, format) == gfx::kOk;
}

// The velocity format, or Unknown when the device can't run the blur.
gfx::Format CheckDevice() {
    // Needs the display format as a render target and pixel shader 2.0 or higher.
    if (!RenderTargetFormat(g_direct3d.m_displayMode.format) || g_direct3d.m_caps.pixelShaderVersion < 0x200)
        return gfx::Format::Unknown;
    // The two-channel format is tried first: it takes 4 bytes per pixel, the four-channel one 8.
    if (RenderTargetFormat(gfx::Format::G16R16F)) return gfx::Format::G16R16F;
    if (RenderTargetFormat(gfx::Format::A16B16G16R16F)) return gfx::Format::A16B16G16R16F;
    return gfx::Format::Unknown;
}

// Takes its size from g_motionBlur, so width and height must be set first. When only the surface
// lookup fails, the texture stays in *texture, and the caller frees it through ReleaseMotionBlur.
bool MakeTarget(gfx::Format format, gfx::Texture** texture, gfx::Surface** surface) {
    MotionBlurSet& m = g_motionBlur;
    if (!CreateTargetTexture(Device(), m.width, m.height, 1, 0, format, texture)) return false;
    if ((*texture)->GetSurfaceLevel(0, surface) != gfx::kOk) {
        *surface = nullptr;
        return false;
    }
    return true;
}

// Reads the transforms currently set on the device, so the frame's camera must still be in place.
// The order, view then projection, suits row vectors.
gfx::Matrix ViewProjection() {
    gfx::Matrix view{}, projection{};
    Device()->GetTransform(gfx::TransformKind::View, &view);
    Device()->GetTransform(gfx::TransformKind::Projection, &projection);
    return gfx::MatrixMultiply(view, projection);
}

// The screen quad in pixels, on the pixel centres.
void DrawQuad(float width, float height) {
    // Direct3D 9 puts pixel centres at whole coordinates, hence the half-pixel shift. At width 800
    // x runs from -0.5 to 799.5, and pixel 0 samples u = 0.5 / 800, the centre of the first texel.
    const QuadVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f},
                                {width - 0.5f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
                                {-0.5f, height - 0.5f, 0.5f, 1.0f, 0.0f, 1.0f},
                                {width - 0.5f, height - 0.5f, 0.5f, 1.0f, 1.0f, 1.0f}};
    Device()->SetFvf(QUAD_FVF);
    Device()->DrawPrimitiveUP(gfx::Primitive::TriangleStrip, 2, quad, sizeof(QuadVertex));
}

// This frame's velocity texture in the corner of the screen, a quarter size.
void DrawDebugView(gfx::Texture* velocity) {
    if (!g_sprite || !velocity) return;
    const gfx::Matrix scale = gfx::MatrixScaling(DEBUG_VIEW_SCALE, DEBUG_VIEW_SCALE, 1.0f);
    g_sprite->Begin(0);
    g_sprite->SetTransform(scale);
    g_sprite->Draw(velocity, nullptr, nullptr, nullptr, 0xffffffff);
    // The sprite is shared, so the scale is undone for whoever draws with it next.
    g_sprite->SetTransform(gfx::MatrixIdentity());
    g_sprite->End();
}

// The device's getters add a reference to each surface. The destructor gives them back on every
// return path; a back buffer reference still held would make a device reset fail.
struct FrameSurfaces {
    gfx::Surface* backBuffer = nullptr;
    gfx::Surface* depth = nullptr;
    ~FrameSurfaces() {
        ReleaseAndClear(backBuffer);
        ReleaseAndClear(depth);
    }
};

}  // namespace

int SetupMotionBlur() {
    MotionBlurSet& m = g_motionBlur;
    if (!Device()) return gfx::kFail;
    // Frees an earlier set first, so setup can be repeated without leaking, for example after the
    // resolution or quality changes.
    ReleaseMotionBlur();
    WriteLog("CGameEngine::[Setting up Motion blur effect...]");
    m.velocityFormat = CheckDevice();
    if (m.velocityFormat == gfx::Format::Unknown) {
        WriteLog("ERROR - Hardware doesn't support motion blur effect, ABORTING motion blur setup!");
        // Turns the setting off, so RenderMotionBlur returns at its first test.
        Switch() = 0.0f;
        return gfx::kFail;
    }
    WriteLog("CGameEngine::[Device verified for motion blur support...]");
    WriteLog(m.velocityFormat == gfx::Format::G16R16F
                 ? "CGameEngine::[Motion blur: D3DFMT_G16R16F | %d Passes | %d RTs]"
                 : "CGameEngine::[Motion blur: D3DFMT_A16B16G16R16F | %d Passes | %d RTs]",
             MOTION_BLUR_PASSES, MOTION_BLUR_TARGETS);
    CEffectFile effect(&m.effect);
    CPackage::LoadEffect(Switch() == 1.0f ? MOTION_BLUR_LOW_EFFECT_PATH : MOTION_BLUR_HIGH_EFFECT_PATH,
                         &g_engineCore.m_package[0], &effect);
    // The setting stays on here, but the null effect keeps RenderMotionBlur from running.
    if (!m.effect) return gfx::kFail;
    // At least 1 each way, because a target cannot have a zero dimension.
    m.width = g_direct3d.m_backBufferWidth > 0 ? g_direct3d.m_backBufferWidth : 1;
    m.height = g_direct3d.m_backBufferHeight > 0 ? g_direct3d.m_backBufferHeight : 1;
    WriteLog("CGameEngine::[Motion Blur: Creating velocity buffers...]");
    for (int i = 0; i < 2; ++i) {
        if (!MakeTarget(m.velocityFormat, &m.velocity[i], &m.velocitySurfaces[i])) {
            WriteLog("CGameEngine::[ERROR: Failed to create motion blur velocity buffer %d!]", i);
            ReleaseMotionBlur();
            return gfx::kFail;
        }
    }
    WriteLog("CGameEngine::[Motion Blur: Setting up surface pointers...]");
    // The depth buffer has the targets' size, since Direct3D 9 does not allow one smaller than the
    // render target. Having its own also leaves the scene's depth untouched.
    if (!MakeTarget(gfx::Format::A8R8G8B8, &m.sceneTarget, &m.sceneSurface) ||
        Device()->CreateDepthStencilSurface(m.width, m.height, gfx::Format::D24X8, &m.depth) != gfx::kOk) {
        m.depth = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to create the motion blur render target!]");
        ReleaseMotionBlur();
        return gfx::kFail;
    }
    // These follow the targets or stay constant, so they are set once per setup; the camera's
    // values are set every frame in RenderMotionBlur.
    gfx::Effect* e = m.effect;
    e->SetVector("MaterialAmbientColor", Vec4{0.35f, 0.35f, 0.35f, 0.0f});
    e->SetVector("MaterialDiffuseColor", Vec4{1.0f, 1.0f, 1.0f, 1.0f});
    e->SetTexture("RenderTargetTexture", m.sceneTarget);
    e->SetFloat("RenderTargetWidth", float(m.width));
    e->SetFloat("RenderTargetHeight", float(m.height));
    e->SetFloat("VelocityCapSq", MOTION_BLUR_VELOCITY_CAP_SQ);
    e->SetFloat("ConvertToNonHomogeneous", 0.5f);
    return gfx::kOk;
}

// Call it once the scene is in the back buffer and while the camera's view and projection are
// still set on the device. The early returns leave the velocity history as it was.
void RenderMotionBlur() {
    gfx::Device* device = Device();
    MotionBlurSet& m = g_motionBlur;
    if (Switch() < 1.0f || !device || !m.effect) return;
    FrameSurfaces s;
    if (device->GetBackBuffer(0, &s.backBuffer) != gfx::kOk || !s.backBuffer) {
        WriteLog("ERROR! - CGameEngine::[FAILED call to GetBackBuffer() in RenderMotionBlur()!]");
        Switch() = 0.0f;
        return;
    }
    if (!m.sceneSurface) {
        WriteLog("ERROR! - CGameEngine::[FAILED call to GetSurfaceLevel() 1 in RenderMotionBlur()!]");
        return;
    }
    gfx::Surface* velocity = m.velocitySurfaces[m.current];
    if (!velocity) {
        WriteLog("ERROR! - CGameEngine::[FAILED call to GetSurfaceLevel() 2 in RenderMotionBlur()!]");
        return;
    }
    // The blur writes to the back buffer, so it reads the scene from this copy.
    if (device->StretchRect(s.backBuffer, nullptr, m.sceneSurface, nullptr, gfx::TextureFilter::None) != gfx::kOk) {
        WriteLog("ERROR! - CGameEngine::[FAILED call to StretchRect() in RenderMotionBlur()!]");
        return;
    }
    // Kept so the scene's depth buffer can be bound again after the velocity pass.
    device->GetDepthStencilSurface(&s.depth);
    gfx::Effect* e = m.effect;
    const gfx::Matrix viewProjection = ViewProjection();
    gfx::Matrix view{}, viewInverse = gfx::MatrixIdentity();
    device->GetTransform(gfx::TransformKind::View, &view);
    gfx::MatrixInverse(view, &viewInverse);
    // The fourth row of the inverted view matrix is the camera's position in world space.
    e->SetVector("CameraPos", Vec4{viewInverse.m[3][0], viewInverse.m[3][1], viewInverse.m[3][2], 1.0f});
    e->SetFloat("PixelBlurConst", ConsoleVariables[GV_MOTION_BLUR_AMT].value);
    // Both world matrices are the identity, so the velocities come from the camera's movement
    // alone.
    e->SetMatrix("mWorld", gfx::MatrixIdentity());
    e->SetMatrix("mWorldLast", gfx::MatrixIdentity());
    e->SetMatrix("mWorldViewProjection", viewProjection);
    // The first frame after setup has no predecessor and uses its own matrix twice, which means no
    // movement.
    e->SetMatrix("mWorldViewProjectionLast", m.hasLast ? m.lastViewProjection : viewProjection);

    // This frame's velocities: nothing moved where the world isn't drawn.
    device->SetRenderTarget(0, velocity);
    device->SetDepthStencilSurface(m.depth);
    // Set after the target, because SetRenderTarget resets the viewport in Direct3D 9.
    device->SetViewport(gfx::Viewport{0, 0, m.width, m.height, 0.0f, 1.0f});
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0);
    if (e->SetTechnique("WorldWithVelocityTwoPasses") == gfx::kOk) DrawWorldGroups(e, "MeshTexture");
    // The velocity texture must stop being the render target before the blur pass samples it.
    device->SetDepthStencilSurface(s.depth);
    device->SetRenderTarget(0, s.backBuffer);

    if (e->SetTechnique("PostProcessMotionBlur") == gfx::kOk) {
        e->SetTexture("RenderTargetTexture", m.sceneTarget);
        e->SetTexture("CurFrameVelocityTexture", m.velocity[m.current]);
        // The two indices are 0 and 1, so 1 - current is the target not written this frame.
        e->SetTexture("LastFrameVelocityTexture", m.velocity[1 - m.current]);
        uint32_t previousFvf = 0;
        // DrawQuad replaces the vertex format, so the caller's is saved here and restored after
        // the pass.
        device->GetFvf(&previousFvf);
        uint32_t passes = 0;
        e->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass) {
            e->BeginPass(pass);
            DrawQuad(float(m.width), float(m.height));
            e->EndPass();
        }
        e->End();
        device->SetFvf(previousFvf);
    }
    if (ConsoleVariables[GV_DEBUG_MOTION_BLUR].value > 0.0f) DrawDebugView(m.velocity[m.current]);
    // Unbinds the velocity and scene textures, which would otherwise still be bound when a later
    // frame renders into them.
    for (int stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
    // Saved only after a completed frame. The swap makes this frame's velocities the previous
    // ones: current goes 0, 1, 0 and so on.
    m.lastViewProjection = viewProjection;
    m.hasLast = 1;
    m.current = 1 - m.current;
}

void ReleaseMotionBlur() {
    MotionBlurSet& m = g_motionBlur;
    for (int i = 0; i < 2; ++i) {
        ReleaseAndClear(m.velocitySurfaces[i]);
        ReleaseAndClear(m.velocity[i]);
    }
    ReleaseAndClear(m.sceneSurface);
    ReleaseAndClear(m.sceneTarget);
    ReleaseAndClear(m.depth);
    ReleaseAndClear(m.effect);
    m.current = 0;
    // Makes the first frame after a rebuild ignore the old camera matrix.
    m.hasLast = 0;
}

// Direct3D 9 refuses to reset a device while render targets in the default pool exist, so the
// release has to run before a reset as well as at shutdown.
void RegisterMotionBlurDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_MOTION_BLUR] = ReleaseMotionBlur;
    g_resetReleaseSteps[RESET_MOTION_BLUR] = ReleaseMotionBlur;
}
