/*
 * Runs the game's sound on top of a cue engine. Init opens the device, starts the engine, loads
 * the banks and sets m_ready last; the play, start and update calls return early while it is 0.
 * Play3DCue lists each positioned cue, Update moves listed and kept cues relative to the camera,
 * and OnNotification removes a cue from the list when the engine reports it. The list is shared
 * with that callback and guarded by m_lock. m_emitter and m_dsp are scratch state that Apply3D
 * uses again for each cue, so the emitter position must be set just before each call.
 */
#include "devices/cue_player.h"

#include <cstdint>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/log.h"
#include "platform/os/paths.h"

CXAudio g_audio;

namespace {

const char* const kSettingsPath = "data\\audio\\Brontax.xgs";
const char* const kWaveBankPath = "data\\audio\\Brontax.xwb";
const char* const kSoundBankPath = "data\\audio\\Brontax.xsb";
constexpr float kSmallestNormal = 1.17549435e-38f;  // the emitter's Doppler scaler
constexpr float kDegreesPerRadian = 57.295776f;

struct ResultText {
    uint32_t code;
    const char* text;
};

// Searched from the top by CheckXACTResult. The codes are unsigned because values from 0x80000000
// up do not fit in int32_t.
const ResultText kResultTexts[] = {
    {0x8AC70001, "The engine is already initialized"},
    {0x8AC70002, "The engine has not been initialized"},
    {0x8AC70003, "The engine has expired (demo or pre-release version)"},
    {0x8AC70004, "No notification callback"},
    {0x8AC70005, "Notification already registered"},
    {0x8AC70006, " Invalid usage"},
    {0x8AC70007, "Invalid data"},
    {0x8AC70008, "Fail to play due to instance limit"},
    {0x8AC70009, "Global Settings not loaded"},
    {0x8AC7000A, "Invalid variable index"},
    {0x8AC7000B, "Invalid category"},
    {0x8AC7000C, "Invalid cue index"},
    {0x8AC7000D, "Invalid wave index"},
    {0x8AC7000E, "Invalid track index"},
    {0x8AC7000F, "Invalid sound offset or index"},
    {0x8AC70010, "Error reading a file"},
    {0x8AC70011, "Unknown event type"},
    {0x8AC70012, "Invalid call of method of function from callback"},
    {0x8AC70013, "No wavebank exists for desired operation"},
    {0x8AC70014, "Unable to select a variation"},
    {0x8AC70015, "There can be only one audition engine"},
    {0x8AC70016, "The wavebank is not prepared"},
    {0x8AC70017, "No audio device found on."},
    {0x8AC70018, "Invalid entry count for channel maps"},
    {0x8AC70019, "Time offset for seeking is beyond the wave/cue end."},
    {0x8AC7001A, "Friendly names are not included in the bank."},
    {0x8AC70101, "Error writing a file during auditioning"},
    {0x8AC70102, "Missing a soundbank"},
    {0x8AC70103, "Missing an RPC curve"},
    {0x8AC70104, "Missing data for an audition command"},
    {0x8AC70105, "Unknown command"},
    {0x8AC70106, "Missing a DSP parameter"},
    {0x8AC70107, "Wave does not exist in auditioned wavebank"},
    {0x8AC70108, "Failed to create a directory for streaming wavebank data"},
    {0x8AC70109, "Invalid audition session"},
};

// Distance from the camera's eye as the world measures it (table square root).
float CameraDistance(float x, float y, float z) {
    // m_camPos holds the camera position negated.
    return GetDistance(-g_engineCore.m_camPos[0], -g_engineCore.m_camPos[1], -g_engineCore.m_camPos[2], x, y, z);
}

}  // namespace

// Prints nothing for a code that is not in the table, success included. Since the code comes back
// unchanged, a caller can wrap an engine call and return the result in one line.
int32_t CheckXACTResult(int32_t code) {
    for (const ResultText& row : kResultTexts) {
        if (uint32_t(code) == row.code) {
            ConsolePrint(&g_engineCore.m_console, "%s", row.text);
            break;
        }
    }
    return code;
}

CXAudio::CXAudio() { Reset(); }

