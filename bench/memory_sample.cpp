// The frame's memory sample: the engine's figures taken from the background
// sampler, beside reading the two /proc files the figures come from.
#include <benchmark/benchmark.h>

#include "base/memory_sample.h"
#include "game/game_engine.h"
#include "platform/os/memory.h"

namespace {

void BM_FrameMemorySample(benchmark::State& state) {
    StartMemorySampler();
    for (auto _ : state) {
        SampleMemory(&g_engineCore);
        benchmark::DoNotOptimize(g_engine.m_ramUsed);
    }
}
BENCHMARK(BM_FrameMemorySample);

void BM_ReadProcMemoryFiles(benchmark::State& state) {
    for (auto _ : state) {
        os::SystemMemory system{};
        os::ProcessMemory process{};
        benchmark::DoNotOptimize(os::QuerySystemMemory(&system));
        benchmark::DoNotOptimize(os::QueryProcessMemory(&process));
    }
}
BENCHMARK(BM_ReadProcMemoryFiles);

}  // namespace
