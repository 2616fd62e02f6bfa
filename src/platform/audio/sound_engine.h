// The cue engine: banks of named cues over a sound output. A cue is prepared
// into an instance (a CueId), played, steered through its variables, its
// category volume and its 3D placement, and reported through the stop
// callback once it has ended or been stopped. Not thread-safe: one thread
// calls it, and the stop callback runs inside Work on that thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/cue_bank.h"
#include "platform/audio/device.h"
#include "platform/audio/result.h"
#include "platform/audio/spatial.h"

namespace audio {

using CueId = uint32_t;  // 0 is no cue
using StopCallback = void (*)(CueId cue, void* user);

constexpr int kMaxCueInstances = 256;
constexpr int kMaxCueVariables = 8;

class SoundEngine {
public:
    ~SoundEngine() { Shutdown(); }

    // Opens the device and reads the global settings (categories and global
    // variables). kNoDevice when the output can't be opened; a settings file
    // that can't be read leaves one "Default" category and no variables.
    int32_t Initialize(Device* device, const char* settingsPath, StopCallback onStop, void* user);
    // Adds a bank file (waves, cues, curves); kReadFile when it can't be read.
    int32_t LoadBank(const char* path);
    void Shutdown();

    int FindCue(const char* name) const;       // -1 when unknown
    int FindCategory(const char* name) const;  // -1 when unknown
    int OutputChannels() const;

    int32_t Prepare(int cueIndex, CueId* out);
    int32_t Play(CueId cue);
    int32_t PlayNow(int cueIndex);  // prepared and played, nothing kept
    int32_t Stop(CueId cue);
    int32_t SetVariable(CueId cue, const char* name, float value);
    int32_t GetVariable(CueId cue, const char* name, float* value) const;
    int32_t SetSpatial(CueId cue, const Spatial& spatial);
    int32_t SetCategoryVolume(int category, float volume);
    float CategoryVolume(int category) const;
    int32_t GetGlobal(const char* name, float* value) const;
    int32_t SetGlobal(const char* name, float value);

    // Refreshes the voices and reports every cue that has ended.
    void Work();

    bool IsAlive(CueId cue) const;    // prepared, playing, or ended but not yet reported
    bool IsPlaying(CueId cue) const;  // started and not ended
    const char* CueName(CueId cue) const;
    int LiveCueCount() const;
    const CueBank& Bank() const { return m_bank; }

private:
    enum class State : uint8_t { kFree, kPrepared, kPlaying, kEnded };

    struct Instance {
        State state = State::kFree;
        uint16_t generation = 0;
        int cue = -1;
        int voice = -1;
        int wave = -1;
        float variables[kMaxCueVariables] = {};
        float pan = 0.0f;
        float spatialGain = 1.0f;
    };

    struct CueRuntime {
        std::vector<std::string> variableNames;
        std::vector<float> variableDefaults;
        int nextVariation = 0;
    };

    Instance* Find(CueId cue);
    const Instance* Find(CueId cue) const;
    CueId IdOf(int slot) const;
    int VariableIndex(int cue, const char* name) const;
    VoiceParams ParamsOf(const Instance& instance) const;
    int BufferFor(int wave, bool positional);
    void EndInstance(Instance& instance);
    void AdoptNewRows();

    Device* m_device = nullptr;
    bool m_initialized = false;
    StopCallback m_onStop = nullptr;
    void* m_user = nullptr;
    CueBank m_bank;
    std::vector<float> m_categoryVolumes;
    std::vector<Pcm> m_wavePcm;        // per wave; empty when its file failed
    std::vector<int> m_waveBuffer[2];  // per wave: plain, positional (mono)
    std::vector<CueRuntime> m_cueRuntime;
    Instance m_instances[kMaxCueInstances];
};

}  // namespace audio
