// 16-bit PCM WAV files and the short synthesised sounds written into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Sound {
    int sampleRate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved when channels > 1
};

constexpr size_t kWavHeaderSize = 44;

std::vector<uint8_t> BuildWav(const Sound& sound);
bool SaveWav(const std::string& path, const Sound& sound, std::string* error = nullptr);

// A sine tone with a short fade in and out, at the given amplitude (0..1).
Sound Tone(float frequency, float seconds, float amplitude, int sampleRate = 22050);
// Notes one after the other, each a tone of noteSeconds.
Sound Melody(const std::vector<float>& frequencies, float noteSeconds, float amplitude, int sampleRate = 22050);
// A buzzing hum of whole periods of a smooth wave, so that it loops without a click.
Sound EngineHum(float frequency, int periods, float amplitude, int sampleRate = 22050);
// Soft filtered noise, the same for the same seed.
Sound Rumble(float seconds, float amplitude, uint32_t seed, int sampleRate = 22050);

}  // namespace content
