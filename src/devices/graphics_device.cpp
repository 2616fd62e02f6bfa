/*
 * Creates the graphics driver and device, sets the default drawing state and carries both through
 * resolution changes, device loss and shutdown. Create comes first, as it reads the card's limits
 * and fills the resolution table; ChangeResolution then makes the device. That path and
 * ResetDevice both go through PostReset, which rebuilds the state and the helper objects.
 * Resources are released before a reset and made again after it in a fixed order, with other
 * modules reached through the step tables. The device, helpers and render targets are shared
 * globals.
 */
#include "devices/graphics_device.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "devices/graphics_device_steps.h"
#include "platform/gfx/image_file.h"
#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"

CDirect3D g_direct3d;
gfx::Sprite* g_sprite = nullptr;
gfx::Line* g_line = nullptr;
// The value 1 narrows the view in SetProjection; any other value gives the normal angle. A change
// shows once SetProjection runs again.
uint8_t g_zoom = 0;
gfx::Texture* g_miniMapRenderTexture = nullptr;
gfx::Texture* g_guiRenderTarget = nullptr;

// Rows not listed start as zeros, which marks them as unfilled: ApplyDisplaySettings refuses such
// a row and SetProjection falls back to the back buffer's shape. EnumerateModes overwrites rows
// from the top and leaves those past its count as they were.
ResolutionRow g_resolutions[RESOLUTION_ROW_COUNT] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200},
};

// These tables are globals and so start out null. An empty slot is skipped on release and counts
// as a success on restore, so a step that was never filled in does not stop a reset.
DeviceReleaseFn g_shutdownReleaseSteps[SHUTDOWN_STEP_COUNT];
DeviceReleaseFn g_resetReleaseSteps[RESET_STEP_COUNT];
DeviceRestoreFn g_restoreSteps[RESTORE_STEP_COUNT];
DeviceReleaseFn g_displayChangeSteps[DISPLAY_STEP_COUNT];

namespace {

constexpr double kPi = 3.141592653589;

// Takes the pointer by reference, so the owner's own variable is cleared and a second call on it
// does nothing.
template <class T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Runs the steps in rising order with `last` included; passing the same index twice runs a single
// step.
void RunRelease(DeviceReleaseFn* steps, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (steps[i]) steps[i]();
}

// Runs one re-making step; false when it failed.
bool RunRestore(RestoreStep step) { return !g_restoreSteps[step] || g_restoreSteps[step]() != 0; }

// The sprite and line are objects made with new, so they are deleted, not released like device
// resources. Clearing the pointers lets this run again before new ones exist.
void ReleaseHelpers() {
    delete g_sprite;
    g_sprite = nullptr;
    delete g_line;
    g_line = nullptr;
}

void ReleaseStateBlocks() {
    ReleaseAndClear(g_direct3d.m_stateBlock);
    ReleaseAndClear(g_direct3d.m_stateBlock2);
}

// Reads back buffer 0's size; logs and returns 0 when it can't.
int ReadBackBufferSize() {
    gfx::Surface* back = nullptr;
    // A missing device ends here too, so a caller that goes on after a result of 1 can rely on
    // m_device being set.
    if (!g_direct3d.m_device || gfx::Failed(g_direct3d.m_device->GetBackBuffer(0, &back)) || !back) {
        WriteLog("CGameEngine::[Unable to get back buffer surface in PostReset()!");
        return 0;
    }
    back->GetDesc(&g_direct3d.m_backBufferDesc);
    // GetBackBuffer hands out a reference. Under Direct3D 9 rules, one still held would make a
    // later device reset fail.
    back->Release();
    if (g_direct3d.m_backBufferDesc.width <= 0 || g_direct3d.m_backBufferDesc.height <= 0) {
        WriteLog("CGameEngine::[Unable to get back buffer surface description in PostReset()!");
        return 0;
    }
    g_direct3d.m_backBufferWidth = g_direct3d.m_backBufferDesc.width;
    g_direct3d.m_backBufferHeight = g_direct3d.m_backBufferDesc.height;
    return 1;
}

// Shows one opaque black frame, so old picture contents do not stay on screen around a display
// change. Depth and stencil are cleared with it.
void PresentClearedFrame() {
    gfx::Device* d = g_direct3d.m_device;
    if (!d) return;
    d->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0xFF000000, 1.0f, 0);
    d->Present();
}

