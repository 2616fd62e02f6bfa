// Peers talking over loopback (127.0.0.1 only). Servers bind port 0 so that
// test processes running side by side never share a port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "peer_wait.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/peer.h"

using namespace netlib;

namespace {

using PeerPtr = std::unique_ptr<Peer>;

// Allows two more connections in all than may come in from outside. Callers ask GetLocalPort for
// the port, since the system picks it. The helpers use EXPECT because the fatal ASSERT macros work
// only in functions that return void.
PeerPtr StartServer(int maxIncoming, const std::vector<uint8_t>& staticData) {
    PeerPtr server(CreatePeer());
    EXPECT_TRUE(server->Startup(maxIncoming + 2, maxIncoming, 0, 1));
    server->SetStaticData(staticData.data(), static_cast<uint32_t>(staticData.size()));
    return server;
}

// Returns once both ends have reported the connection. Waiting on the server as well matters: its
// notice is taken off the queue here, and the server can already look the client up when the test
// goes on.
PeerPtr ConnectClient(Peer* server, const std::vector<uint8_t>& staticData) {
    PeerPtr client(CreatePeer());
    EXPECT_TRUE(client->Startup(1, 0, 0, 1));
    client->SetStaticData(staticData.data(), static_cast<uint32_t>(staticData.size()));
    EXPECT_TRUE(client->Connect("127.0.0.1", server->GetLocalPort()));
    EXPECT_TRUE(WaitFor(client.get(), ID_CONNECTION_REQUEST_ACCEPTED));
    EXPECT_TRUE(WaitFor(server, ID_NEW_INCOMING_CONNECTION));
    return client;
}

// The bytes run 3, 10, 17 and so on, repeating only after 256, so pieces joined in the wrong order
// or place show up in a comparison. The first byte is replaced by the message id, so the size must
// be at least 1.
std::vector<uint8_t> Pattern(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    bytes[0] = first;
    return bytes;
}

}  // namespace

TEST(Peer, StaticDataOfBothSidesArrivesBeforeTheConnectionIsReported) {
    std::vector<uint8_t> serverData = Pattern(160, 'W');
    // 17 bytes: a leading zero, the 11 characters of the name and five zeros behind them.
    std::vector<uint8_t> clientData(17, 0);
    std::memcpy(clientData.data() + 1, "Player Name", 11);
    PeerPtr server = StartServer(7, serverData);
    PeerPtr client(CreatePeer());
    ASSERT_TRUE(client->Startup(1, 0, 0, 1));
    // Set before Connect, because the data has to reach the server ahead of its notice of the new
    // connection.
    client->SetStaticData(clientData.data(), 17);
    EXPECT_FALSE(client->IsConnected());
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetLocalPort()));

    std::vector<Received> before;
    Received accepted;
    ASSERT_TRUE(WaitFor(client.get(), ID_CONNECTION_REQUEST_ACCEPTED, &accepted, &before));
    // The list holds what came before the awaited message. Exactly one packet may be there, the
    // other side's static data.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].data[0], ID_RECEIVED_STATIC_DATA);
    EXPECT_EQ(std::vector<uint8_t>(before[0].data.begin() + 1, before[0].data.end()), serverData);
    EXPECT_EQ(accepted.from.port, server->GetLocalPort());
    EXPECT_TRUE(client->IsConnected());

    before.clear();
    Received incoming;
    ASSERT_TRUE(WaitFor(server.get(), ID_NEW_INCOMING_CONNECTION, &incoming, &before));
    ASSERT_EQ(before.size(), 1u);
    // One id byte and the 17 bytes of data.
    EXPECT_EQ(before[0].data.size(), 18u);
    EXPECT_EQ(std::vector<uint8_t>(before[0].data.begin() + 1, before[0].data.end()), clientData);
    // Sixteen bytes hold the longest dotted address, 15 characters and the terminator.
    char dotted[16];
    AddressToDotted(incoming.from.binaryAddress, dotted);
    EXPECT_STREQ(dotted, "127.0.0.1");
    EXPECT_EQ(incoming.from.port, client->GetLocalPort());

    uint8_t stored[64];
    // The result is the stored length, here 17 although the buffer has room for 64. For an id that
    // is not connected it is -1, as the last check shows.
    ASSERT_EQ(server->GetRemoteStaticData(incoming.from, stored, sizeof(stored)), 17);
    EXPECT_EQ(std::memcmp(stored, clientData.data(), 17), 0);
    EXPECT_EQ(server->GetIndexFromPlayerId(incoming.from), incoming.index);
    EXPECT_EQ(server->GetPlayerIdFromIndex(incoming.index), incoming.from);
    EXPECT_EQ(server->GetConnectionCount(), 1);
    EXPECT_EQ(server->GetRemoteStaticData(UNASSIGNED_PLAYER_ID, stored, sizeof(stored)), -1);
}

