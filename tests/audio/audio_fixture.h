// Synthesised WAV files and bank texts for the audio tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace audiotest {

// Writes the low byte first whatever the host's byte order, as WAV requires: 0x1234 becomes 34 12.
inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

// A PCM WAV image of a sine tone.
inline std::vector<uint8_t> MakeWav(int channels, int rate, int frames, int bits = 16) {
    // The header comes to exactly 44 bytes. The malformed-file test patches bytes by offset, so a
    // change to the layout here moves its targets.
    std::vector<uint8_t> out;
    uint32_t dataBytes = uint32_t(frames * channels * bits / 8);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The 36 bytes are those after this field and before the samples: 4 for WAVE, 24 for the fmt
    // chunk and 8 for the data chunk's header.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * bits / 8));
    Put16(out, uint16_t(channels * bits / 8));
    Put16(out, uint16_t(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (int f = 0; f < frames; f++) {
        for (int c = 0; c < channels; c++) {
            // The second channel has twice the frequency of the first, so the two differ.
            double s = std::sin(f * 0.05 * (c + 1));
            if (bits == 16) {
                Put16(out, uint16_t(int16_t(s * 12000)));
            } else {
                // Eight-bit WAV samples are unsigned around 128, so these stay within 28 .. 228.
                out.push_back(uint8_t(128 + int(s * 100)));
            }
        }
    }
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // ASSERT_NE returns from this function only; the caller carries on with the failure recorded.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace audiotest
