// A client's join to its first game frame, through the real executables on
// loopback: a dedicated server runs a game with one player; each iteration
// starts another headless client (its start-up and the server search are not
// counted), joins the running game and ends when the client logs its first game
// frame. The time is the client's own, from its first connection attempt to
// that frame; the counters split it: the connection (until the server's player
// table names the client), the wait for the start message (the server sends a
// player who joins a running game the start 1500 ms after the join), and the
// world built from the start message. "seen_ms" is the same way as the
// benchmark saw it in the client's log.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "support/online_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// The time of a client log line ("[12.345 Seconds] ... | TEXT") holding `text`, in ms; -1 when none.
double LogLineMs(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos) return -1;
    const size_t lineStart = output.rfind('\n', at);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    if (output.compare(from, 1, "[") != 0) return -1;
    return std::atof(output.c_str() + from + 1) * 1000.0;
}

// The server and the player whose game the joiners join; started once.
struct RunningGame {
    int port = -1;
    GameFolder serverFolder, hostFolder;
    BackgroundRun server, host;
    int joins = 0;
    bool ok = false;

    bool Start() {
        port = FreeUdpPort();
        if (port <= 0 || !StartOnlineServer(&serverFolder, &server, port, "server_name Join Box\n")) return false;
        if (!StartOnlineClient(&hostFolder, &host, port, "Host", {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"}) ||
            !ClientLoaded(host) || !Search(&host) || !Join(&host, "Host"))
            return false;
        host.Say("lobby ready");
        return server.WaitFor("Starting Game...", 60) && host.WaitFor("First game frame", 120);
    }
    bool Search(BackgroundRun* client) const {
        const std::string found = "<CClient> LAN Server found! 127.0.0.1:" + std::to_string(port);
        for (int attempt = 0; attempt < 5; ++attempt) {
            client->Say("lobby search");
            if (client->WaitFor(found, 10)) return true;
        }
        return false;
    }
    bool Join(BackgroundRun* client, const std::string& name) {
        client->Say("lobby join 0");
        return server.WaitFor("*" + name + " has connected", 30);
    }
};

RunningGame& Game() {
    static RunningGame game;
    static bool tried = false;
    if (!tried) {
        tried = true;
        game.ok = game.Start();
    }
    return game;
}

void BM_JoinRunningGameToFirstFrame(benchmark::State& state) {
    RunningGame& game = Game();
    if (!game.ok) {
        state.SkipWithError("the server and its first player did not start a game");
        return;
    }
    double connect = 0, wait = 0, build = 0, seen = 0;
    for (auto _ : state) {
        GameFolder folder;
        BackgroundRun client;
        if (!StartOnlineClient(&folder, &client, game.port, "Joiner", {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"}) ||
            !ClientLoaded(client) || !game.Search(&client)) {
            state.SkipWithError("the joining client did not load or find the server");
            return;
        }
        const auto asked = Clock::now();
        client.Say("lobby join 0");
        std::smatch figures;
        static const std::regex line(R"(First game frame (\d+) ms after the join \((\d+) ms after the start\))");
        std::string output;
        while (!std::regex_search(output = client.Output(), figures, line)) {
            if (Clock::now() - asked > std::chrono::seconds(60)) {
                state.SkipWithError("no first game frame within 60 s");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        seen += std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
        const double total = std::stod(figures[1]), afterStart = std::stod(figures[2]);
        const double attempt = LogLineMs(output, "<CClient> Attempting connection to");
        const double named = LogLineMs(output, "PLAYER_GANG = ");
        connect += named - attempt;
        wait += total - afterStart - (named - attempt);
        build += afterStart;
        state.SetIterationTime(total / 1000.0);
        client.Say("exit");
        client.Wait(30);
        ++game.joins;
        for (int i = 0; i < 100 && CountOf(game.server.Output(), "Joiner has disconnected") +
                                           CountOf(game.server.Output(), "Joiner has timed out") <
                                       game.joins;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double n = double(state.iterations());
    state.counters["connect_ms"] = connect / n;
    state.counters["start_wait_ms"] = wait / n;
    state.counters["world_build_ms"] = build / n;
    state.counters["seen_ms"] = seen / n;
}

}  // namespace

BENCHMARK(BM_JoinRunningGameToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
