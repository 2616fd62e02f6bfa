// A peer that only records what it is asked to send, for checking the send
// parameters the protocol picks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/netlib/peer.h"

// The arguments of one Send call. The payload is a copy, so a test can look at it after the
// sender's buffer is gone.
struct RecordedSend {
    std::vector<uint8_t> data;
    netlib::Priority priority;
    netlib::Reliability reliability;
    int channel;
    netlib::PlayerId target;
    bool broadcast;
};

// Claims to be active and connected with one connection, so code that asks first goes on to send.
// Nothing comes in, and no player or address can be looked up.
class RecordingPeer : public netlib::Peer {
public:
    // In the order of the calls. It grows until a test clears it, which the tests do before a step
    // whose sends they count.
    std::vector<RecordedSend> sends;

    bool Startup(int, int, uint16_t, int) override { return true; }
    bool IsActive() const override { return true; }
    uint16_t GetLocalPort() const override { return 0; }
    bool Connect(const char*, uint16_t) override { return false; }
    void Disconnect(unsigned) override {}
    void CloseConnection(netlib::PlayerId) override {}
    void Shutdown(unsigned) override {}
    bool IsConnected() const override { return true; }
    int GetConnectionCount() const override { return 1; }
    // No player has an index here, so a test has to enter its player ids in the server's own
    // slots.
    int GetIndexFromPlayerId(netlib::PlayerId) const override { return -1; }
    netlib::PlayerId GetPlayerIdFromIndex(int) const override { return netlib::UNASSIGNED_PLAYER_ID; }
    // Reports success without delivering anything, so the sender takes its normal path.
    bool Send(const void* data, uint32_t length, netlib::Priority priority, netlib::Reliability reliability,
              int channel, netlib::PlayerId target, bool broadcast) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        sends.push_back(
            {std::vector<uint8_t>(bytes, bytes + length), priority, reliability, channel, target, broadcast});
        return true;
    }
    // Null stands for an empty queue, so there is no packet to give back below.
    netlib::Packet* Receive() override { return nullptr; }
    void DeallocatePacket(netlib::Packet*) override {}
    void SetStaticData(const void*, uint32_t) override {}
    int GetRemoteStaticData(netlib::PlayerId, void*, uint32_t) const override { return -1; }
    bool Ping(const char*, uint16_t, bool) override { return false; }
    int GetLastPing(netlib::PlayerId) const override { return -1; }
    int GetAveragePing(netlib::PlayerId) const override { return -1; }
    bool GetStatistics(netlib::PlayerId, netlib::Statistics*) const override { return false; }
    netlib::WireTotals GetWireTotals() const override { return {}; }
    void SetTimeoutTime(unsigned) override {}
};