TEST(Peer, MessagesLargerThanOneDatagramArriveWhole) {
    PeerPtr server = StartServer(7, {});
    PeerPtr client = ConnectClient(server.get(), {});
    // The only client sits at index 0.
    PlayerId toClient = server->GetPlayerIdFromIndex(0);
    ASSERT_NE(toClient, UNASSIGNED_PLAYER_ID);
    const std::vector<uint8_t> state = Pattern(2111, 49);
    const std::vector<uint8_t> huge = Pattern(40000, 60);
    ASSERT_TRUE(
        server->Send(state.data(), 2111, Priority::Medium, Reliability::UnreliableSequenced, 0, toClient, false));
    ASSERT_TRUE(server->Send(huge.data(), 40000, Priority::High, Reliability::ReliableOrdered, 0, toClient, false));
    // The high-priority one may overtake the other: they travel on different channels.
    std::vector<Received> seen;
    Received got;
    ASSERT_TRUE(WaitFor(client.get(), 49, &got, &seen));
    EXPECT_EQ(got.data, state);
    // Either order is allowed. If the large message came first, the wait above has already taken
    // it off the queue into seen, and waiting for it again would run into the time limit.
    if (seen.empty()) {
        ASSERT_TRUE(WaitFor(client.get(), 60, &got));
    } else {
        ASSERT_EQ(seen.size(), 1u);
        got = seen[0];
    }
    EXPECT_EQ(got.data, huge);
}

TEST(Peer, ReliableOrderingHoldsPerChannelUnderABurst) {
    PeerPtr server = StartServer(7, {});
    PeerPtr client = ConnectClient(server.get(), {});
    // One number sequence runs on each of three channels, the middle one sequenced and the others
    // ordered. The receiver keeps a separate expected number for each.
    const int channels[3] = {0, 11, 13};
    const Reliability kinds[3] = {Reliability::ReliableOrdered, Reliability::ReliableSequenced,
                                  Reliability::ReliableOrdered};
    const int perChannel = 400;
    for (int i = 0; i < perChannel; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The id, 100 plus the channel's place in the table, tells the receiver which sequence
            // the number belongs to. Four bytes of number follow and the last four stay zero.
            uint8_t message[9] = {static_cast<uint8_t>(100 + c)};
            uint32_t sequence = static_cast<uint32_t>(i);
            std::memcpy(message + 1, &sequence, 4);
            Priority priority = (i % 2) ? Priority::High : Priority::Low;  // priorities reorder across channels only
            // A client has just the server to talk to, so sending to everyone with nobody left out
            // reaches it without looking up its id.
            ASSERT_TRUE(
                client->Send(message, sizeof(message), priority, kinds[c], channels[c], UNASSIGNED_PLAYER_ID, true));
        }
    }
    int next[3] = {0, 0, 0};
    // The limit turns a lost message into a failed count below instead of an endless loop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((next[0] < perChannel || next[1] < perChannel || next[2] < perChannel) &&
           std::chrono::steady_clock::now() < deadline) {
        Packet* packet = server->Receive();
        if (!packet) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        int c = packet->data[0] - 100;
        ASSERT_TRUE(c >= 0 && c < 3) << int(packet->data[0]);
        uint32_t sequence = 0;
        // The number is copied out before the packet is given back, because its data goes with it.
        // It starts at offset 1, so it is copied and not read through an integer pointer.
        std::memcpy(&sequence, packet->data + 1, 4);
        server->DeallocatePacket(packet);
        // An exact match rules out a gap, a repeat and a swap at once, on the sequenced channel
        // too.
        ASSERT_EQ(sequence, static_cast<uint32_t>(next[c])) << "channel " << channels[c];
        ++next[c];
    }
    EXPECT_EQ(next[0], perChannel);
    EXPECT_EQ(next[1], perChannel);
    EXPECT_EQ(next[2], perChannel);
    Statistics stats{};
    ASSERT_TRUE(client->GetStatistics(client->GetPlayerIdFromIndex(0), &stats));
    // 1200 messages of 9 bytes make 10800. The figures count what was handed to Send, without
    // headers or repeats.
    EXPECT_EQ(stats.messagesSent, 3u * perChannel);
    EXPECT_EQ(stats.userBytesSent, 9u * 3u * perChannel);
}

