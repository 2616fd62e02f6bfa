// Memory figures of the engine. A background sampler reads /proc every few
// milliseconds; the log lines, the frame and the loading screen copy its latest
// figures into the engine, so none of them reads /proc itself.
#pragma once

#include <cstdint>

class CEngineCore;

constexpr int MEMORY_HISTORY_LENGTH = 500;
constexpr double BYTES_TO_GIGABYTES = 9.313225746154785e-10;  // 2^-30
// How often the background sampler refreshes the working set and the full figures.
constexpr int MEMORY_WORKING_SET_PERIOD_MS = 2;
constexpr int MEMORY_FULL_SAMPLE_PERIOD_MS = 10;

// Refreshes the memory load, the free memory and the process counters (m_ramUsed
// among them) from the sampler's latest figures, and adds a point to the memory history.
void SampleMemory(CEngineCore* engine);
// Refreshes only the working set (m_ramUsed) and adds a history point: what each log
// line that reaches the file needs.
void SampleWorkingSet(CEngineCore* engine);
// Adds a history point (gigabytes of working set), at most one per 10 ms. Safe to
// call from any thread.
void RecordMemorySample(CEngineCore* engine, double gigabytes);
// Copies the history (index 0 newest) under the same lock as RecordMemorySample.
void CopyMemoryHistory(const CEngineCore* engine, double* out);
// Starts the background sampler (done by the first sample otherwise) and waits for
// its first figures. Stopping happens at process exit.
void StartMemorySampler();
