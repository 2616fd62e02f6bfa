// Reading received fixed messages: ids behind the timestamp, length checks,
// text termination, and the send parameters each message goes out with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/protocol_messages.h"
#include "recording_peer.h"

namespace {

// Each test makes a message as raw bytes, from a filled struct or by hand, and gives it to the
// functions that read or send it. The reading tests follow a received message inward: finding its
// id, checking its length against its row, copying it into a struct and ending the texts in it.
// The sending test puts a RecordingPeer in place of the network and reads the send parameters back
// from it. The helpers treat the message structs as plain memory, the same bytes that go over the
// wire.
template <typename T>
std::vector<uint8_t> Bytes(const T& message) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&message);
    return std::vector<uint8_t>(p, p + sizeof(T));
}

// A packed field as a plain value (the test macros bind references).
template <typename T>
T Value(T value) {
    return value;
}

// The fill covers the id too, so callers set the id afterwards, and it leaves the text fields
// without a terminator.
template <typename T>
T Filled(uint8_t fill) {
    T message;
    std::memset(&message, fill, sizeof(T));
    return message;
}

}  // namespace

TEST(ProtocolReader, MessageIdSitsBehindTheTimestamp) {
    struct Case {
        std::vector<uint8_t> bytes;
        int id;
    };
    // A first byte of 23 means that four bytes of time follow and the id is at index 5; any other
    // first byte is itself the id.
    const std::vector<Case> cases = {
        {{48, 'h', 'i'}, 48},
        {{23, 1, 2, 3, 4, 48}, 48},  // a stamped message carrying the chat id is dispatched as chat
        {{23, 1, 2, 3, 4, 83, 9, 9}, 83},
        {{23, 1, 2, 3, 4}, -1},  // five bytes: no id
        {{23}, -1},
        {{}, -1},
    };
    // For the empty case data() may be null, so the length has to be looked at before the first
    // byte.
    for (const Case& c : cases) {
        EXPECT_EQ(GetMessageId(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.id) << c.bytes.size();
        netlib::Packet packet{netlib::UNASSIGNED_PLAYER_ID, 0, static_cast<uint32_t>(c.bytes.size()),
                              static_cast<uint32_t>(c.bytes.size() * 8), const_cast<uint8_t*>(c.bytes.data())};
        // The two functions differ in how they report a missing id: -1 from the one is 255 from
        // the other, which also gives 255 for a null packet.
        EXPECT_EQ(GetPacketIdentifier(&packet), c.id < 0 ? 255 : c.id);
    }
    EXPECT_EQ(GetPacketIdentifier(nullptr), 255);
}

TEST(ProtocolReader, MessagesShorterThanTheirLayoutAreDroppedWithALogLine) {
    // For every fixed message: one byte short is dropped, the full size is read.
    int count = 0;
    const GameMessageRow* rows = GameMessageRows(&count);
    for (int i = 0; i < count; ++i) {
        const GameMessageRow& row = rows[i];
        // The loop takes the bit-stream messages too, using their minimum where a fixed message
        // has its full size.
        std::vector<uint8_t> bytes(row.minimum, 0);
        if (row.stamped) {
            bytes[0] = TIMESTAMP_PREFIX;
            bytes[5] = row.id;
        } else {
            bytes[0] = row.id;
        }
        EXPECT_TRUE(CheckGameMessage(bytes.data(), static_cast<uint32_t>(bytes.size()))) << row.name;
        if (row.minimum <= (row.stamped ? STAMP_HEADER_SIZE : 1u)) continue;  // nothing shorter keeps the id
        testing::internal::CaptureStdout();
        // Losing the last byte leaves the id in place, so the message is still recognised and is
        // refused for its length alone.
        EXPECT_FALSE(CheckGameMessage(bytes.data(), static_cast<uint32_t>(bytes.size() - 1))) << row.name;
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("GameProtocol::[Dropped message"), std::string::npos) << row.name;
        EXPECT_NE(log.find(row.name), std::string::npos) << log;
    }
    // 57 is an id without a row, so there is no length to check against and the message is
    // refused.
    const uint8_t unknown[4] = {57, 0, 0, 0};
    EXPECT_FALSE(CheckGameMessage(unknown, sizeof(unknown)));
}

