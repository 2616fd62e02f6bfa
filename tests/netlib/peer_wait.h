// Waiting for messages in the loopback tests: each wait is bounded (10 s).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/netlib/peer.h"

struct Received {
    std::vector<uint8_t> data;
    netlib::PlayerId from;
    int index;
};

// Drains `peer` until a message with first byte `id` arrives or 10 s pass.
// Everything taken before it is appended to `seen` when given.
inline bool WaitFor(netlib::Peer* peer, uint8_t id, Received* out = nullptr, std::vector<Received>* seen = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        while (netlib::Packet* packet = peer->Receive()) {
            Received received{std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->playerId,
                              packet->playerIndex};
            EXPECT_EQ(packet->bitSize, packet->length * 8);
            peer->DeallocatePacket(packet);
            if (received.data[0] == id) {
                if (out) *out = received;
                return true;
            }
            if (seen) seen->push_back(received);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
