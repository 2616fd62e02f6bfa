// The peer over ENet. ENet gives connections, reliable and unreliable
// sequenced delivery per channel and fragmentation; on top of it this file
// adds the static-data handshake, priorities, broadcast sends, unconnected
// pings on the same UDP port and the library's event ids.
//
// Every ENet call happens on the peer's service thread. The game's thread
// talks to it through a locked command queue and reads results from a locked
// receive queue and a locked per-connection snapshot.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/netlib/message_ids.h"
#include "platform/netlib/net_time.h"
#include "platform/netlib/peer.h"
#include "platform/netlib/ping_datagram.h"
#include "platform/os/log_sink.h"

namespace netlib {

void AddressToDotted(uint32_t binaryAddress, char out[16]) {
    in_addr address{};
    address.s_addr = binaryAddress;
    if (!inet_ntop(AF_INET, &address, out, 16)) std::strcpy(out, "0.0.0.0");
}

namespace {

// ENet channels: unreliable families on 0..31, reliable families on 32..63,
// the library's own handshake on 64.
constexpr int kReliableChannelBase = kChannelCount;
constexpr int kControlChannel = kChannelCount * 2;
constexpr int kEnetChannelCount = kControlChannel + 1;

// Longer static data is cut when set here, and a handshake message carrying more is refused on
// arrival.
constexpr uint32_t kMaxStaticData = 1024;
// Limits both sides of the traffic: Send refuses anything longer, and the ENet host is given the
// same maximum for what it receives.
constexpr size_t kMaxMessageSize = 256 * 1024;
constexpr unsigned kDefaultTimeoutMs = 10000;
// An incoming connection that has not sent its static data by then is dropped,
// so a silent newcomer cannot hold a slot.
constexpr uint32_t kHandshakeLimitMs = 5000;
// Bounds how many messages a remote side can make us store before its welcome arrives.
constexpr size_t kMaxEarlyMessages = 1024;

// Handshake messages on the control channel: type byte, then static data.
enum ControlType : uint8_t { kControlHello = 1, kControlWelcome = 2 };

// The value carried by ENet's disconnect command tells why.
enum DisconnectReason : uint32_t { kReasonTimeout = 0, kReasonGraceful = 1, kReasonNoFree = 2 };

// Marks an ENet peer that we connected out to.
uint8_t g_outgoingTag;

// State of one ENet peer slot, at the same index as in the host's peer array. It is used from the
// connect onward, accepted once the handshake is done, and set back to defaults when the slot is
// freed. Lookups by player id see accepted connections alone.
struct Connection {
    bool used = false;
    bool accepted = false;
    bool outgoing = false;
    bool closing = false;     // we closed it; no event for the game
    uint32_t openedTime = 0;  // GetTime() when the transport connected
    PlayerId id = UNASSIGNED_PLAYER_ID;
    std::vector<uint8_t> remoteStatic;
    // Messages that overtook the other side's welcome (they travel on other
    // channels); handed over right after the connection is reported.
    std::vector<std::vector<uint8_t>> early;
    Statistics stats{};
    bool warnedReservedId = false;
};

// One struct serves every kind, and a kind fills in just the fields it needs. A send owns its
// packet until RunSend takes it; Stop destroys the packets of commands that were never run.
struct Command {
    enum Kind { kConnect, kSend, kDisconnect, kCloseOne, kForceClose, kPing, kTimeout } kind;
    ENetAddress address{};
    Priority priority = Priority::Medium;
    ENetPacket* packet = nullptr;
    int enetChannel = 0;
    PlayerId target = UNASSIGNED_PLAYER_ID;
    bool broadcast = false;
    bool onlyIfAccepting = false;
};

// ENet's start-up is for the whole process, so several peers share the one call.
void InitEnetOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) os::Log("netlib: ENet failed to initialise");
    });
}

PlayerId ToPlayerId(const ENetAddress& address) { return PlayerId{address.host, address.port}; }

// Tries the text as a numeric address first and falls back to a name lookup. The lookup can block,
// and it does so on the calling thread, before m_mutex is taken.
bool Resolve(const char* host, uint16_t port, ENetAddress* out) {
    if (!host || !*host) return false;
    if (enet_address_set_host_ip(out, host) != 0 && enet_address_set_host(out, host) != 0) return false;
    out->port = port;
    return true;
}

class EnetPeer;
// ENet's intercept callback gets the host but no user pointer. Each service thread stores its own
// peer here, so several peers in one process find the right object.
thread_local EnetPeer* t_servicing = nullptr;
int ENET_CALLBACK InterceptDatagram(ENetHost* host, ENetEvent* event);

// The host is created before the service thread starts and destroyed after it has been joined; in
// between, its peers and socket belong to that thread. Methods ending in Locked expect the caller
// to hold m_mutex. The mutex is not recursive, so a method that locks must not be called with it
// held.
class EnetPeer final : public Peer {
public:
    EnetPeer() { InitEnetOnce(); }
    // Stops without saying goodbye, so remote sides notice by timeout. Shutdown disconnects first.
    ~EnetPeer() override { Stop(); }