TEST(Peer, SendsGoToOneToAllOrToAllButOne) {
    PeerPtr server = StartServer(7, {});
    PeerPtr a = ConnectClient(server.get(), {});
    PeerPtr b = ConnectClient(server.get(), {});
    PeerPtr c = ConnectClient(server.get(), {});
    ASSERT_EQ(server->GetConnectionCount(), 3);
    PlayerId idA{};
    // The connections share one address, so the port is what identifies a client. The server's
    // place for it is not assumed but searched for.
    for (int i = 0; i < 16; ++i) {
        PlayerId id = server->GetPlayerIdFromIndex(i);
        if (id != UNASSIGNED_PLAYER_ID && id.port == a->GetLocalPort()) idA = id;
    }
    ASSERT_EQ(idA.port, a->GetLocalPort());
    // With the last argument true, the id names the one to leave out, and the unassigned id leaves
    // out nobody. With false it names the only receiver. So 70 goes to b and c, 71 to all three
    // and 72 to a alone.
    const uint8_t others[2] = {70, 1}, all[2] = {71, 2}, one[2] = {72, 3};
    ASSERT_TRUE(server->Send(others, 2, Priority::High, Reliability::ReliableOrdered, 0, idA, true));
    ASSERT_TRUE(server->Send(all, 2, Priority::High, Reliability::ReliableOrdered, 0, UNASSIGNED_PLAYER_ID, true));
    ASSERT_TRUE(server->Send(one, 2, Priority::High, Reliability::ReliableOrdered, 0, idA, false));
    std::vector<Received> seenA;
    // The three messages share one ordered channel, so once 72 is here, anything sent to this
    // client earlier has arrived as well, and a stray 70 would be in the list.
    ASSERT_TRUE(WaitFor(a.get(), 72, nullptr, &seenA));
    ASSERT_EQ(seenA.size(), 1u);  // "all" but not "others"
    EXPECT_EQ(seenA[0].data[0], 71);
    for (Peer* peer : {b.get(), c.get()}) {
        std::vector<Received> seen;
        ASSERT_TRUE(WaitFor(peer, 71, nullptr, &seen));
        // On these clients 70 must come in ahead of 71, in the order of sending.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].data[0], 70);
    }
}

TEST(Peer, AFullServerRefusesWithNoFreeConnections) {
    // Startup gets room for three connections but only one incoming, so it is the incoming limit
    // that turns the second client away.
    PeerPtr server = StartServer(1, {});
    PeerPtr first = ConnectClient(server.get(), {});
    PeerPtr second(CreatePeer());
    ASSERT_TRUE(second->Startup(1, 0, 0, 1));
    ASSERT_TRUE(second->Connect("127.0.0.1", server->GetLocalPort()));
    EXPECT_TRUE(WaitFor(second.get(), ID_NO_FREE_INCOMING_CONNECTIONS));
    EXPECT_FALSE(second->IsConnected());
    EXPECT_EQ(server->GetConnectionCount(), 1);
}

