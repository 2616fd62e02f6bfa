// A lossy link for tests: a UDP relay on loopback that sits between game
// clients and a server and drops, delays, duplicates and reorders datagrams at
// set rates, from a seed, so a failing run repeats. Clients send to the relay's
// port; for each client address the relay opens its own socket towards the
// server, so the server sees one peer per client, and the server's answers go
// back to that client from the relay's port. One thread serves every socket.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

struct LossyLinkSettings {
    uint64_t seed = 1;
    double loss = 0.0;       // share of datagrams dropped
    double duplicate = 0.0;  // share sent twice (the copy after its own delay)
    double delayMs = 0.0;    // every datagram waits this long ...
    double jitterMs = 0.0;   // ... plus or minus up to this (uniform), which reorders
    double reorder = 0.0;    // share held back a further delayMs + jitterMs, behind later ones
};

// What went through, both directions together, and what reached the clients.
struct LossyLinkCounts {
    uint64_t received = 0, sent = 0, dropped = 0, duplicated = 0, heldBack = 0;
    uint64_t bytesReceived = 0, bytesSent = 0;
    uint64_t sentToClients = 0, bytesSentToClients = 0;
};

class LossyRelay {
public:
    ~LossyRelay() { Stop(); }

    // Listens on a free loopback port and relays to the server's loopback port.
    bool Start(int serverPort, const LossyLinkSettings& settings) {
        m_settings = settings;
        m_random.seed(settings.seed);
        m_server = Loopback(uint16_t(serverPort));
        m_listen = BoundSocket(&m_port);
        if (m_listen < 0) return false;
        m_running = true;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        for (auto& [key, link] : m_links) close(link.fd);
        m_links.clear();
        if (m_listen >= 0) close(m_listen);
        m_listen = -1;
    }
    int Port() const { return m_port; }
    LossyLinkCounts Counts() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counts;
    }
    // The rates may change while the relay runs (a link that gets worse, then heals).
    void SetSettings(const LossyLinkSettings& settings) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint64_t seed = m_settings.seed;
        m_settings = settings;
        m_settings.seed = seed;
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Pending {
        Clock::time_point due;
        uint64_t order;  // equal due times leave in arrival order
        int fd;
        sockaddr_in to;
        std::vector<uint8_t> bytes;
        bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    // One client's way to the server: the socket the relay sends from on its behalf.
    struct Link {
        int fd;
        sockaddr_in client;
    };

    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    static int BoundSocket(int* port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return -1;
        const int bytes = 4 << 20;  // as much as the system allows, for bursts
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
        sockaddr_in a = Loopback(0);
        socklen_t size = sizeof(a);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            close(fd);
            return -1;
        }
        if (port) *port = ntohs(a.sin_port);
        return fd;
    }
    static uint64_t Key(const sockaddr_in& a) { return uint64_t(a.sin_addr.s_addr) << 16 | ntohs(a.sin_port); }

    // Decides the datagram's fate: dropped, or queued once or twice after its delay.
    void Take(int fromFd, const sockaddr_in& to, const uint8_t* data, size_t size) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts.received;
        m_counts.bytesReceived += size;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (unit(m_random) < m_settings.loss) {
            ++m_counts.dropped;
            return;
        }
        const int copies = unit(m_random) < m_settings.duplicate ? 2 : 1;
        if (copies == 2) ++m_counts.duplicated;
        for (int i = 0; i < copies; ++i) {
            double ms = m_settings.delayMs + (unit(m_random) * 2.0 - 1.0) * m_settings.jitterMs;
            if (unit(m_random) < m_settings.reorder) {
                ms += m_settings.delayMs + m_settings.jitterMs + 1.0;
                ++m_counts.heldBack;
            }
            const auto due = Clock::now() + std::chrono::microseconds(int64_t(ms > 0 ? ms * 1000.0 : 0));
            m_queue.push(Pending{due, m_order++, fromFd, to, std::vector<uint8_t>(data, data + size)});
        }
    }

    void SendDue() {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_queue.empty() && m_queue.top().due <= now) {
            const Pending& p = m_queue.top();
            if (sendto(p.fd, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to),
                       sizeof(p.to)) >= 0) {
                ++m_counts.sent;
                m_counts.bytesSent += p.bytes.size();
                // The server's answers leave from the relay's own port.
                if (p.fd == m_listen) {
                    ++m_counts.sentToClients;
                    m_counts.bytesSentToClients += p.bytes.size();
                }
            }
            m_queue.pop();
        }
    }

    void Run() {
        std::vector<uint8_t> buffer(65536);
        while (m_running) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const auto& [key, link] : m_links) fds.push_back({link.fd, POLLIN, 0});
            poll(fds.data(), fds.size(), 1);
            for (const pollfd& p : fds) {
                if (!(p.revents & POLLIN)) continue;
                // Everything waiting on the socket, so a burst does not overflow its buffer.
                for (;;) {
                    sockaddr_in from{};
                    socklen_t size = sizeof(from);
                    const ssize_t n = recvfrom(p.fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                               reinterpret_cast<sockaddr*>(&from), &size);
                    if (n < 0) break;
                    if (p.fd == m_listen) {
                        // A client's datagram goes to the server from the client's own link.
                        auto it = m_links.find(Key(from));
                        if (it == m_links.end()) {
                            const int fd = BoundSocket(nullptr);
                            if (fd < 0) continue;
                            it = m_links.emplace(Key(from), Link{fd, from}).first;
                        }
                        Take(it->second.fd, m_server, buffer.data(), size_t(n));
                    } else {
                        // The server's answer goes back to the link's client from the relay's port.
                        for (const auto& [key, link] : m_links)
                            if (link.fd == p.fd) Take(m_listen, link.client, buffer.data(), size_t(n));
                    }
                }
            }
            SendDue();
        }
    }

    LossyLinkSettings m_settings;
    std::mt19937_64 m_random;
    sockaddr_in m_server{};
    int m_listen = -1;
    int m_port = -1;
    std::map<uint64_t, Link> m_links;  // touched by the relay's thread only (and Stop after it)
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> m_queue;
    uint64_t m_order = 0;
    LossyLinkCounts m_counts;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};
