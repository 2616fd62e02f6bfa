// The gang vehicles and items of an online game, as separate processes on
// loopback: a dedicated server and two headless clients. Traffic spawns on the
// road cells around the players' gangsters and drives from node to node; every
// vehicle message each client
// receives hashes the same as the server's copy of what it sent that client
// (vehicles in use, position, rotation, type, body, flags), with vehicles among
// them on both clients. A give-item order hands a pistol to one of Alice's
// gangsters, and an attack order on one of Bob's makes it use it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <utility>

#include "support/online_run.h"

namespace {

struct VehicleHash {
    std::string hash;
    int vehicles = 0;
};

// "Vehicle mirror hash [slot s] [message n] [stamp t] all H vehicles c" lines:
// (slot, stamp) -> hash and count.
std::map<std::pair<int, std::string>, VehicleHash> VehicleHashes(const std::string& output) {
    std::map<std::pair<int, std::string>, VehicleHash> hashes;
    static const std::regex line(
        R"(Vehicle mirror hash \[slot (\d+)\] \[message \d+\] \[stamp (\d+)\] all ([0-9a-f]+) vehicles (\d+))");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        hashes[{std::stoi((*it)[1]), (*it)[2].str()}] = {(*it)[3].str(), std::stoi((*it)[4])};
    return hashes;
}

class OnlineVehiclesTest : public ::testing::Test {
protected:
    void Join(BackgroundRun* client, const char* name) {
        ASSERT_TRUE(ClientLoaded(*client)) << client->Output();
        ASSERT_TRUE(JoinLanServer(client, &server, port, name)) << client->Output() << server.Output();
    }

    // Compares one client's vehicle hashes with the server's of its slot: returns
    // how many messages agreed that held a vehicle.
    int CompareMirror(const BackgroundRun& client, int slot) {
        const auto sent = VehicleHashes(server.Output());
        const auto mirrored = VehicleHashes(client.Output());
        int compared = 0, withVehicles = 0;
        for (const auto& [key, value] : mirrored) {
            EXPECT_EQ(key.first, slot);
            const auto found = sent.find(key);
            if (found == sent.end()) continue;
            EXPECT_EQ(value.hash, found->second.hash) << "slot " << slot << " stamp " << key.second;
            EXPECT_EQ(value.vehicles, found->second.vehicles) << "slot " << slot << " stamp " << key.second;
            ++compared;
            if (value.vehicles > 0) ++withVehicles;
        }
        EXPECT_GE(compared, 100) << "slot " << slot;
        return withVehicles;
    }

    const int port = FreeUdpPort();
    GameFolder serverFolder, alice, bob;
    BackgroundRun server, a, b;
};

TEST_F(OnlineVehiclesTest, TrafficIsMirroredOnEveryClientAndAGivenItemIsUsed) {
    ASSERT_GT(port, 0);
    ASSERT_TRUE(serverFolder.Make("online_vehicles_server"));
    serverFolder.Write("server.cfg", "port " + std::to_string(port) + "\n");
    ASSERT_TRUE(server.Start(serverFolder, {"BX_MIRROR_HASH_EVERY=1"}, "server"));
    ASSERT_TRUE(server.WaitFor("running with 7 player slots", 60)) << server.Output();
    const std::vector<std::string> settings = {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1", "BX_MIRROR_HASH_EVERY=1"};
    ASSERT_TRUE(StartOnlineClient(&alice, &a, port, "Alice", settings));
    ASSERT_TRUE(StartOnlineClient(&bob, &b, port, "Bob", settings));
    Join(&a, "Alice");
    Join(&b, "Bob");
    const int aliceSlot = PlayerSlot(a.Output()), bobSlot = PlayerSlot(b.Output());
    ASSERT_GE(aliceSlot, 0);
    ASSERT_GE(bobSlot, 0);
    a.Say("lobby ready");
    b.Say("lobby ready");
    ASSERT_TRUE(server.WaitFor("Starting Game...", 30)) << server.Output();
    ASSERT_TRUE(a.WaitFor("Starting game...[MAP", 30)) << a.Output();
    ASSERT_TRUE(b.WaitFor("Starting game...[MAP", 30)) << b.Output();
    ASSERT_TRUE(server.WaitFor("Creating Gang.  " + std::to_string(bobSlot) + " has 1 clients", 30));

    // Both gangs' gangsters run to the city's central crossing: the cells they
    // cross turn active and traffic spawns on their roads.
    const int aliceGangster = aliceSlot * 50, bobGangster = bobSlot * 50;
    a.Say("gang_order 1 0 0 7");
    b.Say("gang_order 1 0 0 7");
    ASSERT_TRUE(server.WaitFor("Gangster " + std::to_string(bobGangster) + " ordered to (0.0 0.0)", 20))
        << server.Output();

    // Alice's first gangster is given a pistol (item 4), then attacks Bob's first.
    a.Say("gang_order 12 0 0 0 -1 " + std::to_string(aliceGangster) + " 4");
    ASSERT_TRUE(
        server.WaitFor("Gangster " + std::to_string(aliceGangster) + " was given item 4 (Pistol) in slot 0", 20))
        << server.Output();
    // An item for a gangster of another gang is refused.
    a.Say("gang_order 12 0 0 0 -1 " + std::to_string(bobGangster) + " 4");
    EXPECT_TRUE(server.WaitFor("an item for a gangster of another gang", 20)) << server.Output();
    a.Say("gang_order 2 0 0 1 " + std::to_string(bobGangster));
    EXPECT_TRUE(server.WaitFor("Actor " + std::to_string(aliceGangster) + " used item 4 (Pistol)", 90))
        << server.Output();

    // The traffic drove whole drives on the roads and parked at their ends.
    EXPECT_TRUE(server.WaitFor("parked at (", 30)) << server.Output();
    // Both clients mirrored the vehicles the server sent them, message by message.
    EXPECT_GT(CompareMirror(a, aliceSlot), 10);
    EXPECT_GT(CompareMirror(b, bobSlot), 10);
    EXPECT_EQ(a.Output().find("Refused message"), std::string::npos) << a.Output();
    EXPECT_EQ(b.Output().find("Refused message"), std::string::npos) << b.Output();
    a.Say("exit");
    b.Say("exit");
    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0);
}

}  // namespace
