// The running game's state messages between the real executables on loopback:
// a dedicated server and a headless client, started into a game; the server's
// state messages (gang table, gang status, time sync) reach the client's
// handlers every second or so and the client takes the server's clock. No actor
// is spawned by this server's game yet, so the actor mirror's hashes are checked
// by the unit tests (tests/net/state_mirror_test.cpp) and not here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "support/online_run.h"

namespace {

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
    ASSERT_TRUE(a.WaitFor("[Gangsters 0] [Vehicles 0] [0 orders]", 10)) << a.Output();
    // No message of the running game was refused on the way.
    EXPECT_EQ(a.Output().find("Refused message"), std::string::npos) << a.Output();
    EXPECT_EQ(a.Output().find("Dropped message"), std::string::npos) << a.Output();
    a.Say("exit");
    server.Say("exit");
}

}  // namespace
