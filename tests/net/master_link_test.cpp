// The master client's record against the stand-in master over loopback: a
// hosting server's record is listed, a client's query returns it, and the
// delisting removes it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "net/master_client.h"
#include "platform/netlib/net_time.h"
#include "support/online_run.h"
#include "support/stand_in_master.h"

namespace {

// Two clients run in one process against a master on a free local port, one hosting and one asking
// for the list. MasterProcessPackets is called only inside Pump, so a step that needs an answer
// pumps its own client until that client's state or the master's shows it. The order is
// registration of both, listing, query and delisting, each waiting for the step before.
void Quiet(const char*) {}

// Runs the record's message loop until `done` holds or five seconds pass.
template <typename Done>
bool Pump(MasterClient* m, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        MasterProcessPackets(m, double(netlib::GetTime()), nullptr);
        // The condition is tested after the packets are processed and before the sleep, so a
        // result that came in this pass ends the loop at once.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(MasterLinkTest, AListedServerIsQueriedAndDelisted) {
    StandInMaster master;
    const int port = FreeUdpPort();
    ASSERT_TRUE(master.Start(uint16_t(port)));
    auto host = std::make_unique<MasterClient>();
    auto client = std::make_unique<MasterClient>();
    for (MasterClient* m : {host.get(), client.get()}) {
        MasterInit(m, Quiet);
        m->masterPort = uint16_t(port);
        ASSERT_TRUE(MasterConnect(m, "127.0.0.1"));
        ASSERT_TRUE(Pump(m, [m] { return m->registered == 1; }));
    }
    host->listingWanted = 1;
    host->ownGamePort = 5125;
    SetOwnServerRule(host.get(), "Game name", "Listed Box", 0);
    SetOwnServerRule(host.get(), "GamePort", nullptr, 5125);
    SetOwnServerRule(host.get(), "IP", "6.6.6.6", 0);  // refused: local rule
    ASSERT_TRUE(Pump(host.get(), [&] { return master.ListedServers() == 1; })) << master.Log();

    QueryServerList(client.get());
    ASSERT_TRUE(Pump(client.get(), [&] { return client->serverList.count == 1; })) << master.Log();
    bool ok = false;
    EXPECT_STREQ(GetServerListRuleText(&client->serverList, 0, "Game name", &ok), "Listed Box");
    EXPECT_STREQ(GetServerListRuleText(&client->serverList, 0, "IP", &ok), "127.0.0.1");
    EXPECT_EQ(ServerGamePort(&client->serverList.entries[0]), 5125);

    SendDelist(host.get());
    EXPECT_TRUE(master.WaitFor("server delisted port 5125", 5)) << master.Log();
    // The count is read after the wait, as right after the send it could still be 1.
    EXPECT_EQ(master.ListedServers(), 0u);
    for (MasterClient* m : {host.get(), client.get()}) {
        MasterShutdown(m);
        delete m->peer;
    }
}

}  // namespace
