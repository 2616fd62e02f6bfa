// The executable as a whole process, headless in a private game folder: start-up
// to the main menu (one frame drawn, then quit) beside the smallest run of it,
// the version switch, which loads the same program and libraries and stops. The
// time is the wall time of each run; the counters give the CPU time the process
// itself used (user and system), which is what the machine's load changes least.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A private game folder: Config.cfg copied, every data entry linked but the log
// folder, which is the run's own. Removed at the end.
class RunFolder {
public:
    RunFolder() {
        char pattern[] = "/tmp/bx_bench_startup_XXXXXX";
        if (!mkdtemp(pattern)) return;
        m_path = pattern;
        const fs::path game = BX_GAME_DIR, dir = m_path;
        std::error_code error;
        fs::copy_file(game / "Config.cfg", dir / "Config.cfg", error);
        fs::create_directories(dir / "data" / "LogFiles", error);
        for (const auto& entry : fs::directory_iterator(game / "data", error)) {
            if (entry.path().filename() == "LogFiles") continue;
            fs::create_symlink(entry.path(), dir / "data" / entry.path().filename(), error);
            if (error) break;
        }
        m_ready = !error;
    }
    ~RunFolder() {
        std::error_code error;
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_ready = false;
};

struct RunFigures {
    bool exitedCleanly = false;
    double wallSeconds = 0;
    double userMs = 0;
    double systemMs = 0;
};

double Ms(const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; }

// Starts the game in the folder with the headless settings and the argument,
// its output thrown away, and waits for it.
RunFigures RunGame(const RunFolder& folder, const char* argument) {
    RunFigures figures;
    const std::string program = std::string(BX_GAME_DIR) + "/BrontaxOnline";
    std::vector<std::string> settings = {"BX_DISPLAY=headless", "BX_AUDIO=recording", "BX_CLOCK=virtual",
                                         "BX_FONT=fixed", "BX_FRAME_LIMIT=1"};
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    for (char** entry = environ; *entry; ++entry) {
        if (std::string(*entry).rfind("BX_", 0) != 0) environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    std::string name = program, arg = argument;
    char* arguments[] = {name.data(), arg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return figures;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return figures;
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    figures.userMs = Ms(usage.ru_utime);
    figures.systemMs = Ms(usage.ru_stime);
    return figures;
}

void RunWholeProcess(benchmark::State& state, const char* argument) {
    RunFolder folder;
    if (!folder.Ready()) {
        state.SkipWithError("could not make the game folder");
        return;
    }
    double userMs = 0, systemMs = 0;
    for (auto _ : state) {
        const RunFigures figures = RunGame(folder, argument);
        if (!figures.exitedCleanly) {
            state.SkipWithError("the game did not exit cleanly");
            return;
        }
        state.SetIterationTime(figures.wallSeconds);
        userMs += figures.userMs;
        systemMs += figures.systemMs;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["user_ms"] = userMs / runs;
    state.counters["sys_ms"] = systemMs / runs;
    state.counters["cpu_ms"] = (userMs + systemMs) / runs;
}

void BM_StartupToMainMenu(benchmark::State& state) { RunWholeProcess(state, "play"); }
void BM_VersionOnly(benchmark::State& state) { RunWholeProcess(state, "version"); }

}  // namespace

BENCHMARK(BM_VersionOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond);