// The current resolution row, refusing an index outside the table.
ResolutionRow CurrentRow() {
    int index = g_engineCore.m_resIndex;
    if (index < 0 || index >= RESOLUTION_ROW_COUNT) {
        WriteLog("CDirect3D::[Resolution index %d is outside the table; using row 0]", index);
        // The corrected index is stored back, so later readers agree on row 0 and the warning is
        // not repeated at each call.
        g_engineCore.m_resIndex = 0;
        index = 0;
    }
    return g_resolutions[index];
}

}  // namespace

// Keeps the 32-bit modes at 60 Hz of at least 800 x 600, in the order given, and returns how many
// rows it wrote. From 640x480 at 60, 800x600 at 60, 800x600 at 75 and 1024x768 at 60 it writes
// 800x600 to row 0 and 1024x768 to row 1 and returns 2.
int BuildResolutionTable(const gfx::DisplayMode* modes, int count, ResolutionRow* table) {
    int rows = 0;
    for (int i = 0; modes && i < count; ++i) {
        const gfx::DisplayMode& m = modes[i];
        // The row limit is part of the filter: once the table is full, the remaining modes are
        // passed over and nothing is written past its end.
        if (m.format != gfx::Format::X8R8G8B8 || m.refreshRate != 60 || m.width < 800 || m.height < 600 ||
            rows >= RESOLUTION_ROW_COUNT)
            continue;
        WriteLog("CDirect3D::[     %d : %d x %d x 32", rows, m.width, m.height);
        table[rows].width = m.width;
        table[rows].height = m.height;
        ++rows;
    }
    return rows;
}

CDirect3D::CDirect3D() = default;

int CDirect3D::Create() {
    WriteLog("CDirect3D::[Creating D3D9 Interface]");
    m_d3d = gfx::CreateDriver(gfx::BackendFromEnvironment());
    if (!m_d3d) {
        ReportError("Direct3DCreate9 failed!");
        return 0;
    }
    LogCardInfo();
    EnumerateModes();
    // ChangeResolution uses this mode's format for a windowed back buffer. A failure is reported,
    // but Create still returns 1.
    if (gfx::Failed(m_d3d->GetDisplayMode(0, &m_displayMode)))
        ReportError("Unable to get current adapter display mode!");
    return 1;
}

