// A hostile peer of the network library that speaks no protocol: it sends every
// message id, empty, short, truncated, exact-sized with random bytes and
// oversized, at a dedicated server (as a joined player) and at a client (as
// the server the client joined). Both keep running, each kind of refusal is
// logged once, and an honest player beside it keeps chatting. Run in the
// sanitizer build, a read out of bounds ends the process and fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/hostile_peer.h"

namespace {

// Lengths around every layout's size (1 to 2107 bytes) and far beyond.
constexpr uint32_t kLengths[] = {1,  2,   3,   5,   7,   8,   9,   17,   24,   25,   35,
                                 48, 100, 129, 130, 193, 194, 200, 2106, 2107, 2108, 4000};

// Every id with every length, random bytes after the id, then random ids and lengths.
void SendEverything(netlib::Peer* peer, netlib::PlayerId target) {
    std::mt19937 random(20261218);
    std::vector<uint8_t> data;
    auto send = [&](int id, uint32_t length) {
        data.resize(length);
        for (uint8_t& b : data) b = uint8_t(random());
        data[0] = uint8_t(id);
        peer->Send(data.data(), length, netlib::Priority::High, netlib::Reliability::ReliableOrdered, 0, target, false);
    };
    for (int id = 0; id < 256; ++id) {
        for (uint32_t length : kLengths) send(id, length);
        // Paced, so the receiver's queue and the library's windows stay small.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 2000; ++i) send(int(random() % 256), 1 + random() % 2200);
}

// The log lines of refused messages; each appears once, and there are some.
void ExpectEachRefusalOnce(const std::string& output) {
    std::istringstream in(output);
    std::map<std::string, int> lines;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("Refused message ");
        if (at != std::string::npos) ++lines[line.substr(at)];
    }
    EXPECT_GT(lines.size(), 10u) << output;
    for (const auto& [line, count] : lines) EXPECT_EQ(count, 1) << line;
}

class OnlineHostilePeerTest : public HostilePeerFixture {};

}  // namespace

TEST_F(OnlineHostilePeerTest, TheServerRefusesEverythingOnceAndKeepsItsHonestPlayer) {
    GameFolder serverFolder, alice;
    BackgroundRun server, a;
    ASSERT_TRUE(StartOnlineServer(&serverFolder, &server, port, "")) << server.Output();
    StartClient(&alice, &a, port, "Alice");
    ASSERT_TRUE(server.WaitFor("*Alice has connected*", 30)) << server.Output();

    ASSERT_TRUE(peer->Startup(1, 0, 0, 5));
    ASSERT_TRUE(peer->Connect("127.0.0.1", uint16_t(port)));
    netlib::Packet* accepted = WaitForId(peer, netlib::ID_CONNECTION_REQUEST_ACCEPTED, 20);
    ASSERT_NE(accepted, nullptr);
    const netlib::PlayerId serverId = accepted->playerId;
    peer->DeallocatePacket(accepted);
    ASSERT_TRUE(server.WaitFor("*Mallory has connected*", 20)) << server.Output();
    SendEverything(peer, serverId);
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // The server still answers its console and relays the honest player's chat.
    server.Say("players");
    EXPECT_TRUE(server.WaitFor("Player List [", 30)) << server.Output();
    a.Say("say still here");
    EXPECT_TRUE(server.WaitFor("(CHAT) <Alice> still here", 30)) << server.Output();
    EXPECT_TRUE(a.WaitFor("(CHAT) <Alice> still here", 30)) << a.Output();
    ExpectEachRefusalOnce(server.Output());

    server.Kill(SIGTERM);
    EXPECT_EQ(server.Wait(30), 0) << server.Output();
    a.Say("exit");
    EXPECT_EQ(a.Wait(60), 0) << a.Output();
}

TEST_F(OnlineHostilePeerTest, TheClientRefusesEverythingOnceFromTheServerItJoined) {
    // The test's peer is the "server": it answers the LAN search and takes the join.
    ASSERT_TRUE(peer->Startup(8, 8, uint16_t(port), 5));
    GameFolder carol;
    BackgroundRun c;
    StartClient(&carol, &c, port, "Carol");
    netlib::Packet* joined = WaitForId(peer, netlib::ID_NEW_INCOMING_CONNECTION, 30);
    ASSERT_NE(joined, nullptr) << c.Output();
    const netlib::PlayerId clientId = joined->playerId;
    peer->DeallocatePacket(joined);
    SendEverything(peer, clientId);
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // The client still runs its console, then stops cleanly.
    c.Say("lobby");
    EXPECT_TRUE(c.WaitFor("lobby: search | join <row>", 30)) << c.Output();
    ExpectEachRefusalOnce(c.Output());
    c.Say("exit");
    EXPECT_EQ(c.Wait(60), 0) << c.Output();
}
