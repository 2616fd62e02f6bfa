// The running game's state messages between the real executables on loopback:
// a dedicated server and a headless client, started into a game; the server's
// state messages (gang table, gang status, time sync) reach the client's
// handlers, and the actors the client mirrors hash the same as the copies the
// server last sent it, message by message.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "support/online_run.h"

namespace {

// Actor messages (ten a second) before the near hashes are compared: the
// client's camera glides over its gang first, and under a loaded machine the
// server's copy of it (sent every 140 ms) settles a few messages after the 30th.
constexpr int kSettledMessage = 45;

// "Mirror hash ... [message M] [stamp T] all A near N" lines of one output, by
// stamp: A hashes every actor copy, N those within 300 units of the player's
// point of view, which both sides take by one rule.
struct MirrorHash {
    int message;
    std::string all, near;
};
std::map<std::string, MirrorHash> MirrorHashes(const std::string& output) {
    std::map<std::string, MirrorHash> hashes;
    static const std::regex line(R"(Mirror hash .*\[message (\d+)\] \[stamp (\d+)\] all ([0-9a-f]+) near ([0-9a-f]+))");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        hashes[(*it)[2]] = MirrorHash{std::stoi((*it)[1]), (*it)[3].str(), (*it)[4].str()};
    return hashes;
}

TEST(OnlineStateTest, AStartedGameMirrorsTheServersGangFiguresToTheClient) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    GameFolder serverFolder, alice;
    BackgroundRun server, a;
    ASSERT_TRUE(serverFolder.Make("online_server"));
    serverFolder.Write("server.cfg", "port " + std::to_string(port) + "\n");
    ASSERT_TRUE(server.Start(serverFolder, {"BX_MIRROR_HASH_EVERY=1"}, "server"));
    ASSERT_TRUE(server.WaitFor("running with 7 player slots", 60)) << server.Output();

    ASSERT_TRUE(alice.Make("online"));
    std::string name(16, '\0');
    name.replace(0, 5, "Alice");
    std::ofstream(alice.File("PlayerName.set"), std::ios::binary) << name;
    const std::string ports = "BX_LAN_PORTS=" + std::to_string(port) + "-" + std::to_string(port);
    ASSERT_TRUE(a.Start(alice,
                        {"BX_DISPLAY=headless", "BX_AUDIO=recording", "BX_FONT=fixed", "BX_FRAME_PACE=1",
                         "BX_CONSOLE_STDIN=1", "BX_LAN_BROADCAST=127.0.0.1", "BX_MIRROR_HASH_EVERY=1", ports},
                        "play"));
    ASSERT_TRUE(a.WaitFor("[100%] Loading Complete", 300)) << a.Output();
    a.Say("lobby search");
    ASSERT_TRUE(a.WaitFor("<CClient> LAN Server found! 127.0.0.1:" + std::to_string(port), 30)) << a.Output();
    a.Say("lobby join 0");
    ASSERT_TRUE(server.WaitFor("*Alice has connected*", 30)) << server.Output();
    ASSERT_TRUE(a.WaitFor("PLAYER_GANG = ", 30)) << a.Output();
    a.Say("lobby ready");
    ASSERT_TRUE(server.WaitFor("Starting Game...", 30)) << server.Output();
    ASSERT_TRUE(a.WaitFor("Starting game...[MAP", 30)) << a.Output();

    // The gang status every 500 ms: the gang's figures as the server keeps them.
    ASSERT_TRUE(a.WaitFor("Received gang status packet [$ ", 30)) << a.Output();
    // The gang's gangsters stand in the server's world.
    std::smatch gangsters;
    const std::string output = a.Output();
    ASSERT_TRUE(std::regex_search(output, gangsters, std::regex(R"(\[Gangsters ([1-9]\d*)\])"))) << output;
    // Each actor message's copies hash alike on both sides; so do the near ones
    // once the client's camera stands over its gang and the server has it (the
    // camera goes out every 140 ms).
    ASSERT_TRUE(a.WaitFor("Mirror hash [message 75]", 60)) << a.Output();
    const std::map<std::string, MirrorHash> sent = MirrorHashes(server.Output());
    const std::map<std::string, MirrorHash> mirrored = MirrorHashes(a.Output());
    int compared = 0, nearCompared = 0;
    for (const auto& [stamp, hashes] : mirrored) {
        const auto found = sent.find(stamp);
        if (found == sent.end()) continue;
        EXPECT_EQ(hashes.all, found->second.all) << "stamp " << stamp;
        ++compared;
        if (hashes.message < kSettledMessage) continue;
        EXPECT_EQ(hashes.near, found->second.near) << "stamp " << stamp << " message " << hashes.message;
        ++nearCompared;
    }
    EXPECT_GE(compared, 10) << server.Output();
    EXPECT_GE(nearCompared, 10) << server.Output();
    // No message of the running game was refused on the way.
    EXPECT_EQ(a.Output().find("Refused message"), std::string::npos) << a.Output();
    EXPECT_EQ(a.Output().find("Dropped message"), std::string::npos) << a.Output();
    a.Say("exit");
    server.Say("exit");
}

}  // namespace
