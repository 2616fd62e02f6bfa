#include "game/dedicated_server.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "game/console_input.h"
#include "game/game_engine.h"
#include "net/gang_colours.h"
#include "net/server.h"
#include "net/server_console.h"
#include "net/server_game.h"
#include "net/server_output.h"

namespace {

void OnStopSignal(int) { RequestServerStop(); }

void RunServerLine(const char* line) { ServerConsoleExecute(line, SERVER_CONSOLE_INPUT); }

CConsoleInput g_inputLines;

}  // namespace

int RunDedicatedServer() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::srand(unsigned(std::time(nullptr)) ^ unsigned(getpid()));
    NetGangColourTable = GangColourTable;

    InstallServerGame();
    DefaultServerSettings(&g_server.m_settings);
    const char* file = std::getenv("BX_SERVER_CONFIG");
    if (!file || !*file) file = "server.cfg";
    if (!ServerConsoleExecuteFile(file)) ServerPrint("No start-up file '%s': default settings\n", file);
    if (!StartServer(g_server.m_settings)) {
        ServerPrint("Server failed to start on port %d\n", g_server.m_port);
        return 1;
    }
    ServerPrint("Server '%s' running with %d player slots\n", g_server.m_name, g_server.m_settings.maxPlayers);

    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(1000000 / DEDICATED_SERVER_RATE);
    auto next = Clock::now();
    while (!ServerStopRequested()) {
        ServerFrame();
        UpdateServer();
        g_inputLines.Poll(RunServerLine);
        next += frame;
        const auto now = Clock::now();
        if (next < now) next = now;  // a late frame does not make the next ones hurry
        std::this_thread::sleep_until(next);
    }
    ServerPrint("Server shutting down...\n");
    StopServer("The server is shutting down.");
    ServerPrint("Server stopped.\n");
    return 0;
}
