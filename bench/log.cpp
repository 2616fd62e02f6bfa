// Log throughput: WriteLog lines per second (standard output plus the stamped line
// written to the held-open log file) beside a bare fwrite loop into an open file and
// a bare write() per line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "game/game_engine.h"
#include "support/temp_dir.h"

namespace {

// A private folder and standard output parked on /dev/null while a benchmark runs.
class Scratch {
public:
    Scratch() {
        std::fflush(stdout);
        savedStdout_ = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~Scratch() {
        std::fflush(stdout);
        dup2(savedStdout_, STDOUT_FILENO);
        close(savedStdout_);
    }
    std::string File(const char* name) const { return dir_.File(name); }

private:
    TempDir dir_{"bench_log"};
    int savedStdout_;
};

void BM_WriteLog(benchmark::State& state) {
    Scratch scratch;
    std::snprintf(g_engine.m_logPath, sizeof(g_engine.m_logPath), "%s", scratch.File("log.txt").c_str());
    g_engine.m_logging = 1;
    int line = 0;
    for (auto _ : state) {
        WriteLog("CGameEngine::[Benchmark line %d]", ++line);
    }
    g_engine.m_logging = 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLog);

void BM_WriteLogStandardOutputOnly(benchmark::State& state) {
    Scratch scratch;
    g_engine.m_logging = 0;
    int line = 0;
    for (auto _ : state) {
        WriteLog("CGameEngine::[Benchmark line %d]", ++line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLogStandardOutputOnly);

void BM_BareFwriteBaseline(benchmark::State& state) {
    Scratch scratch;
    FILE* file = std::fopen(scratch.File("plain.txt").c_str(), "a+");
    char text[128];
    int line = 0;
    for (auto _ : state) {
        int length = std::snprintf(text, sizeof(text), "CGameEngine::[Benchmark line %d]\n", ++line);
        std::fwrite(text, 1, static_cast<size_t>(length), file);
    }
    std::fclose(file);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareFwriteBaseline);

// The floor of a line that reaches the system before the call returns: one write().
void BM_BareWriteSyscallBaseline(benchmark::State& state) {
    Scratch scratch;
    int fd = open(scratch.File("plain.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    char text[128];
    int line = 0;
    for (auto _ : state) {
        int length = std::snprintf(text, sizeof(text), "CGameEngine::[Benchmark line %d]\n", ++line);
        benchmark::DoNotOptimize(write(fd, text, static_cast<size_t>(length)));
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareWriteSyscallBaseline);

}  // namespace
