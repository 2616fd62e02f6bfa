/*
 * Turns the bytes of a PCM WAV file into interleaved 16-bit samples, and can fold them down to one
 * channel. LoadWavFile reads the whole file into memory and hands it to ParseWav, which walks the
 * RIFF chunks and returns at the first data chunk. The format chunk must come before it, since it
 * gives the size of a frame. ParseWav logs why it refuses, and writes to `out` only after its last
 * check, so a refused wave leaves the caller's Pcm as it was.
 */
#include "platform/audio/wav_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/audio/file_bytes.h"
#include "platform/os/log_sink.h"

namespace audio {

namespace {

constexpr size_t kMaxWavBytes = 64u << 20;

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool Refuse(const char* source, const char* why) {
    os::Log("audio: wave '%s' refused: %s", source, why);
    return false;
}

}  // namespace

bool ParseWav(const uint8_t* data, size_t size, const char* source, Pcm* out) {
    if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
        return Refuse(source, "not a RIFF WAVE file");
    size_t pos = 12;
    bool haveFormat = false;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        uint32_t chunkSize = Read32(chunk + 4);
        size_t body = pos + 8;
        // Compared with the bytes left rather than added to the position, so a huge size can't
        // wrap around. The loop condition keeps size - body from going below zero.
        if (chunkSize > size - body) return Refuse(source, "a chunk runs past the end of the file");
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) return Refuse(source, "format chunk too short");
            uint16_t format = Read16(data + body);
            channels = Read16(data + body + 2);
            rate = Read32(data + body + 4);
            bits = Read16(data + body + 14);
            if (format != 1) return Refuse(source, "only PCM data is supported");
            if (channels != 1 && channels != 2) return Refuse(source, "only mono or stereo is supported");
            if (bits != 8 && bits != 16) return Refuse(source, "only 8- or 16-bit samples are supported");
            if (rate < 1000 || rate > 192000) return Refuse(source, "sample rate out of range");
            haveFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Refuse(source, "data chunk before the format chunk");
            size_t bytesPerFrame = size_t(channels) * (bits / 8);
            // A partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2 frames.
            size_t frames = chunkSize / bytesPerFrame;
            if (frames == 0) return Refuse(source, "no samples");
            out->channels = channels;
            out->sampleRate = int(rate);
            out->samples.resize(frames * channels);
            const uint8_t* src = data + body;
            for (size_t i = 0; i < frames * channels; i++) {
                // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                out->samples[i] = bits == 16 ? int16_t(Read16(src + 2 * i)) : int16_t((int(src[i]) - 128) << 8);
            }
            return true;
        }
        // Chunks are padded to an even length, so a 5-byte body moves the position on by 6.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return Refuse(source, haveFormat ? "no data chunk" : "no format chunk");
}

bool LoadWavFile(const char* path, Pcm* out) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxWavBytes, "wave", &bytes)) return false;
    return ParseWav(bytes.data(), bytes.size(), path, out);
}

Pcm MixToMono(const Pcm& pcm) {
    if (pcm.channels == 1) return pcm;
    Pcm mono;
    mono.channels = 1;
    mono.sampleRate = pcm.sampleRate;
    size_t frames = pcm.samples.size() / pcm.channels;
    mono.samples.resize(frames);
    for (size_t f = 0; f < frames; f++) {
        int sum = 0;
        for (int c = 0; c < pcm.channels; c++) sum += pcm.samples[f * pcm.channels + c];
        mono.samples[f] = int16_t(sum / pcm.channels);
    }
    return mono;
}

}  // namespace audio
