// The client's handler of the server's vehicle message (66): the vehicles' in-use
// flags, the table of physics wheels and the near vehicles' changed fields go
// into the world's vehicle pool and its network state, which the vehicle update
// blends between messages.
#pragma once

#include <cstdint>

// Reads one vehicle message. Every vehicle index is checked against the pool
// (an entry with another index is read past and changes nothing), a vehicle
// type against the type table; wheel entries beyond the table are ignored. A
// malformed message is refused with a log line and changes nothing.
void ProcessServerVehicleInfoPacket(const uint8_t* data, uint32_t length);
