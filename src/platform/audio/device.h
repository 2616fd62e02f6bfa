// The sound output the sound engine plays through: sample buffers and voices
// that play one buffer each, with a gain, a pitch factor and a left-right
// balance. Backends: OpenAL (the speakers) and a recording device for tests.
// CreateDevice picks one from BX_AUDIO: "openal" (default) or "recording".
#pragma once

#include <memory>

#include "platform/audio/wav_file.h"

namespace audio {

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;  // -1 left .. 1 right; used by positional voices
};

class Device {
public:
    virtual ~Device() = default;
    virtual const char* Name() const = 0;
    // False (logged) when there is no output to play on.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual int OutputChannels() const = 0;
    // A buffer id (0 or more), or -1 when it can't be made.
    virtual int CreateBuffer(const Pcm& pcm) = 0;
    // A voice id (0 or more) playing the buffer, or -1 when none is free.
    // Positional voices take a mono buffer and follow the balance.
    virtual int StartVoice(int buffer, bool loop, bool positional, const VoiceParams& params) = 0;
    virtual void UpdateVoice(int voice, const VoiceParams& params) = 0;
    virtual void StopVoice(int voice) = 0;
    // False once a voice has run out or was stopped; its id may then be reused.
    virtual bool IsVoicePlaying(int voice) = 0;
};

std::unique_ptr<Device> CreateDevice();
std::unique_ptr<Device> CreateOpenALDevice();
std::unique_ptr<Device> CreateRecordingDevice();

}  // namespace audio
