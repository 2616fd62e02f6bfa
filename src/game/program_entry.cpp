#include "game/program_entry.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/crash_log.h"
#include "base/scripted_run.h"
#include "devices/cue_player.h"
#include "devices/game_window.h"
#include "devices/lua_engine.h"
#include "game/console_input.h"
#include "game/dedicated_server.h"
#include "game/editor_frame.h"
#include "game/engine_frame.h"
#include "game/engine_startup.h"
#include "game/game_engine.h"
#include "game/texture_lod_generator.h"
#include "net/client.h"
#include "physics/havok.h"
#include "platform/gfx/recording_device.h"
#include "platform/os/events.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "world/game_world.h"

void CopyCommandLine(int argc, char** argv, char* out, size_t size) {
    if (size == 0) return;
    std::memset(out, 0, size);
    std::snprintf(out, size, "%s", "Empty");
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    if (argc > 0) {
        std::memset(out, 0, size);
        std::snprintf(out, size, "%s", line.c_str());
    }
}

ProgramSwitch ChooseSwitch(const char* commandLine) {
    if (std::strstr(commandLine, "play")) return SWITCH_PLAY;
    if (std::strstr(commandLine, "gen_textures")) return SWITCH_GEN_TEXTURES;
    if (std::strstr(commandLine, "version")) return SWITCH_VERSION;
    return SWITCH_PLAY;
}

void WriteVersionFile() {
    char text[32];
    int length = std::snprintf(text, sizeof(text), "%d %d", VERSION_MAJOR, VERSION_MINOR);
    if (!os::WriteWholeFile("ver.txt", text, size_t(length))) {
        os::ShowMessageBox("Error!", "CGameEngine::WriteVersionFile() failed!", os::MessageBoxIcon::Warning);
    }
}

namespace {

bool QuitMessage() { return g_windowsInterface.m_msg.code == os::MESSAGE_QUIT; }

// BX_FRAME_PACE=1: every frame lasts at least one script frame of real time,
// so a console script's frame numbers stay real times when the run plays
// against other processes (a game server and other clients).
bool FramePaced() {
    const char* pace = std::getenv("BX_FRAME_PACE");
    return pace && std::strcmp(pace, "1") == 0;
}

CConsoleInput g_consoleInput;

void RunInputLine(const char* line) { ConsoleExecute(&g_engine.m_console, line, 1); }

void RunMainLoop(CGameEngine* engine) {
    if (QuitMessage()) return;
    const bool paced = FramePaced();
    const bool consoleInput = ConsoleFromStandardInput();
    auto next = std::chrono::steady_clock::now();
    const auto frame = std::chrono::microseconds(static_cast<int64_t>(SCRIPT_FRAME_MS * 1000.0));
    while (engine->m_state != ENGINE_STATE_QUIT) {
        if (g_windowsInterface.PeekAppMessage()) {
            g_windowsInterface.DispatchAppMessage();
        } else if (ScriptedRunFrame()) {
            // The city editor's frame takes the game frame's place while the editor runs.
            if (engine->m_editorMode != 1)
                EngineFrame(engine);
            else
                EditorFrame(engine);
            if (consoleInput) g_consoleInput.Poll(RunInputLine);
            if (paced) {
                // A late frame does not make the next ones hurry.
                next = std::max(next + frame, std::chrono::steady_clock::now());
                std::this_thread::sleep_until(next);
            }
        }
        if (QuitMessage()) break;
    }
}

// The exit-time list runs last-registered first: the master-server client is
// destroyed, then the world is released, then the engine shuts down; the
// engine's clean-up must rely on neither.
void RegisterExitTeardown() {
    std::atexit([] { EngineShutdown(&g_engine); });
    std::atexit([] { ReleaseWorld(&g_world); });
    std::atexit([] { MasterClient::Destroy(); });
}

}  // namespace

int ProgramMain(int argc, char** argv) {
    char commandLine[COMMAND_LINE_LENGTH];
    CopyCommandLine(argc, argv, commandLine, sizeof(commandLine));
    SetupCrashReporter(os::ResolvePath("Data\\LogFiles\\BrontaxOnline_Crash.txt").c_str());
    if (argc > 1 && argv[1] && std::strcmp(argv[1], "server") == 0) {
        const int code = RunDedicatedServer();
        CloseCrashReporter();
        return code;
    }

    switch (ChooseSwitch(commandLine)) {
        case SWITCH_GEN_TEXTURES:
            return GenerateTextureLods();
        case SWITCH_VERSION:
            WriteVersionFile();
            return 0;
        case SWITCH_PLAY:
            break;
    }

    RegisterExitTeardown();
    // Only tests read the headless device's call log.
    gfx::RecordingDriverSettings().keepCallLog = false;
    SetupScriptedRun();
    EngineStartup(&g_engine);
    g_windowsInterface.ShowAppWindow();
    RunMainLoop(&g_engine);

    ClientDisconnect();
    MasterClient::Disconnect();
    g_audio.Cleanup();
    CLuaEngine::Close(&g_lua);
    CHavok::Shutdown();
    CloseCrashReporter();
    return 0;
}
