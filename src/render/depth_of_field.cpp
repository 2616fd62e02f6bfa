/*
 * Blurs the picture already in the back buffer, more strongly the further a pixel's distance is
 * from the focus. CheckCaps has to succeed first: it fills g_depthOfField, the set that these
 * functions share. Render then copies the back buffer, draws the world's blur amounts, blurs the
 * copy in a chain of quad passes and mixes the results back. ReleaseTargets empties the set at
 * shutdown, at device reset and before a new build, and Render does nothing while a piece it needs
 * is absent.
 */
#include "render/depth_of_field.h"

#include <cmath>
#include <cstring>

#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "platform/gfx/math.h"
#include "platform/os/message_box.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/world_group_draw.h"

DepthOfFieldSet g_depthOfField{};

namespace {

// The byte layout is repeated in MakeQuad's vertex elements: the position fills bytes 0 to 15, uv
// starts at 16, and a vertex takes 24 bytes. Change both together.
struct QuadVertex {
    float position[4];  // clip space
    float uv[2];        // texture v down the screen
};
constexpr QuadVertex kQuad[4] = {
    {{-1.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f}},
    {{1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f}},
    {{-1.0f, -1.0f, 0.0f, 1.0f}, {0.0f, 1.0f}},
    {{1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, 1.0f}},
};

gfx::Device* Device() { return g_direct3d.m_device; }

bool Refuse(const char* line) {
    WriteLog("%s", line);
    return false;
}

bool ShowError(const char* text) {
    os::ShowMessageBox("ERROR", text, os::MessageBoxIcon::Stop);
    return false;
}

bool MakeQuad() {
    gfx::Device* device = Device();
    DepthOfFieldSet& d = g_depthOfField;
    if (device->CreateVertexBuffer(sizeof kQuad, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, &d.quad) != gfx::kOk) {
        d.quad = nullptr;
        return ShowError("Couldn't lock quad buffer!");
    }
    void* data = nullptr;
    if (d.quad->Lock(0, 0, &data, 0) != gfx::kOk) {
        ReleaseAndClear(d.quad);
        return ShowError("Couldn't lock quad buffer!");
    }
    std::memcpy(data, kQuad, sizeof kQuad);
    d.quad->Unlock();
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float4, gfx::DeclUsage::Position, 0},
        {0, 16, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
    };
    // The quad made above stays in the set if this fails; the next ReleaseTargets frees it.
    if (device->CreateVertexDeclaration(elements, 2, &d.declaration) != gfx::kOk) {
        d.declaration = nullptr;
        return false;
    }
    return true;
}

// The render textures with their surfaces and depth; each is cleared once,
// switching to it and back to the saved back-buffer surfaces.
bool MakeRenderTextures() {
    gfx::Device* device = Device();
    DepthOfFieldSet& d = g_depthOfField;
    // Width and height are rounded up separately: a 1280x720 back buffer gives 2048x1024 targets.
    d.size[0] = DepthOfField::PowerOfTwoAtLeast(g_direct3d.m_backBufferWidth);
    d.size[1] = DepthOfField::PowerOfTwoAtLeast(g_direct3d.m_backBufferHeight);
    WriteLog("Using Depth of field render texture sized - %dx%d", d.size[0], d.size[1]);
    ReleaseAndClear(d.savedBackBuffer);
    ReleaseAndClear(d.savedDepth);
    // Both getters hand back a reference that the set keeps until ReleaseTargets, which needs
    // these surfaces to take the device off the targets before freeing them.
    device->GetRenderTarget(0, &d.savedBackBuffer);
    device->GetDepthStencilSurface(&d.savedDepth);
    if (!d.savedBackBuffer || !d.savedDepth)
        return Refuse("ERROR - DepthofField - No back-buffer surfaces to return to");
    // One depth surface serves all the targets. Direct3D 9 wants a depth surface at least as large
    // as the render target, and the back buffer's own may be smaller.
    if (device->CreateDepthStencilSurface(d.size[0], d.size[1], gfx::Format::D24X8, &d.depth) != gfx::kOk) {
        d.depth = nullptr;
        return Refuse("ERROR - DepthofField - Failed to create the depth surface");
    }
    for (int i = 0; i < DOF_TARGET_COUNT; ++i) {
        if (!CreateTargetTexture(device, d.size[0], d.size[1], 1, 0, gfx::Format::A8R8G8B8, &d.targets[i]) ||
            d.targets[i]->GetSurfaceLevel(0, &d.surfaces[i]) != gfx::kOk)
            return Refuse("ERROR - DepthofField - Failed to create a render texture");
        if (device->SetRenderTarget(0, d.surfaces[i]) != gfx::kOk)
            return ShowError("Can't SetRenderTarget to new surface!");
        if (device->SetDepthStencilSurface(d.depth) != gfx::kOk)
            return ShowError("Can't SetDepthStencilSurface to new surface!");
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0);
        if (device->SetRenderTarget(0, d.savedBackBuffer) != gfx::kOk)
            return ShowError("Can't SetRenderTarget to original back-buffer surfaces!");
        if (device->SetDepthStencilSurface(d.savedDepth) != gfx::kOk)
            return ShowError("Can't SetDepthStencilSurface to original back-buffer surfaces!");
    }
    return true;
}

