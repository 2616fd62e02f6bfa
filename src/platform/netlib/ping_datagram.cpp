/*
 * Packs and recognises both datagrams as fixed layouts: six magic bytes, the time at offset 6 and,
 * in a ping, the flag at offset 10. The time is copied in the machine's own byte order.
 */
#include "platform/netlib/ping_datagram.h"

#include <cstring>

namespace netlib {

namespace {
constexpr uint8_t kPingMagic[6] = {'B', 'X', 'N', 'P', 'I', 'N'};
constexpr uint8_t kPongMagic[6] = {'B', 'X', 'N', 'P', 'O', 'N'};
}  // namespace

void BuildPing(uint8_t out[PING_DATAGRAM_SIZE], uint32_t sentTime, bool onlyIfAccepting) {
    std::memcpy(out, kPingMagic, sizeof(kPingMagic));
    std::memcpy(out + 6, &sentTime, 4);
    out[10] = onlyIfAccepting ? 1 : 0;
}

void BuildPong(uint8_t out[PONG_DATAGRAM_SIZE], uint32_t sentTime) {
    std::memcpy(out, kPongMagic, sizeof(kPongMagic));
    std::memcpy(out + 6, &sentTime, 4);
}

bool ParsePing(const uint8_t* data, size_t length, uint32_t* sentTime, bool* onlyIfAccepting) {
    // The length is tested first, so the comparison and the copies below cannot read past a short
    // datagram. The outputs stay untouched on failure.
    if (length != PING_DATAGRAM_SIZE || std::memcmp(data, kPingMagic, sizeof(kPingMagic)) != 0) return false;
    std::memcpy(sentTime, data + 6, 4);
    *onlyIfAccepting = data[10] != 0;
    return true;
}

bool ParsePong(const uint8_t* data, size_t length, uint32_t* sentTime) {
    if (length != PONG_DATAGRAM_SIZE || std::memcmp(data, kPongMagic, sizeof(kPongMagic)) != 0) return false;
    std::memcpy(sentTime, data + 6, 4);
    return true;
}

}  // namespace netlib
