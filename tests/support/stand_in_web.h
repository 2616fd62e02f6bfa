// Stand-ins for the internet's web and FTP servers, started by a test on free
// loopback ports: Debian's Python serving a folder over HTTP (http.server) and
// over FTP with a log-in (pyftpdlib). Each runs as a child process, killed when
// the object goes.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/online_run.h"

// Debian's interpreter (it carries pyftpdlib), not another one earlier on PATH.
constexpr const char* kStandInPython = "/usr/bin/python3";

// A TCP port nothing listens on right now.
inline int FreeTcpPort() { return FreeLoopbackPort(SOCK_STREAM); }

// Whether something accepts TCP connections on the loopback port.
inline bool TcpPortAnswers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

class StandInProcess {
public:
    ~StandInProcess() { Stop(); }

    // Runs the program with its arguments and waits until the port answers.
    bool Start(const std::vector<std::string>& argv, int port, const std::string& logFile) {
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            if (FILE* log = std::fopen(logFile.c_str(), "w")) {
                dup2(fileno(log), STDOUT_FILENO);
                dup2(fileno(log), STDERR_FILENO);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (TcpPortAnswers(port)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// python3 -m http.server on a free port, serving `folder`.
inline bool StartWebStandIn(StandInProcess* process, const std::string& folder, int* port) {
    *port = FreeTcpPort();
    return process->Start(
        {kStandInPython, "-m", "http.server", std::to_string(*port), "--bind", "127.0.0.1", "--directory", folder},
        *port, folder + "/../web_log.txt");
}

// python3 -m pyftpdlib on a free port, `folder` writable by user / password.
inline bool StartFtpStandIn(StandInProcess* process, const std::string& folder, const std::string& user,
                            const std::string& password, int* port) {
    *port = FreeTcpPort();
    return process->Start({kStandInPython, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(*port), "-w",
                           "-d", folder, "-u", user, "-P", password},
                          *port, folder + "/../ftp_log.txt");
}
