// A sound output that plays nothing and keeps what it was asked to do: every
// buffer and voice with its current settings, and a log of the calls. A voice
// that doesn't loop ends once its sound's length has passed on the os clock
// (a virtual clock in tests and scripted runs); any voice ends when stopped
// or when a test ends it with FinishVoice.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/device.h"

namespace audio {

struct RecordedVoice {
    int buffer = -1;
    bool loop = false;
    bool positional = false;
    bool playing = false;
    VoiceParams params;
    double startMs = 0;
    double lengthMs = 0;
};

class RecordingDevice : public Device {
public:
    const char* Name() const override { return "recording"; }
    bool Open() override;
    void Close() override;
    int OutputChannels() const override { return 2; }
    int CreateBuffer(const Pcm& pcm) override;
    int StartVoice(int buffer, bool loop, bool positional, const VoiceParams& params) override;
    void UpdateVoice(int voice, const VoiceParams& params) override;
    void StopVoice(int voice) override;
    bool IsVoicePlaying(int voice) override;

    // Test hooks; safe from any thread.
    void FinishVoice(int voice);
    std::vector<RecordedVoice> Voices() const;
    std::vector<Pcm> Buffers() const;
    std::vector<std::string> Calls() const;
    int PlayingVoiceCount() const;

private:
    mutable std::mutex m_mutex;
    bool m_open = false;
    std::vector<Pcm> m_buffers;
    std::vector<RecordedVoice> m_voices;
    std::vector<std::string> m_calls;
};

}  // namespace audio
