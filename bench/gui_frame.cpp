// One GUI frame on the recording device with three windows open (the main menu,
// "Options" and "Video Settings"): the input step, the update and the HUD pass
// that draws the window frames and their controls into the GUI surface.
#include <benchmark/benchmark.h>

#include "base/console_variables.h"
#include "base/timer.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"
#include "ui/gui.h"
#include "ui/gui_input.h"
#include "ui/menu_commands.h"
#include "ui/menu_windows.h"

namespace {

// A clock that moves by one GUI-surface refresh interval each frame, so every
// frame redraws the windows into the surface.
class FrameTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 1000.0;
};

struct RecordingDevice {
    RecordingDevice() {
        gfx::ResetRecordingSettings();
        driver = gfx::CreateRecordingDriver();
        gfx::PresentParams p{};
        p.backBufferWidth = 1024;
        p.backBufferHeight = 768;
        driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device);
        g_direct3d.m_device = device;
        g_sprite = device ? new gfx::Sprite(device) : nullptr;
        if (device)
            device->CreateTexture(2048, 2048, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default,
                                  &g_guiRenderTarget);
    }
    ~RecordingDevice() {
        if (g_guiRenderTarget) g_guiRenderTarget->Release();
        g_guiRenderTarget = nullptr;
        delete g_sprite;
        g_sprite = nullptr;
        g_direct3d.m_device = nullptr;
        if (device) device->Release();
        driver->Release();
    }
    gfx::Driver* driver = nullptr;
    gfx::Device* device = nullptr;
};

void GuiFrameWithThreeWindows(benchmark::State& state) {
    RecordingDevice rec;
    if (!rec.device || !g_sprite) {
        state.SkipWithError("no recording device");
        return;
    }
    ConsoleVariables[GV_FREELOOK].value = 0.0f;  // the HUD pass draws nothing in free look
    g_resolutions[0] = {1024, 768};
    g_engine.m_resIndex = 0;
    CGUI& gui = g_engine.m_gui;
    CreateGUI(&gui);
    ResetGUIState(&gui);
    ExecuteMenuCommand(&gui, MENU_COMMAND_MAIN_MENU, 0);
    OpenMenuWindow(&gui, MENU_WINDOW_OPTIONS, -1, -1);
    OpenMenuWindow(&gui, MENU_WINDOW_VIDEO_SETTINGS, -1, -1);
    auto* recording = static_cast<gfx::RecordingDevice*>(rec.device);
    FrameTimer timer;
    int64_t sprites = 0;
    g_engine.m_pTimer = &timer;
    for (auto _ : state) {
        timer.now += 40.0;
        UpdateGUIInput(&gui);
        UpdateGUI(&gui);
        g_engine.m_frameFactor = 1.0;
        g_engine.m_animTime += 1.0f;
        if (g_engine.m_animTime >= 32.0f) g_engine.m_animTime = 0.0f;
        RenderHUD(&gui);
        sprites += recording->CountCalls("DrawPrimitiveUP");
        recording->calls.clear();
    }
    state.counters["draws/frame"] = double(sprites) / double(state.iterations());
    g_engine.m_pTimer = nullptr;
    DeleteGUI(&gui);
}
BENCHMARK(GuiFrameWithThreeWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
