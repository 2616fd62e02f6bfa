// OpenGL calls per frame beside draws per frame, offscreen through EGL: a frame of
// 22 texts in one text batch, with the backend sending only changed state (1) and
// sending every state on every draw (0).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_device.h"
#include "render/texture_font.h"

namespace {

void BM_TextFrameGlCalls(benchmark::State& state) {
    gfx::Driver* driver = gfx::CreateDriver(gfx::Backend::Offscreen);
    gfx::PresentParams p{};
    p.backBufferWidth = 1024;
    p.backBufferHeight = 768;
    p.backBufferFormat = gfx::Format::A8R8G8B8;
    p.autoDepthStencil = true;
    p.autoDepthStencilFormat = gfx::Format::D24S8;
    p.windowed = true;
    gfx::Device* device = nullptr;
    // Covers both a missing driver and a failed device. Only the driver can need releasing here.
    if (!driver ||
        gfx::Failed(driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device))) {
        if (driver) driver->Release();
        state.SkipWithError("no offscreen OpenGL on this machine");
        return;
    }
    {
        // The inner block ends the font's life before the device is released below.
        CTextureFont font("Arial", 8, 0);
        if (gfx::Failed(font.InitDeviceObjects(device)) || gfx::Failed(font.RestoreDeviceObjects())) {
            state.SkipWithError("the font could not be made");
        } else {
            gfx::SetGlStateCaching(state.range(0) != 0);
            uint64_t calls = 0;
            int draws = 0;
            for (auto _ : state) {
                // The count is a running total, so a frame's share is the difference between two
                // readings, taken before Clear and after Present. Each frame overwrites the last,
                // so the counter shows the final frame and not an average.
                uint64_t before = gfx::GlCallCount();
                device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
                device->BeginScene();
                BeginTextBatch();
                char text[64];
                for (int k = 0; k < 22; ++k) {
                    std::snprintf(text, sizeof text, "Line %d of the overlay text", k);
                    // Lines are 14 pixels apart, which puts the last one at 294, well inside the
                    // height of 768.
                    font.DrawText(4.0f, float(k * 14), 0xFFFFFFFF, text);
                }
                EndTextBatch();
                device->EndScene();
                device->Present();
                calls = gfx::GlCallCount() - before;
                // Set by hand to the number of texts in the loop above, not measured; the two must
                // be changed together.
                draws = 22;
            }
            // The setting is global to the backend, so it is turned on again for whatever runs
            // after the pass that had it off.
            gfx::SetGlStateCaching(true);
            state.counters["gl_calls_per_frame"] = double(calls);
            state.counters["draws_per_frame"] = draws;
        }
        // Also reached when the font could not be made, and it has to happen while the device is
        // still alive.
        font.DeleteDeviceObjects();
    }
    device->Release();
    driver->Release();
}
BENCHMARK(BM_TextFrameGlCalls)->ArgName("only_changes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
