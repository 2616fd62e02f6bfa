// A player steers a gangster in an online game, as separate processes on
// loopback: a dedicated server and two headless clients. Alice takes control of
// her first gangster (console `control_gangster`); scripted W and shift make
// the server run him into her view, her client mirrors the walk, and with the
// keys let go he stands still.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/online_run.h"

namespace {

struct Ground {
    float x, z;
};

float Distance(Ground a, Ground b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A client whose keys come from script files given while it runs.
class ScriptedKeys {
public:
    ScriptedKeys(BackgroundRun* run, std::string prefix) : m_run(run), m_prefix(std::move(prefix)) {}
    ~ScriptedKeys() {
        for (const std::string& path : m_paths) std::remove(path.c_str());
    }

    // Holds the keys for `frames` frames (the cursor kept mid-screen, where the
    // view does not turn) and waits until the script has been played.
    bool Hold(const std::vector<std::string>& keys, int frames) {
        std::string lines = "0 mouse_pos 400 300\n";
        for (const std::string& key : keys) lines += "1 key_down " + key + "\n";
        for (const std::string& key : keys) lines += std::to_string(1 + frames) + " key_up " + key + "\n";
        const std::string path = m_prefix + std::to_string(m_count++) + ".txt";
        std::ofstream(path) << lines;
        m_paths.push_back(path);
        m_run->Say("input_script " + path);
        for (int i = 0; i < 600; ++i) {
            if (CountOf(m_run->Output(), "Input script: later script ended") >= m_count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    BackgroundRun* m_run;
    std::string m_prefix;
    int m_count = 0;
    std::vector<std::string> m_paths;
};

// Where the client's world has the row (`view_actor` / `view_vehicle`); none
// when the row is not in use or no answer came.
std::optional<Ground> Viewed(BackgroundRun* run, const std::string& what, int row) {
    const size_t before = run->Output().size();
    run->Say("view_" + what + " " + std::to_string(row));
    const std::regex line("Viewing " + what + " " + std::to_string(row) +
                          R"( at \(([-0-9.]+) [-0-9.]+ ([-0-9.]+)\)(.*))");
    for (int i = 0; i < 100; ++i) {
        const std::string out = run->Output();
        std::smatch m;
        const std::string fresh = out.size() > before ? out.substr(before) : "";
        if (std::regex_search(fresh, m, line)) {
            if (m[3].str().find("not in use") != std::string::npos) return std::nullopt;
            return Ground{std::stof(m[1]), std::stof(m[2])};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

class OnlineSteeringTest : public ::testing::Test {
protected:
    void Join(BackgroundRun* client, const char* name) {
        ASSERT_TRUE(ClientLoaded(*client)) << client->Output();
        ASSERT_TRUE(JoinLanServer(client, &server, port, name)) << client->Output() << server.Output();
    }

    const int port = FreeUdpPort();
    GameFolder serverFolder, alice, bob;
    BackgroundRun server, a, b;
};

TEST_F(OnlineSteeringTest, ASteeredGangsterRunsOnTheServerFromThePlayersKeysAndStopsWhenLetGo) {
    ASSERT_GT(port, 0);
    ASSERT_TRUE(serverFolder.Make("online_steering_server"));
    serverFolder.Write("server.cfg", "port " + std::to_string(port) + "\n");
    ASSERT_TRUE(server.Start(serverFolder, {}, "server"));
    ASSERT_TRUE(server.WaitFor("running with 7 player slots", 60)) << server.Output();
    const std::string empty = "/tmp/bx_steering_" + std::to_string(port) + "_none.txt";
    std::ofstream(empty) << "";
    ASSERT_TRUE(StartOnlineClient(&alice, &a, port, "Alice",
                                  {"BX_DISPLAY=headless", "BX_INPUT_SCRIPT=" + empty, "BX_CONSOLE_STDIN=1"}));
    ASSERT_TRUE(StartOnlineClient(&bob, &b, port, "Bob", {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"}));
    Join(&a, "Alice");
    Join(&b, "Bob");
    const int aliceSlot = PlayerSlot(a.Output());
    ASSERT_GE(aliceSlot, 0);
    a.Say("lobby ready");
    b.Say("lobby ready");
    ASSERT_TRUE(server.WaitFor("Starting Game...", 30)) << server.Output();
    ASSERT_TRUE(a.WaitFor("Starting game...[MAP", 30)) << a.Output();

    const int gangster = aliceSlot * 50;
    // Steered once Alice's client has him from the server's state messages.
    for (int i = 0; i < 60 && !Viewed(&a, "actor", gangster); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    a.Say("control_gangster " + std::to_string(gangster));
    ASSERT_TRUE(a.WaitFor("Taking control of gangster (" + std::to_string(gangster) + ")", 30)) << a.Output();
    ScriptedKeys keys(&a, "/tmp/bx_steering_" + std::to_string(port) + "_");
    ASSERT_TRUE(keys.Hold({}, 1)) << a.Output();  // the cursor mid-screen: the view holds still

    // Running forward for 20 frames: the server moves him, the client mirrors it.
    const auto start = Viewed(&a, "actor", gangster);
    ASSERT_TRUE(start) << a.Output();
    ASSERT_TRUE(keys.Hold({"W", "LSHIFT"}, 20)) << a.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto ran = Viewed(&a, "actor", gangster);
    ASSERT_TRUE(ran);
    const float ranDistance = Distance(*ran, *start);
    ASSERT_GT(ranDistance, 1.0f) << "the steered gangster did not move on the server\n"
                                 << a.Output() << server.Output();
    // Let go, he stands: the next two looks find him where he stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto stopped = Viewed(&a, "actor", gangster);
    ASSERT_TRUE(stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const auto later = Viewed(&a, "actor", gangster);
    ASSERT_TRUE(later);
    EXPECT_LT(Distance(*later, *stopped), 0.05f);
    EXPECT_EQ(a.Output().find("Refused message"), std::string::npos) << a.Output();
    std::remove(empty.c_str());
    a.Say("exit");
    b.Say("exit");
    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0);
}

}  // namespace
