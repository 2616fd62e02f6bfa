// The client's handler of the server's vehicle message (66): the vehicles' in-use
// flags, the table of physics wheels and the near vehicles' changed fields go
// into the world's vehicle pool and its network state, which the vehicle update
// blends between messages. With BX_MIRROR_HASH_EVERY set, the client logs "Vehicle
// mirror hash [slot s] [message n] [stamp t] all H vehicles c" of what the
// messages gave it; the server logs the same of what it sent that player.
#pragma once

#include <cstdint>

// Reads one vehicle message. Every vehicle index is checked against the pool
// (an entry with another index is read past and changes nothing), a vehicle
// type against the type table; wheel entries beyond the table are ignored. A
// malformed message is refused with a log line and changes nothing.
void ProcessServerVehicleInfoPacket(const uint8_t* data, uint32_t length);
// Forgets what the messages carried (a new connection).
void ResetVehicleMirror();
// The hash of what the messages gave the client, and how many vehicles it holds.
uint32_t ClientVehicleMirrorHash(int32_t* vehicles);
