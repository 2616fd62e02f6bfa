// The base services' share of the program's long-lived state: the console, the
// package archive, the timer, the engine state and the figures the base and the
// subsystems read. One static instance; the engine object in the top refers to
// these same members.
#pragma once

#include <cstdint>

#include "base/console.h"
#include "base/memory_sample.h"
#include "base/package.h"
#include "base/timer.h"
#include "platform/os/memory.h"

constexpr int32_t ENGINE_STATE_INITIAL = -99;
constexpr int32_t ENGINE_STATE_MENUS = 0;
constexpr int32_t ENGINE_STATE_GAME = 1;
constexpr int32_t ENGINE_STATE_QUIT = -1;

constexpr int ENGINE_PATH_LENGTH = 256;

class CEngineCore {
public:
    // Makes the timer.
    CEngineCore();

    CEngineCore(const CEngineCore&) = delete;
    CEngineCore& operator=(const CEngineCore&) = delete;

    // Stores the state and logs the change.
    void SetEngineState(int32_t state);

    CConsole m_console{};
    // The package archive; the second one is only reset and released.
    CPackage m_package[2];

    float m_camPos[3]{};     // camera position, stored negated
    float m_camAngles[3]{};  // pitch, yaw, roll in degrees

    uint8_t m_windowed = 0;
    int32_t m_resIndex = 0;
    uint8_t m_paused = 0;
    uint8_t m_logging = 0;  // 1 once start-up has begun: log lines reach the file
    Win32Timer* m_pTimer = nullptr;
    int32_t m_state = ENGINE_STATE_INITIAL;
    char m_startDir[ENGINE_PATH_LENGTH]{};
    char m_logPath[ENGINE_PATH_LENGTH + 64]{};
    int32_t m_fps = 0;
    float m_animTime = 0;

    // Memory figures (SampleMemory).
    int32_t m_memoryLoad = 0;     // percent of physical memory in use
    double m_freePhysicalGB = 0;  // free physical memory
    os::ProcessMemory m_processMemory{};
    uint64_t m_ramUsed = 0;                           // working-set bytes at the last sample
    double m_memoryHistory[MEMORY_HISTORY_LENGTH]{};  // gigabytes, index 0 newest
    int32_t m_memoryHistoryCount = 0;
    double m_lastMemoryPointTime = 0;
};

extern CEngineCore g_engineCore;

// The engine timer's reading in milliseconds: the one clock every subsystem
// reads. 0 while there is no timer (before start-up makes it, after shutdown
// deletes it) or for a null engine.
double GetEngineTime(const CEngineCore* engine);
