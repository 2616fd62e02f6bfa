// A network peer: UDP connections with reliable, ordered and sequenced
// messages on ordering channels, static data exchanged at connection time,
// unconnected pings, per-connection pings and statistics.
//
// The same peer serves as a client (one outgoing connection), a server
// (incoming connections up to a limit) or the master-server client. Each
// started peer runs its own service thread; sends and commands are queued to
// it and received messages wait in a locked queue that the game drains on its
// own thread with Receive and DeallocatePacket.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netlib {

// A remote system: IPv4 address (network byte order, as it sits in memory)
// and port.
struct PlayerId {
    uint32_t binaryAddress;
    uint16_t port;
    bool operator==(const PlayerId& other) const { return binaryAddress == other.binaryAddress && port == other.port; }
    bool operator!=(const PlayerId& other) const { return !(*this == other); }
};
constexpr PlayerId UNASSIGNED_PLAYER_ID{0xFFFFFFFFu, 0xFFFF};

// Dotted address text ("127.0.0.1") of a binary address; `out` holds 16 bytes.
void AddressToDotted(uint32_t binaryAddress, char out[16]);

enum class Priority { Immediate, High, Medium, Low };

enum class Reliability {
    Unreliable,           // may be lost, duplicated never, any order
    UnreliableSequenced,  // may be lost; an older message after a newer one is dropped
    Reliable,             // always arrives
    ReliableOrdered,      // always arrives, in sending order on its channel
    ReliableSequenced,    // always arrives, never older after newer on its channel
};

// Ordering channels 0 .. 31; each reliability family keeps its own order.
constexpr int kChannelCount = 32;

// One received message. `data` holds `length` bytes; byte 0 is the message id.
struct Packet {
    PlayerId playerId;  // who sent it
    int playerIndex;    // the sender's connection slot, -1 for an unconnected sender
    uint32_t length;
    uint32_t bitSize;
    uint8_t* data;
};

// The statistics record of one connection.
struct Statistics {
    uint32_t connectionStartTime;  // GetTime() when the connection was accepted
    uint32_t messagesSent;
    uint32_t messagesReceived;
    uint64_t userBytesSent;
    uint64_t userBytesReceived;
    uint32_t messagesWaitingForAck;  // reliable messages sent and not yet acknowledged
    uint32_t messagesInResend;       // reliable datagrams the connection had to send again
    float packetLoss;                // 0..1
    int lastPing;                    // ms
    int averagePing;                 // ms
};

// Totals of the whole peer, as datagrams on the wire.
struct WireTotals {
    uint64_t bytesSent;
    uint64_t bytesReceived;
    uint64_t datagramsSent;
    uint64_t datagramsReceived;
};

class Peer {
public:
    virtual ~Peer() = default;  // drops every connection at once, without telling anyone

    // Opens the local port (0: any) and starts the service thread.
    // maxConnections bounds all connections; maxIncoming those others make to
    // us (0 for a client). threadSleepMs is the service thread's idle wait.
    virtual bool Startup(int maxConnections, int maxIncoming, uint16_t localPort, int threadSleepMs) = 0;
    virtual bool IsActive() const = 0;
    virtual uint16_t GetLocalPort() const = 0;

    // Starts a connection to host:port. False when the peer is not started,
    // the host does not resolve or no connection slot is free. The outcome
    // arrives later as ID_CONNECTION_REQUEST_ACCEPTED, ID_NO_FREE_INCOMING_CONNECTIONS
    // or ID_CONNECTION_ATTEMPT_FAILED.
    virtual bool Connect(const char* host, uint16_t port) = 0;

    // Closes every connection, telling the other sides, and waits up to
    // blockMs for them to acknowledge. The peer stays started.
    virtual void Disconnect(unsigned blockMs) = 0;
    // Closes one connection, telling the other side; unknown ids are ignored.
    virtual void CloseConnection(PlayerId id) = 0;
    // Disconnect, then stop the service thread and close the port.
    virtual void Shutdown(unsigned blockMs) = 0;

    virtual bool IsConnected() const = 0;  // at least one accepted connection
    virtual int GetConnectionCount() const = 0;
    virtual int GetIndexFromPlayerId(PlayerId id) const = 0;     // -1 when not connected
    virtual PlayerId GetPlayerIdFromIndex(int index) const = 0;  // UNASSIGNED_PLAYER_ID when free

    // Queues one message. With broadcast false it goes to `target` only; with
    // broadcast true to every connection but `target` (UNASSIGNED_PLAYER_ID: to all).
    virtual bool Send(const void* data, uint32_t length, Priority priority, Reliability reliability, int channel,
                      PlayerId target, bool broadcast) = 0;

    // The next received message, or null. Give each one back with DeallocatePacket.
    virtual Packet* Receive() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;

    // This peer's static data, given to every side that connects (at most 1024 bytes).
    virtual void SetStaticData(const void* data, uint32_t length) = 0;
    // A connected side's static data; the number of bytes copied, -1 when unknown.
    virtual int GetRemoteStaticData(PlayerId id, void* out, uint32_t capacity) const = 0;

    // Unconnected ping to host:port (broadcast addresses allowed). Answers come
    // back as ID_PONG. With onlyReplyOnAcceptingConnections, only peers that
    // would accept a new connection answer.
    virtual bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections) = 0;

    virtual int GetLastPing(PlayerId id) const = 0;     // -1 when not connected
    virtual int GetAveragePing(PlayerId id) const = 0;  // -1 when not connected
    virtual bool GetStatistics(PlayerId id, Statistics* out) const = 0;
    virtual WireTotals GetWireTotals() const = 0;

    // How long a silent connection lasts before it is reported lost.
    virtual void SetTimeoutTime(unsigned ms) = 0;
};

// A new, stopped peer over the platform's UDP transport.
Peer* CreatePeer();

}  // namespace netlib
