// The clients' state message (53, sent every 140 ms in a game) from seven
// clients to one server over loopback: messages per second through the whole
// path (send queue, service threads, UDP, receive queue) and the bytes each
// message costs on the wire.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "net/protocol_messages.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/peer.h"

namespace {

constexpr int kClients = 7;

// Polls for up to ten seconds and returns false on timeout. Packets queued ahead of the match are
// thrown away, while those behind it stay for the next call, so waits must follow the order in
// which messages arrive.
bool WaitForId(netlib::Peer* peer, uint8_t id) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        while (netlib::Packet* packet = peer->Receive()) {
            // The comparison is kept in a local because the packet is given back before the result
            // is used.
            bool match = packet->data[0] == id;
            peer->DeallocatePacket(packet);
            if (match) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void BM_StateMessagesFromSevenClients(benchmark::State& state) {
    std::unique_ptr<netlib::Peer> server(netlib::CreatePeer());
    if (!server->Startup(kClients + 8, kClients, 0, 1)) {
        state.SkipWithError("server did not start");
        return;
    }
    std::vector<std::unique_ptr<netlib::Peer>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(netlib::CreatePeer());
        netlib::Peer* client = clients.back().get();
        // Each client is confirmed on both ends before the next one starts, so the server's
        // notification found here belongs to this client. The port comes from the server, which
        // must therefore have started first.
        if (!client->Startup(1, 0, 0, 0) || !client->Connect("127.0.0.1", server->GetLocalPort()) ||
            !WaitForId(client, netlib::ID_CONNECTION_REQUEST_ACCEPTED) ||
            !WaitForId(server.get(), netlib::ID_NEW_INCOMING_CONNECTION)) {
            state.SkipWithError("a client did not connect");
            return;
        }
    }
    // Taken after all the connections are made, so the bytes spent on connecting stay out of the
    // cost per message.
    uint64_t wireBefore = 0;
    for (auto& client : clients) wireBefore += client->GetWireTotals().bytesSent;

    ClientGamePacket message{};
    message.camera[0] = 100.0f;
    int64_t delivered = 0;
    for (auto _ : state) {
        for (auto& client : clients) {
            StampMessage(&message);
            SendToServer(client.get(), &message, sizeof(message));
        }
        // A round ends only when all seven messages have arrived, so the next is not sent into a
        // growing backlog. The deadline keeps a lost message from hanging the benchmark.
        int received = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (received < kClients && std::chrono::steady_clock::now() < deadline) {
            netlib::Packet* packet = server->Receive();
            // Yields instead of sleeping as WaitForId does, since a millisecond's sleep would be
            // counted in the round's time.
            if (!packet) {
                std::this_thread::yield();
                continue;
            }
            // Other packets are released without being counted.
            received += GetPacketIdentifier(packet) == ID_CLIENT_GAME ? 1 : 0;
            server->DeallocatePacket(packet);
        }
        if (received < kClients) {
            state.SkipWithError("state messages did not arrive");
            break;
        }
        delivered += received;
    }
    uint64_t wireAfter = 0;
    for (auto& client : clients) wireAfter += client->GetWireTotals().bytesSent;
    state.SetItemsProcessed(delivered);
    state.SetBytesProcessed(delivered * static_cast<int64_t>(sizeof(message)));
    // Everything the clients sent since the baseline, divided by the messages that arrived: 2000
    // full rounds give 14000. The check avoids dividing by zero when the first round fails.
    state.counters["wire_bytes_per_message"] =
        delivered ? static_cast<double>(wireAfter - wireBefore) / static_cast<double>(delivered) : 0.0;
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    // The wire totals are read before this point, so shutdown traffic is not in them.
    for (auto& client : clients) client->Shutdown(100);
    server->Shutdown(100);
}

}  // namespace

// A bounded number of rounds of seven messages each.
BENCHMARK(BM_StateMessagesFromSevenClients)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
