/*
 * Synthesises short sounds as 16-bit samples and packs a sound into the bytes of a PCM WAV file.
 * The generators work in doubles around -1 to 1 and pass every value through ToSample. Tone and
 * Rumble fade at both ends, whereas EngineHum has no fade because it is meant to loop.
 */
#include "contentgen/wav_writer.h"

#include <algorithm>
#include <cmath>

#include "contentgen/byte_writer.h"
#include "contentgen/file_output.h"

namespace content {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Clamping first keeps the cast within 16 bits. Full scale is 32767 both ways, so -1 gives -32767.
int16_t ToSample(double value) { return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0)); }

// Linear fade over the first and last 10 ms.
double Envelope(size_t i, size_t count, int sampleRate) {
    double fade = sampleRate * 0.01;
    // The first and last samples come out as 0. A sound shorter than 20 ms never reaches full
    // level, as the two ramps meet below 1.
    double in = i / fade, out = (count - 1 - i) / fade;
    return std::min(1.0, std::min(in, out));
}
}  // namespace

std::vector<uint8_t> BuildWav(const Sound& sound) {
    // The sample list already counts every channel, so only the two bytes per sample are
    // multiplied in.
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    const uint16_t blockAlign = static_cast<uint16_t>(sound.channels * 2);
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.PutBytes("RIFF", 4);
    // This size leaves out the first eight bytes of the file: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data header make 36.
    w.Put<uint32_t>(36 + dataBytes);
    w.PutBytes("WAVE", 4);
    w.PutBytes("fmt ", 4);
    w.Put<uint32_t>(16);
    w.Put<uint16_t>(1);  // PCM
    w.Put<uint16_t>(static_cast<uint16_t>(sound.channels));
    w.Put<uint32_t>(static_cast<uint32_t>(sound.sampleRate));
    w.Put<uint32_t>(static_cast<uint32_t>(sound.sampleRate) * blockAlign);
    w.Put<uint16_t>(blockAlign);
    w.Put<uint16_t>(16);
    w.PutBytes("data", 4);
    w.Put<uint32_t>(dataBytes);
    for (int16_t s : sound.samples) w.Put<int16_t>(s);
    return out;
}

bool SaveWav(const std::string& path, const Sound& sound, std::string* error) {
    return SaveFile(path, BuildWav(sound), error);
}

Sound Tone(float frequency, float seconds, float amplitude, int sampleRate) {
    Sound sound;
    sound.sampleRate = sampleRate;
    // A negative length becomes an empty sound; the loop is then skipped, so Envelope never sees a
    // count of 0.
    size_t count = static_cast<size_t>(std::max(0.0f, seconds) * sampleRate);
    sound.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        double v = std::sin(kTwoPi * frequency * static_cast<double>(i) / sampleRate);
        sound.samples[i] = ToSample(amplitude * v * Envelope(i, count, sampleRate));
    }
    return sound;
}

Sound Melody(const std::vector<float>& frequencies, float noteSeconds, float amplitude, int sampleRate) {
    Sound sound;
    sound.sampleRate = sampleRate;
    for (float f : frequencies) {
        // Each note carries its own fades, so neighbours meet at silence without a click. A
        // frequency of 0 gives a rest.
        Sound note = Tone(f, noteSeconds, amplitude, sampleRate);
        sound.samples.insert(sound.samples.end(), note.samples.begin(), note.samples.end());
    }
    return sound;
}

Sound EngineHum(float frequency, int periods, float amplitude, int sampleRate) {
    Sound sound;
    sound.sampleRate = sampleRate;
    const double period = sampleRate / static_cast<double>(frequency);
    // The length is rounded to whole samples, so the pitch can shift slightly: at 22050 Hz, 3
    // periods of 100 Hz need 661.5 samples and get 662. The frequency must not be 0.
    size_t count = static_cast<size_t>(std::lround(period * periods));
    sound.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Phase taken over the whole length so the loop closes on a whole period.
        // A few harmonics for a buzz, with no jump anywhere in the wave.
        double phase = kTwoPi * static_cast<double>(i) / count * periods;
        // The weights add up to 1, so the wave stays within -1 to 1 before the amplitude.
        double wave = 0.5 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
        sound.samples[i] = ToSample(amplitude * wave);
    }
    return sound;
}

Sound Rumble(float seconds, float amplitude, uint32_t seed, int sampleRate) {
    Sound sound;
    sound.sampleRate = sampleRate;
    size_t count = static_cast<size_t>(std::max(0.0f, seconds) * sampleRate);
    sound.samples.resize(count);
    // A zero state would stay zero through every xorshift step, so seed 0 is replaced by 1. Equal
    // seeds repeat the same noise.
    uint32_t state = seed ? seed : 1;
    double smooth = 0;
    for (size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 16 bits map 0 to -1 and 65535 to 1.
        double white = (state & 0xFFFF) / 32767.5 - 1.0;
        smooth += (white - smooth) * 0.05;  // one-pole low-pass
        // The low-pass leaves much weaker noise, hence the gain of 4; peaks beyond full scale are
        // clipped in ToSample.
        sound.samples[i] = ToSample(amplitude * 4.0 * smooth * Envelope(i, count, sampleRate));
    }
    return sound;
}

}  // namespace content
