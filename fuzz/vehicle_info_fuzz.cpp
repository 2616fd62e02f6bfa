// The client's handler of the server's vehicle message (66): the input is the
// whole message, handed to the handler as the dispatch does; the vehicle pool
// and its network state must stay within their rows.
#include "fuzz_support.h"
#include "net/client.h"
#include "net/client_vehicle_messages.h"
#include "world/game_world.h"
#include "world/vehicle.h"
#include "world/vehicle_network.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    ResetClientState();
    ResetVehicleNetwork();
    for (CVehicle& v : g_world.m_vehicles) ResetVehicle(&v);
    // A heap copy of exactly the received length, so a read past the end is caught.
    std::vector<uint8_t> message(data, data + size);
    ProcessServerVehicleInfoPacket(message.data(), uint32_t(message.size()));
    for (int i = 0; i < WORLD_VEHICLE_COUNT; ++i) {
        const CVehicle& v = g_world.m_vehicles[i];
        if (v.m_bInUse && v.m_iIndex != i) __builtin_trap();
    }
    return 0;
}
