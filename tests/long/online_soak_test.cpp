// The online game under load and faults: one dedicated server and seven
// headless clients, each driven through its console (orders, hires, chat),
// play through the tests' lossy link (5 % loss, 100 ms +- 50 ms delay, a few
// duplicates and reorders) for ten minutes (BX_SOAK_SECONDS shortens it). Two
// clients are killed and rejoin (the run goes on while they load), one is
// stopped for 30 s (SIGSTOP) and resumed, and a player runs a server command by
// remote console. At the end the server runs with flat memory (in an optimised
// build), every client connected at the end mirrors what the server sent its
// slot at every stamp both hashed, every chat line reached each player present once, the gangs' scores and
// respect (which the kills raise) on every playing client lie between two
// readings of the server's, and so does each playing client's own money (which
// the hires lower). The run prints its figures: the link's messages and bytes
// a second, the server's CPU time a frame (median and worst second) and peak
// memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/lossy_relay.h"
#include "support/online_run.h"
#include "support/process_figures.h"

namespace {

constexpr int kClients = 7;
const char* const kNames[kClients] = {"Ada", "Ben", "Cid", "Dot", "Eve", "Fay", "Gus"};
constexpr int kStable = 4;   // clients 0-3 stay the whole run
constexpr int kStalled = 4;  // stopped for 30 s
constexpr int kKilled[] = {5, 6};
constexpr const char* kRconPassword = "SoakRcon55";
constexpr int kServerRate = 30;  // the dedicated server's frames a second

double SoakSeconds() {
    const char* text = std::getenv("BX_SOAK_SECONDS");
    const double seconds = text ? std::atof(text) : 600.0;
    return seconds < 90.0 ? 90.0 : seconds;
}

using Clock = std::chrono::steady_clock;

// Whether the output of `run` holds `text` at least `count` times within `seconds`.
bool WaitForCount(const BackgroundRun& run, const std::string& text, int count, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (CountOf(run.Output(), text) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (Clock::now() < end);
    return false;
}

// Where a player's join stands: its client loads, searches the server, waits for the server to take it.
enum class JoinStep { Loading, Searching, Joining, Done };

// One player: its current run and folder (a rejoin starts a new run in a new folder).
struct Player {
    std::unique_ptr<GameFolder> folder;
    std::unique_ptr<BackgroundRun> run;
    int joins = 0;
    bool present = false;     // connected now, as far as the test knows
    double presentSince = 0;  // run seconds at its last join
    JoinStep step = JoinStep::Done;
    double stepSince = 0;  // run seconds the step began
    int searches = 0;
};

// A chat line, who said it and when (run seconds).
struct ChatLine {
    int sender;
    std::string text;
    double at;
};

class OnlineSoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = FreeUdpPort();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(serverFolder.Make("soak_server"));
        serverFolder.Write("server.cfg", "port " + std::to_string(port) + "\nserver_name Soak Box\nrcon_password " +
                                             kRconPassword + "\npoints_target 2000000000\n");
        ASSERT_TRUE(server.Start(serverFolder, {"BX_MIRROR_HASH_EVERY=20"}, "server"));
        ASSERT_TRUE(server.WaitFor("running with 7 player slots", 60)) << server.Output();
        LossyLinkSettings link;
        link.seed = 20261218;
        link.loss = 0.05;
        link.delayMs = 100;
        link.jitterMs = 50;
        link.duplicate = 0.01;
        link.reorder = 0.01;
        ASSERT_TRUE(relay.Start(port, link));
    }