TEST(ProtocolReader, FixedReadersCheckIdAndLengthAndLeaveTheTargetOnFailure) {
    ActorKilledPacket killed{};
    killed.id = ID_ACTOR_KILLED;
    killed.actor = 3;
    killed.reason = 7;
    std::vector<uint8_t> bytes = Bytes(killed);
    bytes.push_back(0xEE);  // trailing bytes beyond the layout are ignored

    ActorKilledPacket read{};
    ASSERT_TRUE(ReadFixedMessage(bytes.data(), static_cast<uint32_t>(bytes.size()), &read));
    EXPECT_EQ(Value(read.actor), 3);
    EXPECT_EQ(Value(read.reason), 7);

    // The 42 is a marker: it survives both failed reads only if the target is written after the id
    // and the length have been checked.
    ActorKilledPacket untouched{};
    untouched.actor = 42;
    // The layout is one byte of id and two four-byte fields, 9 in all, so 8 is one byte short.
    EXPECT_FALSE(ReadFixedMessage(bytes.data(), 8, &untouched));
    EXPECT_EQ(Value(untouched.actor), 42);
    bytes[0] = ID_CLIENT_VALUES;  // same size, other id
    EXPECT_FALSE(ReadFixedMessage(bytes.data(), 9, &untouched));
    EXPECT_EQ(Value(untouched.actor), 42);

    // 71 and 72 share a layout but not an id.
    ActorSpeakRequestPacket request = Filled<ActorSpeakRequestPacket>('a');
    request.id = ID_ACTOR_SPEAK_REQUEST;
    std::vector<uint8_t> requestBytes = Bytes(request);
    ActorSpeakPacket speech{};
    EXPECT_FALSE(ReadFixedMessage(requestBytes.data(), 70, &speech));
    ActorSpeakRequestPacket requestRead{};
    ASSERT_TRUE(ReadFixedMessage(requestBytes.data(), 70, &requestRead));
    // The text runs from byte 6 to the end at 70, 64 bytes filled with 'a', and its last byte
    // becomes the terminator.
    EXPECT_EQ(std::strlen(requestRead.text), 63u);
}

TEST(ProtocolReader, TextsWithoutTerminatorAreEndedAtTheirFieldsEnd) {
    ChatPacket chat = Filled<ChatPacket>('x');
    chat.id = ID_CHAT;
    std::vector<uint8_t> chatBytes = Bytes(chat);
    ChatPacket chatRead{};
    ASSERT_TRUE(ReadFixedMessage(chatBytes.data(), 194, &chatRead));
    EXPECT_EQ(std::strlen(chatRead.text), 191u);
    // The slot follows the text directly. It still holds the fill, so the terminator went into the
    // text's own last byte and not one past it.
    EXPECT_EQ(chatRead.senderSlot, 'x');

    PlayerGangPacket gang = Filled<PlayerGangPacket>('n');
    gang.id = ID_PLAYER_GANG;
    gang.recipientSlot = 4;
    std::vector<uint8_t> gangBytes = Bytes(gang);
    static PlayerGangPacket gangRead;
    ASSERT_TRUE(ReadFixedMessage(gangBytes.data(), 2111, &gangRead));
    // The names lie inside the nested record, 1024 bytes in fields of 16, and each of them has to
    // be ended, not just the first.
    for (const auto& name : gangRead.record.playerName) EXPECT_EQ(std::strlen(name), 15u);
    EXPECT_EQ(Value(gangRead.recipientSlot), 4);

    RemoteConsolePacket rcon = Filled<RemoteConsolePacket>('c');
    rcon.id = ID_REMOTE_CONSOLE;
    std::vector<uint8_t> rconBytes = Bytes(rcon);
    RemoteConsolePacket rconRead{};
    ASSERT_TRUE(ReadFixedMessage(rconBytes.data(), 145, &rconRead));
    EXPECT_EQ(std::strlen(rconRead.password), 15u);
    EXPECT_EQ(std::strlen(rconRead.command), 127u);

    // The type of the target selects the layout that is read, so each id needs its own branch with
    // its own struct.
    for (uint8_t id : {ID_NOTIFICATION, ID_START_GAME, ID_GAME_OVER}) {
        std::vector<uint8_t> bytes(FindGameMessage(id)->size, 't');
        bytes[0] = id;
        NotificationPacket notice{};
        StartGamePacket start{};
        GameOverPacket over{};
        if (id == ID_NOTIFICATION) {
            ASSERT_TRUE(ReadFixedMessage(bytes.data(), static_cast<uint32_t>(bytes.size()), &notice));
            EXPECT_EQ(std::strlen(notice.text), 191u);
        } else if (id == ID_START_GAME) {
            ASSERT_TRUE(ReadFixedMessage(bytes.data(), static_cast<uint32_t>(bytes.size()), &start));
            EXPECT_EQ(std::strlen(start.mapName), 127u);
        } else {
            ASSERT_TRUE(ReadFixedMessage(bytes.data(), static_cast<uint32_t>(bytes.size()), &over));
            EXPECT_EQ(std::strlen(over.text), 127u);
        }
    }
}

