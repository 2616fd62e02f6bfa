// The shared gang game of an online match, as separate processes on loopback: a
// dedicated server and a headless client. The game starts, the server creates
// the gangs and spawns their gangsters in the city of the map and seed, an order
// typed on the client moves the client's gangsters on the server, and the gang
// that reaches the (low) points target ends the game.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/online_run.h"

namespace {

TEST(OnlineGame, TheServerRunsTheGangsOrdersAndEndsAtThePointsTarget) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    GameFolder serverFolder, alice;
    BackgroundRun server, a;
    // Every gang starts at 112 points (the first income paid): the next payment, 10 s
    // later, reaches 115.
    ASSERT_TRUE(StartGameWithOnePlayer(&serverFolder, &server, &alice, &a, port, "Alice", "points_target 115\n"))
        << server.Output() << a.Output();

    // The start: the city of the map and seed on both sides, the gangs and their gangsters.
    ASSERT_TRUE(a.WaitFor("Starting game...[MAP", 30)) << a.Output();
    std::string out = server.Output();
    std::smatch gang;
    ASSERT_TRUE(std::regex_search(out, gang, std::regex("Creating Gang\\.  (\\d) has 1 clients in it\\.")));
    const std::string gangIndex = gang[1].str();
    EXPECT_NE(out.find("CGang::Creating Gang 'Alice'"), std::string::npos) << out;
    EXPECT_NE(out.find("CGang::Creating Gang 'Police'"), std::string::npos) << out;
    EXPECT_NE(out.find("# Gangsters Spawned: 24 - # Vehicles Spawned: 0 - # NPCs Spawned: 10"), std::string::npos)
        << out;
    std::smatch city;
    ASSERT_TRUE(
        std::regex_search(out, city, std::regex("Game city 48 x 48 built: map \\d, seed \\d+, \\d+ street nodes")));
    const std::string cityLine = city[0].str();
    EXPECT_TRUE(a.WaitFor(cityLine, 20)) << a.Output();

    // Alice's order: her three gangsters rush to the city's central crossing.
    a.Say("gang_order 1 0 0 7");
    ASSERT_TRUE(server.WaitFor("Rush order received [3 gangsters]...", 20)) << server.Output();
    const int first = std::stoi(gangIndex) * 50;
    EXPECT_TRUE(server.WaitFor("Gangster " + std::to_string(first) + " ordered to (0.0 0.0) [order 1]", 5))
        << server.Output();
    // A hire costs 2000, more than the gang holds.
    a.Say("gang_order 13 0 0 0");
    EXPECT_TRUE(server.WaitFor("Gang " + gangIndex + " cannot afford a gangster", 20)) << server.Output();

    // The next income brings the gang to the points target: the game is over.
    ASSERT_TRUE(server.WaitFor("Sent end game packet to all clients...", 40)) << server.Output();
    out = server.Output();
    EXPECT_NE(out.find("Gang " + gangIndex + " reached the points target (115 of 115)"), std::string::npos) << out;

    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0);
    a.Say("exit");
    EXPECT_EQ(a.Wait(60), 0);
}

}  // namespace
