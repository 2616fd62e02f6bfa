/*
 * Counts how many samples of each marked cell's box pass the depth test, by drawing the boxes one
 * at a time into a private target. SetupOcclusion comes first; without its query and surfaces
 * RenderOcclusion returns kFail. CRenderToSurface swaps that target in and puts the device's own
 * surfaces and viewport back afterwards. One query object serves the whole table, so a cell's
 * result is collected before the next box is drawn. All of it lives in g_occlusion, which
 * ReleaseOcclusion empties before a new setup and from the shutdown and reset steps.
 */
#include "render/occlusion_pass.h"

#include "base/log.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"

OcclusionSet g_occlusion{};

namespace {

constexpr uint32_t BOX_FVF = gfx::kFvfXyz | gfx::kFvfDiffuse;

struct BoxVertex {
    float x, y, z;
    uint32_t colour;
};

gfx::Device* Device() { return g_direct3d.m_device; }

// The cell's box as 12 triangles.
void DrawBox(float x0, float z0, float size, float height) {
    const float xs[2] = {x0, x0 + size}, ys[2] = {0.0f, height}, zs[2] = {z0, z0 + size};
    BoxVertex corners[8];
    // The bits of i pick the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
    // (binary 101) is at the far x, the ground and the far z.
    for (int i = 0; i < 8; ++i) corners[i] = BoxVertex{xs[i & 1], ys[(i >> 1) & 1], zs[(i >> 2) & 1], 0xffffffff};
    // Corners go round each face's edge, so the split into 0-1-2 and 0-2-3 covers it without
    // overlap. Winding does not matter because RenderOcclusion turns culling off.
    static const uint8_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    BoxVertex triangles[36];
    int n = 0;
    for (const auto& f : faces) {
        const int order[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        for (int k : order) triangles[n++] = corners[k];
    }
    Device()->DrawPrimitiveUP(gfx::Primitive::TriangleList, 12, triangles, sizeof(BoxVertex));
}

// The query's count, asked again until it is ready.
uint32_t WaitForCount(gfx::Query* query) {
    uint32_t count = 0;
    // The poll limit keeps a query that stays unready from hanging the caller, and an error ends
    // the loop at once. Either way the caller gets 0, the same value as for a hidden cell.
    for (int poll = 0; poll < OCCLUSION_MAX_POLLS; ++poll) {
        const int result = query->GetData(&count);
        if (result == gfx::kOk) return count;
        if (result != gfx::kNotReady) break;
    }
    WriteLog("CGameEngine::[Occlusion query gave no result]");
    return 0;
}

}  // namespace

int CRenderToSurface::BeginScene() {
    gfx::Device* device = Device();
    if (!device || !target || !depth) return gfx::kFail;
    // The surfaces saved here are held until EndScene releases them, so each successful BeginScene
    // needs one EndScene before the next.
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    device->GetViewport(&savedViewport);
    device->SetRenderTarget(0, target);
    device->SetDepthStencilSurface(depth);
    device->SetViewport(gfx::Viewport{0, 0, width, height, 0.0f, 1.0f});
    return gfx::kOk;
}

int CRenderToSurface::EndScene() {
    gfx::Device* device = Device();
    if (!device) return gfx::kFail;
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    // The viewport goes back last, because in Direct3D 9 setting a render target resets the
    // viewport to the whole surface.
    device->SetViewport(savedViewport);
    ReleaseAndClear(savedTarget);
    ReleaseAndClear(savedDepth);
    return gfx::kOk;
}

int SetupOcclusion() {
    gfx::Device* device = Device();
    OcclusionSet& o = g_occlusion;
    if (!device) return gfx::kFail;
    // Starting from an empty set lets setup be repeated without leaking the earlier objects.
    ReleaseOcclusion();
    if (device->CreateQuery(gfx::QueryKind::Occlusion, &o.query) != gfx::kOk) {
        o.query = nullptr;
        WriteLog("Error FAILED TO CREATE OCCLUSION QUERY");
        return gfx::kFail;
    }
    gfx::Format format = g_direct3d.m_displayMode.format;
    if (format == gfx::Format::Unknown) format = gfx::Format::X8R8G8B8;
    if (!CreateTargetTexture(device, OCCLUSION_TARGET_WIDTH, OCCLUSION_TARGET_HEIGHT, 1, 0, format, &o.texture) ||
        o.texture->GetSurfaceLevel(0, &o.surface) != gfx::kOk) {
        o.surface = nullptr;
        WriteLog("Error FAILED TO CREATE OCCLUSION RENDER TARGET");
        return gfx::kFail;
    }
    CRenderToSurface& r = o.renderToSurface;
    if (device->CreateDepthStencilSurface(OCCLUSION_TARGET_WIDTH, OCCLUSION_TARGET_HEIGHT, gfx::Format::D16,
                                          &r.depth) != gfx::kOk) {
        r.depth = nullptr;
        WriteLog("Error FAILED TO CREATE OCCLUSION 'RENDER TO SURFACE'");
        return gfx::kFail;
    }
    r.target = o.surface;
    // The surface is held by both o.surface and r.target, and ReleaseOcclusion releases each.
    // Without this extra reference the second release would hit a surface already given up.
    r.target->AddRef();
    r.width = OCCLUSION_TARGET_WIDTH;
    r.height = OCCLUSION_TARGET_HEIGHT;
    return gfx::kOk;
}

int RenderOcclusion(const OcclusionCells& cells, uint32_t* samples) {
    gfx::Device* device = Device();
    OcclusionSet& o = g_occlusion;
    if (!device || !o.query || !cells.visible || !samples || cells.count <= 0) return gfx::kFail;
    if (o.renderToSurface.BeginScene() != gfx::kOk) return gfx::kFail;
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, OCCLUSION_CLEAR_COLOUR, 1.0f, 0);
    uint32_t fvf = 0;
    device->GetFvf(&fvf);
    device->SetFvf(BOX_FVF);
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetTexture(0, nullptr);
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    // Depth writes let a box hide those drawn after it, so the counts depend on the row-by-row
    // order.
    device->SetRenderState(gfx::RenderState::ZWriteEnable, 1);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    for (int row = 0; row < cells.count; ++row)
        for (int column = 0; column < cells.count; ++column) {
            const int at = row * cells.count + column;
            samples[at] = 0;
            if (cells.visible[at] != 1) continue;
            o.query->Issue(gfx::kIssueBegin);
            DrawBox(cells.origin[0] + float(column) * cells.cellSize, cells.origin[1] + float(row) * cells.cellSize,
                    cells.cellSize, cells.height);
            o.query->Issue(gfx::kIssueEnd);
            samples[at] = WaitForCount(o.query);
        }
    device->SetFvf(fvf);
    o.renderToSurface.EndScene();
    return gfx::kOk;
}

void ReleaseOcclusion() {
    OcclusionSet& o = g_occlusion;
    ReleaseAndClear(o.query);
    ReleaseAndClear(o.surface);
    ReleaseAndClear(o.texture);
    ReleaseAndClear(o.renderToSurface.target);
    ReleaseAndClear(o.renderToSurface.depth);
    // EndScene has normally cleared these two already; they matter when the release comes between
    // BeginScene and EndScene.
    ReleaseAndClear(o.renderToSurface.savedTarget);
    ReleaseAndClear(o.renderToSurface.savedDepth);
}

// Nothing here makes the set again after a reset: RenderOcclusion returns kFail until
// SetupOcclusion has run once more.
void RegisterOcclusionDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_OCCLUSION] = ReleaseOcclusion;
    g_resetReleaseSteps[RESET_OCCLUSION] = ReleaseOcclusion;
}