TEST(Peer, ClosingEndsConnectionsWithTheRightNotice) {
    PeerPtr server = StartServer(7, {});
    // Shortens the wait for the vanished client further down, which the server can notice only by
    // its silence.
    server->SetTimeoutTime(2000);
    PeerPtr graceful = ConnectClient(server.get(), {});
    graceful->Disconnect(300);
    // The closing side counts as disconnected as soon as the call returns, without waiting for an
    // answer.
    EXPECT_FALSE(graceful->IsConnected());
    EXPECT_TRUE(WaitFor(server.get(), ID_DISCONNECTION_NOTIFICATION));
    EXPECT_EQ(graceful->Receive(), nullptr);  // no notice for the side that closed

    // The same client peer can connect again after a disconnect.
    ASSERT_TRUE(graceful->Connect("127.0.0.1", server->GetLocalPort()));
    EXPECT_TRUE(WaitFor(graceful.get(), ID_CONNECTION_REQUEST_ACCEPTED));
    EXPECT_TRUE(WaitFor(server.get(), ID_NEW_INCOMING_CONNECTION));

    // A peer that vanishes without a word is reported lost.
    PeerPtr vanishing = ConnectClient(server.get(), {});
    // Destroying the peer without Disconnect sends no farewell, so the server reports a lost
    // connection and not a disconnection.
    vanishing.reset();
    Received lost;
    ASSERT_TRUE(WaitFor(server.get(), ID_CONNECTION_LOST, &lost));
    // The one left is the first client, which had connected again.
    EXPECT_EQ(server->GetConnectionCount(), 1);

    // And the client learns when the server goes away.
    graceful->SetTimeoutTime(2000);
    server.reset();
    EXPECT_TRUE(WaitFor(graceful.get(), ID_CONNECTION_LOST));
    EXPECT_FALSE(graceful->IsConnected());
}

TEST(Peer, ConnectingToNobodyFailsAndBadRequestsAreRefused) {
    PeerPtr client(CreatePeer());
    EXPECT_FALSE(client->Connect("127.0.0.1", 9));  // not started
    ASSERT_TRUE(client->Startup(1, 0, 0, 1));
    // Keeps the attempt that nobody answers, at the end of this test, from taking long to fail.
    client->SetTimeoutTime(500);
    EXPECT_FALSE(client->Connect("", 5123));
    EXPECT_FALSE(client->Connect(nullptr, 5123));
    EXPECT_FALSE(client->Connect("255.255.255.255", 5123));
    const uint8_t byte = 50;
    EXPECT_FALSE(client->Send(&byte, 1, Priority::High, Reliability::ReliableOrdered, kChannelCount,
                              UNASSIGNED_PLAYER_ID, true));
    EXPECT_FALSE(client->Send(&byte, 0, Priority::High, Reliability::ReliableOrdered, 0, UNASSIGNED_PLAYER_ID, true));

    // Port 0 of a fresh socket that never answers.
    PeerPtr silent(CreatePeer());
    ASSERT_TRUE(silent->Startup(1, 0, 0, 1));
    // The port has to be read before the peer is destroyed. It was free a moment ago and now has
    // nobody behind it.
    uint16_t port = silent->GetLocalPort();
    silent.reset();
    // Connect only starts the attempt, so it returns true even here. The failure arrives later as
    // a message.
    ASSERT_TRUE(client->Connect("127.0.0.1", port));
    EXPECT_FALSE(client->Connect("127.0.0.1", port));  // its only slot is taken
    EXPECT_TRUE(WaitFor(client.get(), ID_CONNECTION_ATTEMPT_FAILED));
}

