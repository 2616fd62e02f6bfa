// A hostile peer at scale: a raw peer of the network library sends a million
// messages, every id in turn, each random, truncated, oversized or a replay of a
// message it received, first at a dedicated server during a game (as a player
// that joined late), then at a client (as the server the client joined). Both
// keep running, each kind of refusal is logged a bounded number of times (not
// once a message), and the honest player's game goes on. Run in the sanitizer
// build, a read out of bounds ends the process and fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/hostile_peer.h"

namespace {

constexpr uint32_t kMessages = 1000000;

// A million messages: ids in turn; random content of a random length, truncated
// (one to eight bytes), oversized (2 to 8 KiB) or a replay with its id changed,
// in turn. Mostly unreliable (as a flood arrives), every 64th reliable. Paced in
// bursts so the sender's own queues stay bounded; `between` runs between bursts.
template <typename Between>
void Flood(netlib::Peer* peer, netlib::PlayerId target, std::vector<std::vector<uint8_t>>* replays, Between between) {
    std::mt19937 random(45);
    std::vector<uint8_t> data;
    for (uint32_t n = 0; n < kMessages; ++n) {
        const int id = int(n % 256);
        switch ((n / 256) % 4) {
            case 0:
                data.resize(1 + random() % 300);
                break;
            case 1:
                data.resize(1 + random() % 8);
                break;
            case 2:
                data.resize(2048 + random() % 6144);
                break;
            default:
                data = replays->empty() ? std::vector<uint8_t>(9) : (*replays)[n % replays->size()];
                break;
        }
        if ((n / 256) % 4 != 3)
            for (uint8_t& b : data) b = uint8_t(random());
        data[0] = uint8_t(id);
        const auto reliability = n % 64 == 0 ? netlib::Reliability::ReliableOrdered : netlib::Reliability::Unreliable;
        peer->Send(data.data(), uint32_t(data.size()), netlib::Priority::High, reliability, 0, target, false);
        if (n % 2000 == 1999) {
            TakeArrived(peer, -1, replays);
            between();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Lines of refused messages: every kind at most a few times, however many arrived.
void ExpectRefusalsBounded(const std::string& output) {
    std::istringstream in(output);
    std::map<std::string, int> lines;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("Refused message ");
        if (at != std::string::npos) ++lines[line.substr(at)];
    }
    EXPECT_GT(lines.size(), 10u);
    for (const auto& [line, count] : lines) EXPECT_LE(count, 1) << line;
    std::printf("%zu kinds of refusal logged\n", lines.size());
}

class OnlineHostileScaleTest : public HostilePeerFixture {
protected:
    std::vector<std::vector<uint8_t>> replays;
};

}  // namespace

TEST_F(OnlineHostileScaleTest, AMillionMessagesAtTheServerDuringAGame) {
    GameFolder serverFolder, alice;
    BackgroundRun server, a;
    ASSERT_TRUE(StartOnlineServer(&serverFolder, &server, port, "points_target 2000000000\n")) << server.Output();
    StartClient(&alice, &a, port, "Alice");
    ASSERT_TRUE(server.WaitFor("*Alice has connected*", 30)) << server.Output();
    a.Say("lobby ready");
    ASSERT_TRUE(server.WaitFor("Starting Game...", 30)) << server.Output();
    ASSERT_TRUE(a.WaitFor("Starting game...[MAP", 60)) << a.Output();

    ASSERT_TRUE(peer->Startup(1, 0, 0, 5));
    ASSERT_TRUE(peer->Connect("127.0.0.1", uint16_t(port)));
    netlib::Packet* accepted = WaitForId(peer, netlib::ID_CONNECTION_REQUEST_ACCEPTED, 20, &replays);
    ASSERT_NE(accepted, nullptr);
    const netlib::PlayerId serverId = accepted->playerId;
    peer->DeallocatePacket(accepted);
    ASSERT_TRUE(server.WaitFor("*Mallory has connected", 20)) << server.Output();
    // Some of the game's own messages to replay.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    TakeArrived(peer, -1, &replays);
    const auto started = std::chrono::steady_clock::now();
    int orders = 0;
    Flood(peer, serverId, &replays, [&] {
        // The honest player goes on playing meanwhile.
        if (++orders % 50 == 0) a.Say("gang_order 1 0 0 7");
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%u messages at the server in %.1f s\n", kMessages, seconds);

    server.Say("players");
    EXPECT_TRUE(server.WaitFor("Player List [", 60)) << server.Output();
    a.Say("say still playing");
    EXPECT_TRUE(server.WaitFor("(CHAT) <Alice> still playing", 60)) << server.Output();
    EXPECT_TRUE(a.WaitFor("(CHAT) <Alice> still playing", 60)) << a.Output();
    const int statusBefore = CountOf(a.Output(), "Received gang status packet");
    a.Say("gang_order 1 0 0 7");
    EXPECT_TRUE(server.WaitFor("Rush order received", 60)) << server.Output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_GT(CountOf(a.Output(), "Received gang status packet"), statusBefore) << "the game goes on";
    ExpectRefusalsBounded(server.Output());
    EXPECT_TRUE(server.Alive());

    server.Say("exit");
    EXPECT_EQ(server.Wait(60), 0) << server.Output();
    a.Say("exit");
    EXPECT_EQ(a.Wait(120), 0) << a.Output();
}

TEST_F(OnlineHostileScaleTest, AMillionMessagesAtAClientFromTheServerItJoined) {
    ASSERT_TRUE(peer->Startup(8, 8, uint16_t(port), 5));
    GameFolder carol;
    BackgroundRun c;
    StartClient(&carol, &c, port, "Carol");
    netlib::Packet* joined = WaitForId(peer, netlib::ID_NEW_INCOMING_CONNECTION, 30, &replays);
    ASSERT_NE(joined, nullptr) << c.Output();
    const netlib::PlayerId clientId = joined->playerId;
    peer->DeallocatePacket(joined);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    TakeArrived(peer, -1, &replays);
    const auto started = std::chrono::steady_clock::now();
    Flood(peer, clientId, &replays, [] {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%u messages at the client in %.1f s\n", kMessages, seconds);

    c.Say("lobby");
    EXPECT_TRUE(c.WaitFor("lobby: search | join <row>", 60)) << c.Output();
    ExpectRefusalsBounded(c.Output());
    EXPECT_TRUE(c.Alive());
    c.Say("exit");
    EXPECT_EQ(c.Wait(120), 0) << c.Output();
}
