// Render groups and text on the recording device: a full refill of every
// group, a screen of text, and one frame of the open console.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/console.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "game/overlay.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"
#include "render/render_groups.h"
#include "render/texture_font.h"

namespace {

struct RecordingDevice {
    RecordingDevice() {
        gfx::ResetRecordingSettings();
        driver = gfx::CreateRecordingDriver();
        gfx::PresentParams p{};
        p.backBufferWidth = 1024;
        p.backBufferHeight = 768;
        driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device);
        g_direct3d.m_device = device;
    }
    ~RecordingDevice() {
        g_direct3d.m_device = nullptr;
        if (device) device->Release();
        driver->Release();
    }
    gfx::Driver* driver = nullptr;
    gfx::Device* device = nullptr;
};

// Every group written to its limit and drawn, after a forced refill.
void RefillAllRenderGroups(benchmark::State& state) {
    RecordingDevice rec;
    if (!rec.device) {
        state.SkipWithError("no recording device");
        return;
    }
    CreateRenderGroups(&g_engineCore);
    rec.device->SetFvf(RENDER_GROUP_FVF);
    int64_t vertices = 0;
    for (auto _ : state) {
        g_renderGroups.forceRefill = 1;
        UpdateRenderGroups(&g_engineCore);
        for (int i = 0; i < g_engine.m_renderGroupCount; i++) {
            RenderGroup* group = &g_engine.m_renderGroups[i];
            int32_t room = 0;
            RenderGroupVertex* out = LockRenderGroup(group, &room);
            if (!out) continue;
            room -= room % 3;
            for (int32_t v = 0; v < room; v++)
                out[v] = RenderGroupVertex{float(v), 0, float(i), 0, 1, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0};
            UnlockRenderGroup(group, room);
            vertices += room;
            DrawRenderGroup(rec.device, group);
        }
        // Keep the call log from growing without end.
        static_cast<gfx::RecordingDevice*>(rec.device)->calls.clear();
    }
    state.counters["vertices"] = benchmark::Counter(double(vertices), benchmark::Counter::kIsRate);
    ReleaseTerrainChunkTextures(&g_engineCore);
}
BENCHMARK(RefillAllRenderGroups)->Unit(benchmark::kMillisecond);

// What the device is used for between two lone texts: nothing (0, 1), one render
// state set (2), or a draw of one triangle that sets its vertex format and relies
// on every other state as the text found it (3).
void UseDeviceBetweenTexts(gfx::Device* device, int mode) {
    if (mode == 2) device->SetRenderState(gfx::RenderState::FogEnable, 0);
    if (mode == 3) {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
        };
        const Vertex triangle[3] = {
            {0, 0, 0.5f, 1, 0xFFFFFFFF}, {8, 0, 0.5f, 1, 0xFFFFFFFF}, {0, 8, 0.5f, 1, 0xFFFFFFFF}};
        device->SetFvf(0x044);  // position on screen and colour
        device->DrawPrimitiveUP(gfx::Primitive::TriangleList, 1, triangle, sizeof(Vertex));
    }
}

// Sixty lines of 120 characters in the engine's small font: lone texts in a row
// (0), one batch (1), or each lone text after other use of the device (2, 3; see
// above). The calls of that other use are left out of the count; the restore of
// the state the text found, which runs when that use needs it, is counted.
void DrawScreenOfText(benchmark::State& state) {
    RecordingDevice rec;
    CTextureFont font("Arial", 8, 0);
    if (!rec.device || gfx::Failed(font.InitDeviceObjects(rec.device)) || gfx::Failed(font.RestoreDeviceObjects())) {
        state.SkipWithError("the font could not be made");
        return;
    }
    std::string line;
    for (int i = 0; i < 120; i++) line += char('!' + i % 90);
    const int mode = int(state.range(0));
    const bool batched = mode == 1;
    auto* recording = static_cast<gfx::RecordingDevice*>(rec.device);
    // The calls of the other use alone, with no text before it.
    recording->calls.clear();
    UseDeviceBetweenTexts(rec.device, mode);
    const size_t otherCalls = recording->calls.size();
    size_t calls = 0;
    for (auto _ : state) {
        recording->calls.clear();
        if (batched) BeginTextBatch();
        for (int y = 0; y < 60; y++) {
            UseDeviceBetweenTexts(rec.device, mode);
            font.DrawText(0.0f, float(y * 12), 0xFFFFFFFF, line.c_str());
        }
        if (batched) EndTextBatch();
        // The restore still waiting after the last text, as the next user would see it.
        UseDeviceBetweenTexts(rec.device, mode);
        calls = recording->calls.size() - 61 * otherCalls;
    }
    state.SetItemsProcessed(state.iterations() * 60 * 120);
    state.counters["device_calls_per_text"] = double(calls) / 60.0;
    state.counters["us_per_text"] = benchmark::Counter(double(state.iterations()) * 60.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    font.DeleteDeviceObjects();
}
BENCHMARK(DrawScreenOfText)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The open console with a full scroll-back of 100-character lines, at 1024 x 768.
void DrawOpenConsole(benchmark::State& state) {
    RecordingDevice rec;
    if (!rec.device) {
        state.SkipWithError("no recording device");
        return;
    }
    g_direct3d.RecreateSmallFont();
    g_sprite = new gfx::Sprite(rec.device);
    g_engine.m_resIndex = 2;  // 1024 x 768
    CConsole& console = g_engine.m_console;
    console.Reset();
    std::string line;
    for (int i = 0; i < 100; i++) line += char('!' + i % 90);
    for (int i = 0; i < CONSOLE_LINE_COUNT; i++)
        std::snprintf(console.m_lines[i], CONSOLE_LINE_LENGTH, "%s", line.c_str());
    std::snprintf(console.m_input, CONSOLE_LINE_LENGTH, "gv_showfps 1");
    console.Open();
    size_t calls = 0;
    for (auto _ : state) {
        console.Draw();
        calls = static_cast<gfx::RecordingDevice*>(rec.device)->calls.size();
        static_cast<gfx::RecordingDevice*>(rec.device)->calls.clear();
    }
    state.counters["device_calls"] = double(calls);
    delete g_sprite;
    g_sprite = nullptr;
    DestroyTextureFont(g_engine.m_pFont);
    g_engine.m_pFont = nullptr;
}
BENCHMARK(DrawOpenConsole)->Unit(benchmark::kMicrosecond);

}  // namespace