TEST(Peer, UnconnectedPingsAreAnsweredOnlyByPeersThatAcceptConnections) {
    PeerPtr server = StartServer(1, {});
    PeerPtr client(CreatePeer());
    ASSERT_TRUE(client->Startup(1, 0, 0, 1));
    PeerPtr asker(CreatePeer());
    ASSERT_TRUE(asker->Startup(1, 0, 0, 1));

    // The last argument asks for an answer only from peers that accept connections.
    ASSERT_TRUE(asker->Ping("127.0.0.1", client->GetLocalPort(), true));  // a client accepts nobody: no answer
    ASSERT_TRUE(asker->Ping("127.0.0.1", server->GetLocalPort(), true));
    Received pong;
    ASSERT_TRUE(WaitFor(asker.get(), ID_PONG, &pong));
    // One id byte and four bytes with the elapsed time.
    ASSERT_EQ(pong.data.size(), 5u);
    EXPECT_EQ(pong.from.port, server->GetLocalPort());
    // The answer comes from a peer without a connection, so there is no index to give.
    EXPECT_EQ(pong.index, -1);
    uint32_t elapsed = 0;
    std::memcpy(&elapsed, pong.data.data() + 1, 4);
    EXPECT_LT(elapsed, 10000u);

    ASSERT_TRUE(asker->Ping("127.0.0.1", client->GetLocalPort(), false));  // anyone answers a plain ping
    ASSERT_TRUE(WaitFor(asker.get(), ID_PONG, &pong));
    // The port tells whose answer this is, as both peers live at the same address.
    EXPECT_EQ(pong.from.port, client->GetLocalPort());

    // A full server no longer counts as accepting.
    PeerPtr member = ConnectClient(server.get(), {});
    ASSERT_TRUE(asker->Ping("127.0.0.1", server->GetLocalPort(), true));
    ASSERT_TRUE(asker->Ping("127.0.0.1", server->GetLocalPort(), false));
    ASSERT_TRUE(WaitFor(asker.get(), ID_PONG, &pong));
    ASSERT_TRUE(asker->Ping("127.0.0.1", server->GetLocalPort(), false));
    std::vector<Received> seen;
    ASSERT_TRUE(WaitFor(asker.get(), ID_PONG, &pong, &seen));
    EXPECT_TRUE(seen.empty());  // had the full server answered the first ping, a pong would be left over here
}

TEST(Peer, GarbageDatagramsDoNotHurtAConnection) {
    PeerPtr server = StartServer(7, {});
    PeerPtr client = ConnectClient(server.get(), {});
    // A plain socket is used because a Peer would wrap the bytes in its own format.
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->GetLocalPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The list runs from an empty datagram to one of 1400 bytes, with both magics in a broken
    // form, so the size checks and the parsing behind them are both reached.
    const std::vector<std::vector<uint8_t>> junk = {
        {},
        {0x00},
        {'B', 'X', 'N', 'P', 'I', 'N'},                       // ping magic, cut short
        {'B', 'X', 'N', 'P', 'O', 'N', 1, 2, 3, 4, 5, 6, 7},  // pong magic, wrong length
        Pattern(4, 0xFF),
        Pattern(1400, 0x80),
        std::vector<uint8_t>(12, 0),
    };
    // 7 datagrams in 20 rounds make 140, sent from a port that belongs to no connected client.
    for (int round = 0; round < 20; ++round) {
        for (const std::vector<uint8_t>& datagram : junk) {
            sendto(sock, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        }
    }
    close(sock);
    const uint8_t hello[3] = {48, 'h', 0};
    ASSERT_TRUE(client->Send(hello, 3, Priority::High, Reliability::ReliableOrdered, 0, UNASSIGNED_PLAYER_ID, true));
    std::vector<Received> seen;
    Received got;
    ASSERT_TRUE(WaitFor(server.get(), 48, &got, &seen));
    // None of the junk may surface as a message ahead of the real one, which still arrives whole.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(got.data.size(), 3u);
    // A known connection gives zero or more, and zero is a fair result over loopback. An unknown
    // id gives -1.
    EXPECT_GE(server->GetLastPing(got.from), 0);
    EXPECT_GE(server->GetAveragePing(got.from), 0);
    EXPECT_EQ(server->GetLastPing(UNASSIGNED_PLAYER_ID), -1);
    // The total counts bytes on the wire, so it must exceed the 3 bytes of the message itself.
    EXPECT_GT(client->GetWireTotals().bytesSent, 3u);
}