TEST(ProtocolReader, StampedFixedMessagesAndSignedDamage) {
    HitPacket hit{};
    hit.stampId = TIMESTAMP_PREFIX;
    hit.time = 123456;
    hit.id = ID_HIT;
    hit.actor = 2;
    std::vector<uint8_t> bytes = Bytes(hit);
    bytes[10] = 200;  // damage byte
    HitPacket read{};
    ASSERT_TRUE(ReadFixedMessage(bytes.data(), 23, &read));
    // The damage is a signed byte: 200 is read as 200 - 256 = -56.
    EXPECT_EQ(read.damage, -56);
    EXPECT_EQ(Value(read.time), 123456u);
    EXPECT_EQ(Value(read.actor), 2);

    // The time is sent low byte first, so 1, 0, 0, 0 reads as 1.
    const uint8_t sync[6] = {23, 1, 0, 0, 0, ID_TIME_SYNC};  // the stamp and the id are the whole message
    TimeSyncPacket syncRead{};
    ASSERT_TRUE(ReadFixedMessage(sync, 6, &syncRead));
    EXPECT_EQ(Value(syncRead.time), 1u);
}

TEST(ProtocolReader, CopyTextFieldPadsAndCuts) {
    char field[8];
    // The old contents are made visible so that the zeros checked below must come from the copy.
    // Without that padding, leftover memory would be sent with the message.
    std::memset(field, 'z', sizeof(field));
    CopyTextField(field, sizeof(field), "ab");
    EXPECT_STREQ(field, "ab");
    for (size_t i = 2; i < sizeof(field); ++i) EXPECT_EQ(field[i], '\0');
    CopyTextField(field, sizeof(field), "abcdefghij");
    // Eight bytes hold seven letters and the terminator, so the text is cut after g.
    EXPECT_STREQ(field, "abcdefg");
    CopyTextField(field, sizeof(field), nullptr);
    EXPECT_STREQ(field, "");

    // A remote-console command of 130 characters goes out as its first 127.
    RemoteConsolePacket rcon{};
    std::string command(130, 'k');
    CopyTextField(rcon.command, sizeof(rcon.command), command.c_str());
    EXPECT_EQ(std::strlen(rcon.command), 127u);
}

TEST(ProtocolSend, MessagesGoOutWithTheirRowsParameters) {
    RecordingPeer peer;
    ClientGamePacket game{};
    // No id is set by hand here; the checks below find both the prefix and ID_CLIENT_GAME in the
    // sent bytes.
    StampMessage(&game);
    ASSERT_TRUE(SendToServer(&peer, &game, sizeof(game)));
    PlayerGangPacket gang{};
    gang.id = ID_PLAYER_GANG;
    const netlib::PlayerId player{0x0100007F, 4000};
    ASSERT_TRUE(SendToPlayer(&peer, &gang, sizeof(gang), player));
    RelayStateForwardedPacket relay{};
    relay.id = ID_RELAY_STATE_FORWARDED;
    ASSERT_TRUE(SendToOthers(&peer, &relay, sizeof(relay), player));
    // The checks below index the recorded sends, so the test stops here if one is missing.
    ASSERT_EQ(peer.sends.size(), 3u);

    EXPECT_EQ(peer.sends[0].priority, netlib::Priority::Medium);
    EXPECT_EQ(peer.sends[0].reliability, netlib::Reliability::ReliableSequenced);
    EXPECT_EQ(peer.sends[0].channel, 11);
    EXPECT_TRUE(peer.sends[0].broadcast);
    EXPECT_EQ(peer.sends[0].data.size(), 27u);
    EXPECT_EQ(GetMessageId(peer.sends[0].data.data(), 27), ID_CLIENT_GAME);
    EXPECT_EQ(peer.sends[0].data[0], TIMESTAMP_PREFIX);

    // The table travels reliably and in order with the start message.
    EXPECT_EQ(peer.sends[1].reliability, netlib::Reliability::ReliableOrdered);
    EXPECT_EQ(peer.sends[1].target, player);
    EXPECT_FALSE(peer.sends[1].broadcast);
    EXPECT_EQ(peer.sends[1].data.size(), 2111u);

    EXPECT_EQ(peer.sends[2].reliability, netlib::Reliability::ReliableOrdered);
    EXPECT_EQ(peer.sends[2].target, player);
    // The target is the same player as in the send before, and only the broadcast flag tells a
    // message to the others from one to that player.
    EXPECT_TRUE(peer.sends[2].broadcast);

    // A fixed message of the wrong size, an unknown id or no peer is not sent.
    std::vector<uint8_t> shortChat(100, 0);
    shortChat[0] = ID_CHAT;
    const uint8_t unknown[3] = {57, 0, 0};
    testing::internal::CaptureStdout();
    // A chat message is 194 bytes and this one has 100, so it is refused by its row before it
    // reaches the peer.
    EXPECT_FALSE(SendToServer(&peer, shortChat.data(), 100));
    EXPECT_FALSE(SendToServer(&peer, unknown, 3));
    EXPECT_FALSE(SendToServer(nullptr, &game, sizeof(game)));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Not sending message 48"), std::string::npos);
    // The count is still 3, so none of the refused messages was handed on.
    EXPECT_EQ(peer.sends.size(), 3u);
}
