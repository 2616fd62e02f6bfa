// The LAN search over loopback: the search pings 127.0.0.1 (never a real
// broadcast) on each game port; servers on 5123 and 5127 answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "game/game_engine.h"
#include "net/lan_search.h"
#include "platform/netlib/message_ids.h"

namespace {

// The search settings, the server rows and the console are globals shared by the tests, so SetUp
// restores the settings and console. Tests that need an empty table reset the rows themselves or
// start a search.
class LanSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_engine.m_logging = 1;  // console lines are kept; no log file is named
        g_engine.m_console.Reset();
        // This must be set before any search, as it keeps the pings on this machine. The settings
        // test leaves the real broadcast address behind.
        std::strcpy(LanSearch.broadcastAddress, "127.0.0.1");
        LanSearch.firstPort = LAN_FIRST_PORT;
        LanSearch.lastPort = LAN_LAST_PORT;
    }
    void TearDown() override { g_engine.m_logging = 0; }

    static bool ConsoleHas(const std::string& text) {
        for (const auto& line : g_engine.m_console.m_lines) {
            if (std::string(line).find(text) != std::string::npos) return true;
        }
        return false;
    }

    // A fabricated pong from 127.0.0.1:port.
    static bool Reply(uint16_t port, uint32_t elapsed) {
        // A pong is the id byte followed by four bytes of elapsed time, 5 bytes in all. The copy
        // avoids a misaligned write at offset 1.
        uint8_t data[5] = {netlib::ID_PONG};
        std::memcpy(data + 1, &elapsed, 4);
        // The address is in network byte order, so 0x0100007F on a little-endian machine is the
        // bytes 127, 0, 0, 1. The length is given in bytes and again in bits, 5 and 40. The packet
        // only points at the local array, so it must be handled before this function returns.
        netlib::Packet packet{{0x0100007Fu, port}, -1, 5, 40, data};
        return HandleLanServerReply(&packet);
    }
};

}  // namespace

TEST_F(LanSearchTest, ServersOnTwoGamePortsBecomeTwoRows) {
    std::unique_ptr<netlib::Peer> serverA(netlib::CreatePeer());
    std::unique_ptr<netlib::Peer> serverB(netlib::CreatePeer());
    ASSERT_TRUE(serverA->Startup(15, 7, 5123, 1)) << "port 5123 busy";
    ASSERT_TRUE(serverB->Startup(15, 7, 5127, 1)) << "port 5127 busy";
    std::unique_ptr<netlib::Peer> client(netlib::CreatePeer());
    ASSERT_TRUE(client->Startup(1, 0, 0, 1));

    // Without this old row, the check for zero rows after the search starts could pass even if
    // nothing was cleared.
    Reply(5000, 1);  // a row from before the search
    SearchLanServers(client.get());
    EXPECT_EQ(LanServerCount, 0);
    EXPECT_TRUE(ConsoleHas("<CClient> Broadcasting, searching for local LAN games..."));

    // Replies arrive over real sockets, so the loop polls until both rows exist or ten seconds
    // have passed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (LanServerCount < 2 && std::chrono::steady_clock::now() < deadline) {
        while (netlib::Packet* packet = client->Receive()) {
            if (packet->data[0] == netlib::ID_PONG) HandleLanServerReply(packet);
            // Each received packet goes back to the peer that produced it, whether or not it was a
            // pong.
            client->DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(LanServerCount, 2);
    // Either server may answer first, so the ports are compared without regard to order. The
    // console checks below name each port.
    int ports = LanServers[0].port + LanServers[1].port;
    EXPECT_EQ(ports, 5123 + 5127);
    EXPECT_NE(LanServers[0].port, LanServers[1].port);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(LanServers[i].address, "127.0.0.1");
        EXPECT_STREQ(LanServers[i].name, "Server Name");
        EXPECT_EQ(LanServers[i].found, 1);
        EXPECT_EQ(LanServers[i].players, 0);
        EXPECT_GE(LanServers[i].ping, 0);
        // 9999 is the ping of an unused row, so a lower value means that a reply filled it in.
        EXPECT_LT(LanServers[i].ping, 9999);
    }
    EXPECT_TRUE(ConsoleHas("<CClient> LAN Server found! 127.0.0.1:5123 with time"));
    EXPECT_TRUE(ConsoleHas("<CClient> LAN Server found! 127.0.0.1:5127 with time"));
    // The row after the last one found still holds its defaults.
    EXPECT_STREQ(LanServers[2].address, " ");
    EXPECT_EQ(LanServers[2].port, 5123);
    EXPECT_EQ(LanServers[2].ping, 9999);
}

