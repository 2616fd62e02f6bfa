#include "game/dedicated_server.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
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
#include "net/server_listing.h"
#include "net/server_output.h"
#include "platform/netlib/net_time.h"
#include "world/items.h"
#include "world/vehicle_types.h"
#include "world/world_links.h"

namespace {

void OnStopSignal(int) { RequestServerStop(); }

void RunServerLine(const char* line) { ServerConsoleExecute(line, SERVER_CONSOLE_INPUT); }

// The server's world takes the vehicle types and items the game defines.
void RunDefinitionLine(const char* line) {
    if (std::strncmp(line, "define_vehicle", 14) == 0) {
        DefineVehicle(nullptr, line);
    } else {
        DefineItem(nullptr, line);
    }
    std::fflush(stdout);  // the definition's log lines, or its refusal, as the server's own lines are
}

CConsoleInput g_inputLines;

}  // namespace

int RunDedicatedServer() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    // Every line (the server's own and the logged ones, such as refused
    // messages) reaches a supervising program or a log file as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::srand(unsigned(std::time(nullptr)) ^ unsigned(getpid()));
    NetGangColourTable = GangColourTable;

    InstallServerGame();
    DefaultServerSettings(&g_server.m_settings);
    SetServerDefinitionHandler(RunDefinitionLine);
    // The server's world keeps the network library's time, as the server does.
    if (!g_worldHost.now) g_worldHost.now = [] { return double(netlib::GetTime()); };
    for (const char* definitions : {VEHICLE_DEFINITIONS_FILE, ITEM_DEFINITIONS_FILE}) {
        if (!ServerConsoleExecuteFile(definitions)) ServerPrint("No definitions file '%s'\n", definitions);
    }
    LoadItemTexts();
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
        UpdateServerListing();
        g_inputLines.Poll(RunServerLine);
        next += frame;
        const auto now = Clock::now();
        if (next < now) next = now;  // a late frame does not make the next ones hurry
        std::this_thread::sleep_until(next);
    }
    ServerPrint("Server shutting down...\n");
    StopServer("The server is shutting down.");
    DelistServer();
    ServerPrint("Server stopped.\n");
    return 0;
}
