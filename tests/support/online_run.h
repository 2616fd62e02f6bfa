// Runs of the real executable as separate processes on loopback: a game
// server and clients started in the background in their own game folders, a
// free UDP port for each run, and waits for a line in a process's output.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_folder.h"

// A loopback port of that socket type (SOCK_DGRAM, SOCK_STREAM) nothing is bound
// to right now (the system's pick for port 0).
inline int FreeLoopbackPort(int type) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

inline int FreeUdpPort() { return FreeLoopbackPort(SOCK_DGRAM); }

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One background run of BrontaxOnline in a game folder; its standard output
// and error go to output.txt there. A server run can be fed console lines.
class BackgroundRun {
public:
    ~BackgroundRun() { Kill(SIGKILL); }

    // `settings` are NAME=value pairs added to the environment.
    bool Start(const GameFolder& folder, const std::vector<std::string>& settings, const std::string& argument) {
        m_output = folder.File("output.txt");
        m_logs = folder.File("data/LogFiles");
        int input[2];
        if (pipe(input) != 0) return false;
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            dup2(input[0], STDIN_FILENO);
            close(input[0]);
            close(input[1]);
            const int out = open(m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            if (chdir(folder.Path().c_str()) != 0) _exit(126);
            for (const std::string& setting : settings) putenv(strdup(setting.c_str()));
            const std::string program = std::string(BX_GAME_DIR) + "/BrontaxOnline";
            execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        m_input = input[1];
        return true;
    }

    // Writes one console line to the run's standard input.
    void Say(const std::string& line) {
        const std::string text = line + "\n";
        if (m_input >= 0 && write(m_input, text.data(), text.size()) < 0) m_input = -1;
    }

    // Whether the output holds `text` within `seconds`.
    bool WaitFor(const std::string& text, double seconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return Output().find(text) != std::string::npos;
    }

    // Waits up to `seconds` for the process to end; its exit code, or -1.
    int Wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                CloseInput();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    void Kill(int signal) {
        if (m_pid <= 0) return;
        kill(m_pid, signal);
        if (signal == SIGKILL) {
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_pid <= 0) CloseInput();
    }

    // The game's log files (written line by line) when it has any, else the
    // standard output (the server's, flushed line by line).
    std::string Output() const {
        std::string logs;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_logs, error))
            logs += ReadWholeFile(entry.path().string());
        return logs.empty() ? ReadWholeFile(m_output) : logs;
    }
    bool Running() const { return m_pid > 0; }
    // Whether the process is still there (not ended, nor a zombie), without reaping it.
    bool Alive() const {
        if (m_pid <= 0) return false;
        siginfo_t info{};
        return waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    pid_t Pid() const { return m_pid; }

private:
    void CloseInput() {
        if (m_input >= 0) close(m_input);
        m_input = -1;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    std::string m_output;
    std::string m_logs;
};

// Everything a run in `folder` wrote: its standard output and error, then every
// log file (for checks that a text reached no output at all).
inline std::string AllOutput(const GameFolder& folder) {
    std::string all = ReadWholeFile(folder.File("output.txt"));
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(folder.Path()) / "data" / "LogFiles", error))
        all += ReadWholeFile(entry.path().string());
    return all;
}

// How many times `text` occurs in `all`.
inline int CountOf(const std::string& all, const std::string& text) {
    int count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
    return count;
}

// A dedicated server in its own game folder on `port`, with more start-up
// lines; true once it runs.
inline bool StartOnlineServer(GameFolder* folder, BackgroundRun* run, int port, const std::string& settings) {
    if (!folder->Make("online_server")) return false;
    folder->Write("server.cfg", "port " + std::to_string(port) + "\n" + settings);
    return run->Start(*folder, {}, "server") && run->WaitFor("running with 7 player slots", 60);
}

// Starts a client in its own game folder with its player name, its LAN search
// aimed at the server's port on loopback, paced to real time; ClientLoaded
// waits for it to reach the main menu.
// `settings` add to its environment; with `screenshots` its screenshot folder is its own.
inline bool StartOnlineClient(GameFolder* folder, BackgroundRun* run, int port, const char* name,
                              std::vector<std::string> settings, bool screenshots = false) {
    if (!(screenshots ? folder->Make("online", {"screenshots"}) : folder->Make("online"))) return false;
    std::string file(16, '\0');
    file.replace(0, std::string(name).size(), name);
    std::ofstream(folder->File("PlayerName.set"), std::ios::binary) << file;
    for (const char* s : {"BX_AUDIO=recording", "BX_FONT=fixed", "BX_FRAME_PACE=1", "BX_LAN_BROADCAST=127.0.0.1"})
        settings.emplace_back(s);
    settings.push_back("BX_LAN_PORTS=" + std::to_string(port) + "-" + std::to_string(port));
    return run->Start(*folder, settings, "play");
}
inline bool ClientLoaded(const BackgroundRun& run) { return run.WaitFor("[100%] Loading Complete", 300); }

// The slot the server gave a player in its last "PLAYER_GANG = N" line (a
// rejoin gets a new one); -1 before any.
inline int PlayerSlot(const std::string& output) {
    static const std::regex line(R"(PLAYER_GANG = (\d+))");
    int slot = -1;
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) slot = std::stoi((*it)[1]);
    return slot;
}

// A loaded player, `name`, finds the server on `port` by the LAN search and
// joins it: true once the server has the player and the player has a gang.
inline bool JoinLanServer(BackgroundRun* client, BackgroundRun* server, int port, const char* name) {
    client->Say("lobby search");
    if (!client->WaitFor("<CClient> LAN Server found! 127.0.0.1:" + std::to_string(port), 30)) return false;
    client->Say("lobby join 0");
    std::string connected = "*";  // (appended: GCC's -O3 misreads "*" + name as an overlapping copy)
    connected.append(name).append(" has connected*");
    return server->WaitFor(connected, 30) && client->WaitFor("PLAYER_GANG = ", 30);
}

// A dedicated server (with more start-up lines) and one headless player, `name`,
// who finds it on the LAN, joins and gets ready: true once the server has
// spawned the game. `settings` add to the player's environment.
inline bool StartGameWithOnePlayer(GameFolder* serverFolder, BackgroundRun* server, GameFolder* folder,
                                   BackgroundRun* client, int port, const char* name, const std::string& serverSettings,
                                   std::vector<std::string> settings = {}) {
    settings.insert(settings.end(), {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"});
    if (!StartOnlineServer(serverFolder, server, port, serverSettings) ||
        !StartOnlineClient(folder, client, port, name, settings) || !ClientLoaded(*client))
        return false;
    if (!JoinLanServer(client, server, port, name)) return false;
    client->Say("lobby ready");
    return server->WaitFor("# NPCs Spawned:", 30);
}