TEST_F(LanSearchTest, RowsStopAtTwoHundredAndMalformedRepliesAreDropped) {
    ResetLanServerRows();
    // Each reply has its own port, 6000 to 6199, so each one is a new server and takes a new row.
    for (int i = 0; i < LAN_SERVER_ROWS; ++i) ASSERT_TRUE(Reply(static_cast<uint16_t>(6000 + i), 3));
    EXPECT_FALSE(Reply(7000, 3));  // the 201st
    EXPECT_EQ(LanServerCount, LAN_SERVER_ROWS);
    EXPECT_EQ(LanServers[199].port, 6199);

    // The table has to be emptied first, or the short reply could be turned away for lack of room
    // and not for its length.
    ResetLanServerRows();
    // One id byte and only three of the four time bytes.
    uint8_t cut[4] = {netlib::ID_PONG, 1, 2, 3};
    netlib::Packet packet{{0x0100007Fu, 5123}, -1, 4, 32, cut};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(HandleLanServerReply(&packet));
    EXPECT_FALSE(HandleLanServerReply(nullptr));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Dropped a LAN reply of 4 bytes"), std::string::npos);
    EXPECT_EQ(LanServerCount, 0);
}

TEST_F(LanSearchTest, SettingsComeFromTheEnvironment) {
    struct Case {
        const char* address;
        const char* ports;
        const char* expectAddress;
        int first;
        int last;
    };
    // A bad port range is dropped as a whole and both defaults stay: reversed ends, ports above
    // 65535, trailing characters or no number at all.
    const Case cases[] = {
        {"127.0.0.1", "6000-6003", "127.0.0.1", 6000, 6003},     {"", "6003-6000", "255.255.255.255", 5123, 5132},
        {nullptr, "70000-70001", "255.255.255.255", 5123, 5132}, {nullptr, "5123-5132x", "255.255.255.255", 5123, 5132},
        {nullptr, "abc", "255.255.255.255", 5123, 5132},
    };
    for (const Case& c : cases) {
        // Start each case from the defaults, or the 6000-6003 accepted by the first case would
        // still be there when the next range is refused.
        std::strcpy(LanSearch.broadcastAddress, "255.255.255.255");
        LanSearch.firstPort = LAN_FIRST_PORT;
        LanSearch.lastPort = LAN_LAST_PORT;
        if (c.address) {
            setenv("BX_LAN_BROADCAST", c.address, 1);
        } else {
            // A null address stands for a variable that is not set, which setenv cannot express.
            unsetenv("BX_LAN_BROADCAST");
        }
        setenv("BX_LAN_PORTS", c.ports, 1);
        LoadLanSearchSettings();
        EXPECT_STREQ(LanSearch.broadcastAddress, c.expectAddress) << c.ports;
        EXPECT_EQ(LanSearch.firstPort, c.first) << c.ports;
        EXPECT_EQ(LanSearch.lastPort, c.last) << c.ports;
    }
    // The environment belongs to the whole process, so the variables are removed before other
    // tests run.
    unsetenv("BX_LAN_BROADCAST");
    unsetenv("BX_LAN_PORTS");
}
