// A recording device made inside the built game folder, for the benchmarks that
// draw with the game's own content: the constructor changes into the folder and
// makes the recording driver and a device of the given size; the destructor
// releases both and returns to the start folder. Failures skip the benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/gfx/device.h"
#include "platform/gfx/recording_device.h"

class GameFolderDevice {
public:
    GameFolderDevice(benchmark::State& state, int width, int height) : m_state(state) {
        if (!getcwd(m_startDir, sizeof m_startDir) || chdir(BX_GAME_DIR) != 0) {
            state.SkipWithError("no game folder");
            return;
        }
        m_inGameFolder = true;
        m_driver = gfx::CreateRecordingDriver();
        gfx::PresentParams params{};
        params.backBufferWidth = width;
        params.backBufferHeight = height;
        if (m_driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &params, &device) !=
            gfx::kOk) {
            device = nullptr;
            state.SkipWithError("no recording device");
        }
    }
    ~GameFolderDevice() {
        if (device) device->Release();
        if (m_driver) m_driver->Release();
        if (m_inGameFolder && chdir(m_startDir) != 0) m_state.SkipWithError("could not return to the start folder");
    }
    GameFolderDevice(const GameFolderDevice&) = delete;
    GameFolderDevice& operator=(const GameFolderDevice&) = delete;

    gfx::Device* device = nullptr;  // null when it could not be made
    gfx::RecordingDevice* Recording() const { return static_cast<gfx::RecordingDevice*>(device); }

private:
    benchmark::State& m_state;
    gfx::Driver* m_driver = nullptr;
    bool m_inGameFolder = false;
    char m_startDir[4096] = {};
};