// Does more than log: it fills m_caps, may change the shadow bias variable and sets the two shader
// levels. Needs m_d3d to exist.
void CDirect3D::LogCardInfo() {
    gfx::AdapterInfo info{};
    m_d3d->GetAdapterInfo(0, &info);
    WriteLog("CDirect3D::[3D card information]");
    WriteLog("CDirect3D::[  Number of adapters: %d]", m_d3d->GetAdapterCount());
    WriteLog("CDirect3D::[  Driver: %s]", info.driver);
    WriteLog("CDirect3D::[  Description: %s]", info.description);
    // These limits are read elsewhere as well: LoadCheckedImage refuses images larger than the
    // maximum texture size stored here.
    m_d3d->GetDeviceCaps(0, gfx::DeviceKind::Hardware, &m_caps);
    WriteLog("CDirect3D::[  Direct3D9 device capabilities]");
    WriteLog("CDirect3D::[    Device type index: %d]", m_caps.deviceType == gfx::DeviceKind::Hardware ? 1 : 2);
    WriteLog("CDirect3D::[    Adapter ordinal: %d]", m_caps.adapterOrdinal);
    WriteLog("CDirect3D::[    Maximum texture dimensions: %dx%d]", m_caps.maxTextureWidth, m_caps.maxTextureHeight);
    WriteLog("CDirect3D::[    Maximum number of primitives: %ld]", m_caps.maxPrimitiveCount);
    WriteLog("CDirect3D::[    Maximum number of lights: %ld]", m_caps.maxActiveLights);
    WriteLog("CDirect3D::[    Maximum number of RTs: %ld]", m_caps.numSimultaneousRTs);
    WriteLog("CDirect3D::[    Maximum vertex blend matrices: %d]", m_caps.maxVertexBlendMatrices);
    WriteLog("CDirect3D::[    Maximum simultaneous textures: %d]", m_caps.maxSimultaneousTextures);
    WriteLog("CDirect3D::[    Maximum texture blend stages: %d]", m_caps.maxTextureBlendStages);
    // Case-sensitive on purpose: the rule was written for one maker's driver names.
    info.driver[sizeof(info.driver) - 1] = '\0';
    // Looks for the three letters anywhere in the driver's name, not just at its start.
    if (std::strstr(info.driver, "ati")) {
        WriteLog("CDirect3D::[    ATI Card found, auto-adjusting shadow z-bias!]");
        ConsoleVariables[GV_SHADOW_BIAS_SCALE].value = 5.0f;
    }
    // The major version is in the second byte and the minor in the lowest, so 0x104 means 1.4.
    // Both ladders test from the highest down, because a card of a higher version would pass the
    // lower tests too.
    uint32_t vs = m_caps.vertexShaderVersion, ps = m_caps.pixelShaderVersion;
    if (vs >= 0x300) {
        WriteLog("CDirect3D::[Vertex Shader Version: 3.0+]");
        m_vertexShaderLevel = 3;
    } else if (vs >= 0x200) {
        // Version 2.0 gets the same level as 3.0; the two differ only in the log line.
        WriteLog("CDirect3D::[Vertex Shader Version: 2.0]");
        m_vertexShaderLevel = 3;
    } else if (vs >= 0x101) {
        WriteLog("CDirect3D::[Vertex Shader Version: 1.1]");
        m_vertexShaderLevel = 2;
    } else if (vs >= 0x100) {
        WriteLog("CDirect3D::[Vertex Shader Version: 1.0]");
        m_vertexShaderLevel = 1;
    } else {
        WriteLog("CDirect3D::[Vertex Shader Version: 0.0]");
        m_vertexShaderLevel = 0;
    }
    static const struct {
        uint32_t version;
        int level;
        const char* line;
    } kPixelLevels[] = {
        {0x300, 7, "CDirect3D::[Pixel Shader Version: 3.0+]"}, {0x200, 6, "CDirect3D::[Pixel Shader Version: 2.0]"},
        {0x104, 5, "CDirect3D::[Pixel Shader Version: 1.4]"},  {0x103, 4, "CDirect3D::[Pixel Shader Version: 1.3]"},
        {0x102, 3, "CDirect3D::[Pixel Shader Version: 1.2]"},  {0x101, 2, "CDirect3D::[Pixel Shader Version: 1.1]"},
        {0x100, 1, "CDirect3D::[Pixel Shader Version: 1.0]"},  {0x000, 0, "CDirect3D::[Pixel Shader Version: 0.0]"},
    };
    // The entries have to stay in falling order, since the first match wins. A version of 0x104
    // misses 0x300 and 0x200 and takes level 5. The last entry, 0, matches anything, so a level is
    // always set.
    for (const auto& p : kPixelLevels) {
        if (ps >= p.version) {
            WriteLog("%s", p.line);
            m_pixelShaderLevel = p.level;
            break;
        }
    }
    // Level 7 stands for pixel shader 3.0, so a 2.0 card is reported here even if it has enough
    // render targets.
    if (m_caps.numSimultaneousRTs < 2 || m_pixelShaderLevel < 7)
        ReportError("FATAL ERROR! Your Graphics Hardware does not meet the minimum specifications!");
}

void CDirect3D::EnumerateModes() {
    m_modeCount = 0;
    int count = m_d3d->GetModeCount(0, gfx::Format::X8R8G8B8);
    WriteLog("CDirect3D::[Number of adapter modes found: %d", count);
    WriteLog("CDirect3D::[Enumerating All Valid Resolutions");
    WriteLog("CDirect3D::[----------------------------------");
    std::vector<gfx::DisplayMode> modes;
    for (int i = 0; i < count; ++i) {
        gfx::DisplayMode m;
        // Stops at the first mode that cannot be read and keeps those gathered so far.
        if (gfx::Failed(m_d3d->EnumMode(0, gfx::Format::X8R8G8B8, i, &m))) break;
        modes.push_back(m);
    }
    // When no mode passes the filter the count is 0 and the built-in rows stay in use.
    m_modeCount = BuildResolutionTable(modes.data(), static_cast<int>(modes.size()), g_resolutions);
}

