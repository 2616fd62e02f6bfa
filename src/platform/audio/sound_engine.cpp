/*
 * Turns cue requests into device voices. Bank files load into m_bank, and AdoptNewRows builds
 * run-time rows that share its indexes. Prepare claims a slot in a fixed table, Play starts its
 * voice, and the setters recompute gain, pitch and pan through ParamsOf. A stopped, failed or
 * finished cue is first only marked as ended; Work later frees the slot and calls the stop
 * callback, so without regular calls to Work the table fills up.
 */
#include "platform/audio/sound_engine.h"

#include <cmath>
#include <cstring>

#include "platform/os/log_sink.h"

namespace audio {

namespace {

// Every cue has these variables; the game sets them from the 3D calculation.
const char* const kBuiltInVariables[] = {"Distance", "DopplerPitchScalar", "OrientationAngle"};
// Index of "DopplerPitchScalar" above. The built-in names come first in every cue's variable list,
// so it also indexes an instance's variables.
constexpr int kDopplerVariable = 1;

}  // namespace

int32_t SoundEngine::Initialize(Device* device, const char* settingsPath, StopCallback onStop, void* user) {
    // Runs before the checks, so a failed call also leaves the engine shut down, with earlier
    // banks and cues gone.
    Shutdown();
    if (!device) return kInvalidUsage;
    if (!device->Open()) return kNoDevice;
    m_device = device;
    m_onStop = onStop;
    m_user = user;
    m_initialized = true;
    if (!settingsPath || !LoadBankFile(settingsPath, &m_bank)) {
        os::Log("audio: no global settings; one \"Default\" category is used");
    }
    // A "Default" category from the settings file keeps its own volume; a missing one is added at
    // 1.0.
    if (FindCategory("Default") < 0) m_bank.categories.push_back(Category{"Default", 1.0f});
    AdoptNewRows();
    return kOk;
}

int32_t SoundEngine::LoadBank(const char* path) {
    if (!m_initialized) return kNotInitialized;
    if (!path || !LoadBankFile(path, &m_bank)) return kReadFile;
    AdoptNewRows();
    return kOk;
}

// Brings the run-time tables up to the length of the bank's. Each loop starts at its table's
// present size, so rows from earlier banks keep their changed volumes, uploaded buffers and place
// in the wave rotation. This relies on bank rows being appended, not removed or reordered.
void SoundEngine::AdoptNewRows() {
    for (size_t c = m_categoryVolumes.size(); c < m_bank.categories.size(); c++)
        m_categoryVolumes.push_back(m_bank.categories[c].volume);
    for (size_t w = m_wavePcm.size(); w < m_bank.waves.size(); w++) {
        Pcm pcm;
        if (!LoadWavFile(m_bank.waves[w].path.c_str(), &pcm)) {
            os::Log("audio: wave '%s' stays silent", m_bank.waves[w].name.c_str());
            pcm = Pcm();
        }
        // An entry is added even when the file failed, so that wave indexes stay in step with the
        // bank. A buffer of -1 means not uploaded yet.
        m_wavePcm.push_back(std::move(pcm));
        m_waveBuffer[0].push_back(-1);
        m_waveBuffer[1].push_back(-1);
    }
    for (size_t c = m_cueRuntime.size(); c < m_bank.cues.size(); c++) {
        CueRuntime runtime;
        for (const char* name : kBuiltInVariables) {
            runtime.variableNames.push_back(name);
            // ParamsOf multiplies a positional cue's pitch by the Doppler variable, so it has to
            // start at 1. Comparing pointers is enough, as name comes from this same array.
            runtime.variableDefaults.push_back(name == kBuiltInVariables[kDopplerVariable] ? 1.0f : 0.0f);
        }
        for (const Curve& curve : m_bank.cues[c].curves) {
            bool known = false;
            for (const std::string& name : runtime.variableNames) known = known || name == curve.variable;
            if (known) continue;
            // Three built-in names leave room for five from curves. ParamsOf skips a curve whose
            // variable was left out here.
            if (runtime.variableNames.size() >= size_t(kMaxCueVariables)) {
                os::Log("audio: cue '%s' has more than %d variables; '%s' is ignored", m_bank.cues[c].name.c_str(),
                        kMaxCueVariables, curve.variable.c_str());
                continue;
            }
            runtime.variableNames.push_back(curve.variable);
            runtime.variableDefaults.push_back(0.0f);
        }
        m_cueRuntime.push_back(runtime);
    }
}

void SoundEngine::Shutdown() {
    // Voices are stopped before their device is closed. Only a pointer to the device is kept, so
    // it has to exist until Shutdown has run, which the destructor also calls. Live cues end here
    // without a stop callback.
    if (m_device) {
        for (Instance& instance : m_instances) {
            if (instance.voice >= 0) m_device->StopVoice(instance.voice);
        }
        m_device->Close();
    }
    for (Instance& instance : m_instances) {
        // The generation survives the reset, so an id from before the shutdown doesn't match the
        // next cue in its slot.
        uint16_t generation = instance.generation;
        instance = Instance();
        instance.generation = generation;
    }
    m_device = nullptr;
    m_initialized = false;
    m_onStop = nullptr;
    m_user = nullptr;
    m_bank = CueBank();
    m_categoryVolumes.clear();
    m_wavePcm.clear();
    m_waveBuffer[0].clear();
    m_waveBuffer[1].clear();
    m_cueRuntime.clear();
}

int SoundEngine::FindCue(const char* name) const { return name ? FindCueDefinition(m_bank, name) : -1; }

int SoundEngine::FindCategory(const char* name) const { return name ? audio::FindCategory(m_bank, name) : -1; }

int SoundEngine::OutputChannels() const { return m_device ? m_device->OutputChannels() : 0; }

// The generation fills the upper 16 bits and the slot plus one the lower, so no id is 0: slot 4 in
// generation 3 gives 0x00030005.
CueId SoundEngine::IdOf(int slot) const { return (CueId(m_instances[slot].generation) << 16) | CueId(slot + 1); }

SoundEngine::Instance* SoundEngine::Find(CueId cue) {
    return const_cast<Instance*>(static_cast<const SoundEngine*>(this)->Find(cue));
}

const SoundEngine::Instance* SoundEngine::Find(CueId cue) const {
    int slot = int(cue & 0xFFFF) - 1;
    // An id of 0 gives slot -1 and is turned away here. The generation check below rejects an id
    // whose slot has since gone to another cue.
    if (slot < 0 || slot >= kMaxCueInstances) return nullptr;
    const Instance& instance = m_instances[slot];
    if (instance.state == State::kFree || instance.generation != uint16_t(cue >> 16)) return nullptr;
    return &instance;
}

int32_t SoundEngine::Prepare(int cueIndex, CueId* out) {
    if (out) *out = 0;
    if (!m_initialized) return kNotInitialized;
    if (cueIndex < 0 || cueIndex >= int(m_bank.cues.size())) return kInvalidCue;
    for (int slot = 0; slot < kMaxCueInstances; slot++) {
        Instance& instance = m_instances[slot];
        if (instance.state != State::kFree) continue;
        const CueDefinition& cue = m_bank.cues[cueIndex];
        CueRuntime& runtime = m_cueRuntime[cueIndex];
        instance.state = State::kPrepared;
        instance.generation++;
        instance.cue = cueIndex;
        instance.voice = -1;
        // Waves take turns by Prepare, not by Play: with three waves the picks run 0, 1, 2, 0,
        // even if some of those cues are never started.
        instance.wave = cue.waves[runtime.nextVariation % cue.waves.size()];
        runtime.nextVariation = (runtime.nextVariation + 1) % int(cue.waves.size());
        for (size_t v = 0; v < size_t(kMaxCueVariables); v++)
            instance.variables[v] = v < runtime.variableDefaults.size() ? runtime.variableDefaults[v] : 0.0f;
        instance.pan = 0.0f;
        instance.spatialGain = 1.0f;
        if (out) *out = IdOf(slot);
        return kOk;
    }
    return kInstanceLimit;
}

int SoundEngine::BufferFor(int wave, bool positional) {
    // Uploads a wave on first use and keeps the id through this reference. Plain and mono copies
    // are cached apart, since cues of both kinds may share a wave. A refused upload leaves -1, so
    // the next play tries again.
    int& buffer = m_waveBuffer[positional ? 1 : 0][wave];
    if (buffer < 0 && !m_wavePcm[wave].samples.empty()) {
        buffer = m_device->CreateBuffer(positional ? MixToMono(m_wavePcm[wave]) : m_wavePcm[wave]);
    }
    return buffer;
}

int32_t SoundEngine::Play(CueId cue) {
    Instance* instance = Find(cue);
    if (!instance) return kInvalidCue;
    // An instance plays once; playing the cue again takes a new Prepare.
    if (instance->state != State::kPrepared) return kInvalidUsage;
    const CueDefinition& definition = m_bank.cues[instance->cue];
    int buffer = BufferFor(instance->wave, definition.positional);
    instance->state = State::kPlaying;
    if (buffer < 0) {
        // A wave without samples ends at once: the cue is reported as stopped.
        instance->state = State::kEnded;
        return kOk;
    }
    instance->voice = m_device->StartVoice(buffer, definition.loop, definition.positional, ParamsOf(*instance));
    if (instance->voice < 0) {
        // Left as ended, not free, so Work still reports this cue to the callback although Play
        // returned a failure.
        instance->state = State::kEnded;
        return kInstanceLimit;
    }
    return kOk;
}

int32_t SoundEngine::PlayNow(int cueIndex) {
    CueId cue = 0;
    int32_t result = Prepare(cueIndex, &cue);
    if (Failed(result)) return result;
    return Play(cue);
}

// Leaves the callback to Work. A cue that is prepared but not yet played has no voice and is just
// marked.
void SoundEngine::EndInstance(Instance& instance) {
    if (instance.voice >= 0) m_device->StopVoice(instance.voice);
    instance.voice = -1;
    instance.state = State::kEnded;
}

int32_t SoundEngine::Stop(CueId cue) {
    Instance* instance = Find(cue);
    if (!instance) return kInvalidCue;
    EndInstance(*instance);
    return kOk;
}

int SoundEngine::VariableIndex(int cue, const char* name) const {
    if (!name) return -1;
    const std::vector<std::string>& names = m_cueRuntime[cue].variableNames;
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i] == name) return int(i);
    }
    return -1;
}

