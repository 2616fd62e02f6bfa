// Memory figures of the engine: refreshed by every log line that reaches the file,
// by every frame and by the loading screen.
#pragma once

class CEngineCore;

constexpr int MEMORY_HISTORY_LENGTH = 500;
constexpr double BYTES_TO_GIGABYTES = 9.313225746154785e-10;  // 2^-30

// Refreshes the memory load, the free memory and the working set (m_ramUsed), and
// adds a point to the memory history.
void SampleMemory(CEngineCore* engine);
// Refreshes only the working set (m_ramUsed) and adds a history point: what each log
// line that reaches the file needs, at a fraction of the cost of a full sample.
void SampleWorkingSet(CEngineCore* engine);
// Adds a history point (gigabytes of working set), at most one per 10 ms.
void RecordMemorySample(CEngineCore* engine, double gigabytes);
