// PCM WAV files (8- or 16-bit, mono or stereo) read into 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

struct Pcm {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Parses a WAV image; false (with the reason logged, naming `source`) on any
// malformed or unsupported file.
bool ParseWav(const uint8_t* data, size_t size, const char* source, Pcm* out);
bool LoadWavFile(const char* path, Pcm* out);

// The average of the channels, for sounds placed in 3D.
Pcm MixToMono(const Pcm& pcm);

}  // namespace audio
