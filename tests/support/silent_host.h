// A host that takes and never answers, for tests of a game that must stay
// responsive while a service is silent: a TCP port whose connections the system
// accepts (a listening socket no one calls accept on, so a request is taken and
// never read), or a UDP port that takes every datagram and never reads one.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class SilentHost {
public:
    ~SilentHost() { Stop(); }

    // `type` SOCK_STREAM or SOCK_DGRAM; true once bound (and listening) on a free loopback port.
    bool Start(int type) {
        m_fd = socket(AF_INET, type, 0);
        if (m_fd < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            (type == SOCK_STREAM && listen(m_fd, 64) != 0)) {
            Stop();
            return false;
        }
        m_port = ntohs(address.sin_port);
        return true;
    }
    void Stop() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = -1;
};
