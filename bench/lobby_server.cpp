// The game server with seven players in its lobby, over loopback: the server's
// CPU time per frame and per lobby message (each player's lobby message, 50,
// every frame, changing its symbol and vote so the server has work to tell
// everyone, read by the server's dispatch), and, in real time at the client's 30 frames a second in a settled
// lobby, the bytes each player sends and receives there (lobby messages out;
// the players' table in).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "net/protocol_messages.h"
#include "net/server.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/peer.h"

namespace {

constexpr int kPlayers = 7;
constexpr double kClientFrameMs = 1000.0 / 30.0;

int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = -1;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

// A server with seven joined players (raw peers of the network library that
// send what the game's client sends in the lobby).
class Lobby {
public:
    bool Open() {
        ServerSettings settings;
        DefaultServerSettings(&settings);
        settings.port = FreeUdpPort();
        if (settings.port <= 0 || !StartServer(settings)) return false;
        for (int i = 0; i < kPlayers; ++i) {
            m_players.emplace_back(netlib::CreatePeer());
            netlib::Peer* p = m_players.back().get();
            char data[17] = {};
            std::snprintf(data + 1, 15, "Player%d", i);
            p->SetStaticData(data, sizeof(data));
            if (!p->Startup(1, 0, 0, 0) || !p->Connect("127.0.0.1", uint16_t(settings.port))) return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_server.m_playerCount < kPlayers && std::chrono::steady_clock::now() < end) {
            ServerFrame();
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return g_server.m_playerCount == kPlayers;
    }
    ~Lobby() {
        for (auto& p : m_players) p->Shutdown(100);
        StopServer("The benchmark ends.");
    }

    // Every player's lobby message of this frame, the same choices each time.
    void SendLobbyMessages() {
        for (auto& p : m_players) {
            ClientLobbyPacket m{};
            m.id = ID_CLIENT_LOBBY;
            m.requestedColour = GANG_COLOUR_NONE;
            SendToServer(p.get(), &m, sizeof(m));
        }
    }
    // What the server sent the players.
    void Drain() {
        for (auto& p : m_players)
            while (netlib::Packet* packet = p->Receive()) p->DeallocatePacket(packet);
    }
    netlib::WireTotals Totals() const {
        netlib::WireTotals all{};
        for (const auto& p : m_players) {
            const netlib::WireTotals t = p->GetWireTotals();
            all.bytesSent += t.bytesSent;
            all.bytesReceived += t.bytesReceived;
        }
        return all;
    }

private:
    std::vector<std::unique_ptr<netlib::Peer>> m_players;
};

bool OpenOrSkip(Lobby* lobby, benchmark::State& state) {
    if (lobby->Open()) return true;
    state.SkipWithError("the lobby did not fill");
    return false;
}

// The seven players' lobby messages handed to the server's dispatch as its
// frame reads them, with a new symbol and vote each round.
void HandleSevenLobbyMessages(int round) {
    ClientLobbyPacket m{};
    m.id = ID_CLIENT_LOBBY;
    m.gangSymbol = uint8_t(round % 20);
    m.vote = uint8_t(round % 4);
    m.requestedColour = GANG_COLOUR_NONE;
    for (int slot = 0; slot < kPlayers; ++slot)
        ServerHandleMessage(reinterpret_cast<const uint8_t*>(&m), sizeof(m), g_server.m_playerIds[slot]);
}

// One server frame of the lobby: seven lobby messages read, then the frame
// (the network's own messages, the table, the start check, the byte window).
void BM_LobbyServerFrame(benchmark::State& state) {
    Lobby lobby;
    if (!OpenOrSkip(&lobby, state)) return;
    int round = 0;
    for (auto _ : state) {
        HandleSevenLobbyMessages(++round);
        ServerFrame();
        state.PauseTiming();
        lobby.Drain();
        state.ResumeTiming();
    }
    state.counters["lobby_messages_per_frame"] = kPlayers;
}

// The server's reading of one lobby message (the notifications it sends included).
void BM_LobbyMessage(benchmark::State& state) {
    Lobby lobby;
    if (!OpenOrSkip(&lobby, state)) return;
    int round = 0;
    for (auto _ : state) {
        HandleSevenLobbyMessages(++round);
        state.PauseTiming();
        if (round % 64 == 0) lobby.Drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
    state.counters["us_per_lobby_message"] = benchmark::Counter(
        double(state.iterations() * kPlayers), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LobbyTrafficPerPlayer(benchmark::State& state) {
    Lobby lobby;
    if (!OpenOrSkip(&lobby, state)) return;
    const netlib::WireTotals before = lobby.Totals();
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (auto _ : state) {
        lobby.SendLobbyMessages();
        ServerFrame();
        lobby.Drain();
        next += std::chrono::microseconds(int64_t(kClientFrameMs * 1000.0));
        std::this_thread::sleep_until(next);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const netlib::WireTotals after = lobby.Totals();
    state.counters["bytes_sent_per_s_per_player"] = double(after.bytesSent - before.bytesSent) / seconds / kPlayers;
    state.counters["bytes_received_per_s_per_player"] =
        double(after.bytesReceived - before.bytesReceived) / seconds / kPlayers;
}

}  // namespace

BENCHMARK(BM_LobbyServerFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LobbyMessage)->Iterations(3000)->Unit(benchmark::kMicrosecond);
// Three seconds of a settled lobby at the client's frame rate.
BENCHMARK(BM_LobbyTrafficPerPlayer)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);
