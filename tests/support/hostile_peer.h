// A hostile peer of the network library for the online tests: a raw peer that
// speaks no protocol, named "Mallory" in its static data, in a test fixture
// with a free game port and a client started towards that port.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/netlib/message_ids.h"
#include "platform/netlib/peer.h"
#include "support/online_run.h"

// Takes what has arrived at `peer`, keeping copies of the first 64 messages in
// `kept` (when given, to be replayed); returns the first message of `id` (when
// id is 0-255) and leaves the rest waiting.
inline netlib::Packet* TakeArrived(netlib::Peer* peer, int id, std::vector<std::vector<uint8_t>>* kept) {
    while (netlib::Packet* p = peer->Receive()) {
        if (kept && p->length > 0 && kept->size() < 64) kept->emplace_back(p->data, p->data + p->length);
        if (id >= 0 && p->length > 0 && p->data[0] == id) return p;
        peer->DeallocatePacket(p);
    }
    return nullptr;
}

// The next message of the given id from `peer`, or null after `seconds`.
inline netlib::Packet* WaitForId(netlib::Peer* peer, uint8_t id, double seconds,
                                 std::vector<std::vector<uint8_t>>* kept = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (netlib::Packet* p = TakeArrived(peer, id, kept)) return p;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

class HostilePeerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        port = FreeUdpPort();
        ASSERT_GT(port, 0);
        peer = netlib::CreatePeer();
        const char staticData[17] = {0, 'M', 'a', 'l', 'l', 'o', 'r', 'y'};
        peer->SetStaticData(staticData, sizeof(staticData));
    }
    void TearDown() override {
        peer->Shutdown(100);
        delete peer;
    }

    // A headless client that finds the game port by the LAN search and joins it.
    void StartClient(GameFolder* folder, BackgroundRun* run, int lanPort, const char* name) {
        ASSERT_TRUE(StartOnlineClient(folder, run, lanPort, name, {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"}));
        ASSERT_TRUE(ClientLoaded(*run)) << run->Output();
        run->Say("lobby search");
        ASSERT_TRUE(run->WaitFor("<CClient> LAN Server found! 127.0.0.1:" + std::to_string(lanPort), 30))
            << run->Output();
        run->Say("lobby join 0");
    }

    int port = -1;
    netlib::Peer* peer = nullptr;
};