// Clears fields only. It does not shut down the engine or free the device, so Init and Cleanup do
// that first. The lock covers just the list, the one member the callback touches.
void CXAudio::Reset() {
    m_ready = 0;
    m_3dEnabled = 0;
    m_musicCategory = -1;
    m_defaultCategory = -1;
    m_effectsVolume = 0;
    m_musicVolume = 0;
    m_outputChannels = 0;
    m_speedOfSound = 0;
    m_musicCue = 0;
    m_ambientCue = 0;
    for (int i = 0; i < AUDIO_ENGINE_CUE_COUNT; i++) {
        m_tankCues[i] = 0;
        m_buggyCues[i] = 0;
    }
    m_updateCounter = 0;
    m_dsp = audio::Spatial();
    m_listener = audio::Listener();
    m_emitter = audio::Emitter();
    std::lock_guard<std::mutex> hold(m_lock);
    m_3dCues.clear();
}

int32_t CXAudio::Init() {
    ConsolePrint(&g_engineCore.m_console, "CXAudio::Initializing XAudio Interface...");
    // The engine is shut down before the device is released, because Initialize gave it a raw
    // pointer to that device. This also lets Init run again on an object already in use.
    m_engine.Shutdown();
    m_device.reset();
    Reset();
    m_effectsVolume = 1.0f;
    m_musicVolume = 1.0f;
    m_3dEnabled = 1;

    m_device = audio::CreateDevice();
    if (!m_device) {
        ConsolePrint(&g_engineCore.m_console, "CXAudio::ERROR! Failed to create XACT Engine!");
        return CheckXACTResult(audio::kFailed);
    }
    // Passing this as the context is what lets the static OnNotification find the object again.
    int32_t result = m_engine.Initialize(m_device.get(), os::ResolvePath(kSettingsPath).c_str(), OnNotification, this);
    if (audio::Failed(result)) {
        ConsolePrint(&g_engineCore.m_console, "CXAudio::ERROR! Initializing XACT runtime!");
        if (result == audio::kNoDevice) WriteLog("CXAudio::[No sound device: the game runs silent]");
        return FailInit(result);
    }

    m_outputChannels = int16_t(m_engine.OutputChannels());
    m_dsp = audio::Spatial();
    // Two source channels here match the emitter's channelCount of 2 below. The destination count
    // comes from the engine, so this has to wait until Initialize has succeeded.
    m_dsp.sourceChannels = 2;
    m_dsp.destinationChannels = m_outputChannels;
    m_emitter.channelCount = 2;
    m_emitter.dopplerScaler = kSmallestNormal;
    ConsolePrint(&g_engineCore.m_console, "CXAudio:: %d Audio Channels found", m_outputChannels);

    result = m_engine.GetGlobal("SpeedOfSound", &m_speedOfSound);
    if (audio::Failed(result)) {
        ConsolePrint(&g_engineCore.m_console, "CXAudio::ERROR! Initializing 3D settings! %d ", result);
        return FailInit(result);
    }
    result = m_engine.LoadBank(os::ResolvePath(kWaveBankPath).c_str());
    if (audio::Failed(result)) {
        ConsolePrint(&g_engineCore.m_console, "CXAudio::ERROR! Loading .xwb!");
        return FailInit(result);
    }
    result = m_engine.LoadBank(os::ResolvePath(kSoundBankPath).c_str());
    if (audio::Failed(result)) {
        ConsolePrint(&g_engineCore.m_console, "CXAudio::ERROR! Loading .xsb!");
        return FailInit(result);
    }
    m_musicCategory = int16_t(m_engine.FindCategory("Music"));
    m_defaultCategory = int16_t(m_engine.FindCategory("Default"));
    // Set only after each step above has succeeded. Until then the object refuses requests, so no
    // cue can be asked of a half-loaded engine.
    m_ready = 1;
    return 0;
}

// Releases in the same order as Init, engine first and then device. m_ready is still 0 at this
// point, so a later Cleanup does not shut the engine down a second time.
int32_t CXAudio::FailInit(int32_t result) {
    CheckXACTResult(result);
    m_engine.Shutdown();
    m_device.reset();
    return result;
}

// The result of FindCue goes straight to PlayNow, and a listed failure code appears on the
// console. The cue is not added to m_3dCues, so Update does not move it.
void CXAudio::PlayCue(const char* name) {
    if (!m_ready) return;
    CheckXACTResult(m_engine.PlayNow(m_engine.FindCue(name)));
}

