// The tests' lossy link between a client and a server on loopback: every
// datagram of a clean link arrives once and in order; a lossy one drops,
// duplicates, delays and reorders at about its rates; the same seed repeats the
// same fates; the server's answers reach the client from the relay's port.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "support/lossy_relay.h"

namespace {

// A loopback UDP socket on a free port.
struct Socket {
    Socket() {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(a);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~Socket() { close(fd); }
    void SendTo(int to, uint32_t value) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(to));
        sendto(fd, &value, sizeof(value), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    // What arrives until nothing has for `quietMs` once `sending` is false (when
    // given), with the sender's port of the last datagram.
    std::vector<uint32_t> Drain(int quietMs, int* fromPort = nullptr,
                                const std::atomic<bool>* sending = nullptr) const {
        std::vector<uint32_t> got;
        pollfd p{fd, POLLIN, 0};
        int quiet = 0;
        while (quiet < quietMs) {
            if (poll(&p, 1, 50) <= 0) {
                if (!sending || !*sending) quiet += 50;
                continue;
            }
            quiet = 0;
            uint32_t value = 0;
            sockaddr_in from{};
            socklen_t size = sizeof(from);
            if (recvfrom(fd, &value, sizeof(value), 0, reinterpret_cast<sockaddr*>(&from), &size) == sizeof(value))
                got.push_back(value);
            if (fromPort) *fromPort = ntohs(from.sin_port);
        }
        return got;
    }
    int fd = -1;
    int port = 0;
};

// Sends 0 .. count-1 from the client through a relay of those settings; what the server received.
// The server reads while the client sends, so no socket buffer overflows.
std::vector<uint32_t> Through(const LossyLinkSettings& settings, uint32_t count, LossyLinkCounts* counts) {
    Socket client, server;
    LossyRelay relay;
    EXPECT_TRUE(relay.Start(server.port, settings));
    std::vector<uint32_t> got;
    std::atomic<bool> sending{true};
    std::thread reader([&] { got = server.Drain(1000, nullptr, &sending); });
    for (uint32_t i = 0; i < count; ++i) {
        client.SendTo(relay.Port(), i);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sending = false;
    reader.join();
    *counts = relay.Counts();
    return got;
}

}  // namespace

TEST(LossyRelay, ACleanLinkCarriesEveryDatagramOnceInOrderAndAnswersComeBackFromTheRelay) {
    LossyLinkCounts counts;
    const std::vector<uint32_t> got = Through(LossyLinkSettings{}, 500, &counts);
    ASSERT_EQ(got.size(), 500u);
    for (uint32_t i = 0; i < 500; ++i) EXPECT_EQ(got[i], i);
    EXPECT_EQ(counts.dropped + counts.duplicated + counts.heldBack, 0u);

    Socket client, server;
    LossyRelay relay;
    ASSERT_TRUE(relay.Start(server.port, LossyLinkSettings{}));
    // The server answers the address it saw; the client hears it from the relay's port.
    sockaddr_in seen{};
    socklen_t size = sizeof(seen);
    uint32_t value = 7;
    client.SendTo(relay.Port(), value);
    ASSERT_EQ(recvfrom(server.fd, &value, sizeof(value), 0, reinterpret_cast<sockaddr*>(&seen), &size),
              ssize_t(sizeof(value)));
    EXPECT_NE(ntohs(seen.sin_port), client.port) << "the server sees the relay's socket, not the client";
    server.SendTo(ntohs(seen.sin_port), 4242);
    int from = 0;
    EXPECT_EQ(client.Drain(200, &from), std::vector<uint32_t>{4242});
    EXPECT_EQ(from, relay.Port());
}

TEST(LossyRelay, ALossyLinkDropsDuplicatesDelaysAndReordersAtItsRatesAndRepeatsWithItsSeed) {
    LossyLinkSettings lossy;
    lossy.seed = 45;
    lossy.loss = 0.1;
    lossy.duplicate = 0.05;
    lossy.delayMs = 20;
    lossy.jitterMs = 10;
    lossy.reorder = 0.05;
    constexpr uint32_t kCount = 3000;
    LossyLinkCounts counts, again;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<uint32_t> got = Through(lossy, kCount, &counts);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_EQ(counts.received, kCount);
    EXPECT_NEAR(double(counts.dropped) / kCount, 0.1, 0.02);
    EXPECT_NEAR(double(counts.duplicated) / (kCount - counts.dropped), 0.05, 0.015);
    EXPECT_EQ(got.size(), counts.sent);
    EXPECT_EQ(counts.sent, kCount - counts.dropped + counts.duplicated);
    int outOfOrder = 0;
    for (size_t i = 1; i < got.size(); ++i) outOfOrder += got[i] < got[i - 1];
    EXPECT_GT(outOfOrder, 100);

    // The fates come from the seed alone.
    Through(lossy, kCount, &again);
    EXPECT_EQ(again.dropped, counts.dropped);
    EXPECT_EQ(again.duplicated, counts.duplicated);
    EXPECT_EQ(again.heldBack, counts.heldBack);
}
