// The online game up to its start, as separate processes on loopback: a
// dedicated server and headless clients driven line by line through their
// consoles (standard input), each step waiting for the last one's outcome. The
// clients find the server by the LAN search, join, chat, choose gangs, vote,
// get ready and are started; a late joiner is started as a spectator; a killed
// client times out and frees its slot; the remote console runs only with the
// right password, and no password reaches any output or log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/online_run.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRightPassword = "RightPass77";
constexpr const char* kWrongPassword = "WrongPass11";

class OnlineLobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = FreeUdpPort();
        ASSERT_GT(port, 0);
    }

    void StartServer(GameFolder* folder, BackgroundRun* run, const std::string& settings) {
        ASSERT_TRUE(StartOnlineServer(folder, run, port, settings)) << run->Output();
    }

    // A client whose console lines come from standard input; it waits at the main menu.
    void StartClient(GameFolder* folder, BackgroundRun* run, const char* name) {
        ASSERT_TRUE(StartOnlineClient(folder, run, port, name, {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"}));
        ASSERT_TRUE(ClientLoaded(*run)) << run->Output();
    }

    // The server finder's LAN search finds the server; the first row is joined.
    void Join(BackgroundRun* client, BackgroundRun* server, const std::string& name, bool spectator) {
        client->Say("lobby search");
        ASSERT_TRUE(client->WaitFor("<CClient> LAN Server found! 127.0.0.1:" + std::to_string(port), 30))
            << client->Output();
        client->Say("lobby join 0");
        ASSERT_TRUE(
            server->WaitFor("*" + name + (spectator ? " has connected as a spectator*" : " has connected*"), 30))
            << server->Output();
        ASSERT_TRUE(client->WaitFor("PLAYER_GANG = ", 30)) << client->Output();
    }

    // Everything a run wrote: its standard output and its log files.
    int port = -1;
};

}  // namespace

TEST_F(OnlineLobbyTest, TwoPlayersMeetChatVoteAndStartWhileLateAndLostPlayersAreHandled) {
    GameFolder serverFolder, alice, bob, carol, dave;
    BackgroundRun server, a, b, c, d;
    StartServer(&serverFolder, &server,
                "server_name E2E Box\nrcon_password " + std::string(kRightPassword) + "\nwelcome Hello players\n");
    StartClient(&alice, &a, "Alice");
    StartClient(&bob, &b, "Bob");
    Join(&a, &server, "Alice", false);
    Join(&b, &server, "Bob", false);
    EXPECT_TRUE(a.WaitFor("(NOTIFICATION) Bob has connected", 10));
    EXPECT_TRUE(a.WaitFor("(CHAT) Server: E2E Box", 10));
    EXPECT_TRUE(a.WaitFor("(CHAT) Server Message: Hello players", 10));

    // Chat: each sees the other's line once.
    a.Say("say hello from alice");
    ASSERT_TRUE(b.WaitFor("(CHAT) <Alice> hello from alice", 20)) << b.Output();
    b.Say("say hello from bob");
    ASSERT_TRUE(a.WaitFor("(CHAT) <Bob> hello from bob", 20)) << a.Output();

    // Gangs (each asks for a second colour, so a change is certain) and the map vote.
    a.Say("lobby colour 5");
    b.Say("lobby colour 6");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    a.Say("lobby colour 2");
    b.Say("lobby colour 4");
    EXPECT_TRUE(server.WaitFor("Alice has joined the GREEN gang as a", 20)) << server.Output();
    EXPECT_TRUE(server.WaitFor("Bob has joined the PURPLE gang as a", 20)) << server.Output();
    a.Say("lobby vote 1");
    b.Say("lobby vote 1");
    EXPECT_TRUE(server.WaitFor("Alice voted for map 'Desert'", 20));
    EXPECT_TRUE(server.WaitFor("Bob voted for map 'Desert'", 20));
    EXPECT_TRUE(b.WaitFor("(NOTIFICATION) Alice voted for map 'Desert'", 20));

    // The remote console runs Alice's command (the right password) and refuses Bob's.
    a.Say(std::string("rcon_password ") + kRightPassword);
    a.Say("rcon say rcon-works");
    EXPECT_TRUE(server.WaitFor("(CHAT) rcon-works", 20)) << server.Output();
    EXPECT_TRUE(server.WaitFor("Remote console command from 'Alice': 'say rcon-works'", 5));
    b.Say(std::string("rcon_password ") + kWrongPassword);
    b.Say("rcon say should-not-run");
    EXPECT_TRUE(server.WaitFor("Remote console command from 'Bob' refused: wrong password", 20));
    EXPECT_TRUE(b.WaitFor("(NOTIFICATION) Remote console: wrong password.", 20));

    // Both ready: the server counts the votes and starts; both clients start with its seed.
    a.Say("lobby ready");
    b.Say("lobby ready");
    ASSERT_TRUE(server.WaitFor("Starting Game...", 30)) << server.Output();
    ASSERT_TRUE(a.WaitFor("Starting game...[MAP", 30)) << a.Output();
    ASSERT_TRUE(b.WaitFor("Starting game...[MAP", 30)) << b.Output();
    const std::string serverOut = server.Output();
    EXPECT_NE(serverOut.find("Votes = { 0 2 0 0 } Winner = 1 [Desert]"), std::string::npos) << serverOut;
    std::smatch seed;
    ASSERT_TRUE(std::regex_search(serverOut, seed, std::regex("Random map seed \\((\\d+)\\)")));
    const std::string started = "Starting game...[MAP 'Map Name'(1) | SEED " + seed[1].str() + "]";
    EXPECT_EQ(CountOf(a.Output(), started), 1) << a.Output();
    EXPECT_EQ(CountOf(b.Output(), started), 1) << b.Output();
    EXPECT_EQ(CountOf(a.Output(), "(CHAT) <Bob> hello from bob"), 1);
    EXPECT_EQ(CountOf(b.Output(), "(CHAT) <Alice> hello from alice"), 1);
    EXPECT_EQ(serverOut.find("should-not-run"), std::string::npos);

    // A player joining the running game is started as a spectator 1.5 s after joining.
    StartClient(&carol, &c, "Carol");
    c.Say("lobby search");
    ASSERT_TRUE(c.WaitFor("<CClient> LAN Server found!", 30)) << c.Output();
    c.Say("lobby join 0");
    ASSERT_TRUE(server.WaitFor("*Carol has connected as a spectator*", 30)) << server.Output();
    const auto joined = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.WaitFor("Sending StartGamePacket to client 'Carol' [FORCING SPECTATOR MODE]", 20));
    EXPECT_GE(std::chrono::steady_clock::now() - joined, std::chrono::milliseconds(1200));
    ASSERT_TRUE(c.WaitFor(started, 20)) << c.Output();

    // A killed client times out and its slot takes the next player.
    c.Kill(SIGKILL);
    ASSERT_TRUE(server.WaitFor("*Carol has timed out*", 40)) << server.Output();
    StartClient(&dave, &d, "Dave");
    Join(&d, &server, "Dave", true);
    server.Say("players");
    EXPECT_TRUE(server.WaitFor("Player List [3 | 3]", 10)) << server.Output();

    // SIGTERM stops the server cleanly and tells the players.
    server.Kill(SIGTERM);
    EXPECT_EQ(server.Wait(30), 0);
    EXPECT_NE(server.Output().find("Server stopped."), std::string::npos);
    EXPECT_TRUE(a.WaitFor("(NOTIFICATION) The server is shutting down.", 20)) << a.Output();
    for (BackgroundRun* run : {&a, &b, &d}) {
        run->Say("exit");
        EXPECT_EQ(run->Wait(60), 0);
    }

    // No password anywhere: outputs, logs and console captures of every process.
    for (const GameFolder* folder : {&serverFolder, &alice, &bob, &carol, &dave}) {
        const std::string all = AllOutput(*folder);
        EXPECT_EQ(all.find(kRightPassword), std::string::npos) << folder->Path();
        EXPECT_EQ(all.find(kWrongPassword), std::string::npos) << folder->Path();
    }
}

TEST_F(OnlineLobbyTest, ServerWithTheBuiltInPasswordRefusesTheRemoteConsoleAndStopsOnSigint) {
    GameFolder serverFolder, alice;
    BackgroundRun server, a;
    StartServer(&serverFolder, &server, "");
    EXPECT_NE(server.Output().find("Remote console disabled"), std::string::npos);
    StartClient(&alice, &a, "Alice");
    Join(&a, &server, "Alice", false);
    a.Say("rcon_password tsarvomik");
    a.Say("rcon say default-password");
    ASSERT_TRUE(server.WaitFor("Remote console command from 'Alice' refused: no remote-console password is set", 30))
        << server.Output();
    EXPECT_TRUE(a.WaitFor("(NOTIFICATION) Remote console is disabled on this server.", 20));
    EXPECT_EQ(server.Output().find("(CHAT) default-password"), std::string::npos);
    server.Kill(SIGINT);
    EXPECT_EQ(server.Wait(30), 0);
    EXPECT_TRUE(a.WaitFor("(NOTIFICATION) The server is shutting down.", 20)) << a.Output();
    a.Say("exit");
    EXPECT_EQ(a.Wait(60), 0);
}