// Works in four steps: prepare the cue, list it, place it, play it. Listing comes before Play so
// that a stop notification can already find the entry, and placing comes before Play so that the
// sound starts at its position.
int32_t CXAudio::Play3DCue(const char* name, float x, float y, float z) {
    if (!m_ready) return 1;
    if (CameraDistance(x, y, z) > AUDIO_CUE_RANGE) return 1;

    audio::CueId cue = 0;
    int32_t result = m_engine.Prepare(m_engine.FindCue(name), &cue);
    if (audio::Failed(result)) return CheckXACTResult(result);
    {
        // The lock ends with this block, before Apply3D and Play. std::mutex is not recursive, so
        // a notification raised on this thread inside those calls would block if the lock were
        // still held.
        std::lock_guard<std::mutex> hold(m_lock);
        Audio3DCue* entry = nullptr;
        for (Audio3DCue& row : m_3dCues) {
            if (!row.inUse) {
                entry = &row;
                break;
            }
        }
        if (!entry) {
            m_3dCues.push_back(Audio3DCue{});
            entry = &m_3dCues.back();
        }
        entry->inUse = 1;
        entry->cue = cue;
        entry->position[0] = x;
        entry->position[1] = y;
        entry->position[2] = z;
    }
    m_emitter.position = {x, y, z};
    Apply3D(cue);
    return CheckXACTResult(m_engine.Play(cue));
}

// Reads m_listener and m_emitter as they stand and leaves the result in m_dsp. The first failure
// skips the remaining settings, and nothing is printed or returned.
void CXAudio::Apply3D(audio::CueId cue) {
    audio::CalculateSpatial(m_listener, m_emitter, m_speedOfSound, &m_dsp);
    int32_t result = m_engine.SetSpatial(cue, m_dsp);
    if (!audio::Failed(result)) result = m_engine.SetVariable(cue, "Distance", m_dsp.distance);
    if (!audio::Failed(result)) result = m_engine.SetVariable(cue, "DopplerPitchScalar", m_dsp.doppler);
    // The angle is calculated in radians and passed on in degrees: 1.5708 becomes about 90.
    if (!audio::Failed(result)) m_engine.SetVariable(cue, "OrientationAngle", m_dsp.emitterAngle * kDegreesPerRadian);
}

// Returns 0 on failure, and Update takes 0 as no cue and skips it. One missing cue therefore does
// not disturb the others.
audio::CueId CXAudio::StartKeptCue(const char* name) {
    audio::CueId cue = 0;
    int32_t result = m_engine.Prepare(m_engine.FindCue(name), &cue);
    if (!audio::Failed(result)) result = m_engine.Play(cue);
    CheckXACTResult(result);
    return audio::Failed(result) ? 0 : cue;
}

// Each cue is started once here, with or without a robot to go with it. Update later only places
// these cues and sets their engine speed; it does not start or stop them.
void CXAudio::StartGameCues() {
    if (!m_ready) return;
    m_musicCue = StartKeptCue("BackgroundMusic");
    m_ambientCue = StartKeptCue("BackgroundAmbient");
    for (int i = 0; i < AUDIO_ENGINE_CUE_COUNT; i++) m_tankCues[i] = StartKeptCue("Engine_Tank");
    for (int i = 0; i < AUDIO_ENGINE_CUE_COUNT; i++) m_buggyCues[i] = StartKeptCue("Engine_Buggy");
}

void CXAudio::OnNotification(audio::CueId cue, void* self) {
    CXAudio* audio = static_cast<CXAudio*>(self);
    // Needed because Update, Play3DCue and Playing3DCueCount use the same list.
    std::lock_guard<std::mutex> hold(audio->m_lock);
    for (size_t i = 0; i < audio->m_3dCues.size(); i++) {
        if (audio->m_3dCues[i].inUse && audio->m_3dCues[i].cue == cue) {
            // Erasing shifts the later entries and ends the search at once. A cue that is not
            // listed, such as a background or engine cue, matches nothing and leaves the list
            // alone.
            audio->m_3dCues.erase(audio->m_3dCues.begin() + long(i));
            return;
        }
    }
}

