// The network status figures read from the game client's peer: the connection
// clock, the pending and resent counts, and byte rates over whole seconds.
#include <gtest/gtest.h>

#include "../net/recording_peer.h"
#include "game/overlay.h"
#include "net/client.h"

namespace {

// A connected peer whose server record the test writes.
class ServerRecordPeer : public RecordingPeer {
public:
    netlib::PlayerId GetPlayerIdFromIndex(int index) const override {
        return index == 0 && hasServer ? netlib::PlayerId{0x0100007Fu, 5000} : netlib::UNASSIGNED_PLAYER_ID;
    }
    bool GetStatistics(netlib::PlayerId, netlib::Statistics* out) const override {
        *out = stats;
        return true;
    }
    bool hasServer = true;
    netlib::Statistics stats{};
};

class NetworkStatusTest : public ::testing::Test {
protected:
    void SetUp() override { g_client.m_peer = &peer; }
    void TearDown() override { g_client.m_peer = nullptr; }
    ServerRecordPeer peer;
};

}  // namespace

TEST_F(NetworkStatusTest, ConnectionClockAndCountsComeFromTheServerRecord) {
    peer.stats.connectionStartTime = 1000;
    peer.stats.messagesWaitingForAck = 2;
    peer.stats.messagesInResend = 4;
    NetworkStatus status = ReadNetworkStatus(66999);
    EXPECT_TRUE(status.connected);
    EXPECT_TRUE(status.hasServerRecord);
    EXPECT_EQ(status.connectedSeconds, 65u);
    EXPECT_EQ(status.ackPending, 2);
    EXPECT_EQ(status.waitingForResend, 4);

    peer.hasServer = false;
    status = ReadNetworkStatus(70000);
    EXPECT_TRUE(status.connected);
    EXPECT_FALSE(status.hasServerRecord);

    g_client.m_peer = nullptr;
    status = ReadNetworkStatus(70000);
    EXPECT_FALSE(status.connected);
}

TEST_F(NetworkStatusTest, ByteRatesAreMeasuredOverWholeSeconds) {
    struct Step {
        uint32_t now;
        uint64_t received, sent;
        double receivedKB, sentKB;
    } steps[] = {
        {10000, 1000, 500, 0.0, 0.0},   // first reading: no rate yet
        {10500, 2000, 900, 0.0, 0.0},   // within the second
        {11000, 3500, 1500, 2.5, 1.0},  // one second: 2500 and 1000 bytes
        {13000, 7500, 1500, 2.0, 0.0},  // two seconds
        {14000, 100, 50, 0.0, 0.0},     // counters began again: a new connection
        {15000, 2100, 1050, 2.0, 1.0},
    };
    for (const Step& s : steps) {
        peer.stats.userBytesReceived = s.received;
        peer.stats.userBytesSent = s.sent;
        NetworkStatus status = ReadNetworkStatus(s.now);
        EXPECT_DOUBLE_EQ(status.receivedKBPerSecond, s.receivedKB) << s.now;
        EXPECT_DOUBLE_EQ(status.sentKBPerSecond, s.sentKB) << s.now;
    }
}
