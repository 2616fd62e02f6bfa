// One frame of the game server's world (UpdateServer) with seven players and
// every actor row in use at the start: seven gangs of 50 gangsters each on the game city,
// wandering, hunting and fighting, on a clock that moves 1/30 s per frame. The
// counters give the bytes the frame hands to the network per player and second,
// by message id (the state messages' sender is part of the frame).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "net/protocol_messages.h"
#include "net/recording_peer.h"
#include "net/server.h"
#include "net/server_game.h"
#include "net/server_state.h"
#include "world/game_world.h"
#include "world/world_links.h"

namespace {

constexpr int kPlayers = 7;
constexpr double kFrameMs = 1000.0 / 30.0;

double g_benchNow = 100000.0;
double BenchNow() { return g_benchNow; }

// Counts what the server sends, by message id, and keeps nothing.
class CountingPeer : public RecordingPeer {
public:
    std::map<int, double> bytes;
    double second = 0;            // all players' bytes in the current game second
    std::vector<double> seconds;  // ... and in each one past
    bool Send(const void* data, uint32_t length, netlib::Priority, netlib::Reliability, int, netlib::PlayerId,
              bool broadcast) override {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        const int id = length > 5 && b[0] == TIMESTAMP_PREFIX ? b[5] : (length ? b[0] : -1);
        bytes[id] += double(length) * (broadcast ? kPlayers : 1);
        second += double(length) * (broadcast ? kPlayers : 1);
        return true;
    }
};

void StartSevenPlayerGame(CountingPeer* peer) {
    g_worldHost.now = BenchNow;
    InstallServerGame();
    g_server.m_peer = peer;
    ResetServerSlots();
    GameStateRecord& r = g_server.m_record;
    for (int slot = 0; slot < kPlayers; ++slot) {
        r.slotUsed[slot] = 1;
        std::snprintf(r.playerName[slot], SLOT_NAME_LENGTH, "Player%d", slot);
        r.gangColour[slot] = int8_t(slot);
        r.gangType[slot] = uint8_t(slot % 3);
        g_server.m_playerIds[slot] = netlib::PlayerId{0x0100007fu, uint16_t(5000 + slot)};
        // Each run is a new game: nothing was sent to the players yet.
        ServerClearSentCopiesOf(slot);
    }
    r.phase = PHASE_PLAYING;
    r.pointsTarget = 2000000000;
    g_server.m_mapIndex = 0;
    g_server.m_seed = 26;
    std::srand(26);
    ServerGameStarted();
    // Every row of the pool a living gangster of its gang at a street node.
    const int32_t nodes = g_city.humanNodes.count;
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        CActor& actor = g_world.m_actors[row];
        if (actor.m_bInUse) continue;
        const HumanNode& node = g_city.humanNodes.items[std::rand() % nodes];
        ResetActor(&actor);
        actor.m_bInUse = 1;
        actor.m_iGang = row / ACTORS_PER_GANG;
        actor.m_iKind = uint8_t(actor.m_iGang % 3);
        actor.m_iHealth = 100;
        actor.m_iPathState = -1;
        SetActorPosition(&actor, node.position[0], 1.2f, node.position[2]);
        UpdateActorTile(&actor);
    }
    // Each player looks at one of its gangsters.
    for (int slot = 0; slot < kPlayers; ++slot) {
        const CActor& actor = g_world.m_actors[slot * ACTORS_PER_GANG];
        g_server.m_slotCamera[slot][0] = -actor.m_vPosition[0];
        g_server.m_slotCamera[slot][2] = -actor.m_vPosition[2];
    }
}

void BM_ServerFrameSevenPlayersFullPool(benchmark::State& state) {
    // The world's path and order lines go to standard output, as on the server:
    // here to nowhere while the frames run.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    CountingPeer peer;
    StartSevenPlayerGame(&peer);
    int living = 0;
    for (auto _ : state) {
        g_benchNow += kFrameMs;
        UpdateServer();
        benchmark::DoNotOptimize(g_serverGame.frame);
        if (g_serverGame.frame % 30 == 0) {
            peer.seconds.push_back(peer.second);
            peer.second = 0;
        }
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(nowhere);
    for (const CActor& actor : g_world.m_actors) living += actor.m_bInUse && actor.m_iState != ACTOR_STATE_DEAD;
    const double seconds = double(state.iterations()) / 30.0;
    for (const auto& [id, bytes] : peer.bytes) {
        state.counters["B/s/player id " + std::to_string(id)] = bytes / seconds / kPlayers;
    }
    double all = 0;
    for (const auto& [id, bytes] : peer.bytes) all += bytes;
    state.counters["B/s/player"] = all / seconds / kPlayers;
    // The first second holds what a start sends once (every actor, vehicle and tile).
    if (!peer.seconds.empty()) {
        state.counters["B/player first second"] = peer.seconds.front() / kPlayers;
        state.counters["B/player busiest later second"] =
            *std::max_element(peer.seconds.begin() + 1, peer.seconds.end()) / kPlayers;
    }
    state.counters["actors_living"] = living;
    state.counters["actor_rows"] = WORLD_ACTOR_COUNT;
    g_serverGame.running = 0;
    g_server.m_peer = nullptr;
}

}  // namespace

// The first 300 frames (ten seconds of game) while the pool is nearly full, then
// 3,000 frames (a hundred seconds) in which the fights thin it out.
BENCHMARK(BM_ServerFrameSevenPlayersFullPool)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_ServerFrameSevenPlayersFullPool)->Unit(benchmark::kMicrosecond)->Iterations(3000);