// Computes the settings afresh from stored values, so repeated updates don't build up. Factors
// multiply: category 0.5, cue volume 0.8 and a volume curve at 0.5 give a gain of 0.2.
VoiceParams SoundEngine::ParamsOf(const Instance& instance) const {
    const CueDefinition& cue = m_bank.cues[instance.cue];
    VoiceParams params;
    params.gain = m_categoryVolumes[cue.category] * cue.volume;
    params.pitch = 1.0f;
    for (const Curve& curve : cue.curves) {
        int variable = VariableIndex(instance.cue, curve.variable.c_str());
        if (variable < 0) continue;
        float factor = EvaluateCurve(curve, instance.variables[variable]);
        if (curve.target == CurveTarget::kVolume) {
            params.gain *= factor;
        } else {
            params.pitch *= factor;
        }
    }
    // Plain cues ignore placement and the built-in Doppler factor, though a curve may still read
    // that variable.
    if (cue.positional) {
        params.gain *= instance.spatialGain;
        params.pitch *= instance.variables[kDopplerVariable];
        params.pan = instance.pan;
    }
    return params;
}

int32_t SoundEngine::SetVariable(CueId cue, const char* name, float value) {
    Instance* instance = Find(cue);
    if (!instance) return kInvalidCue;
    int variable = VariableIndex(instance->cue, name);
    if (variable < 0) return kInvalidVariable;
    if (!std::isfinite(value)) return kInvalidUsage;
    instance->variables[variable] = value;
    // Without a voice the value just waits in the instance, and Play reads it through ParamsOf.
    if (instance->voice >= 0) m_device->UpdateVoice(instance->voice, ParamsOf(*instance));
    return kOk;
}

