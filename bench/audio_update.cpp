// The per-frame audio update: the listener, the background cues, the six
// engine cues picked from 64 robots and every playing 3D cue placed again,
// over the recording sound output; and the cost of starting one 3D cue.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "devices/cue_player.h"
#include "game/game_engine.h"
#include "platform/audio/cue_bank.h"
#include "platform/os/virtual_clock.h"
#include "support/temp_dir.h"

namespace {

// A short silent 16-bit mono WAV.
void WriteSilentWav(const std::string& path) {
    const uint32_t frames = 256, dataBytes = frames * 2;
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                          ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC,
                          0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    uint32_t riff = 36 + dataBytes;
    for (int i = 0; i < 4; i++) {
        header[4 + i] = uint8_t(riff >> (8 * i));
        header[40 + i] = uint8_t(dataBytes >> (8 * i));
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return;
    fwrite(header, 1, sizeof(header), file);
    for (uint32_t i = 0; i < dataBytes; i++) fputc(0, file);
    fclose(file);
}

// A game folder with the shipped banks and silent waves, audio started on
// the recording output and the game cues playing.
class AudioScene {
public:
    AudioScene() {
        os::SetClock(&clock_);  // time stands still: the sounds keep playing
        const std::string dir = dir_.Path();
        std::filesystem::create_directories(dir + "/data/audio");
        for (const char* name : {"Brontax.xgs", "Brontax.xwb", "Brontax.xsb"}) {
            std::filesystem::copy_file(std::string(BX_SOURCE_DIR) + "/data/audio/" + name, dir + "/data/audio/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        audio::CueBank bank;
        audio::LoadBankFile((dir + "/data/audio/Brontax.xwb").c_str(), &bank);
        for (const audio::Wave& wave : bank.waves) WriteSilentWav(wave.path);
        if (chdir(dir.c_str()) != 0) return;
        setenv("BX_AUDIO", "recording", 1);
        g_audio.Init();
        g_audio.StartGameCues();
        for (int i = 0; i < 64; i++) {
            robots_[i] = AudioRobot{1, i % 2 ? 4 : 3, float(i * 13 % 700), {float(i * 10), 0, float(i * 7)}, 1.5f};
        }
        frame_.view[0] = frame_.view[5] = frame_.view[10] = frame_.view[15] = 1.0f;
        frame_.worldFrameCounter = 500;
        frame_.robots = robots_;
        frame_.robotCount = 64;
    }
    ~AudioScene() {
        g_audio.Cleanup();
        os::SetClock(nullptr);
        if (chdir("/") != 0) return;  // leaves the folder before it is removed
    }
    const AudioFrame& Frame() const { return frame_; }

private:
    os::VirtualClock clock_;
    TempDir dir_{"bench_audio"};
    AudioRobot robots_[64];
    AudioFrame frame_{};
};

void BM_AudioUpdate(benchmark::State& state) {
    AudioScene scene;
    for (int i = 0; i < state.range(0); i++) g_audio.Play3DCue("Fire_MachineGun1", float(i), 0, float(-i));
    for (auto _ : state) {
        g_audio.Update(scene.Frame());  // places everything
        g_audio.Update(scene.Frame());  // the light frame in between
    }
    state.SetLabel(std::to_string(g_audio.Playing3DCueCount()) + " 3D cues");
}
BENCHMARK(BM_AudioUpdate)->Arg(0)->Arg(50)->Arg(200);

void BM_Play3DCue(benchmark::State& state) {
    AudioScene scene;
    int64_t played = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_audio.Play3DCue("Explosion", 10, 0, 10));
        if (++played % 200 == 0) {
            // Stop what was started so the cue pool never fills.
            state.PauseTiming();
            for (const Audio3DCue& entry : g_audio.m_3dCues) g_audio.m_engine.Stop(entry.cue);
            g_audio.Update(scene.Frame());
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Play3DCue);

}  // namespace
