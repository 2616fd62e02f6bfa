// Unconnected ping and pong datagrams. They travel on a peer's own UDP port
// beside the connection traffic and are told apart from it by their magic
// bytes and exact length.
//   ping: magic "BXNPIN", uint32 sender time, byte 1 = only peers accepting connections answer
//   pong: magic "BXNPON", the ping's uint32 sender time echoed
#pragma once

#include <cstddef>
#include <cstdint>

namespace netlib {

constexpr size_t PING_DATAGRAM_SIZE = 11;
constexpr size_t PONG_DATAGRAM_SIZE = 10;

void BuildPing(uint8_t out[PING_DATAGRAM_SIZE], uint32_t sentTime, bool onlyIfAccepting);
void BuildPong(uint8_t out[PONG_DATAGRAM_SIZE], uint32_t sentTime);

// False for anything that is not exactly such a datagram.
bool ParsePing(const uint8_t* data, size_t length, uint32_t* sentTime, bool* onlyIfAccepting);
bool ParsePong(const uint8_t* data, size_t length, uint32_t* sentTime);

}  // namespace netlib
