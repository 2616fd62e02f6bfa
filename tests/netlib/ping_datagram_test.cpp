/*
 * Builds a ping and a pong, parses them back, and checks that each parser turns down the other
 * kind of datagram. Copies of those buffers, each damaged in one way, then go through both
 * parsers, as does an empty input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/netlib/ping_datagram.h"

using namespace netlib;

TEST(PingDatagram, RoundTripsAndRefusesAnythingElse) {
    uint8_t ping[PING_DATAGRAM_SIZE];
    BuildPing(ping, 0xA1B2C3D4u, true);
    uint32_t time = 0;
    bool onlyIfAccepting = false;
    ASSERT_TRUE(ParsePing(ping, sizeof(ping), &time, &onlyIfAccepting));
    EXPECT_EQ(time, 0xA1B2C3D4u);
    EXPECT_TRUE(onlyIfAccepting);
    EXPECT_FALSE(ParsePong(ping, sizeof(ping), &time));

    uint8_t pong[PONG_DATAGRAM_SIZE];
    BuildPong(pong, 77);
    ASSERT_TRUE(ParsePong(pong, sizeof(pong), &time));
    EXPECT_EQ(time, 77u);
    EXPECT_FALSE(ParsePing(pong, sizeof(pong), &time, &onlyIfAccepting));

    std::vector<uint8_t> longPing(ping, ping + sizeof(ping));
    longPing.push_back(0);
    std::vector<uint8_t> shortPong(pong, pong + sizeof(pong) - 1);
    std::vector<uint8_t> wrongMagic(ping, ping + sizeof(ping));
    // The length stays right here, so only the changed byte can give this copy away.
    wrongMagic[2] = 'x';
    // An empty vector may hand out a null data(), so this also covers length zero.
    for (const std::vector<uint8_t>& bytes : {longPing, shortPong, wrongMagic, std::vector<uint8_t>{}}) {
        EXPECT_FALSE(ParsePing(bytes.data(), bytes.size(), &time, &onlyIfAccepting)) << bytes.size();
        EXPECT_FALSE(ParsePong(bytes.data(), bytes.size(), &time)) << bytes.size();
    }
}