    // Starts the player's client in a new folder; StepJoin then takes it to the server
    // through the relay, a step at a time, so the run goes on while it loads.
    void StartJoin(int i) {
        Player& p = players[i];
        p.run = std::make_unique<BackgroundRun>();  // the old run ends before its folder goes
        p.folder = std::make_unique<GameFolder>();
        ASSERT_TRUE(StartOnlineClient(p.folder.get(), p.run.get(), relay.Port(), kNames[i],
                                      {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1", "BX_MIRROR_HASH_EVERY=20"}));
        p.step = JoinStep::Loading;
        p.stepSince = Seconds();
        p.searches = 0;
    }
    void StepJoin(int i) {
        Player& p = players[i];
        const double now = Seconds(), waited = now - p.stepSince;
        const auto next = [&](JoinStep step) {
            p.step = step;
            p.stepSince = now;
        };
        switch (p.step) {
            case JoinStep::Loading:
                if (p.run->Output().find("[100%] Loading Complete") != std::string::npos) {
                    p.run->Say("lobby search");
                    next(JoinStep::Searching);
                } else {
                    ASSERT_LT(waited, 300) << kNames[i] << " did not load: " << p.run->Output();
                }
                break;
            case JoinStep::Searching:
                if (p.run->Output().find("<CClient> LAN Server found! 127.0.0.1:" + std::to_string(relay.Port())) !=
                    std::string::npos) {
                    p.run->Say("lobby join 0");
                    ++p.joins;
                    next(JoinStep::Joining);
                } else if (waited > 10) {
                    ASSERT_LT(++p.searches, 6) << kNames[i] << " found no server: " << p.run->Output();
                    p.run->Say("lobby search");
                    next(JoinStep::Searching);
                }
                break;
            case JoinStep::Joining:
                if (CountOf(server.Output(), std::string("*") + kNames[i] + " has connected") >= p.joins) {
                    p.present = true;
                    p.presentSince = now;
                    next(JoinStep::Done);
                } else {
                    ASSERT_LT(waited, 60) << kNames[i] << " was not taken: " << server.Output();
                }
                break;
            case JoinStep::Done:
                break;
        }
    }

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

    int port = -1;
    GameFolder serverFolder;
    BackgroundRun server;
    LossyRelay relay;
    Player players[kClients];
    Clock::time_point start;
};

// One reading of a gang: "Gang scores [slot s] ... score S respect R money M" on the server,
// "Scores [slot s] [name] score S respect R" and "Own gang money M respect R" on a client.
struct GangReading {
    long score = 0, respect = 0, money = 0;
};
// The server's readings of each slot's gang, one map per `scores` asked, in order.
std::vector<std::map<int, GangReading>> ServerScores(const std::string& output) {
    std::vector<std::map<int, GangReading>> readings;
    static const std::regex line(
        R"(Gang scores \[slot (\d+)\] \[gang \d+\] \[[^\]]*\] score (-?\d+) respect (-?\d+) money (-?\d+))");
    int lastSlot = kClients;
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
        const int slot = std::stoi((*it)[1]);
        if (slot <= lastSlot) readings.emplace_back();  // the slots of one reading rise
        lastSlot = slot;
        readings.back()[slot] = {std::stol((*it)[2]), std::stol((*it)[3]), std::stol((*it)[4])};
    }
    return readings;
}
// A client's last reading: each slot's score and respect, and (slot -1) its own gang's money.
std::map<int, GangReading> ClientScores(const std::string& output) {
    std::map<int, GangReading> reading;
    static const std::regex slotLine(R"(Scores \[slot (\d+)\] \[[^\]]*\] score (-?\d+) respect (-?\d+))");
    static const std::regex ownLine(R"(Own gang money (-?\d+) respect (-?\d+))");
    for (std::sregex_iterator it(output.begin(), output.end(), slotLine), end; it != end; ++it)
        reading[std::stoi((*it)[1])] = {std::stol((*it)[2]), std::stol((*it)[3]), 0};
    for (std::sregex_iterator it(output.begin(), output.end(), ownLine), end; it != end; ++it)
        reading[-1] = {0, std::stol((*it)[2]), std::stol((*it)[1])};
    return reading;
}
// The player's slot on the server: its "PLAYER_GANG = s" line.
// "Mirror hash ... [stamp T] all H near H" lines (whole ones: the last may be half
// written): the server's as (slot, stamp) -> hash, a client's in order.
std::map<std::pair<int, unsigned long>, std::string> ServerMirrorHashes(const std::string& output) {
    std::map<std::pair<int, unsigned long>, std::string> hashes;
    static const std::regex line(R"(Mirror hash \[slot (\d+)\] \[message \d+\] \[stamp (\d+)\] all ([0-9a-f]+) near)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        hashes[{std::stoi((*it)[1]), std::stoul((*it)[2])}] = (*it)[3];
    return hashes;
}
std::vector<std::pair<unsigned long, std::string>> ClientMirrorHashes(const std::string& output) {
    std::vector<std::pair<unsigned long, std::string>> hashes;
    static const std::regex line(R"(Mirror hash \[message \d+\] \[stamp (\d+)\] all ([0-9a-f]+) near)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        hashes.emplace_back(std::stoul((*it)[1]), (*it)[2]);
    return hashes;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// The memory check holds in an optimised build: under AddressSanitizer freed blocks
// wait in its quarantine, so the process grows until that is full whatever the game does.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryCheckHolds = false;
#else
constexpr bool kMemoryCheckHolds = true;
#endif

TEST_F(OnlineSoakTest, SevenPlayersThroughALossyLinkWithKillsHiresRejoinsAndAStall) {
    const double duration = SoakSeconds();
    start = Clock::now();
    for (int i = 0; i < kClients; ++i) {
        StartJoin(i);
        if (HasFatalFailure()) return;
    }
    // The clients load side by side.
    for (bool joining = true; joining;) {
        joining = false;
        for (int i = 0; i < kClients; ++i) {
            StepJoin(i);
            if (HasFatalFailure()) return;
            joining = joining || players[i].step != JoinStep::Done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (Player& p : players) p.run->Say("lobby ready");
    ASSERT_TRUE(server.WaitFor("Starting Game...", 120)) << server.Output();
    for (Player& p : players) ASSERT_TRUE(p.run->WaitFor("Starting game...[MAP", 60)) << p.run->Output();

    // The game's clock starts now.
    start = Clock::now();
    for (Player& p : players) p.presentSince = 0;
    std::mt19937 random(45);
    std::vector<ChatLine> chat;
    std::vector<double> cpuPerFrame;  // server CPU ms a frame, each second
    double lastCpu = ProcessCpuMs(server.Pid()), nextSecond = 1, nextOrders = 3, nextChat = 10, nextHire = 20;
    // Orders and hires stop a while before the end, so the gangs' money and the
    // orders' paths have settled when the scores are read.
    const double quietFrom = duration - 20;
    long peakAfterMinute = -1;
    bool stalled = false, resumed = false, rcon = false;
    bool killed[2] = {false, false}, rejoined[2] = {false, false};
    int chatRound = 0;
    while (Seconds() < duration) {
        const double now = Seconds();
        if (now >= nextSecond) {
            const double cpu = ProcessCpuMs(server.Pid());
            cpuPerFrame.push_back((cpu - lastCpu) / kServerRate);
            lastCpu = cpu;
            nextSecond += 1;
            if (peakAfterMinute < 0 && now >= 60) peakAfterMinute = PeakResidentKiB(server.Pid());
        }
        // Orders: each present player's gangsters rush somewhere near the centre.
        if (now >= nextOrders && now < quietFrom) {
            for (int i = 0; i < kClients; ++i) {
                Player& p = players[i];
                if (!p.present || (stalled && !resumed && i == kStalled)) continue;
                const int x = int(random() % 121) - 60, y = int(random() % 121) - 60;
                p.run->Say("gang_order 1 " + std::to_string(x) + " " + std::to_string(y) + " 7");
            }
            nextOrders += 3;
        }
        // Hires (refused while a gang cannot afford one).
        if (now >= nextHire && now < quietFrom) {
            for (Player& p : players)
                if (p.present) p.run->Say("gang_order 13 0 0 0");
            nextHire += 30;
        }
        // Chat from the players that stay.
        if (now >= nextChat) {
            ++chatRound;
            for (int i = 0; i < kStable; ++i) {
                const std::string text = "soak line " + std::to_string(chatRound) + " from " + kNames[i];
                players[i].run->Say("say " + text);
                chat.push_back({i, text, now});
            }
            nextChat += 15;
        }
        // Two players killed, each back after a twentieth of the run, and not before the
        // server has let the lost connection go (its slot is needed again). Their
        // clients load while the run goes on.
        for (int k = 0; k < 2; ++k) {
            const int i = kKilled[k];
            const double killAt = duration * (0.2 + 0.2 * k);
            if (!killed[k] && now >= killAt) {
                players[i].run->Kill(SIGKILL);
                players[i].present = false;
                killed[k] = true;
            }
            if (killed[k] && !rejoined[k] && now >= killAt + std::max(duration * 0.05, 30.0)) {
                StartJoin(i);
                if (HasFatalFailure()) return;
                rejoined[k] = true;
            }
            if (players[i].step != JoinStep::Done) StepJoin(i);
            if (HasFatalFailure()) return;
        }
        // One player stopped for 30 s, then resumed.
        if (!stalled && now >= duration * 0.55) {
            players[kStalled].run->Kill(SIGSTOP);
            stalled = true;
        }
        if (stalled && !resumed && now >= duration * 0.55 + 30) {
            players[kStalled].run->Kill(SIGCONT);
            resumed = true;
        }
        // The server's console by remote console.
        if (!rcon && now >= duration * 0.1) {
            players[0].run->Say(std::string("rcon_password ") + kRconPassword);
            players[0].run->Say("rcon say soak rcon works");
            rcon = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The last lines settle.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(rejoined[k] && players[kKilled[k]].step == JoinStep::Done);

    // The server runs, its memory flat.
    ASSERT_TRUE(server.Alive()) << server.Output();
    const long peakAtEnd = PeakResidentKiB(server.Pid());
    EXPECT_GT(peakAfterMinute, 0);
    if (kMemoryCheckHolds) {
        EXPECT_LE(double(peakAtEnd), double(peakAfterMinute) * 1.1)
            << "server peak memory after the first minute " << peakAfterMinute << " KiB, at the end " << peakAtEnd;
    }
    EXPECT_TRUE(server.WaitFor("(CHAT) soak rcon works", 30)) << server.Output();

    // Who is connected at the end: joined as often as connected, not timed out or gone since.
    std::string serverOut = server.Output();
    std::vector<int> connected;
    for (int i = 0; i < kClients; ++i) {
        const std::string name = kNames[i];
        const int left = CountOf(serverOut, name + " has timed out") + CountOf(serverOut, name + " has disconnected");
        if (players[i].run->Alive() && CountOf(serverOut, "*" + name + " has connected") > left)
            connected.push_back(i);
        else
            players[i].present = false;
    }
    EXPECT_GE(connected.size(), size_t(kStable));
    // A rejoined player watches as a spectator: it holds no gang of its own.
    std::vector<int> playing;
    for (int i : connected)
        if (players[i].joins == 1) playing.push_back(i);

    // The gangs as the server holds them, as each playing client holds them, and as the
    // server holds them a few seconds later: kills only raise respect and score, and with
    // no hire asked money only grows, so each client's values lie between the two readings.
    server.Say("scores");
    EXPECT_TRUE(WaitForCount(server, "Gang scores [slot", 1, 20)) << server.Output();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (int i : playing) players[i].run->Say("online scores");
    for (int i : playing) EXPECT_TRUE(players[i].run->WaitFor("Own gang money", 20)) << kNames[i];
    const int lines = CountOf(server.Output(), "Gang scores [slot");
    server.Say("scores");
    EXPECT_TRUE(WaitForCount(server, "Gang scores [slot", lines + 1, 20)) << server.Output();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    serverOut = server.Output();
    const auto readings = ServerScores(serverOut);
    ASSERT_EQ(readings.size(), 2u) << serverOut;
    const auto &before = readings[0], &after = readings[1];
    const auto between = [](long low, long value, long high) { return low <= value && value <= high; };
    const int kills = CountOf(serverOut, " killed (reason ");
    const int hires = CountOf(serverOut, " hired a gangster for $");
    EXPECT_GT(kills, 0);
    EXPECT_GT(hires, 0);
    for (int i : playing) {
        const auto mine = ClientScores(players[i].run->Output());
        const int own = PlayerSlot(players[i].run->Output());
        for (const auto& [slot, gang] : after) {
            if (!before.count(slot)) continue;
            const GangReading& early = before.at(slot);
            const auto seen = mine.find(slot);
            ASSERT_NE(seen, mine.end()) << kNames[i] << " has no score of slot " << slot;
            EXPECT_TRUE(between(early.score, seen->second.score, gang.score))
                << kNames[i] << ", slot " << slot << ": score " << seen->second.score << ", server " << early.score
                << " then " << gang.score;
            EXPECT_TRUE(between(early.respect, seen->second.respect, gang.respect))
                << kNames[i] << ", slot " << slot << ": respect " << seen->second.respect << ", server "
                << early.respect << " then " << gang.respect;
        }
        const auto money = mine.find(-1);
        ASSERT_TRUE(money != mine.end() && before.count(own) && after.count(own)) << kNames[i] << " slot " << own;
        EXPECT_TRUE(between(before.at(own).money, money->second.money, after.at(own).money))
            << kNames[i] << ": money " << money->second.money << ", server " << before.at(own).money << " then "
            << after.at(own).money;
    }

    // Each connected client (a rejoined spectator too) mirrors what the server sent its
    // slot: every stamp both hashed agrees, the last one among them.
    const auto serverHashes = ServerMirrorHashes(serverOut);
    for (int i : connected) {
        const std::string output = players[i].run->Output();
        const int slot = PlayerSlot(output);
        int compared = 0, disagreed = 0;
        unsigned long firstDisagreement = 0;
        for (const auto& [stamp, hash] : ClientMirrorHashes(output)) {
            const auto at = serverHashes.find({slot, stamp});
            if (at == serverHashes.end()) continue;
            ++compared;
            if (at->second != hash && disagreed++ == 0) firstDisagreement = stamp;
        }
        std::printf("Mirror of %s (slot %d): %d stamps compared, %d disagreed\n", kNames[i], slot, compared, disagreed);
        EXPECT_GT(compared, 0) << kNames[i] << ": no stamp in common with the server";
        EXPECT_EQ(disagreed, 0) << kNames[i] << ", first at stamp " << firstDisagreement;
    }

    // Every chat line reached every other player present from before it was sent, once.
    for (const ChatLine& line : chat) {
        const std::string seen = std::string("(CHAT) <") + kNames[line.sender] + "> " + line.text;
        for (int i : connected) {
            if (i == line.sender || players[i].presentSince + 5 > line.at) continue;
            if (i == kStalled) continue;  // a stopped client may have timed out and come back
            EXPECT_EQ(CountOf(players[i].run->Output(), seen), 1) << kNames[i] << ": " << seen;
        }
    }

    // The figures.
    const LossyLinkCounts link = relay.Counts();
    std::vector<long> clientPeaks;
    for (int i : connected) clientPeaks.push_back(PeakResidentKiB(players[i].run->Pid()));
    std::printf("Soak %.0f s: link %.0f datagrams/s, %.0f bytes/s in; %llu dropped, %llu duplicated, %llu held back\n",
                duration, double(link.received) / duration, double(link.bytesReceived) / duration,
                static_cast<unsigned long long>(link.dropped), static_cast<unsigned long long>(link.duplicated),
                static_cast<unsigned long long>(link.heldBack));
    std::printf("Server to each client: %.0f bytes/s, %.0f datagrams/s (%d clients)\n",
                double(link.bytesSentToClients) / duration / kClients, double(link.sentToClients) / duration / kClients,
                kClients);
    std::printf("Server CPU a frame: median %.3f ms, worst second %.3f ms; peak memory %ld KiB (%ld after 1 min)%s\n",
                Median(cpuPerFrame),
                cpuPerFrame.empty() ? 0.0 : *std::max_element(cpuPerFrame.begin(), cpuPerFrame.end()), peakAtEnd,
                peakAfterMinute, kMemoryCheckHolds ? "" : " (sanitizer build: not compared)");
    std::printf("Kills %d, hires %d, players compared %zu\n", kills, hires, playing.size());
    for (size_t k = 0; k < connected.size(); ++k)
        std::printf("Client %s peak memory %ld KiB\n", kNames[connected[k]], clientPeaks[k]);

    server.Say("exit");
    EXPECT_EQ(server.Wait(60), 0) << server.Output();
    // Every client's current run lasted (a crash or a sanitizer report ends it) and ends cleanly.
    for (int i = 0; i < kClients; ++i) {
        Player& p = players[i];
        ASSERT_TRUE(p.run && p.run->Alive()) << kNames[i] << ": " << AllOutput(*p.folder);
        p.run->Say("exit");
        EXPECT_EQ(p.run->Wait(60), 0) << kNames[i] << ": " << AllOutput(*p.folder);
    }
}