// Drops the current device and makes a new one for the current resolution row. Returns 0 without a
// driver, when no device can be made, or when PostReset fails.
int CDirect3D::ChangeResolution() {
    if (!m_d3d) return 0;
    ResolutionRow row = CurrentRow();
    WriteLog("CDirect3D::[Changing resolution to %dx%d]", row.width, row.height);
    WriteLog("CDirect3D::[  Windowed: %s]", g_engineCore.m_windowed == 1 ? "YES" : "NO");
    // In windowed mode the window is given its new size before the device that draws into it is
    // made.
    if (g_engineCore.m_windowed && m_placeWindow) m_placeWindow(row.width, row.height);
    if (m_device) {
        // Unbinds the texture first, so the old device does not go away still holding a reference
        // to it.
        m_device->SetTexture(0, nullptr);
        ReleaseAndClear(m_device);
    }
    // Starts from a fresh set of parameters so nothing carries over from the previous mode.
    // ResetDevice uses the stored set again later.
    m_presentParams = gfx::PresentParams{};
    m_presentParams.backBufferWidth = row.width;
    m_presentParams.backBufferHeight = row.height;
    m_presentParams.backBufferCount = 1;
    m_presentParams.windowed = g_engineCore.m_windowed == 1;
    m_presentParams.autoDepthStencil = true;
    m_presentParams.autoDepthStencilFormat = gfx::Format::D16;
    m_presentParams.vsync = false;
    m_presentParams.multiSample = 0;
    // A window shares the desktop, so it takes the desktop's format, and Direct3D 9 wants a
    // refresh rate of 0 there. Full screen asks for the same format and 60 Hz that
    // BuildResolutionTable filters for.
    if (g_engineCore.m_windowed) {
        m_presentParams.backBufferFormat = m_displayMode.format;
        m_presentParams.refreshRate = 0;
    } else {
        m_presentParams.backBufferFormat = gfx::Format::X8R8G8B8;
        m_presentParams.refreshRate = 60;
    }
    m_presentParams.window = m_window;

    // Ordered by preference: vertex work on the card, then shared, then on the processor, and last
    // a software device.
    static const struct {
        gfx::DeviceKind kind;
        gfx::VertexProcessing processing;
        const char* mode;
        const char* hal;
    } kTries[] = {
        {gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, "Hardware Vertex Processing", "YES"},
        {gfx::DeviceKind::Hardware, gfx::VertexProcessing::Mixed, "Mixed Vertex Processing", "YES"},
        {gfx::DeviceKind::Hardware, gfx::VertexProcessing::Software, "Software Vertex Processing", "YES"},
        {gfx::DeviceKind::Software, gfx::VertexProcessing::Software, "Software Vertex Processing", "NO"},
    };
    int chosen = -1;
    for (int i = 0; i < 4 && chosen < 0; ++i) {
        // An attempt counts only if the call succeeded and a device came back. The loop ends at
        // the first such entry, and its index picks the log lines below.
        if (!gfx::Failed(m_d3d->CreateDevice(0, kTries[i].kind, kTries[i].processing, &m_presentParams, &m_device)) &&
            m_device)
            chosen = i;
    }
    if (chosen < 0) {
        m_device = nullptr;
        ReportError("ERROR! Unable to setup Direct3D9 Device!");
        return 0;
    }
    WriteLog("CDirect3D::[  Vertex Processing Mode: %s ]", kTries[chosen].mode);
    WriteLog("CDirect3D::[  Using HAL?: %s ]", kTries[chosen].hal);
    WriteLog("CDirect3D::[  Using DirectX 9 ]");
    // Bytes to megabytes: 536,870,912 is logged as 512.
    WriteLog("CDirect3D::[  %ld (mb) Texture Memory ]",
             static_cast<long>(m_device->GetAvailableTextureMem() / (1u << 20)));
    m_device->Reset(m_presentParams);
    return PostReset();
}

