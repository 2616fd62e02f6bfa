// The HUD pass with 64 robots on the recording device, 1024 x 768: the driven
// robot's panels and gauges, 64 robot labels, the minimap markers and the
// scoreboard, redrawn into the GUI surface every frame (the clock moves past
// the refresh interval each time); and the spectator's pass with its overlay.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "base/console_variables.h"
#include "base/package.h"
#include "base/timer.h"
#include "devices/graphics_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"
#include "ui/gui.h"
#include "ui/hud.h"
#include "ui/hud_spectator.h"
#include "ui/menu_state.h"
#include "world/game_world.h"

namespace {

// Time moves only when Run changes it, so what the HUD redraws depends on the number of frames and
// not on the speed of the machine.
class FrameTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 1000.0;
};

// Puts the device, sprite, GUI surface, timer and robots into the game's globals, since RenderHUD
// is given only the GUI. One set-up may exist at a time, and it must outlive each call that draws.
struct HudSetUp {
    HudSetUp() {
        gfx::ResetRecordingSettings();
        driver = gfx::CreateRecordingDriver();
        gfx::PresentParams p{};
        p.backBufferWidth = 1024;
        p.backBufferHeight = 768;
        driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device);
        // Leaves before any of the game's globals or the current folder is changed. The benchmarks
        // test the device for this case, and the destructor then releases only the driver.
        if (!device) return;
        g_direct3d.m_device = device;
        g_sprite = new gfx::Sprite(device);
        device->CreateTexture(2048, 2048, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default,
                              &g_guiRenderTarget);
        // The texture path below is relative, so the game folder must be the current one; the old
        // folder is kept for the destructor.
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(BX_GAME_DIR);
        CPackage::LoadTexture("data\\textures\\lod1\\reference.bmp", &g_engine.m_package[0],
                              &g_engine.m_textures[ENGINE_TEXTURE_REFERENCE], 1, 0);
        ConsoleVariables[GV_FREELOOK].value = 0.0f;
        g_resolutions[0] = {1024, 768};
        g_engine.m_resIndex = 0;
        g_engine.m_frameFactor = 1.0;
        g_engine.m_pTimer = &timer;
        CreateGUI(&g_engine.m_gui);
        ResetGUIState(&g_engine.m_gui);
        // 64 robots in a ring around the camera, half of each team.
        RobotCount = WORLD_ROBOT_COUNT;
        // Steps of 0.098 radians take 64 robots once around: the last stands at about 6.17, just
        // short of the full circle of 6.28. All are 60 units from the centre, and even and odd
        // indices form the two teams.
        for (int i = 0; i < WORLD_ROBOT_COUNT; ++i) {
            CRobot& robot = g_world.m_robots[i];
            // Clears whatever an earlier benchmark left in the record before the fields are set.
            robot = CRobot{};
            robot.m_bInUse = 1;
            robot.m_iTeam = int8_t(i % 2);
            const float angle = float(i) * 0.098f;
            robot.m_vPosition.x = std::cos(angle) * 60.0f;
            robot.m_vPosition.z = std::sin(angle) * 60.0f;
            robot.m_fArmor = robot.m_fEnergy = 75.0f;
            robot.m_iKills = i;
        }
        // Robot 0 counts as the driven one. The spectating benchmark changes this after the
        // set-up.
        PlayerRobotIndex = 0;
        float* position = g_engine.m_camPos;
        position[0] = position[2] = 0.0f;
        position[1] = -20.0f;
        UpdateFollowCamera(&g_engine);
        // The aspect ratio is that of the back buffer, 1024 by 768.
        device->SetTransform(gfx::TransformKind::Projection,
                             gfx::MatrixPerspectiveFovLH(1.0472f, 1024.0f / 768.0f, 1.0f, 4000.0f));
    }
    // The GUI, the texture, the render target and the sprite go before the device they were made
    // with. The timer pointer is cleared because the timer is a member and ends with this object.
    ~HudSetUp() {
        if (!device) {
            if (driver) driver->Release();
            return;
        }
        DeleteGUI(&g_engine.m_gui);
        g_engine.m_textures[ENGINE_TEXTURE_REFERENCE].Clear();
        std::filesystem::current_path(previousDir);
        g_engine.m_pTimer = nullptr;
        // These globals outlive the benchmark, so the player and the spectator mode are put back
        // for the next one.
        PlayerRobotIndex = -1;
        SpectatorMode = 0;
        if (g_guiRenderTarget) g_guiRenderTarget->Release();
        g_guiRenderTarget = nullptr;
        delete g_sprite;
        g_sprite = nullptr;
        g_direct3d.m_device = nullptr;
        device->Release();
        driver->Release();
    }
    // Draws one HUD frame per iteration. The clock and the camera move before RenderHUD, so each
    // frame is drawn with its own time and angle.
    void Run(benchmark::State& state) {
        auto* recording = static_cast<gfx::RecordingDevice*>(device);
        int64_t draws = 0;
        for (auto _ : state) {
            timer.now += 40.0;
            g_engine.m_camAngles[1] += 0.5f;  // turning, so labels move across the screen
            UpdateFollowCamera(&g_engine);
            RenderHUD(&g_engine.m_gui);
            draws += recording->CountCalls("DrawPrimitive");
            // Emptied every frame, so that the next count covers one frame only and the log does
            // not grow with the run.
            recording->calls.clear();
        }
        state.counters["draws/frame"] = double(draws) / double(state.iterations());
    }

    gfx::Driver* driver = nullptr;
    gfx::Device* device = nullptr;
    FrameTimer timer;
    std::filesystem::path previousDir;
};

void HudPassDrivingWithScoreboard(benchmark::State& state) {
    HudSetUp hud;
    if (!hud.device) {
        state.SkipWithError("no recording device");
        return;
    }
    // Set after the constructor, which has already reset the GUI state, and before the first
    // frame.
    g_engine.m_gui.m_scoreboard = 1;
    hud.Run(state);
}
BENCHMARK(HudPassDrivingWithScoreboard)->Unit(benchmark::kMicrosecond);

void HudPassSpectating(benchmark::State& state) {
    HudSetUp hud;
    if (!hud.device) {
        state.SkipWithError("no recording device");
        return;
    }
    // Replaces the driven robot chosen by the constructor, so this must follow the set-up. The
    // destructor resets both the index and the mode.
    PlayerRobotIndex = -1;
    SpectatorMode = 1;
    g_spectator.subMode = SPECTATOR_FOLLOW;
    hud.Run(state);
}
BENCHMARK(HudPassSpectating)->Unit(benchmark::kMicrosecond);

}  // namespace
