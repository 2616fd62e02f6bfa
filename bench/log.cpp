// Log throughput: WriteLog lines per second (standard output plus the stamped,
// opened-and-closed log file line) beside a bare fwrite loop into an open file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_engine.h"
#include "base/log.h"

namespace {

// A private folder and standard output parked on /dev/null while a benchmark runs.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/bx_bench_log_XXXXXX";
        dir_ = mkdtemp(pattern) ? pattern : "/tmp";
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
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string File(const char* name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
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

}  // namespace
