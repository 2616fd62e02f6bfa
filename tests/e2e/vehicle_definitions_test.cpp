// The vehicle types and items of the game folder reach the dedicated server's
// world at start-up, and its console's definition lines are bounded: a row
// outside the table or a path for a model name is refused, a good line defines.
#include <gtest/gtest.h>

#include <string>

#include "support/online_run.h"

namespace {

TEST(VehicleDefinitionsRun, TheServerDefinesTheGamesVehiclesAndItemsAndRefusesBadLines) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    GameFolder folder;
    BackgroundRun server;
    ASSERT_TRUE(folder.Make("vehicle_server"));
    folder.Write("server.cfg", "port " + std::to_string(port) + "\n");
    ASSERT_TRUE(server.Start(folder, {}, "server"));
    ASSERT_TRUE(server.WaitFor("running with 7 player slots", 60)) << server.Output();
    const std::string startup = server.Output();
    EXPECT_NE(startup.find("Executing start-up file 'data/scripts/vehicles.cfg'"), std::string::npos) << startup;
    EXPECT_NE(startup.find("CVehicle::[(28) - 'Lead_Sled' - 4 seats - 0 sirens]"), std::string::npos);
    EXPECT_NE(startup.find("CVehicle::[(1) - 'PoliceCar' - 4 seats - 2 sirens]"), std::string::npos);
    EXPECT_NE(startup.find("CItem::[Defined item 'Pistol']"), std::string::npos);

    server.Say("define_vehicle 64 Sedan (4 1 2)");
    ASSERT_TRUE(server.WaitFor("Refused 'define_vehicle': the row must be 0 to 63", 20)) << server.Output();
    server.Say("define_vehicle 30 ../../Config (4 1 2)");
    ASSERT_TRUE(server.WaitFor("Refused 'define_vehicle': the name must be letters, digits, '_' or '-'", 20));
    server.Say("define_item 50 Bat 0 0 1 700 1 1");
    ASSERT_TRUE(server.WaitFor("Refused 'define_item': the row must be 0 to 49", 20));
    server.Say("define_vehicle 30 Sedan (4.8 1.4 2.0)");
    ASSERT_TRUE(server.WaitFor("CVehicle::[(30) - 'Sedan' - 4 seats - 0 sirens]", 20)) << server.Output();
    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0);
}

}  // namespace