// One full-target pass of the current technique into `target`.
void QuadPass(gfx::Effect* effect, gfx::Surface* target, int width, int height) {
    gfx::Device* device = Device();
    device->SetRenderTarget(0, target);
    // This follows SetRenderTarget because Direct3D 9 resets the viewport to the whole target
    // whenever one is set.
    device->SetViewport(gfx::Viewport{0, 0, width, height, 0.0f, 1.0f});
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        device->SetVertexDeclaration(g_depthOfField.declaration);
        device->SetStreamSource(0, g_depthOfField.quad, 0, sizeof(QuadVertex));
        device->DrawPrimitive(gfx::Primitive::TriangleStrip, 0, 2);
        effect->EndPass();
    }
    effect->End();
}

// Holds the references Render takes and drops them on every way out of it, early returns included;
// a null member is skipped.
struct RenderSurfaces {
    gfx::Surface* backBuffer = nullptr;
    gfx::Surface* depth = nullptr;
    ~RenderSurfaces() {
        ReleaseAndClear(backBuffer);
        ReleaseAndClear(depth);
    }
};

}  // namespace

namespace DepthOfField {

// Doubles from 1 until n is reached: 1280 gives 2048 and 1024 stays 1024. The second test stops at
// 1 << 30, since another doubling would overflow int, so a larger n gets 1 << 30.
int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

// A straight ramp on both sides of the focus, cut off at 1. With the focus at 0.5, a distance of
// 0.5625 gives 0.0625 / 0.125 = 0.5, and from 0.625 on the result is 1.
float BlurAmount(float distance, float focus) {
    const float amount = std::fabs(distance - focus) / DOF_FOCUS_SPREAD;
    return amount < 1.0f ? amount : 1.0f;
}

bool CreateLookupTextures() {
    gfx::Device* device = Device();
    DepthOfFieldSet& d = g_depthOfField;
    ReleaseAndClear(d.lookup);
    gfx::LockedRect locked{};
    if (!device || device->CreateTexture(DOF_LOOKUP_WIDTH, DOF_LOOKUP_HEIGHT, 1, 0, gfx::Format::A8R8G8B8,
                                         gfx::Pool::Managed, &d.lookup) != gfx::kOk) {
        d.lookup = nullptr;
        return ShowError("Could not create 2D look-up texture!");
    }
    if (d.lookup->LockRect(0, &locked, nullptr, 0) != gfx::kOk) {
        ReleaseAndClear(d.lookup);
        return ShowError("Could not create 2D look-up texture!");
    }
    for (int y = 0; y < DOF_LOOKUP_HEIGHT; ++y) {
        // Rows are stepped by the pitch in bytes, which may be wider than the row's 256 texels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
        // Values are taken at texel centres, hence the added half: row 64 stands for a focus of
        // 64.5 / 128 = 0.5039.
        const float focus = (float(y) + 0.5f) / float(DOF_LOOKUP_HEIGHT);
        for (int x = 0; x < DOF_LOOKUP_WIDTH; ++x) {
            // Adding 0.5 rounds to the nearest step of 255. In row 64, column 128 lies at 0.50195,
            // which is 0.00195 from the focus; the amount is 0.0156 and the stored byte 4. All
            // four channels carry it, alpha included.
            const int amount = int(BlurAmount((float(x) + 0.5f) / float(DOF_LOOKUP_WIDTH), focus) * 255.0f + 0.5f);
            row[x] = gfx::MakeArgb(amount, amount, amount, amount);
        }
    }
    d.lookup->UnlockRect(0);
    return true;
}

// The capability tests come before ReleaseTargets, so a refused device leaves an existing set
// alone. A later failure leaves the set partly filled; Render notices the missing pieces, and the
// next ReleaseTargets frees what was made.
bool CheckCaps() {
    gfx::Device* device = Device();
    DepthOfFieldSet& d = g_depthOfField;
    if (!device) return false;
    const gfx::Caps& caps = g_direct3d.m_caps;
    // The major version sits in the high byte and the minor in the low one, so 0x101 is 1.1 and a
    // plain comparison orders versions.
    if (caps.vertexShaderVersion < 0x101)
        return Refuse("ERROR: - DepthofField - Device does not support 1.1 vertex shaders!");
    if (caps.pixelShaderVersion < 0x101)
        return Refuse("ERROR - DepthofField - Device does not support 1.1 pixel shaders!");
    if (caps.maxSimultaneousTextures < 4)
        return Refuse("ERROR - DepthofField - Device does not support 4 simultaneous textures!");
    ReleaseTargets();
    // LoadEffectFromFile writes the pointer only on success. ReleaseTargets has just emptied it,
    // so null after the load means failure.
    CEffectFile effect(&d.effect);
    CPackage::LoadEffect(DEPTH_OF_FIELD_EFFECT_PATH, &g_engineCore.m_package[0], &effect);
    if (!d.effect) return Refuse("ERROR - DepthofField - Failed to load effect file");
    if (!MakeQuad()) return false;
    if (!d.effect->HasTechnique("Blur") || !d.effect->HasTechnique("ShowDepthOfField"))
        return Refuse("ERROR - DepthofField - Failed to initialise blur rendering");
    return CreateLookupTextures() && MakeRenderTextures();
}

// Call it with the finished scene in the back buffer and the scene's view and projection still set
// on the device. A failure to get or copy the back buffer leaves the picture as it was.
void Render(float focusDistance) {
    gfx::Device* device = Device();
    DepthOfFieldSet& d = g_depthOfField;
    gfx::Effect* effect = d.effect;
    if (!device || !effect || !d.quad || !d.declaration || !d.lookup || !d.depth) return;
    for (gfx::Surface* s : d.surfaces)
        if (!s) return;
    RenderSurfaces saved;
    if (device->GetBackBuffer(0, &saved.backBuffer) != gfx::kOk || !saved.backBuffer) {
        WriteLog("ERROR! - CGameEngine::[FAILED call to GetBackBuffer() in DepthOfField::Render()!]");
        return;
    }
    device->GetDepthStencilSurface(&saved.depth);
    // The null rectangles stretch the whole back buffer over the whole texture, for instance
    // 1280x720 to 2048x1024. The final quad's uv run from 0 to 1 over the screen, which undoes the
    // stretch.
    if (device->StretchRect(saved.backBuffer, nullptr, d.surfaces[DOF_SCENE_COPY], nullptr,
                            gfx::TextureFilter::Linear) != gfx::kOk) {
        WriteLog("ERROR! - CGameEngine::[FAILED call to StretchRect() in DepthOfField::Render()!]");
        return;
    }
    gfx::Matrix view{}, projection{};
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    const float range = DOF_FAR - DOF_NEAR;
    effect->SetVector("MinMaxDist", Vec4{DOF_NEAR, DOF_FAR, 1.0f / range, 0.0f});
    // The focus as a share of the near-to-far range: 500.5 units give 499.5 / 999 = 0.5. It isn't
    // clamped here, so a focus outside 1 to 1000 gives a share outside 0 to 1.
    effect->SetFloat("FocusConst", (focusDistance - DOF_NEAR) / range);
    effect->SetMatrix("WorldViewProj", gfx::MatrixMultiply(view, projection));
    effect->SetMatrix("WorldView", view);
    effect->SetTexture("CircleOfConfusion", d.lookup);

    // The blur amount of every pixel the world covers; the rest stays sharp (0).
    device->SetRenderTarget(0, d.surfaces[DOF_BLUR_AMOUNT]);
    device->SetDepthStencilSurface(d.depth);
    device->SetViewport(gfx::Viewport{0, 0, d.size[0], d.size[1], 0.0f, 1.0f});
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0);
    if (effect->SetTechnique("WorldDOF") != gfx::kOk)
        WriteLog("Depth of field - Error 1");
    else
        DrawWorldGroups(effect, nullptr);
    device->SetDepthStencilSurface(saved.depth);