// Puts the device into the game's default state; a reset loses render states, so they have to be
// set again each time. Returns 0 at the first thing that cannot be made, leaving the later ones
// undone.
int PostReset() {
    gfx::Device* d = g_direct3d.m_device;
    if (!ReadBackBufferSize()) return 0;
    d->EvictManagedResources();
    // Uses the size just read from the back buffer, so the viewport covers the surface that was
    // really made and not the one asked for.
    d->SetViewport({0, 0, g_direct3d.m_backBufferWidth, g_direct3d.m_backBufferHeight, 0.0f, 1.0f});
    using gfx::RenderState;
    d->SetRenderState(RenderState::Lighting, 0);
    d->SetRenderState(RenderState::DitherEnable, 1);
    d->SetRenderState(RenderState::ZEnable, 1);
    d->SetRenderState(RenderState::CullMode, gfx::kCullCW);
    d->SetRenderState(RenderState::Ambient, 0xFFAAAAAA);
    d->SetRenderState(RenderState::ShadeMode, gfx::kShadeGouraud);
    d->SetRenderState(RenderState::StencilEnable, 0);
    // Blending mixes by the source's alpha, and the alpha test drops faint pixels before that:
    // with a reference of 0x88, an alpha of 135 is discarded and 136 is drawn.
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    d->SetRenderState(RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    d->SetRenderState(RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    d->SetRenderState(RenderState::AlphaTestEnable, 1);
    d->SetRenderState(RenderState::AlphaRef, 0x88);
    d->SetRenderState(RenderState::AlphaFunc, gfx::kCmpGreaterEqual);
    for (int i = 0; i < 5; ++i) {
        d->SetSamplerState(i, gfx::SamplerState::MinFilter, gfx::kFilterLinear);
        d->SetSamplerState(i, gfx::SamplerState::MagFilter, gfx::kFilterLinear);
    }
    for (int i = 0; i < 5; ++i) {
        // The state takes a 32-bit integer, so the float's bits are passed unchanged; a plain
        // conversion would hand over a different number. A bias of -1 picks mipmaps one level more
        // detailed.
        d->SetSamplerState(i, gfx::SamplerState::MipLodBias, gfx::FloatBits(-1.0f));
        d->SetSamplerState(i, gfx::SamplerState::MipFilter, gfx::kFilterLinear);
    }
    using gfx::StageState;
    d->SetTextureStageState(0, StageState::AlphaOp, gfx::kOpModulate);
    d->SetTextureStageState(0, StageState::AlphaArg1, gfx::kArgTexture);
    d->SetTextureStageState(0, StageState::AlphaArg2, gfx::kArgDiffuse);
    d->SetTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
    d->SetTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
    // Stage 0 has no earlier stage, so in Direct3D 9 the current colour is the diffuse colour
    // there. In stage 1 the same argument means the result of stage 0, so the second texture
    // multiplies the first.
    d->SetTextureStageState(0, StageState::ColorArg2, gfx::kArgCurrent);
    d->SetTextureStageState(1, StageState::ColorOp, gfx::kOpModulate);
    d->SetTextureStageState(1, StageState::ColorArg1, gfx::kArgTexture);
    d->SetTextureStageState(1, StageState::ColorArg2, gfx::kArgCurrent);
    d->SetFvf(gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfDiffuse | gfx::kFvfTex3);
    for (int i = 0; i < 3; ++i) {
        d->SetSamplerState(i, gfx::SamplerState::AddressU, gfx::kAddressWrap);
        d->SetSamplerState(i, gfx::SamplerState::AddressV, gfx::kAddressWrap);
    }
    d->SetRenderState(RenderState::ZWriteEnable, 1);

    g_direct3d.RecreateSmallFont();
    // PostReset also runs when helpers from an earlier pass may still exist; they are deleted
    // before the pointers are overwritten.
    ReleaseHelpers();
    // The nothrow form returns null when memory runs out, which is what the test below relies on;
    // plain new would throw instead.
    g_sprite = new (std::nothrow) gfx::Sprite(d);
    if (!g_sprite) {
        ReportError("Unable to setup sprite interface!");
        return 0;
    }
    g_line = new (std::nothrow) gfx::Line(d);
    if (!g_line) {
        ReportError("Unable to setup line interface!");
        return 0;
    }
    // As in Direct3D 9, a new state block captures the state current at its creation. These two
    // therefore have to come after the settings above, and they do not include the projection,
    // view and fog set below.
    ReleaseStateBlocks();
    if (gfx::Failed(d->CreateStateBlock(gfx::StateBlockKind::All, &g_direct3d.m_stateBlock))) {
        // Clears whatever the failed call left, so that ReleaseStateBlocks finds null and does not
        // release an invalid pointer.
        g_direct3d.m_stateBlock = nullptr;
        ReportError("Unable to create saved state block!");
        return 0;
    }
    if (gfx::Failed(d->CreateStateBlock(gfx::StateBlockKind::All, &g_direct3d.m_stateBlock2))) {
        g_direct3d.m_stateBlock2 = nullptr;
        ReportError("Unable to create saved state block2!");
        return 0;
    }
    g_direct3d.SetProjection();
    d->SetTransform(gfx::TransformKind::View, gfx::MatrixIdentity());
    SetDefaultFog();
    return 1;
}

void CDirect3D::SetProjection() {
    if (!m_device) return;
    // 15 degrees when zoomed and 60 otherwise, turned into radians: 60 becomes about 1.047.
    float fov = static_cast<float>((g_zoom == 1 ? 15.0 : 60.0) * kPi / 180.0);
    ResolutionRow row = CurrentRow();
    // A row without a height (never filled) would divide by zero; the back buffer stands in.
    float aspect = row.height > 0
                       ? float(row.width) / float(row.height)
                       : (m_backBufferHeight > 0 ? float(m_backBufferWidth) / float(m_backBufferHeight) : 1.0f);
    // The far plane comes from the view distance variable, so a change to it takes effect only
    // when this runs again. The aspect is width over height: 1024 x 768 gives about 1.33.
    gfx::Matrix proj = gfx::MatrixPerspectiveFovLH(fov, aspect, 0.065f, ConsoleVariables[GV_O_VIEW_DIST].value);
    m_device->SetTransform(gfx::TransformKind::Projection, proj);
}

void SetDefaultFog() {
    gfx::Device* d = g_direct3d.m_device;
    if (!d) return;
    d->SetRenderState(gfx::RenderState::FogEnable, 1);
    d->SetRenderState(gfx::RenderState::FogColor, 0xC0C0C0);
    d->SetRenderState(gfx::RenderState::FogVertexMode, gfx::kFogLinear);
    // Passed as the float's bits, like the mipmap bias. The linear mode set above works from start
    // and end distances, which are not set here; density belongs to the exponential modes.
    d->SetRenderState(gfx::RenderState::FogDensity, gfx::FloatBits(0.0055f));
}

// Frees what was built on the device but leaves the device and driver in place, so it has to run
// while the device still exists. Shutdown calls it first for that reason.
void CDirect3D::Release() {
    ReleaseSmallFont();
    ReleaseHelpers();
    ReleaseStateBlocks();
    RunRelease(g_shutdownReleaseSteps, SHUTDOWN_LOADING_SCREEN_TEXTURES, SHUTDOWN_VIDEO_TEXTURE);
    ReleaseAndClear(g_miniMapRenderTexture);
    ReleaseAndClear(g_guiRenderTarget);
}

// Copies the back buffer to system memory and writes it as a BMP. Returns 1 when the file was
// written, and 0 with a log line or, when there is no device, silently.
int CDirect3D::SaveBackBuffer(const char* path) {
    if (!m_device) return 0;
    gfx::Surface* backBuffer = nullptr;
    if (gfx::Failed(m_device->GetBackBuffer(0, &backBuffer)) || !backBuffer) {
        WriteLog("CDirect3D::[Unable to read the back buffer for '%s']", path);
        return 0;
    }
    gfx::SurfaceDesc desc{};
    backBuffer->GetDesc(&desc);
    gfx::Surface* copy = nullptr;
    int saved = 0;
    // The writer is handed the raw rows, so only the two formats with four bytes per pixel go
    // through.
    const bool thirtyTwoBit = desc.format == gfx::Format::A8R8G8B8 || desc.format == gfx::Format::X8R8G8B8;
    // Each condition depends on the one before it. The copy has the back buffer's own size and
    // format because GetRenderTargetData requires both to match. If a step fails, `saved` stays 0
    // and the releases below still run.
    if (thirtyTwoBit &&
        !gfx::Failed(
            m_device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, gfx::Pool::SystemMem, &copy)) &&
        copy && !gfx::Failed(m_device->GetRenderTargetData(backBuffer, copy))) {
        gfx::LockedRect locked{};
        if (!gfx::Failed(copy->LockRect(&locked, nullptr, 0))) {
            // The pitch is passed along because a locked surface's rows may be longer than width
            // times four.
            saved = gfx::WriteBmp(os::ResolvePath(path).c_str(), desc.width, desc.height,
                                  static_cast<const uint8_t*>(locked.bits), locked.pitch)
                        ? 1
                        : 0;
            copy->UnlockRect();
        }
    }
    if (!saved) WriteLog("CDirect3D::[Unable to write the screenshot '%s']", path);
    if (copy) copy->Release();
    backBuffer->Release();
    return saved;
}

void CDirect3D::Shutdown() {
    WriteLog("CDirect3D::[Deleting all Direct3D memory]");
    Release();
    // Resources are gone by now; the device goes next and the driver that made it last.
    ReleaseAndClear(m_device);
    if (m_d3d) m_d3d->Release();
    m_d3d = nullptr;
}

// Recovers a lost device, or resets a working one when `force` is 1. Release, reset and restore
// have to stay in this order, and a restore step that fails ends the function with the later ones
// not run, except for the cube map.
void CDirect3D::ResetDevice(int force) {
    if (!m_device) return;
    int level = m_device->TestCooperativeLevel();
    // The device cannot be reset yet. The call waits 250 ms, so a loop calling it does not spin,
    // and leaves the resources alone until a later call finds the device ready.
    if (level == gfx::kDeviceLost) {
        os::CurrentClock().Sleep(250.0);
        WriteLog("CDirect3D::[Lost focus...waiting for reset]");
        return;
    }
    // A device that is working needs no reset unless the caller forces one.
    if (level != gfx::kDeviceNotReset && force != 1) return;

    // Direct3D 9 refuses a reset while resources in the default pool or state blocks are still
    // held, so everything of that kind has to be let go first. A new resource of this sort needs a
    // release step here and a restore step below.
    RunRelease(g_resetReleaseSteps, RESET_GUI_FONTS, RESET_GUI_FONTS);
    ReleaseHelpers();
    RunRelease(g_resetReleaseSteps, RESET_ENGINE_TEXTURES_AND_CUBE_MAP, RESET_ENGINE_TEXTURES_AND_CUBE_MAP);
    ReleaseStateBlocks();
    ReleaseAndClear(g_miniMapRenderTexture);
    ReleaseAndClear(g_guiRenderTarget);
    RunRelease(g_resetReleaseSteps, RESET_POST_PROCESSING, RESET_ENGINE_BUFFERS);

    WriteLog("CDirect3D::[Attempting device reset...]");
    // Uses the stored parameters, so a caller wanting another size changes m_presentParams first,
    // as ApplyDisplaySettings does.
    if (gfx::Failed(m_device->Reset(m_presentParams))) {
        WriteLog("CDirect3D::[Reset failed!]");
        WriteLog("CDirect3D::[FATAL ERROR!]");
        WriteLog("CDirect3D::[Displaying message, and exiting game...]");
        os::ShowMessageBox("FATAL ERROR!", "CDirect3D::Device Reset failed!\nGame will now exit.",
                           os::MessageBoxIcon::Warning);
        // The run failed: say so to whoever started it.
        std::exit(EXIT_FAILURE);
    }
    WriteLog("CDirect3D::[Device reset completed succesfully.]");
    // Comes before the restore steps because it sets the state and makes the helpers and state
    // blocks again; without them the rest is not attempted.
    if (!PostReset()) return;
    if (!RunRestore(RESTORE_GUI) || !RunRestore(RESTORE_VIDEO_TEXTURE) || !RunRestore(RESTORE_PROJECTIVE_TEXTURES))
        return;
    WriteLog("CGameEngine::[InitTerrain()...]");
    if (!RunRestore(RESTORE_TERRAIN)) return;
    WriteLog("CGameEngine::[InitRobots()...]");
    if (!RunRestore(RESTORE_ROBOTS)) return;
    WriteLog("CGameEngine::[LoadHumanData()...]");
    if (!RunRestore(RESTORE_HUMAN_DATA)) return;
    if (!RunRestore(RESTORE_CHARACTER_MODELS)) return;
    WriteLog("CGameEngine::[InitParticles()...]");
    if (!RunRestore(RESTORE_GPU_PARTICLES)) return;
    ConsolePrint(&g_engineCore.m_console, "CGameEngine::[LoadScreenSpaceShadows()...]");
    if (!RunRestore(RESTORE_SHADOW_MAPS) || !RunRestore(RESTORE_RENDER_GROUPS) ||
        !RunRestore(RESTORE_VERTEX_DECLARATIONS))
        return;
    WriteLog("CGameEngine::[Creating cubemap...]");
    // The one restore step whose failure is logged and then passed over.
    if (!RunRestore(RESTORE_CUBE_MAP)) WriteLog("CGameEngine::[ERROR: FAILED TO LOAD CUBE MAP!]");
    // Reads the size again, so the stored values are current when the surface steps below run.
    if (!ReadBackBufferSize()) return;
    if (!RunRestore(RESTORE_HDR_RELEASE_SURFACES) || !RunRestore(RESTORE_HDR_CREATE_SURFACES) ||
        !RunRestore(RESTORE_HDR_RESET_SURFACES) || !RunRestore(RESTORE_ENVIRONMENT_MAP))
        return;
    // The projective-texture step made them already; they are made anew here.
    ReleaseAndClear(g_miniMapRenderTexture);
    ReleaseAndClear(g_guiRenderTarget);
    // Render targets live in the default pool and do not survive a reset, so they are created
    // again each time, not kept. At four bytes a pixel this one takes 256 KB and the GUI target
    // below 16 MB.
    if (gfx::Failed(m_device->CreateTexture(256, 256, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8,
                                            gfx::Pool::Default, &g_miniMapRenderTexture))) {
        // Null marks the target as absent, so the next ReleaseAndClear skips it. Returning here
        // also leaves the GUI target null.
        g_miniMapRenderTexture = nullptr;
        ConsolePrint(&g_engineCore.m_console,
                     "Error - CCity::[FAILED D3DXCreateTexture() in LoadGUI(), MiniMapRenderTexture]");
        return;
    }
    g_miniMapRenderTexture->SetDebugName("minimap target");
    if (gfx::Failed(m_device->CreateTexture(2048, 2048, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8,
                                            gfx::Pool::Default, &g_guiRenderTarget))) {
        g_guiRenderTarget = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to create GUI render target!]");
        return;
    }
    g_guiRenderTarget->SetDebugName("GUI target");
}