    // A call on a running peer returns true and ignores the new arguments. The host, the
    // connection table and the wake descriptor are all set up before the thread starts, because
    // the loop uses them from its first pass.
    bool Startup(int maxConnections, int maxIncoming, uint16_t localPort, int threadSleepMs) override {
        if (m_host) return true;
        if (maxConnections < 1 || maxIncoming < 0 || maxIncoming > maxConnections) {
            os::Log("netlib: refusing to start with %d connections and %d incoming", maxConnections, maxIncoming);
            return false;
        }
        ENetAddress bindAddress{};
        bindAddress.host = ENET_HOST_ANY;
        bindAddress.port = localPort;
        // One spare ENet slot lets a full peer still answer a newcomer that it is full.
        m_host = enet_host_create(&bindAddress, static_cast<size_t>(maxConnections) + 1, kEnetChannelCount, 0, 0);
        if (!m_host) {
            os::Log("netlib: cannot open UDP port %u", static_cast<unsigned>(localPort));
            return false;
        }
        m_host->intercept = InterceptDatagram;
        m_host->maximumPacketSize = kMaxMessageSize;
        // Lets a ping go to the broadcast address, which the system otherwise refuses.
        enet_socket_set_option(m_host->socket, ENET_SOCKOPT_BROADCAST, 1);
        ENetAddress bound{};
        // With port 0 the system picks a free one, so the real number is asked from the socket.
        if (enet_socket_get_address(m_host->socket, &bound) == 0) m_localPort = bound.port;
        m_maxConnections = maxConnections;
        m_maxIncoming = maxIncoming;
        // At zero the poll in the service loop would return at once and spin; a negative value
        // would make it wait without limit.
        m_sleepMs = threadSleepMs < 1 ? 1 : threadSleepMs;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Sized by ENet's peer count, spare slot included, so that one index serves both
            // arrays.
            m_connections.assign(m_host->peerCount, Connection{});
            m_stopping = false;
        }
        // If no eventfd can be had, the value stays -1 and the loop polls the socket alone; a
        // command then waits for a datagram or for the sleep time to run out.
        m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_thread = std::thread([this] { ServiceLoop(); });
        return true;
    }

    bool IsActive() const override { return m_host != nullptr; }
    uint16_t GetLocalPort() const override { return m_localPort; }

    // True means that the attempt is queued. Its outcome comes later through Receive, as an
    // accepted, failed or no-free-connections message.
    bool Connect(const char* host, uint16_t port) override {
        if (!m_host) return false;
        Command command{Command::kConnect};
        if (!Resolve(host, port, &command.address)) {
            os::Log("netlib: cannot resolve '%s'", host ? host : "");
            return false;
        }
        // Answers are taken only from the address connected to, so a broadcast
        // address cannot be connected to.
        if (command.address.host == ENET_HOST_BROADCAST) {
            os::Log("netlib: refusing to connect to the broadcast address");
            return false;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // A queued connect holds no slot yet, so it is counted separately. With a maximum of 2,
        // one slot in use and one connect pending, a further call is refused even though just one
        // slot is taken.
        int used = m_pendingConnects;
        for (const Connection& c : m_connections) used += c.used ? 1 : 0;
        if (used >= m_maxConnections) return false;
        ++m_pendingConnects;
        PushLocked(command);
        return true;
    }

    // Closes in two stages: a graceful disconnect gets up to blockMs to empty the slots, then
    // whatever is left is reset, with up to a second for that command to be taken. The waits
    // release the mutex, which the service thread needs to make progress. The peer stays started
    // afterwards and can connect again.
    void Disconnect(unsigned blockMs) override {
        if (!m_host) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        PushLocked(Command{Command::kDisconnect});
        m_changed.wait_for(lock, std::chrono::milliseconds(blockMs),
                           [this] { return UsedCountLocked() == 0 && m_commands.empty(); });
        PushLocked(Command{Command::kForceClose});
        m_changed.wait_for(lock, std::chrono::milliseconds(1000), [this] { return m_commands.empty(); });
    }

    void CloseConnection(PlayerId id) override {
        if (!m_host) return;
        Command command{Command::kCloseOne};
        command.target = id;
        std::lock_guard<std::mutex> lock(m_mutex);
        PushLocked(command);
    }

    void Shutdown(unsigned blockMs) override {
        if (!m_host) return;
        Disconnect(blockMs);
        Stop();
    }

    bool IsConnected() const override { return GetConnectionCount() > 0; }

    int GetConnectionCount() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (const Connection& c : m_connections) count += c.accepted ? 1 : 0;
        return count;
    }

    int GetIndexFromPlayerId(PlayerId id) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return FindLocked(id);
    }

    PlayerId GetPlayerIdFromIndex(int index) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index < 0 || index >= static_cast<int>(m_connections.size()) || !m_connections[index].accepted)
            return UNASSIGNED_PLAYER_ID;
        return m_connections[index].id;
    }

    // Checks the request and queues it; true says nothing about delivery. ENet copies the data
    // into the packet, so the caller's buffer is free on return. In a broadcast, the target is the
    // one connection left out.
    bool Send(const void* data, uint32_t length, Priority priority, Reliability reliability, int channel,
              PlayerId target, bool broadcast) override {
        if (!m_host || !data || length == 0) return false;
        if (channel < 0 || channel >= kChannelCount) {
            os::Log("netlib: send on channel %d refused (0 to %d)", channel, kChannelCount - 1);
            return false;
        }
        if (length > kMaxMessageSize) {
            os::Log("netlib: send of %u bytes refused (at most %zu)", length, kMaxMessageSize);
            return false;
        }
        uint32_t flags = 0;
        int enetChannel = channel;
        // Unsequenced packets may arrive in any order; with no flag ENet drops those older than
        // the latest on the channel. Reliable families move up by kReliableChannelBase, so channel
        // 3 becomes 35. On a shared channel, a lost reliable packet would hold back the unreliable
        // ones sent after it.
        switch (reliability) {
            case Reliability::Unreliable:
                flags = ENET_PACKET_FLAG_UNSEQUENCED;
                break;
            case Reliability::UnreliableSequenced:
                flags = 0;
                break;
            // ENet's reliable delivery is ordered per channel, which also keeps
            // sequenced and plain reliable messages from going backwards.
            case Reliability::Reliable:
            case Reliability::ReliableOrdered:
            case Reliability::ReliableSequenced:
                flags = ENET_PACKET_FLAG_RELIABLE;
                enetChannel = kReliableChannelBase + channel;
                break;
        }
        ENetPacket* packet = enet_packet_create(data, length, flags);
        if (!packet) return false;
        Command command{Command::kSend};
        command.priority = priority;
        command.packet = packet;
        command.enetChannel = enetChannel;
        command.target = target;
        command.broadcast = broadcast;
        std::lock_guard<std::mutex> lock(m_mutex);
        PushLocked(command);
        return true;
    }

    // Ownership of the packet passes to the caller, who gives it back through DeallocatePacket.
    // Null means that nothing is waiting.
    Packet* Receive() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_incoming.empty()) return nullptr;
        Packet* packet = m_incoming.front();
        m_incoming.pop_front();
        return packet;
    }

    // Header and payload are one block from QueueLocked, so a single free releases both.
    void DeallocatePacket(Packet* packet) override { std::free(packet); }

    // Takes effect for handshakes sent from now on; connections already accepted are not told of
    // the change. Null data clears it.
    void SetStaticData(const void* data, uint32_t length) override {
        if (length > kMaxStaticData) {
            os::Log("netlib: static data of %u bytes cut to %u", length, kMaxStaticData);
            length = kMaxStaticData;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_staticData.assign(bytes, bytes + (data ? length : 0));
    }

    // Gives the number of bytes copied, cut to the capacity, or -1 when the id belongs to no
    // accepted connection. Zero means that the remote side sent no static data.
    int GetRemoteStaticData(PlayerId id, void* out, uint32_t capacity) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        int index = FindLocked(id);
        if (index < 0) return -1;
        const std::vector<uint8_t>& remote = m_connections[index].remoteStatic;
        uint32_t count = remote.size() < capacity ? static_cast<uint32_t>(remote.size()) : capacity;
        if (count) std::memcpy(out, remote.data(), count);
        return static_cast<int>(count);
    }

    // Needs no connection and may go to the broadcast address, so one call can bring several
    // answers, each as an ID_PONG message from its own sender.
    bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections) override {
        if (!m_host) return false;
        Command command{Command::kPing};
        if (!Resolve(host, port, &command.address)) {
            os::Log("netlib: cannot resolve '%s' for a ping", host ? host : "");
            return false;
        }
        command.onlyIfAccepting = onlyReplyOnAcceptingConnections;
        std::lock_guard<std::mutex> lock(m_mutex);
        PushLocked(command);
        return true;
    }

    int GetLastPing(PlayerId id) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        int index = FindLocked(id);
        return index < 0 ? -1 : m_connections[index].stats.lastPing;
    }

    int GetAveragePing(PlayerId id) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        int index = FindLocked(id);
        return index < 0 ? -1 : m_connections[index].stats.averagePing;
    }

    bool GetStatistics(PlayerId id, Statistics* out) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        int index = FindLocked(id);
        if (index < 0) return false;
        *out = m_connections[index].stats;
        return true;
    }

    WireTotals GetWireTotals() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_totals;
    }

    void SetTimeoutTime(unsigned ms) override {
        // Atomic because ApplyTimeout reads it without the mutex. Before Startup the value is just
        // stored, and later connections pick it up.
        m_timeoutMs = ms;
        if (!m_host) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        PushLocked(Command{Command::kTimeout});
    }

    // Called on the service thread for every raw datagram before ENet sees it.
    int Intercept() {
        // Returning 1 tells ENet that the datagram has been dealt with; 0 lets ENet process it as
        // its own traffic.
        const uint8_t* data = m_host->receivedData;
        size_t length = m_host->receivedDataLength;
        uint32_t sentTime = 0;
        bool onlyIfAccepting = false;
        if (ParsePing(data, length, &sentTime, &onlyIfAccepting)) {
            // The ping is still swallowed when no answer is due, since it is not ENet traffic.
            if (onlyIfAccepting && !AcceptsConnections()) return 1;
            uint8_t pong[PONG_DATAGRAM_SIZE];
            BuildPong(pong, sentTime);
            ENetBuffer buffer{};
            buffer.data = pong;
            buffer.dataLength = sizeof(pong);
            enet_socket_send(m_host->socket, &m_host->receivedAddress, &buffer, 1);
            return 1;
        }
        if (ParsePong(data, length, &sentTime)) {
            uint8_t reply[5];
            reply[0] = ID_PONG;
            // The pong carries back the time we put into the ping, so just our own clock is
            // involved. Unsigned subtraction survives a wrap: sent at 0xFFFFFFF0 and answered at
            // 0x10 gives 32.
            uint32_t elapsed = GetTime() - sentTime;
            std::memcpy(reply + 1, &elapsed, 4);
            std::lock_guard<std::mutex> lock(m_mutex);
            // Index -1 marks a sender that is not looked up among the connections.
            QueueLocked(reply, sizeof(reply), ToPlayerId(m_host->receivedAddress), -1);
            return 1;
        }
        return 0;
    }

