// Memory figures of the engine: refreshed by every log line that reaches the file,
// by every frame and by the loading screen.
#pragma once

class CGameEngine;

constexpr int MEMORY_HISTORY_LENGTH = 500;

// Refreshes the memory load, the free memory and the working set (m_ramUsed), and
// adds a point to the memory history.
void SampleMemory(CGameEngine* engine);
// Adds a history point (gigabytes of working set), at most one per 10 ms.
void RecordMemorySample(CGameEngine* engine, double gigabytes);