int32_t SoundEngine::GetVariable(CueId cue, const char* name, float* value) const {
    const Instance* instance = Find(cue);
    if (!instance) return kInvalidCue;
    int variable = VariableIndex(instance->cue, name);
    if (variable < 0) return kInvalidVariable;
    if (value) *value = instance->variables[variable];
    return kOk;
}

int32_t SoundEngine::SetSpatial(CueId cue, const Spatial& spatial) {
    Instance* instance = Find(cue);
    if (!instance) return kInvalidCue;
    float pan = 0.0f, gain = 1.0f;
    // Only the channel counts and matrix are used. Distance, angle and Doppler reach the cue only
    // if the caller passes them to SetVariable.
    MatrixToPan(spatial, &pan, &gain);
    if (!std::isfinite(pan) || !std::isfinite(gain)) return kInvalidUsage;
    instance->pan = pan;
    instance->spatialGain = gain;
    if (instance->voice >= 0) m_device->UpdateVoice(instance->voice, ParamsOf(*instance));
    return kOk;
}

int32_t SoundEngine::SetCategoryVolume(int category, float volume) {
    if (!m_initialized) return kNotInitialized;
    if (category < 0 || category >= int(m_categoryVolumes.size())) return kInvalidCategory;
    if (!std::isfinite(volume) || volume < 0.0f) return kInvalidUsage;
    m_categoryVolumes[category] = volume;
    for (Instance& instance : m_instances) {
        // A voice implies a valid cue index, since Work clears the voice before it sets cue to -1.
        // Prepared cues pick up the new volume when played.
        if (instance.voice >= 0 && m_bank.cues[instance.cue].category == category)
            m_device->UpdateVoice(instance.voice, ParamsOf(instance));
    }
    return kOk;
}