private:
    // The thread is joined without the mutex held, because it needs the mutex to see m_stopping.
    // The host is destroyed after the join, and queued packets last; ENet was never given those,
    // so they have to be freed here. A null m_host makes a second call do nothing.
    void Stop() {
        if (!m_host) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            if (m_wakeFd >= 0) {
                uint64_t one = 1;
                ssize_t ignored = write(m_wakeFd, &one, sizeof(one));
                (void)ignored;
            }
        }
        if (m_thread.joinable()) m_thread.join();
        enet_host_destroy(m_host);
        m_host = nullptr;
        if (m_wakeFd >= 0) close(m_wakeFd);
        m_wakeFd = -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Command& command : m_commands) {
            if (command.packet) enet_packet_destroy(command.packet);
        }
        m_commands.clear();
        for (Packet* packet : m_incoming) std::free(packet);
        m_incoming.clear();
        m_connections.clear();
        m_pendingConnects = 0;
        m_changed.notify_all();
    }

    // Queues a command and wakes the service thread for it.
    void PushLocked(const Command& command) {
        m_commands.push_back(command);
        // The eventfd adds up its writes, so several commands queued in a row cause one wake-up.
        if (m_wakeFd >= 0) {
            uint64_t one = 1;
            ssize_t ignored = write(m_wakeFd, &one, sizeof(one));
            (void)ignored;
        }
    }

    // Searches accepted connections only; one still in its handshake is not found by its id.
    int FindLocked(PlayerId id) const {
        for (size_t i = 0; i < m_connections.size(); ++i) {
            if (m_connections[i].accepted && m_connections[i].id == id) return static_cast<int>(i);
        }
        return -1;
    }

    int UsedCountLocked() const {
        int count = 0;
        for (const Connection& c : m_connections) count += c.used ? 1 : 0;
        return count;
    }

    // Takes the mutex itself, so the caller must not hold it.
    bool AcceptsConnections() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_maxIncoming > 0 && IncomingCountLocked() < m_maxIncoming;
    }

    // Counts accepted incoming connections. Those still in the handshake are left out, so the
    // limit is checked when their hello arrives.
    int IncomingCountLocked() const {
        int count = 0;
        for (const Connection& c : m_connections) count += (c.accepted && !c.outgoing) ? 1 : 0;
        return count;
    }

    // The payload is copied to just behind the header in the same block, so the source may be
    // freed or reused right after the call.
    void QueueLocked(const uint8_t* data, size_t length, PlayerId from, int index) {
        Packet* packet = static_cast<Packet*>(std::malloc(sizeof(Packet) + length));
        packet->playerId = from;
        packet->playerIndex = index;
        packet->length = static_cast<uint32_t>(length);
        packet->bitSize = static_cast<uint32_t>(length * 8);
        packet->data = reinterpret_cast<uint8_t*>(packet + 1);
        if (length) std::memcpy(packet->data, data, length);
        m_incoming.push_back(packet);
    }

    void QueueEventLocked(uint8_t id, int index) { QueueLocked(&id, 1, m_connections[index].id, index); }

    // ENet keeps its peers in one contiguous array, so the pointer difference is the slot number.
    int IndexOf(const ENetPeer* peer) const { return static_cast<int>(peer - m_host->peers); }

    void ApplyTimeout(ENetPeer* peer) {
        unsigned ms = m_timeoutMs.load();
        // With the minimum and maximum equal, ENet gives up once reliable data has gone
        // unacknowledged for that long, however its retries went. ENet replaces a zero with its
        // own default.
        enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
    }

    // Copies the static data under the lock and sends after releasing it. When ENet refuses the
    // packet it takes no reference, so the packet is destroyed here.
    void SendControl(ENetPeer* peer, ControlType type) {
        std::vector<uint8_t> message;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            message.reserve(1 + m_staticData.size());
            message.push_back(type);
            message.insert(message.end(), m_staticData.begin(), m_staticData.end());
        }
        ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(peer, kControlChannel, packet) != 0) enet_packet_destroy(packet);
    }

    // Each pass runs commands, waits, serves ENet, then does the housekeeping. The wait is bounded
    // by m_sleepMs even with no traffic, which keeps ENet's resends and timeouts going.
    void ServiceLoop() {
        t_servicing = this;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping) break;
            }
            RunCommands();
            // Wait for a datagram, a queued command or the idle time, whichever comes first.
            pollfd waits[2] = {{m_host->socket, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            poll(waits, m_wakeFd >= 0 ? 2 : 1, m_sleepMs);
            // Reading sets the counter back to zero; left unread, it would make every later poll
            // return at once.
            if (m_wakeFd >= 0 && (waits[1].revents & POLLIN)) {
                uint64_t count = 0;
                ssize_t ignored = read(m_wakeFd, &count, sizeof(count));
                (void)ignored;
            }
            // Runs again after the wait so that the command which ended it goes out with the
            // enet_host_service call just below.
            RunCommands();
            ENetEvent event;
            // This call does the socket work and returns the first event. The loop then asks just
            // for events already queued, so steady incoming traffic cannot keep it here.
            int result = enet_host_service(m_host, &event, 0);
            while (result > 0) {
                HandleEvent(event);
                result = enet_host_check_events(m_host, &event);
            }
            DropSilentNewcomers();
            UpdateSnapshot();
        }
        t_servicing = nullptr;
    }

    // Takes the whole queue under the lock and runs it without, so the game's thread can go on
    // queueing and the commands can lock for themselves. The local vector must not change size
    // after pointers to its elements are taken.
    void RunCommands() {
        std::vector<Command> commands;  // contiguous, so addresses give the sending order
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            commands.assign(m_commands.begin(), m_commands.end());
            m_commands.clear();
        }
        if (commands.empty()) return;
        // Commands in the order given; the sends queued between two other
        // commands go out before the later one (a disconnect never overtakes
        // what was sent before it). Among those sends a higher priority goes
        // out first, but never ahead of an earlier send on its own channel, so
        // ordering and sequencing hold whatever the priorities.
        std::vector<std::deque<Command*>> byChannel(kEnetChannelCount);
        bool immediate = false;
        for (Command& command : commands) {
            if (command.kind == Command::kSend) {
                byChannel[command.enetChannel].push_back(&command);
            } else {
                // The call stands left of the || on purpose: the other way round, an earlier true
                // would skip it and leave the sends waiting.
                immediate = RunSends(byChannel) || immediate;
                RunCommand(command);
            }
        }
        immediate = RunSends(byChannel) || immediate;
        // Other sends leave with the next enet_host_service call; an Immediate one does not wait
        // for it.
        if (immediate) enet_host_flush(m_host);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
    }

    // Runs the waiting sends by priority; whether one was Immediate.
    bool RunSends(std::vector<std::deque<Command*>>& byChannel) {
        bool immediate = false;
        for (;;) {
            Command* best = nullptr;
            int bestChannel = -1;
            for (int channel = 0; channel < kEnetChannelCount; ++channel) {
                if (byChannel[channel].empty()) continue;
                Command* head = byChannel[channel].front();
                // Compares just the oldest send of each channel; a lower priority value wins, and
                // equal ones go by queue order. If channel 3 holds a Medium A and then an
                // Immediate B, and channel 5 an Immediate C, the order is C, A, B: B has to wait
                // behind A.
                if (!best || head->priority < best->priority || (head->priority == best->priority && head < best)) {
                    best = head;
                    bestChannel = channel;
                }
            }
            if (!best) return immediate;
            byChannel[bestChannel].pop_front();
            immediate = immediate || best->priority == Priority::Immediate;
            RunSend(*best);
        }
    }

    void RunCommand(Command& command) {
        switch (command.kind) {
            case Command::kConnect: {
                ENetPeer* peer = enet_host_connect(m_host, &command.address, kEnetChannelCount, 0);
                std::lock_guard<std::mutex> lock(m_mutex);
                // The pending count drops under the same lock that marks the slot used below, so
                // Connect does not see the attempt vanish in between.
                --m_pendingConnects;
                if (!peer) {
                    os::Log("netlib: no slot for a new connection");
                    uint8_t id = ID_CONNECTION_ATTEMPT_FAILED;
                    QueueLocked(&id, 1, ToPlayerId(command.address), -1);
                    return;
                }
                // Tells HandleEvent that the connection was started here. It is the address of the
                // tag that counts, not its value.
                peer->data = &g_outgoingTag;
                ApplyTimeout(peer);
                Connection& connection = m_connections[IndexOf(peer)];
                connection = Connection{};
                connection.used = true;
                connection.outgoing = true;
                connection.id = ToPlayerId(command.address);
                return;
            }
            case Command::kDisconnect: {
                for (size_t i = 0; i < m_host->peerCount; ++i) {
                    ENetPeer* peer = &m_host->peers[i];
                    if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        // Set before ENet is told, so the game sends nothing more on this
                        // connection and gets no event when it ends.
                        m_connections[i].closing = true;
                    }
                    // Messages queued before the disconnect still go out first.
                    enet_peer_disconnect_later(peer, kReasonGraceful);
                    // For a peer that had not finished connecting, ENet resets the slot at once
                    // and raises no disconnect event, so the record is cleared here.
                    if (peer->state == ENET_PEER_STATE_DISCONNECTED) ClearConnection(static_cast<int>(i));
                }
                enet_host_flush(m_host);
                return;
            }
            case Command::kCloseOne: {
                int index = -1;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    index = FindLocked(command.target);
                    // Marked under the same lock as the lookup, so no send can slip in between
                    // finding the connection and closing it.
                    if (index >= 0) m_connections[index].closing = true;
                }
                if (index < 0) return;
                ENetPeer* peer = &m_host->peers[index];
                enet_peer_disconnect_later(peer, kReasonGraceful);
                if (peer->state == ENET_PEER_STATE_DISCONNECTED) ClearConnection(index);
                enet_host_flush(m_host);
                return;
            }
            case Command::kForceClose: {
                for (size_t i = 0; i < m_host->peerCount; ++i) {
                    ENetPeer* peer = &m_host->peers[i];
                    // A reset tells neither the remote side nor our event loop, so the records are
                    // cleared by hand. That also wakes a waiting Disconnect.
                    if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_reset(peer);
                    ClearConnection(static_cast<int>(i));
                }
                return;
            }
            case Command::kPing: {
                uint8_t ping[PING_DATAGRAM_SIZE];
                // Goes straight through the host's socket, so the answer comes back to the same
                // port and is caught by Intercept.
                BuildPing(ping, GetTime(), command.onlyIfAccepting);
                ENetBuffer buffer{};
                buffer.data = ping;
                buffer.dataLength = sizeof(ping);
                if (enet_socket_send(m_host->socket, &command.address, &buffer, 1) < 0) {
                    char dotted[16];
                    AddressToDotted(command.address.host, dotted);
                    os::Log("netlib: ping to %s:%u could not be sent", dotted,
                            static_cast<unsigned>(command.address.port));
                }
                return;
            }
            case Command::kTimeout: {
                // ENet keeps timeouts per peer, so the new value is applied to those in use; later
                // ones receive it when they connect.
                for (size_t i = 0; i < m_host->peerCount; ++i) {
                    if (m_host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) ApplyTimeout(&m_host->peers[i]);
                }
                return;
            }
            // Sends go through RunSends; the case is here to make the switch complete.
            case Command::kSend:
                return;
        }
    }

    // One packet is shared by all its receivers, and ENet counts the references. The command gives
    // up its pointer at once, since ENet may free the packet when the last reference goes.
    void RunSend(Command& command) {
        ENetPacket* packet = command.packet;
        command.packet = nullptr;
        int sent = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (size_t i = 0; i < m_connections.size(); ++i) {
                Connection& connection = m_connections[i];
                if (!connection.accepted || connection.closing) continue;
                bool isTarget = connection.id == command.target;
                // Skips when both are true or both false: a broadcast leaves out the target, and a
                // plain send leaves out everyone else.
                if (command.broadcast == isTarget) continue;
                if (enet_peer_send(&m_host->peers[i], static_cast<enet_uint8>(command.enetChannel), packet) == 0) {
                    ++sent;
                    ++connection.stats.messagesSent;
                    connection.stats.userBytesSent += packet->dataLength;
                }
            }
        }
        // No receiver took a reference, so ENet will not free the packet.
        if (sent == 0 && packet->referenceCount == 0) enet_packet_destroy(packet);
    }

    void HandleEvent(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                int index = IndexOf(event.peer);
                ApplyTimeout(event.peer);
                bool outgoing = event.peer->data == &g_outgoingTag;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    Connection& connection = m_connections[index];
                    // An outgoing slot already has its record from RunCommand, while an incoming
                    // one starts here. Only the connecting side then speaks, with its hello; the
                    // other side waits for that before it answers.
                    if (!outgoing) {
                        connection = Connection{};
                        connection.used = true;
                    }
                    // Starts the clock that DropSilentNewcomers checks.
                    connection.openedTime = GetTime();
                    connection.id = ToPlayerId(event.peer->address);
                }
                if (outgoing) SendControl(event.peer, kControlHello);
                return;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                int index = IndexOf(event.peer);
                if (event.channelID == kControlChannel) {
                    // HandleControl locks for itself, so it is called without the mutex.
                    HandleControl(event.peer, index, event.packet->data, event.packet->dataLength);
                } else {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    Connection& connection = m_connections[index];
                    const uint8_t* bytes = event.packet->data;
                    size_t length = event.packet->dataLength;
                    // The library's own ids come only from the library: a peer's message
                    // that starts with one (but the timestamp and the master server's
                    // messages) would pass for an event.
                    if (length > 0 && !IsPeerMessageId(bytes[0])) {
                        if (!connection.warnedReservedId)
                            os::Log("netlib: dropped messages that start with a library id (%u)", unsigned(bytes[0]));
                        connection.warnedReservedId = true;
                        // A zero length makes both branches below pass the message over, while the
                        // packet is still destroyed at the end.
                        length = 0;
                    }
                    if (connection.accepted && !connection.closing && length > 0) {
                        ++connection.stats.messagesReceived;
                        connection.stats.userBytesReceived += length;
                        QueueLocked(bytes, length, connection.id, index);
                    } else if (connection.outgoing && !connection.accepted && length > 0) {
                        // The accepting side may send as soon as it has our hello, and other
                        // channels can outrun its welcome. An incoming connection that has not
                        // said hello fits neither branch, so its messages are dropped.
                        if (connection.early.size() < kMaxEarlyMessages) {
                            connection.early.emplace_back(bytes, bytes + length);
                        } else {
                            os::Log("netlib: dropped a message that arrived before the connection was accepted");
                        }
                    }
                }
                enet_packet_destroy(event.packet);
                return;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                int index = IndexOf(event.peer);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    Connection& connection = m_connections[index];
                    // Nothing is reported for a close we asked for, nor for a newcomer that left
                    // before its hello. A timeout carries 0, so an accepted connection is then
                    // reported as lost, and an outgoing attempt as failed.
                    if (connection.used && !connection.closing) {
                        if (connection.accepted) {
                            QueueEventLocked(
                                event.data == kReasonGraceful ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST,
                                index);
                        } else if (event.data == kReasonNoFree) {
                            QueueEventLocked(ID_NO_FREE_INCOMING_CONNECTIONS, index);
                        } else if (connection.outgoing) {
                            QueueEventLocked(ID_CONNECTION_ATTEMPT_FAILED, index);
                        }
                    }
                }
                // Comes after the event is queued, because the event takes its player id from the
                // record.
                ClearConnection(index);
                return;
            }
            case ENET_EVENT_TYPE_NONE:
                return;
        }
    }

    // Finishes the handshake on either side: a hello is valid on an incoming connection and a
    // welcome on an outgoing one, once each. The outcome is decided under the lock and carried out
    // after it, because SendControl takes the same mutex.
    void HandleControl(ENetPeer* peer, int index, const uint8_t* data, size_t length) {
        bool accept = false;
        bool refuse = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Connection& connection = m_connections[index];
            if (connection.closing) return;
            // An empty message gets type 0, which matches neither handshake type and so counts as
            // malformed.
            uint8_t type = length > 0 ? data[0] : 0;
            bool expected =
                !connection.accepted && length <= 1 + kMaxStaticData &&
                ((type == kControlHello && !connection.outgoing) || (type == kControlWelcome && connection.outgoing));
            if (!expected) {
                os::Log("netlib: malformed handshake message (type %u, %zu bytes)", static_cast<unsigned>(type),
                        length);
                QueueEventLocked(ID_MODIFIED_PACKET, index);
                return;
            }
            // The newcomer is not accepted yet and so is not in the count: with a limit of 2 and
            // two already accepted, the third hello is refused. Marking it as closing keeps its
            // end from being reported.
            if (type == kControlHello && IncomingCountLocked() >= m_maxIncoming) {
                connection.closing = true;
                refuse = true;
            } else {
                connection.remoteStatic.assign(data + 1, data + length);
                connection.accepted = true;
                connection.stats = Statistics{};
                connection.stats.connectionStartTime = GetTime();
                // The static data is in place before the connection is reported.
                std::vector<uint8_t> message(1 + connection.remoteStatic.size());
                message[0] = ID_RECEIVED_STATIC_DATA;
                std::copy(connection.remoteStatic.begin(), connection.remoteStatic.end(), message.begin() + 1);
                // The message order matters to the game: static data, then the connection event,
                // then the early messages in the order they arrived.
                QueueLocked(message.data(), message.size(), connection.id, index);
                QueueEventLocked(type == kControlHello ? ID_NEW_INCOMING_CONNECTION : ID_CONNECTION_REQUEST_ACCEPTED,
                                 index);
                for (const std::vector<uint8_t>& early : connection.early) {
                    ++connection.stats.messagesReceived;
                    connection.stats.userBytesReceived += early.size();
                    QueueLocked(early.data(), early.size(), connection.id, index);
                }
                connection.early.clear();
                accept = type == kControlHello;
            }
        }
        if (refuse) {
            // The reason travels with the disconnect and becomes ID_NO_FREE_INCOMING_CONNECTIONS
            // on the other side.
            enet_peer_disconnect_later(peer, kReasonNoFree);
        } else if (accept) {
            SendControl(peer, kControlWelcome);
        }
    }

    void ClearConnection(int index) {
        // Removes the outgoing mark, or the next incoming connection in this slot would be taken
        // for one of ours. This method locks for itself and wakes a Disconnect waiting for the
        // slots to empty.
        m_host->peers[index].data = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections[index] = Connection{};
        m_changed.notify_all();
    }

    void DropSilentNewcomers() {
        uint32_t now = GetTime();
        for (size_t i = 0; i < m_host->peerCount; ++i) {
            bool silent = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const Connection& c = m_connections[i];
                // Covers incoming connections alone; outgoing ones rely on ENet's timeout. One
                // opened at 1000 is still kept at 6000 and dropped from 6001 on.
                silent = c.used && !c.accepted && !c.outgoing && !c.closing && c.openedTime != 0 &&
                         now - c.openedTime > kHandshakeLimitMs;
            }
            if (!silent) continue;
            os::Log("netlib: dropping a connection that never sent its static data");
            // ENet sends a notice and resets the slot without raising an event here, so the record
            // is cleared by hand.
            enet_peer_disconnect_now(&m_host->peers[i], kReasonTimeout);
            ClearConnection(static_cast<int>(i));
        }
    }

    void UpdateSnapshot() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // ENet's counters are moved into the totals and zeroed, so the next pass adds just the new
        // traffic.
        m_totals.bytesSent += m_host->totalSentData;
        m_totals.bytesReceived += m_host->totalReceivedData;
        m_totals.datagramsSent += m_host->totalSentPackets;
        m_totals.datagramsReceived += m_host->totalReceivedPackets;
        m_host->totalSentData = m_host->totalReceivedData = 0;
        m_host->totalSentPackets = m_host->totalReceivedPackets = 0;
        for (size_t i = 0; i < m_connections.size(); ++i) {
            Connection& connection = m_connections[i];
            if (!connection.accepted) continue;
            ENetPeer& peer = m_host->peers[i];
            connection.stats.lastPing = static_cast<int>(peer.lastRoundTripTime);
            connection.stats.averagePing = static_cast<int>(peer.roundTripTime);
            // ENet stores the loss as a fixed-point share of 65536, so 6554 comes out as about
            // 0.1.
            connection.stats.packetLoss =
                static_cast<float>(peer.packetLoss) / static_cast<float>(ENET_PEER_PACKET_LOSS_SCALE);
            // Counts ENet commands; a large message split into fragments counts once for each
            // fragment.
            connection.stats.messagesWaitingForAck = static_cast<uint32_t>(enet_list_size(&peer.sentReliableCommands));
            connection.stats.messagesInResend = peer.packetsLost;
        }
    }

    // Null while the peer is stopped, which is how the public methods tell whether it runs.
    ENetHost* m_host = nullptr;
    std::thread m_thread;
    int m_wakeFd = -1;  // eventfd that a queued command signals
    uint16_t m_localPort = 0;
    int m_maxConnections = 0;
    int m_maxIncoming = 0;
    int m_sleepMs = 1;
    std::atomic<unsigned> m_timeoutMs{kDefaultTimeoutMs};

    mutable std::mutex m_mutex;  // guards everything below
    // Signalled after a batch of commands and whenever a slot is cleared; Disconnect waits on it.
    std::condition_variable m_changed;
    bool m_stopping = false;
    int m_pendingConnects = 0;
    std::deque<Command> m_commands;
    // Owns its packets until Receive hands them out or Stop frees them.
    std::deque<Packet*> m_incoming;
    std::vector<Connection> m_connections;  // one per ENet peer slot
    std::vector<uint8_t> m_staticData;
    WireTotals m_totals{};
};

// On a thread that serves no peer the datagram is left to ENet.
int ENET_CALLBACK InterceptDatagram(ENetHost*, ENetEvent*) { return t_servicing ? t_servicing->Intercept() : 0; }

}  // namespace

// The caller owns the peer and deletes it.
Peer* CreatePeer() { return new EnetPeer(); }

}  // namespace netlib
