// The WAV reader: the bytes parsed as a sound file, then mixed down to one
// channel as the positional sounds are.
#include "fuzz_support.h"
#include "platform/audio/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    audio::Pcm pcm;
    if (!audio::ParseWav(data, size, "fuzz.wav", &pcm)) return 0;
    if (pcm.channels < 1 || pcm.sampleRate <= 0 || pcm.samples.size() % size_t(pcm.channels) != 0) __builtin_trap();
    audio::Pcm mono = audio::MixToMono(pcm);
    if (mono.samples.size() != pcm.samples.size() / size_t(pcm.channels)) __builtin_trap();
    return 0;
}