// Applies the resolution chosen in the console variable to the existing device, unlike
// ChangeResolution, which makes a new one.
void CDirect3D::ApplyDisplaySettings() {
    if (!m_device) return;
    PresentClearedFrame();
    // The variable is a float and the cast drops its fraction, so 2.9 selects row 2.
    int index = static_cast<int>(ConsoleVariables[GV_RESOLUTION].value);
    // Besides an index outside the table, this refuses a row that was never filled. It comes
    // before any setting is changed, so a refusal leaves the current mode fully in place.
    if (index < 0 || index >= RESOLUTION_ROW_COUNT || g_resolutions[index].width <= 0 ||
        g_resolutions[index].height <= 0) {
        WriteLog("CDirect3D::[Resolution %d is not in the table; display settings kept]", index);
        return;
    }
    g_engineCore.m_resIndex = index;
    m_presentParams.backBufferWidth = g_resolutions[index].width;
    m_presentParams.backBufferHeight = g_resolutions[index].height;
    m_presentParams.windowed = g_engineCore.m_windowed == 1;
    // The window gets its new size before the reset, so the back buffer and the client area agree
    // when drawing resumes.
    if (g_engineCore.m_windowed && m_placeWindow)
        m_placeWindow(g_resolutions[index].width, g_resolutions[index].height);
    m_presentParams.multiSample = 0;
    // Forced, because a working device would otherwise be left as it is. If the device is lost at
    // this moment the call returns early, but the new parameters stay stored and a later reset
    // uses them.
    ResetDevice(1);
    // Runs after the reset, when the new resolution index and the back buffer size are in place
    // for steps that depend on them.
    RunRelease(g_displayChangeSteps, DISPLAY_REPOSITION_WINDOWS, DISPLAY_IMPOSTERS);
    PresentClearedFrame();
}
