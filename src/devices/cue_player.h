// The game's sound: one cue engine with the game's banks, cues played by name,
// 3D cues placed in the world, the background and engine cues kept with the
// camera and the nearest robots, and the list of playing 3D cues that the
// stop notification trims under the object's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/sound_engine.h"

constexpr int AUDIO_ENGINE_CUE_COUNT = 3;     // tank and buggy engine cues each
constexpr float AUDIO_CUE_RANGE = 1200.0f;    // 3D cues farther from the camera are not played
constexpr float AUDIO_FAR_OFFSET = 10000.0f;  // engine cues parked out of hearing
constexpr int AUDIO_ROBOT_TANK = 4;           // chassis part kinds
constexpr int AUDIO_ROBOT_BUGGY_A = 3;
constexpr int AUDIO_ROBOT_BUGGY_B = 5;

// One playing 3D cue.
struct Audio3DCue {
    uint8_t inUse;
    audio::CueId cue;
    float position[3];
};

// What the audio update reads of one robot record.
struct AudioRobot {
    uint8_t inUse;
    int32_t chassisKind;   // part kind of the first part slot
    float cameraDistance;  // kept up to date by the world
    float position[3];
    float engineSpeed;
};

// What the audio update reads each frame of the GUI, the device and the world.
struct AudioFrame {
    uint8_t menuActive;  // an open menu window holds the world
    float view[16];      // the device's current view matrix, row-major for row vectors
    int32_t worldFrameCounter;
    const AudioRobot* robots;  // the robot records, or null
    int32_t robotCount;
};

class CXAudio {
public:
    CXAudio();

    // Start-up: the cue engine, its banks and the 3D set-up. 0 or a failure code;
    // after a failure the object stays not ready and every request is ignored.
    int32_t Init();
    // Plays a cue once, keeping nothing.
    void PlayCue(const char* name);
    // 1 when not played (not ready, or farther than AUDIO_CUE_RANGE from the
    // camera); otherwise the result of the play.
    int32_t Play3DCue(const char* name, float x, float y, float z);
    // Starts the two background cues and the six engine cues (entering the game).
    void StartGameCues();
    // Once per game frame.
    void Update(const AudioFrame& frame);
    void Cleanup();
    // Number of 3D cues playing, for the frame-rate overlay.
    int32_t Playing3DCueCount();

    // The cue engine's stop notification.
    static void OnNotification(audio::CueId cue, void* self);

    std::mutex m_lock;  // guards m_3dCues
    uint8_t m_ready;
    uint8_t m_3dEnabled;
    int16_t m_musicCategory;
    int16_t m_defaultCategory;
    float m_effectsVolume;
    float m_musicVolume;
    int16_t m_outputChannels;
    std::unique_ptr<audio::Device> m_device;
    audio::SoundEngine m_engine;
    float m_speedOfSound;
    audio::CueId m_musicCue;
    audio::CueId m_ambientCue;
    audio::CueId m_tankCues[AUDIO_ENGINE_CUE_COUNT];
    audio::CueId m_buggyCues[AUDIO_ENGINE_CUE_COUNT];
    uint8_t m_updateCounter;
    audio::Spatial m_dsp;
    audio::Listener m_listener;
    audio::Emitter m_emitter;
    std::vector<Audio3DCue> m_3dCues;

private:
    void Reset();
    // Reports a failed start-up step, releases the engine; returns the code.
    int32_t FailInit(int32_t result);
    audio::CueId StartKeptCue(const char* name);
    // Places the emitter, calculates and applies the placement and its variables.
    void Apply3D(audio::CueId cue);
};

// Prints the text of a cue-engine failure code to the console; returns the code.
int32_t CheckXACTResult(int32_t code);

extern CXAudio g_audio;