void CXAudio::Update(const AudioFrame& frame) {
    if (!m_ready) return;

    // Volumes are passed on only in frames where m_animTime is exactly 0. Music follows its
    // console variable while a menu is active and is set to 0 otherwise.
    if (g_engineCore.m_animTime == 0.0f) {
        m_engine.SetCategoryVolume(m_musicCategory, frame.menuActive ? ConsoleVariables[GV_MUSICVOLUME].value : 0.0f);
        m_engine.SetCategoryVolume(m_defaultCategory, ConsoleVariables[GV_SFXVOLUME].value);
    }

    // m_updateCounter flips between 0 and 1 at the end of each update, so the 3D placement runs in
    // every second one.
    if (m_updateCounter == 0 && m_3dEnabled) {
        // The listener looks along the camera's forward axis: the third column
        // of the view matrix (row vectors, left-handed).
        m_listener.front = {frame.view[2], frame.view[6], frame.view[10]};
        m_listener.top = {0.0f, 1.0f, 0.0f};
        // m_camPos holds the negated camera position, so the signs are turned back here.
        m_listener.position = {-g_engineCore.m_camPos[0], -g_engineCore.m_camPos[1], -g_engineCore.m_camPos[2]};

        // The background cues sit exactly at the listener, so moving the camera does not change
        // their distance.
        m_emitter.position = m_listener.position;
        if (m_musicCue) Apply3D(m_musicCue);
        if (m_ambientCue) Apply3D(m_ambientCue);

        // While a menu is active, and for the first 100 world frames, each engine cue is shifted
        // by 10000 on all three axes: a robot at x = 300 is heard from x = 10300.
        float offset = (frame.menuActive || frame.worldFrameCounter < 100) ? AUDIO_FAR_OFFSET : 0.0f;
        int pickedTanks[AUDIO_ENGINE_CUE_COUNT], pickedBuggies[AUDIO_ENGINE_CUE_COUNT];
        // Each round picks the nearest tank and the nearest buggy not picked before. Tanks at
        // distances 400, 50 and 120 go to cues 2, 0 and 1, and a fourth, farther tank gets no cue.
        for (int round = 0; round < AUDIO_ENGINE_CUE_COUNT; round++) {
            int tank = -1, buggy = -1;
            // The starting distance is also a limit: a robot at 9999 or more is not picked.
            float tankDistance = 9999.0f, buggyDistance = 9999.0f;
            for (int r = 0; frame.robots && r < frame.robotCount; r++) {
                const AudioRobot& robot = frame.robots[r];
                if (!robot.inUse) continue;
                bool taken = false;
                for (int earlier = 0; earlier < round; earlier++)
                    taken = taken || pickedTanks[earlier] == r || pickedBuggies[earlier] == r;
                if (taken) continue;
                if (robot.chassisKind == AUDIO_ROBOT_TANK && robot.cameraDistance < tankDistance) {
                    tank = r;
                    tankDistance = robot.cameraDistance;
                } else if ((robot.chassisKind == AUDIO_ROBOT_BUGGY_A || robot.chassisKind == AUDIO_ROBOT_BUGGY_B) &&
                           robot.cameraDistance < buggyDistance) {
                    buggy = r;
                    buggyDistance = robot.cameraDistance;
                }
            }
            // -1 is stored when no robot was found. It equals no robot index, so it excludes
            // nothing in later rounds.
            pickedTanks[round] = tank;
            pickedBuggies[round] = buggy;
            struct {
                audio::CueId cue;
                int robot;
            } kinds[2] = {{m_tankCues[round], tank}, {m_buggyCues[round], buggy}};
            for (const auto& kind : kinds) {
                if (!kind.cue) continue;
                const float* at = kind.robot >= 0 ? frame.robots[kind.robot].position : nullptr;
                m_emitter.position = {(at ? at[0] : 0.0f) + offset, (at ? at[1] : 0.0f) + offset,
                                      (at ? at[2] : 0.0f) + offset};
                Apply3D(kind.cue);
                // Without a robot the engine speed is not sent, so the cue keeps the value it was
                // last given.
                if (at) m_engine.SetVariable(kind.cue, "Engine_RPM", frame.robots[kind.robot].engineSpeed);
            }
        }

        // Copy the list under the lock; the engine calls run outside it.
        std::vector<Audio3DCue> playing;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // A notification may remove an entry from m_3dCues after this copy. The loop below is
            // not affected, since it walks its own vector, and Apply3D ignores failure codes.
            playing = m_3dCues;
        }
        for (const Audio3DCue& entry : playing) {
            if (!entry.inUse) continue;
            m_emitter.position = {entry.position[0], entry.position[1], entry.position[2]};
            Apply3D(entry.cue);
        }
    }

    m_updateCounter = m_updateCounter ? 0 : 1;
    // Runs in each update of a ready object, also in those that skip the 3D placement.
    m_engine.Work();
}

int32_t CXAudio::Playing3DCueCount() {
    // The stop notification can erase an entry at the same time, so even reading the size needs
    // the lock.
    std::lock_guard<std::mutex> hold(m_lock);
    return int32_t(m_3dCues.size());
}

void CXAudio::Cleanup() {
    ConsolePrint(&g_engineCore.m_console, "Cleaning up XAudio Interface...");
    // The engine goes before the device it points to. If Init failed, FailInit has already shut
    // the engine down. Reset comes last and clears m_ready, so later requests are ignored until
    // Init succeeds again.
    if (m_ready) m_engine.Shutdown();
    m_device.reset();
    Reset();
}
