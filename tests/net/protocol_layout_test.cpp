// The wire layout of every fixed game message and of the shared state record,
// and how each message is sent, checked against the protocol's table.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "net/protocol_messages.h"

using netlib::Priority;
using netlib::Reliability;

namespace {

// The tests hold the protocol's numbers as literals and compare them with what the compiler laid
// out and with the program's own message table. The first checks where fields start, the second
// how each id is sized and sent, and the third that the structs are as long as their rows say.
// Together they tie struct, table and wire format to each other, so a change to a packet has to be
// made in all of them and understood by both ends of the connection.
struct FieldCase {
    const char* field;
    size_t actual;
    size_t expected;
};

// The names become text and adjacent literals join, so FIELD(ChatPacket, text, 1) gives
// "ChatPacket.text", the real offset and 1. A member that is renamed or removed stops the build
// here instead of failing a test.
#define FIELD(type, member, offset) \
    { #type "." #member, offsetof(type, member), offset }

}  // namespace

// The offsets leave no room for alignment: in ClientGamePacket the four-byte time starts at 1 and
// the camera at 6. The structs must stay packed, as normal padding would move these fields and the
// two ends would read different bytes.
TEST(ProtocolLayout, FieldOffsets) {
    // Each offset is the one before plus that field's size, which gives a way to check a new line.
    // The last field of GameStateRecord starts at 2042 and takes 64 bytes, so the record is 2106
    // long; placed at 1 in PlayerGangPacket, it puts recipientSlot at 2107. In a stamped message
    // such as HitPacket the time is at 1 and the id at 5, so its own fields start at 6.
    const std::vector<FieldCase> cases = {
        FIELD(GameStateRecord, slotUsed, 0),
        FIELD(GameStateRecord, playerName, 64),
        FIELD(GameStateRecord, ping, 1088),
        FIELD(GameStateRecord, frameRate, 1344),
        FIELD(GameStateRecord, gangType, 1600),
        FIELD(GameStateRecord, ready, 1664),
        FIELD(GameStateRecord, phase, 1728),
        FIELD(GameStateRecord, reserved, 1729),
        FIELD(GameStateRecord, gangSymbol, 1782),
        FIELD(GameStateRecord, pointsTarget, 1846),
        FIELD(GameStateRecord, spectator, 1850),
        FIELD(GameStateRecord, gangColour, 1914),
        FIELD(GameStateRecord, gangLocked, 1978),
        FIELD(GameStateRecord, gangRank, 2042),
        FIELD(ChatPacket, text, 1),
        FIELD(ChatPacket, senderSlot, 193),
        FIELD(PlayerGangPacket, record, 1),
        FIELD(PlayerGangPacket, recipientSlot, 2107),
        FIELD(ClientLobbyPacket, gangType, 1),
        FIELD(ClientLobbyPacket, gangSymbol, 2),
        FIELD(ClientLobbyPacket, vote, 3),
        FIELD(ClientLobbyPacket, requestedColour, 4),
        FIELD(ClientLobbyPacket, lock, 5),
        FIELD(ClientLobbyPacket, ready, 6),
        FIELD(NotificationPacket, text, 1),
        FIELD(NotificationPacket, kind, 193),
        FIELD(NotificationPacket, red, 194),
        FIELD(NotificationPacket, green, 195),
        FIELD(NotificationPacket, blue, 196),
        FIELD(StartGamePacket, mapName, 1),
        FIELD(StartGamePacket, mapIndex, 129),
        FIELD(StartGamePacket, seed, 133),
        FIELD(StartGamePacket, startFlag, 137),
        FIELD(ClientGamePacket, time, 1),
        FIELD(ClientGamePacket, id, 5),
        FIELD(ClientGamePacket, camera, 6),
        FIELD(ClientGamePacket, viewA, 18),
        FIELD(ClientGamePacket, viewB, 22),
        FIELD(ClientGamePacket, controls, 26),
        FIELD(ClientStatusPacket, score, 1),
        FIELD(ClientStatusPacket, frameRate, 5),
        FIELD(ClientStatusPacket, respect, 9),
        FIELD(ClientStatusPacket, controlledActor, 13),
        FIELD(ClientStatusPacket, vehicle, 17),
        FIELD(ClientStatusPacket, spectator, 21),
        FIELD(GangTablePacket, score, 1),
        FIELD(GangTablePacket, respect, 257),
        FIELD(GangTablePacket, ping, 513),
        FIELD(GangTablePacket, frameRate, 769),
        FIELD(GangTablePacket, controlledActor, 1025),
        FIELD(GangTablePacket, vehicle, 1281),
        FIELD(GangTablePacket, seat, 1537),
        FIELD(GangTablePacket, hour, 1601),
        FIELD(GangTablePacket, minute, 1602),
        FIELD(GangTablePacket, daylight, 1603),
        FIELD(GameOverPacket, text, 1),
        FIELD(ClientValuesPacket, a, 1),
        FIELD(ClientValuesPacket, b, 5),
        FIELD(ActorKilledPacket, actor, 1),
        FIELD(ActorKilledPacket, reason, 5),
        FIELD(RelayStatePacket, state, 1),
        FIELD(RelayStatePacket, values, 2),
        FIELD(ClientNineValuesPacket, values, 1),
        FIELD(ForwardedValuesPacket, values, 1),
        FIELD(ForwardedValuesPacket, flag, 21),
        FIELD(ForwardedValuesPacket, last, 22),
        FIELD(ActorSpeakPacket, actor, 1),
        FIELD(ActorSpeakPacket, speech, 5),
        FIELD(ActorSpeakPacket, text, 6),
        FIELD(TimeSyncPacket, time, 1),
        FIELD(TimeSyncPacket, id, 5),
        FIELD(HitPacket, id, 5),
        FIELD(HitPacket, actor, 6),
        FIELD(HitPacket, damage, 10),
        FIELD(HitPacket, source, 11),
        FIELD(RemoteConsolePacket, password, 1),
        FIELD(RemoteConsolePacket, command, 17),
        FIELD(EffectPacket, position, 1),
        FIELD(EffectPacket, unused, 13),
        FIELD(EffectPacket, decalKind, 25),
        FIELD(EffectPacket, decalSize, 26),
        FIELD(ClientPurchasePacket, kind, 1),
        FIELD(ClientPurchasePacket, row, 2),
        FIELD(PurchaseResultPacket, row, 2),
        FIELD(PurchaseResultPacket, result, 6),
        FIELD(PurchaseResultPacket, price, 10),
        FIELD(PurchaseResultPacket, money, 14),
        FIELD(PurchaseResultPacket, owned, 18),
        FIELD(PurchaseResultPacket, offer, 22),
    };
    // The loop goes on after a mismatch. A field that grew shifts those behind it, so the first
    // name reported is the one just after the change.
    for (const FieldCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.field;
}

TEST(ProtocolLayout, MessageTable) {
    struct Row {
        uint8_t id;
        uint32_t size;  // 0: bit stream
        // A stamped message has its id at byte 5, behind the prefix and the four-byte time;
        // without a stamp the id is byte 0.
        bool stamped;
        Priority priority;
        Reliability reliability;
        uint8_t channel;
        uint8_t direction;
        uint8_t addressees;
    };
    const Priority H = Priority::High, M = Priority::Medium;
    const Reliability RO = Reliability::ReliableOrdered, RS = Reliability::ReliableSequenced;
    // The row for 53 reads: 27 bytes, stamped, medium priority, reliable sequenced on channel 11,
    // from client to server. The 27 agrees with the offsets above, where the controls of
    // ClientGamePacket start at 26 and take the last byte.
    const std::vector<Row> expected = {
        {48, 194, false, H, RO, 0, BOTH_WAYS, SEND_TO_ALL},     {49, 2111, false, M, RO, 0, TO_CLIENT, SEND_TO_ONE},
        {50, 7, false, H, RO, 0, TO_SERVER, SEND_TO_SERVER},    {51, 197, false, H, RO, 0, TO_CLIENT, SEND_TO_ALL},
        {52, 138, false, H, RO, 0, TO_CLIENT, SEND_TO_ONE},     {53, 27, true, M, RS, 11, TO_SERVER, SEND_TO_SERVER},
        {54, 0, true, M, RO, 4, TO_CLIENT, SEND_TO_ONE},        {55, 22, false, H, RO, 12, TO_SERVER, SEND_TO_SERVER},
        {56, 1604, false, H, RO, 0, TO_CLIENT, SEND_TO_ALL},    {58, 0, true, H, RO, 1, TO_CLIENT, SEND_TO_ONE},
        {59, 1, false, H, RS, 0, TO_SERVER, SEND_TO_SERVER},    {60, 129, false, H, RO, 0, TO_CLIENT, SEND_TO_ALL},
        {61, 9, false, H, RS, 0, TO_SERVER, SEND_TO_SERVER},    {62, 9, false, H, RO, 0, TO_CLIENT, SEND_TO_ALL},
        {63, 18, false, H, RS, 0, TO_SERVER, SEND_TO_SERVER},   {64, 18, false, H, RO, 0, TO_CLIENT, SEND_TO_OTHERS},
        {66, 0, true, H, RO, 2, TO_CLIENT, SEND_TO_ONE},        {69, 37, false, H, RS, 21, TO_SERVER, SEND_TO_SERVER},
        {70, 26, false, H, RO, 0, TO_CLIENT, SEND_TO_OTHERS},   {71, 70, false, H, RS, 0, TO_SERVER, SEND_TO_SERVER},
        {72, 70, false, H, RO, 0, TO_CLIENT, SEND_TO_ALL},      {73, 0, true, H, RO, 0, TO_SERVER, SEND_TO_SERVER},
        {74, 6, false, H, RO, 13, TO_SERVER, SEND_TO_SERVER},   {75, 26, false, H, RO, 13, TO_CLIENT, SEND_TO_ONE},
        {79, 0, true, M, RO, 0, TO_SERVER, SEND_TO_SERVER},     {80, 0, true, M, RO, 3, TO_CLIENT, SEND_TO_ALL},
        {81, 0, true, H, RO, 10, TO_SERVER, SEND_TO_SERVER},    {82, 0, true, H, RO, 13, TO_SERVER, SEND_TO_SERVER},
        {83, 6, true, H, RO, 6, TO_CLIENT, SEND_TO_ONE},        {84, 23, true, H, RO, 15, TO_CLIENT, SEND_TO_ONE},
        {85, 145, false, H, RO, 18, TO_SERVER, SEND_TO_SERVER}, {86, 30, false, H, RO, 0, BOTH_WAYS, SEND_TO_ALL},
        {87, 0, true, M, RO, 18, TO_CLIENT, SEND_TO_ONE},
    };
    int count = 0;
    const GameMessageRow* rows = GameMessageRows(&count);
    // The lookups below prove only that the expected rows exist. Equal counts, with the unique ids
    // checked further down, also rule out a row in the program that is not expected here.
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (const Row& e : expected) {
        const GameMessageRow* row = FindGameMessage(e.id);
        // The cast makes a failure print the id as a number, since a uint8_t would be streamed as
        // a character.
        ASSERT_NE(row, nullptr) << int(e.id);
        EXPECT_EQ(row->size, e.size) << row->name;
        EXPECT_EQ(row->stamped != 0, e.stamped) << row->name;
        EXPECT_EQ(row->priority, e.priority) << row->name;
        EXPECT_EQ(row->reliability, e.reliability) << row->name;
        EXPECT_EQ(row->channel, e.channel) << row->name;
        EXPECT_EQ(row->direction, e.direction) << row->name;
        EXPECT_EQ(row->addressees, e.addressees) << row->name;
        // The minimum is the shortest length that is accepted, so it has to reach at least as far
        // as the id. A fixed message has no shorter valid form and its minimum is its size; a bit
        // stream, with size 0, is held to the lower bound alone.
        EXPECT_GE(row->minimum, e.stamped ? STAMP_HEADER_SIZE : 1u) << row->name;
        if (e.size) {
            EXPECT_EQ(row->minimum, e.size) << row->name;
        }
    }
    // These are the gaps between 48 and 87: 40 ids less these 7 leave the 33 rows expected above.
    // A new message that takes one of them must leave this list and join the table.
    for (uint8_t unused : {57, 65, 67, 68, 76, 77, 78}) EXPECT_EQ(FindGameMessage(unused), nullptr) << int(unused);
    std::set<int> ids;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(ids.insert(rows[i].id).second) << int(rows[i].id);
        // The ids must rise strictly from row to row in the program's own table. The test for the
        // first row comes first, so rows[-1] is not read.
        EXPECT_TRUE(i == 0 || rows[i].id > rows[i - 1].id);
    }
}

TEST(ProtocolLayout, FixedStructSizesMatchTheirRows) {
    // Messages written as bit streams have size 0 in their row and no entry here, as the size of a
    // struct could not equal it. A new fixed message needs an entry here as well as its offsets
    // and its row.
    const std::vector<std::pair<uint8_t, size_t>> sizes = {
        {ChatPacket::kId, sizeof(ChatPacket)},
        {PlayerGangPacket::kId, sizeof(PlayerGangPacket)},
        {ClientLobbyPacket::kId, sizeof(ClientLobbyPacket)},
        {NotificationPacket::kId, sizeof(NotificationPacket)},
        {StartGamePacket::kId, sizeof(StartGamePacket)},
        {ClientGamePacket::kId, sizeof(ClientGamePacket)},
        {ClientStatusPacket::kId, sizeof(ClientStatusPacket)},
        {GangTablePacket::kId, sizeof(GangTablePacket)},
        {VictoryPacket::kId, sizeof(VictoryPacket)},
        {GameOverPacket::kId, sizeof(GameOverPacket)},
        {ClientValuesPacket::kId, sizeof(ClientValuesPacket)},
        {ActorKilledPacket::kId, sizeof(ActorKilledPacket)},
        {RelayStatePacket::kId, sizeof(RelayStatePacket)},
        {RelayStateForwardedPacket::kId, sizeof(RelayStateForwardedPacket)},
        {ClientNineValuesPacket::kId, sizeof(ClientNineValuesPacket)},
        {ForwardedValuesPacket::kId, sizeof(ForwardedValuesPacket)},
        {ActorSpeakRequestPacket::kId, sizeof(ActorSpeakRequestPacket)},
        {ActorSpeakPacket::kId, sizeof(ActorSpeakPacket)},
        {TimeSyncPacket::kId, sizeof(TimeSyncPacket)},
        {HitPacket::kId, sizeof(HitPacket)},
        {RemoteConsolePacket::kId, sizeof(RemoteConsolePacket)},
        {EffectPacket::kId, sizeof(EffectPacket)},
        {ClientPurchasePacket::kId, sizeof(ClientPurchasePacket)},
        {PurchaseResultPacket::kId, sizeof(PurchaseResultPacket)},
    };
    for (const auto& [id, size] : sizes) {
        const GameMessageRow* row = FindGameMessage(id);
        ASSERT_NE(row, nullptr) << int(id);
        // Offsets show where fields start but not where the last one ends. In ChatPacket
        // senderSlot is at 193 and the row says 194, so widening that field or adding padding at
        // the end is caught only by this size.
        EXPECT_EQ(row->size, size) << row->name;
    }
}