float SoundEngine::CategoryVolume(int category) const {
    return category >= 0 && category < int(m_categoryVolumes.size()) ? m_categoryVolumes[category] : 0.0f;
}

int32_t SoundEngine::GetGlobal(const char* name, float* value) const {
    if (!m_initialized) return kNotInitialized;
    for (const GlobalVariable& variable : m_bank.variables) {
        if (name && variable.name == name) {
            // A null value pointer makes this a test of whether the variable exists.
            if (value) *value = variable.value;
            return kOk;
        }
    }
    return kInvalidVariable;
}

int32_t SoundEngine::SetGlobal(const char* name, float value) {
    if (!m_initialized) return kNotInitialized;
    for (GlobalVariable& variable : m_bank.variables) {
        if (name && variable.name == name) {
            variable.value = value;
            return kOk;
        }
    }
    return kInvalidVariable;
}

void SoundEngine::Work() {
    if (!m_initialized) return;
    for (int slot = 0; slot < kMaxCueInstances; slot++) {
        Instance& instance = m_instances[slot];
        if (instance.state == State::kPlaying && instance.voice >= 0 && !m_device->IsVoicePlaying(instance.voice)) {
            instance.voice = -1;
            instance.state = State::kEnded;
        }
        if (instance.state != State::kEnded) continue;
        CueId id = IdOf(slot);
        instance.state = State::kFree;
        instance.cue = -1;
        // The slot is already free here, so IsAlive is false for this id inside the callback, and
        // the callback may prepare a new cue, even in this slot, which then gets a new generation.
        if (m_onStop) m_onStop(id, m_user);
    }
}

bool SoundEngine::IsAlive(CueId cue) const { return Find(cue) != nullptr; }

bool SoundEngine::IsPlaying(CueId cue) const {
    const Instance* instance = Find(cue);
    return instance && instance->state == State::kPlaying;
}

const char* SoundEngine::CueName(CueId cue) const {
    const Instance* instance = Find(cue);
    // The text belongs to m_bank, so the pointer shouldn't be kept across LoadBank, Initialize or
    // Shutdown.
    return instance ? m_bank.cues[instance->cue].name.c_str() : nullptr;
}

int SoundEngine::LiveCueCount() const {
    int count = 0;
    // Ended cues still count until Work has reported them.
    for (const Instance& instance : m_instances) count += instance.state != State::kFree ? 1 : 0;
    return count;
}

}  // namespace audio