    if (effect->SetTechnique("Blur") != gfx::kOk) {
        WriteLog("Depth of field - Error 2");
    } else {
        // Each level reads the one before and writes its own target, so no pass samples the
        // texture it draws into. The offset doubles each time: 1, 2, then 4 texels, or 1/2048,
        // 2/2048 and 4/2048 across a 2048-wide target.
        for (int level = 0; level < DOF_BLUR_LEVELS; ++level) {
            const float step = float(1 << level);
            effect->SetVector("UvOffsetToUse", Vec4{step / float(d.size[0]), step / float(d.size[1]), 0.0f, 0.0f});
            effect->SetTexture("BlurTex", d.targets[level == 0 ? DOF_SCENE_COPY : DOF_FILTERED_0 + level - 1]);
            QuadPass(effect, d.surfaces[DOF_FILTERED_0 + level], d.size[0], d.size[1]);
        }
        if (effect->SetTechnique("ShowDepthOfField") == gfx::kOk) {
            effect->SetTexture("BackBufferTexture", d.targets[DOF_SCENE_COPY]);
            effect->SetTexture("BlurAmountTex", d.targets[DOF_BLUR_AMOUNT]);
            effect->SetTexture("FilteredTex0", d.targets[DOF_FILTERED_0]);
            effect->SetTexture("FilteredTex1", d.targets[DOF_FILTERED_0 + 1]);
            effect->SetTexture("FilteredTex2", d.targets[DOF_FILTERED_0 + 2]);
            QuadPass(effect, saved.backBuffer, g_direct3d.m_backBufferWidth, g_direct3d.m_backBufferHeight);
        }
    }
    // Needed when the composition was skipped too, as a blur target or the blur-amount target
    // would still be set.
    device->SetRenderTarget(0, saved.backBuffer);
    device->SetViewport(gfx::Viewport{0, 0, g_direct3d.m_backBufferWidth, g_direct3d.m_backBufferHeight, 0.0f, 1.0f});
    // Unbinds the targets as inputs, so that a later pass can draw into them without the same
    // texture still being bound for reading.
    for (int stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
}

void ReleaseTargets() {
    DepthOfFieldSet& d = g_depthOfField;
    gfx::Device* device = Device();
    if (device && d.savedBackBuffer && d.savedDepth) {
        // A failed return to the back buffer leaves the device drawing into a
        // target about to be freed: logged, and the release goes on.
        if (device->SetRenderTarget(0, d.savedBackBuffer) != gfx::kOk ||
            device->SetDepthStencilSurface(d.savedDepth) != gfx::kOk)
            WriteLog("ERROR - DepthofField - Can't return to the original back-buffer surfaces");
    }
    // A Direct3D 9 reset fails while back-buffer references or default-pool resources are held, so
    // all of them have to go before it.
    ReleaseAndClear(d.savedBackBuffer);
    ReleaseAndClear(d.savedDepth);
    for (int i = 0; i < DOF_TARGET_COUNT; ++i) {
        ReleaseAndClear(d.surfaces[i]);
        ReleaseAndClear(d.targets[i]);
    }
    ReleaseAndClear(d.depth);
    ReleaseAndClear(d.lookup);
    ReleaseAndClear(d.quad);
    ReleaseAndClear(d.declaration);
    ReleaseAndClear(d.effect);
}

// Only releases are registered here: after a reset the set is empty, and CheckCaps has to run
// again before Render draws.
void RegisterDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_DEPTH_OF_FIELD_TARGETS] = ReleaseTargets;
    g_resetReleaseSteps[RESET_DEPTH_OF_FIELD_TARGETS] = ReleaseTargets;
}

}  // namespace DepthOfField
