// Sound output through OpenAL. Plain voices play their buffers unchanged;
// positional voices play mono buffers from a point on a unit circle around
// the listener, which gives OpenAL's own equal-power balance.
#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <vector>

#include "platform/audio/device.h"
#include "platform/os/log_sink.h"

namespace audio {

namespace {

constexpr int kMaxVoices = 128;

// A voice id is an index into m_voices, where 0 marks a free slot, and a buffer id is an index
// into m_buffers. Buffers are removed only in Close, so their ids hold until then, while a voice
// id may be handed out again once its source is deleted.
class OpenALDevice : public Device {
public:
    ~OpenALDevice() override { Close(); }
    const char* Name() const override { return "openal"; }

    bool Open() override {
        if (m_context) return true;
        m_device = alcOpenDevice(nullptr);
        if (!m_device) {
            os::Log("audio: no OpenAL output device could be opened");
            return false;
        }
        m_context = alcCreateContext(m_device, nullptr);
        if (!m_context || !alcMakeContextCurrent(m_context)) {
            // The name is read while the device is still open. Both handles then go back to null,
            // so a later Open starts afresh and Close has nothing to do.
            os::Log("audio: OpenAL context could not be created on '%s'", alcGetString(m_device, ALC_DEVICE_SPECIFIER));
            if (m_context) alcDestroyContext(m_context);
            m_context = nullptr;
            alcCloseDevice(m_device);
            m_device = nullptr;
            return false;
        }
        os::Log("audio: OpenAL output '%s'", alcGetString(m_device, ALC_DEVICE_SPECIFIER));
        m_voices.assign(kMaxVoices, 0);
        return true;
    }

    void Close() override {
        if (!m_context) return;
        // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
        // holds, and both need the context that is destroyed below.
        for (ALuint& source : m_voices) {
            if (source) {
                alSourceStop(source);
                alDeleteSources(1, &source);
                source = 0;
            }
        }
        if (!m_buffers.empty()) alDeleteBuffers(ALsizei(m_buffers.size()), m_buffers.data());
        m_buffers.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
    }

    int OutputChannels() const override { return 2; }

    int CreateBuffer(const Pcm& pcm) override {
        if (!m_context || pcm.samples.empty() || (pcm.channels != 1 && pcm.channels != 2)) return -1;
        // Clears an error left by earlier calls, so the check below speaks for this upload alone.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.samples.data(),
                     ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            os::Log("audio: OpenAL refused a sample buffer");
            alDeleteBuffers(1, &buffer);
            return -1;
        }
        m_buffers.push_back(buffer);
        return int(m_buffers.size()) - 1;
    }

    int StartVoice(int buffer, bool loop, bool positional, const VoiceParams& params) override {
        if (!m_context || buffer < 0 || buffer >= int(m_buffers.size())) return -1;
        int voice = FreeVoice();
        if (voice < 0) return -1;
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return -1;
        alSourcei(source, AL_BUFFER, ALint(m_buffers[buffer]));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Positions are taken relative to the listener and distance has no effect on loudness, so
        // the balance comes from the point set in Apply and the level from params.gain.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        m_voices[voice] = source;
        // Stored before Apply, which reads it; Apply in turn comes before alSourcePlay, so the
        // sound doesn't begin with default settings.
        m_positional[voice] = positional;
        Apply(voice, params);
        alSourcePlay(source);
        return voice;
    }

    void UpdateVoice(int voice, const VoiceParams& params) override {
        if (ValidVoice(voice)) Apply(voice, params);
    }

    void StopVoice(int voice) override {
        if (!ValidVoice(voice)) return;
        alSourceStop(m_voices[voice]);
        alDeleteSources(1, &m_voices[voice]);
        m_voices[voice] = 0;
    }

    // Polling also cleans up: a source that has run out is deleted and its slot freed here. A
    // finished voice that is neither polled nor stopped keeps holding one of the kMaxVoices slots.
    bool IsVoicePlaying(int voice) override {
        if (!ValidVoice(voice)) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(m_voices[voice], AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_INITIAL) return true;
        alDeleteSources(1, &m_voices[voice]);
        m_voices[voice] = 0;
        return false;
    }

private:
    bool ValidVoice(int voice) const { return m_context && voice >= 0 && voice < kMaxVoices && m_voices[voice]; }

    int FreeVoice() const {
        for (int i = 0; i < kMaxVoices; i++) {
            if (!m_voices[i]) return i;
        }
        return -1;
    }

    void Apply(int voice, const VoiceParams& params) {
        ALuint source = m_voices[voice];
        // A non-finite or negative gain becomes silence, whereas a non-finite pitch plays at
        // normal speed and other pitches are held between half and double.
        float gain = std::isfinite(params.gain) && params.gain > 0.0f ? params.gain : 0.0f;
        float pitch = std::isfinite(params.pitch) ? std::fmin(std::fmax(params.pitch, 0.5f), 2.0f) : 1.0f;
        alSourcef(source, AL_GAIN, gain);
        alSourcef(source, AL_PITCH, pitch);
        if (m_positional[voice]) {
            float pan = std::isfinite(params.pan) ? std::fmin(std::fmax(params.pan, -1.0f), 1.0f) : 0.0f;
            // Puts the source on the front half of the circle, where -z is ahead: pan 0.6 gives
            // (0.6, 0, -0.8). The clamp above keeps the root's argument from going negative.
            alSource3f(source, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
        } else {
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
    }

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::vector<ALuint> m_buffers;
    std::vector<ALuint> m_voices;
    bool m_positional[kMaxVoices] = {};
};

}  // namespace

std::unique_ptr<Device> CreateOpenALDevice() { return std::make_unique<OpenALDevice>(); }

}  // namespace audio
