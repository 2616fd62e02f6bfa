// The shared gang game with three players, as separate processes on loopback: a
// dedicated server and three headless clients driven through their consoles. One
// player's move and attack orders change the server's world and show on another
// player's client (the mirrored gangster walks, the attacked one is hurt), a kill
// reaches every client, territory changes hands on every client, and after more
// than 5,000 server frames the points target ends the game: every client is back
// in the lobby with the window that fits its gang.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "support/online_run.h"

namespace {

constexpr int kPlayers = 3;
constexpr const char* kNames[kPlayers] = {"Alice", "Bob", "Carol"};
constexpr int kActorsPerGang = 50;  // the server numbers gang g's actors g x 50 + member

struct Point {
    float x = 0, y = 0, z = 0;
};

float GroundDistance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The client's camera moves to the actor row and its console shows where the
// row's mirrored actor stands.
Point ViewActor(BackgroundRun* client, int row) {
    const std::string line = "Viewing actor " + std::to_string(row) + " at (";
    const int before = CountOf(client->Output(), line);
    client->Say("view_actor " + std::to_string(row));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountOf(client->Output(), line) == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string out = client->Output();
    const size_t at = out.rfind(line);
    Point p;
    if (at == std::string::npos || CountOf(out, line) == before) {
        ADD_FAILURE() << "no '" << line << "' line";
        return p;
    }
    std::sscanf(out.c_str() + at + line.size(), "%f %f %f", &p.x, &p.y, &p.z);
    return p;
}

// Whether every client's output holds a match of the pattern within `seconds`.
bool AllMatch(BackgroundRun* const* clients, const std::regex& pattern, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        bool all = true;
        for (int i = 0; i < kPlayers; ++i) {
            const std::string out = clients[i]->Output();
            all = all && std::regex_search(out, pattern);
        }
        if (all) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

TEST(OnlineGangGame, ThreePlayersSeeOrdersFightsTerritoryAndTheEndOfTheGame) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    GameFolder serverFolder, folders[kPlayers];
    BackgroundRun server, runs[kPlayers];
    BackgroundRun* clients[kPlayers] = {&runs[0], &runs[1], &runs[2]};
    // The target stays out of reach until the test lowers it.
    ASSERT_TRUE(serverFolder.Make("online_server"));
    serverFolder.Write("server.cfg", "port " + std::to_string(port) + "\npoints_target 1000000\n");
    // The mirror hash lines (every 100th actor message of a player, three frames
    // apart) tell how far the game has run.
    ASSERT_TRUE(server.Start(serverFolder, {"BX_MIRROR_HASH_EVERY=100"}, "server"));
    ASSERT_TRUE(server.WaitFor("running with 7 player slots", 60)) << server.Output();
    for (int i = 0; i < kPlayers; ++i)
        ASSERT_TRUE(
            StartOnlineClient(&folders[i], clients[i], port, kNames[i], {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"}));
    for (int i = 0; i < kPlayers; ++i) {
        ASSERT_TRUE(ClientLoaded(*clients[i])) << clients[i]->Output();
        clients[i]->Say("lobby search");
        ASSERT_TRUE(clients[i]->WaitFor("<CClient> LAN Server found!", 30)) << clients[i]->Output();
        clients[i]->Say("lobby join 0");
        ASSERT_TRUE(server.WaitFor(std::string("*") + kNames[i] + " has connected*", 30)) << server.Output();
        ASSERT_TRUE(clients[i]->WaitFor("PLAYER_GANG = ", 30)) << clients[i]->Output();
    }
    for (BackgroundRun* client : clients) client->Say("lobby ready");

    // Each player leads a gang of its own (a colour each), the police hold a free row.
    ASSERT_TRUE(server.WaitFor("# NPCs Spawned:", 60)) << server.Output();
    for (BackgroundRun* client : clients) ASSERT_TRUE(client->WaitFor("Starting game...[MAP", 30)) << client->Output();
    std::string out = server.Output();
    EXPECT_EQ(CountOf(out, "has 1 clients in it."), kPlayers) << out;
    EXPECT_NE(out.find("CGang::Creating Gang 'Police'"), std::string::npos) << out;
    int gangs[kPlayers];
    std::map<int, int> playerOfGang;
    for (int i = 0; i < kPlayers; ++i) {
        std::smatch gang;
        const std::regex created("Creating Gang\\.  (\\d) has 1 clients in it\\.\\nCGang::Creating Gang '" +
                                 std::string(kNames[i]) + "'");
        ASSERT_TRUE(std::regex_search(out, gang, created)) << out;
        gangs[i] = std::stoi(gang[1].str());
        playerOfGang[gangs[i]] = i;
    }
    ASSERT_EQ(playerOfGang.size(), size_t(kPlayers)) << out;
    BackgroundRun &alice = runs[0], &bob = runs[1];
    const int aliceFirst = gangs[0] * kActorsPerGang, bobFirst = gangs[1] * kActorsPerGang;

    // Every client mirrors the other players' gangsters.
    for (BackgroundRun* client : clients) {
        ASSERT_TRUE(client->WaitFor("Received gang status packet", 30)) << client->Output();
        const Point a = ViewActor(client, aliceFirst);
        EXPECT_GT(std::fabs(a.x) + std::fabs(a.z), 0.0f) << client->Output();
    }

    // A move order from Alice: her first gangster walks two blocks along a street
    // (the first such point the server finds a path to), and Bob's client sees
    // him get nearer.
    const Point seenBefore = ViewActor(&bob, aliceFirst);
    const float dx = seenBefore.x > 0.0f ? -64.0f : 64.0f, dz = seenBefore.z > 0.0f ? -64.0f : 64.0f;
    const Point goals[] = {{seenBefore.x + dx, 0.0f, seenBefore.z}, {seenBefore.x, 0.0f, seenBefore.z + dz}};
    Point goal;
    bool taken = false;
    for (const Point& g : goals) {
        const int before = CountOf(server.Output(), "Move order received [");
        char move[96];
        std::snprintf(move, sizeof(move), "gang_order 0 %.1f %.1f 1", double(g.x), double(g.z));
        alice.Say(move);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (CountOf(server.Output(), "Move order received [") == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (CountOf(server.Output(), "Gangster " + std::to_string(aliceFirst) + " ordered to (") > 0) {
            goal = g;
            taken = true;
            break;
        }
    }
    ASSERT_TRUE(taken) << server.Output();
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const Point seenAfter = ViewActor(&bob, aliceFirst);
    EXPECT_LT(GroundDistance(seenAfter, goal), GroundDistance(seenBefore, goal) - 5.0f)
        << "before (" << seenBefore.x << " " << seenBefore.z << ") after (" << seenAfter.x << " " << seenAfter.z << ")";

    // An attack order from Alice on one of Bob's gangsters still standing (the
    // gangs have been fighting the police meanwhile; the server refuses an attack
    // on a dead one): the server's gangsters take it, and Bob, looking at his
    // gangster, sees him hurt.
    const std::string refused = "an attack on an actor row not in the game";
    int victim = -1;
    for (int member = 0; member < 3 && victim < 0; ++member) {
        const int row = bobFirst + member;
        const Point target = ViewActor(&bob, row);
        const int refusals = CountOf(server.Output(), refused);
        char order[96];
        std::snprintf(order, sizeof(order), "gang_order 2 %.1f %.1f 7 %d", double(target.x), double(target.z), row);
        alice.Say(order);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && CountOf(server.Output(), refused) == refusals &&
               server.Output().find("attacks actor " + std::to_string(row)) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (server.Output().find("attacks actor " + std::to_string(row)) != std::string::npos) victim = row;
    }
    ASSERT_GE(victim, 0) << server.Output();
    const std::string hurt = "Hit registered - Actor " + std::to_string(victim) + " received";
    const auto attackEnd = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    bool hit = false;
    while (!hit && std::chrono::steady_clock::now() < attackEnd) {
        ViewActor(&bob, victim);  // Bob's camera follows his gangster: the hits near it reach him
        hit = bob.WaitFor(hurt, 2);
    }
    EXPECT_TRUE(hit) << server.Output();

    // A kill reaches every client.
    ASSERT_TRUE(server.WaitFor(" killed (reason", 120)) << server.Output();
    std::smatch killed;
    out = server.Output();
    ASSERT_TRUE(std::regex_search(out, killed, std::regex("Actor (\\d+) killed \\(reason")));
    for (BackgroundRun* client : clients)
        EXPECT_TRUE(client->WaitFor("<Client> Actor " + killed[1].str() + " killed", 20)) << client->Output();

    // Territory changes hands, and every client hears of it (message 80).
    EXPECT_TRUE(AllMatch(clients, std::regex("Territory message: \\d+ tiles, [1-9]\\d* of them taken"), 120));

    // More than 5,000 frames into the game the target falls within reach:
    // the first player gang in row order ends the game.
    // (The actors' hash line, not the vehicles' "Vehicle mirror hash", which comes every frame.)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(900);
    const std::regex actorHash("(^|\n)Mirror hash \\[slot \\d\\] \\[message 1700\\] ");
    while (!std::regex_search(server.Output(), actorHash) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(std::regex_search(server.Output(), actorHash)) << server.Output();
    server.Say("points_target 1");
    ASSERT_TRUE(server.WaitFor("Sent end game packet to all clients...", 30)) << server.Output();
    out = server.Output();
    std::smatch end;
    ASSERT_TRUE(std::regex_search(
        out, end, std::regex("Gang (\\d) reached the points target \\(\\d+ of 1\\) after (\\d+) frames")))
        << out;
    EXPECT_GE(std::stoi(end[2].str()), 5000);
    ASSERT_EQ(playerOfGang.count(std::stoi(end[1].str())), 1u) << out;
    const int winner = playerOfGang[std::stoi(end[1].str())];
    for (int i = 0; i < kPlayers; ++i) {
        const std::string window = i == winner ? "You Win!" : "You Lose!";
        EXPECT_TRUE(clients[i]->WaitFor("<Client> Game result window: " + window + " (over the lobby)", 20))
            << kNames[i] << "\n"
            << clients[i]->Output();
    }
    // Nothing the running game sent was refused on the way.
    for (BackgroundRun* client : clients) {
        EXPECT_EQ(client->Output().find("Refused message"), std::string::npos) << client->Output();
        client->Say("exit");
    }
    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0);
    for (BackgroundRun* client : clients) EXPECT_EQ(client->Wait(60), 0);
}

}  // namespace
