/*
 * Holds one table that tells how every message of the protocol travels, and checks and sends
 * messages by it. A received message passes GetMessageId, which finds the id behind an optional
 * stamp, then CheckGameMessage, which holds its length against the row's minimum; CopyFixedMessage
 * adds a test of the expected id before it copies the bytes out. SendGameMessage finds the row the
 * same way and takes priority, reliability and channel from it, so its callers choose only the
 * receiver. The table is constant, and the functions keep no state between calls.
 */
#include "net/protocol_messages.h"

#include <cstring>

#include "base/log.h"

using netlib::Priority;
using netlib::Reliability;

namespace {

constexpr Priority HIGH = Priority::High;
constexpr Priority MEDIUM = Priority::Medium;
constexpr Reliability RO = Reliability::ReliableOrdered;
constexpr Reliability RS = Reliability::ReliableSequenced;

// Smallest stamped bit-stream messages: the 6-byte stamp header and the
// fields every such message has before its first count or list.
constexpr uint32_t kPlayerUpdateMinimum = STAMP_HEADER_SIZE + 9;   // 64 presence bits, trailing byte
// A message with no entries is valid, so the minimum ends after the count: 6 + 4 = 10 bytes.
// ReadActorInfo tests the entries themselves against the bits that are left.
constexpr uint32_t kActorInfoMinimum = STAMP_HEADER_SIZE + 4;      // entry count
constexpr uint32_t kVehicleInfoMinimum = STAMP_HEADER_SIZE + 12;   // three counts
constexpr uint32_t kStartDataMinimum = STAMP_HEADER_SIZE + 120;    // 30 floats
constexpr uint32_t kTerritoryMinimum = STAMP_HEADER_SIZE + 4;      // entry count
constexpr uint32_t kControlInputMinimum = STAMP_HEADER_SIZE + 15;  // mouse, buttons, camera, key count
// Seven 4-byte values take 28 bytes and 25 bits round up to 4, so 28 + 4 = 32 and the whole
// message has 38 bytes. ReadOrder does not check its reads because of this number, so it must grow
// with the layout.
constexpr uint32_t kOrderMinimum = STAMP_HEADER_SIZE + 32;         // seven values and 25 bits
constexpr uint32_t kGangStatusMinimum = STAMP_HEADER_SIZE + 14;    // money, respect, two counts, entry count

// The columns follow the field order of GameMessageRow. A size of 0 marks a bit stream, for which
// only the minimum is enforced; a fixed message has sizeof its layout in both columns. Ids must
// stay unique, because the lookup returns the first match, and ascending, because GameMessageRows
// promises that order.
const GameMessageRow kRows[] = {
    {ID_CHAT, "ChatPacket", BOTH_WAYS, 0, sizeof(ChatPacket), sizeof(ChatPacket), HIGH, RO, 0, SEND_TO_ALL},
    // Reliable and ordered with the start message on channel 0, so a table never
    // arrives after the start it came before.
    {ID_PLAYER_GANG, "PlayerGangPacket", TO_CLIENT, 0, sizeof(PlayerGangPacket), sizeof(PlayerGangPacket), MEDIUM, RO,
     0, SEND_TO_ONE},
    {ID_CLIENT_LOBBY, "ClientLobbyPacket", TO_SERVER, 0, sizeof(ClientLobbyPacket), sizeof(ClientLobbyPacket), HIGH, RO,
     0, SEND_TO_SERVER},
    {ID_NOTIFICATION, "NotificationPacket", TO_CLIENT, 0, sizeof(NotificationPacket), sizeof(NotificationPacket), HIGH,
     RO, 0, SEND_TO_ALL},
    {ID_START_GAME, "StartGamePacket", TO_CLIENT, 0, sizeof(StartGamePacket), sizeof(StartGamePacket), HIGH, RO, 0,
     SEND_TO_ONE},
    {ID_CLIENT_GAME, "ClientGamePacket", TO_SERVER, 1, sizeof(ClientGamePacket), sizeof(ClientGamePacket), MEDIUM, RS,
     11, SEND_TO_SERVER},
    {ID_PLAYER_UPDATE, "PlayerUpdatePacket", TO_CLIENT, 1, 0, kPlayerUpdateMinimum, MEDIUM, RO, 4, SEND_TO_ONE},
    {ID_CLIENT_STATUS, "ClientStatusPacket", TO_SERVER, 0, sizeof(ClientStatusPacket), sizeof(ClientStatusPacket), HIGH,
     RO, 12, SEND_TO_SERVER},
    {ID_GANG_TABLE, "GangTablePacket", TO_CLIENT, 0, sizeof(GangTablePacket), sizeof(GangTablePacket), HIGH, RO, 0,
     SEND_TO_ALL},
    {ID_ACTOR_INFO, "ActorInfoPacket", TO_CLIENT, 1, 0, kActorInfoMinimum, HIGH, RO, 1, SEND_TO_ONE},
    {ID_VICTORY, "VictoryPacket", TO_SERVER, 0, sizeof(VictoryPacket), sizeof(VictoryPacket), HIGH, RS, 0,
     SEND_TO_SERVER},
    {ID_GAME_OVER, "GameOverPacket", TO_CLIENT, 0, sizeof(GameOverPacket), sizeof(GameOverPacket), HIGH, RO, 0,
     SEND_TO_ALL},
    {ID_CLIENT_VALUES, "ClientValuesPacket", TO_SERVER, 0, sizeof(ClientValuesPacket), sizeof(ClientValuesPacket), HIGH,
     RS, 0, SEND_TO_SERVER},
    {ID_ACTOR_KILLED, "ActorKilledPacket", TO_CLIENT, 0, sizeof(ActorKilledPacket), sizeof(ActorKilledPacket), HIGH, RO,
     0, SEND_TO_ALL},
    {ID_RELAY_STATE, "RelayStatePacket", TO_SERVER, 0, sizeof(RelayStatePacket), sizeof(RelayStatePacket), HIGH, RS, 0,
     SEND_TO_SERVER},
    {ID_RELAY_STATE_FORWARDED, "RelayStatePacket", TO_CLIENT, 0, sizeof(RelayStatePacket), sizeof(RelayStatePacket),
     HIGH, RO, 0, SEND_TO_OTHERS},
    {ID_VEHICLE_INFO, "VehicleInfoPacket", TO_CLIENT, 1, 0, kVehicleInfoMinimum, HIGH, RO, 2, SEND_TO_ONE},
    {ID_CLIENT_NINE_VALUES, "ClientNineValuesPacket", TO_SERVER, 0, sizeof(ClientNineValuesPacket),
     sizeof(ClientNineValuesPacket), HIGH, RS, 21, SEND_TO_SERVER},
    {ID_FORWARDED_VALUES, "ForwardedValuesPacket", TO_CLIENT, 0, sizeof(ForwardedValuesPacket),
     sizeof(ForwardedValuesPacket), HIGH, RO, 0, SEND_TO_OTHERS},
    {ID_ACTOR_SPEAK_REQUEST, "ActorSpeakRequestPacket", TO_SERVER, 0, sizeof(ActorSpeakPacket),
     sizeof(ActorSpeakPacket), HIGH, RS, 0, SEND_TO_SERVER},
    {ID_ACTOR_SPEAK, "ActorSpeakPacket", TO_CLIENT, 0, sizeof(ActorSpeakPacket), sizeof(ActorSpeakPacket), HIGH, RO, 0,
     SEND_TO_ALL},
    {ID_START_DATA, "StartDataPacket", TO_SERVER, 1, 0, kStartDataMinimum, HIGH, RO, 0, SEND_TO_SERVER},
    {ID_CLIENT_PURCHASE, "ClientPurchasePacket", TO_SERVER, 0, sizeof(ClientPurchasePacket),
     sizeof(ClientPurchasePacket), HIGH, RO, 13, SEND_TO_SERVER},
    {ID_PURCHASE_RESULT, "PurchaseResultPacket", TO_CLIENT, 0, sizeof(PurchaseResultPacket),
     sizeof(PurchaseResultPacket), HIGH, RO, 13, SEND_TO_ONE},
    {ID_CLIENT_TERRITORY_DATA, "ClientTerritoryDataPacket", TO_SERVER, 1, 0, STAMP_HEADER_SIZE, MEDIUM, RO, 0,
     SEND_TO_SERVER},
    {ID_TERRITORY, "TerritoryPacket", TO_CLIENT, 1, 0, kTerritoryMinimum, MEDIUM, RO, 3, SEND_TO_ALL},
    {ID_CLIENT_CONTROL_INPUT, "ClientControlInputPacket", TO_SERVER, 1, 0, kControlInputMinimum, HIGH, RO, 10,
     SEND_TO_SERVER},
    {ID_CLIENT_ORDER, "ClientOrderPacket", TO_SERVER, 1, 0, kOrderMinimum, HIGH, RO, 13, SEND_TO_SERVER},
    {ID_TIME_SYNC, "TimeSyncPacket", TO_CLIENT, 1, sizeof(TimeSyncPacket), sizeof(TimeSyncPacket), HIGH, RO, 6,
     SEND_TO_ONE},
    {ID_HIT, "HitPacket", TO_CLIENT, 1, sizeof(HitPacket), sizeof(HitPacket), HIGH, RO, 15, SEND_TO_ONE},
    {ID_REMOTE_CONSOLE, "RemoteConsolePacket", TO_SERVER, 0, sizeof(RemoteConsolePacket), sizeof(RemoteConsolePacket),
     HIGH, RO, 18, SEND_TO_SERVER},
    {ID_EFFECT, "EffectPacket", BOTH_WAYS, 0, sizeof(EffectPacket), sizeof(EffectPacket), HIGH, RO, 0, SEND_TO_ALL},
    {ID_GANG_STATUS, "GangStatusPacket", TO_CLIENT, 1, 0, kGangStatusMinimum, MEDIUM, RO, 18, SEND_TO_ONE},
};

// Taking the array by reference lets the compiler deduce N, so the last index always fits the
// field, such as 191 for a text of 192; a plain pointer would not compile. A text that fills its
// field loses its last character.
template <size_t N>
void Terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

}  // namespace

// Scans the table from the start. The result points into the constant table, so it stays valid and
// must not be freed; an id in a gap of the numbering, such as 57, gives null.
const GameMessageRow* FindGameMessage(uint8_t id) {
    for (const GameMessageRow& row : kRows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

const GameMessageRow* GameMessageRows(int* count) {
    *count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// Returns an int so that -1 stays distinct from every possible byte value, 0 to 255. The id is not
// looked up here, so a result of 0 or more can still be unknown to the table.
int GetMessageId(const uint8_t* data, uint32_t length) {
    if (!data || length == 0) {
        WriteLog("GameProtocol::[Dropped an empty message]");
        return -1;
    }
    // No id in the table equals the prefix 23, the lowest being 48, so the first byte alone tells
    // a stamped message from a plain one.
    if (data[0] != TIMESTAMP_PREFIX) return data[0];
    // The stamp is a 32-bit time, so the id sits at byte 5.
    if (length < STAMP_HEADER_SIZE) {
        WriteLog("GameProtocol::[Dropped a stamped message of %u bytes: too short for its id]", length);
        return -1;
    }
    return data[5];
}

// Folds both failures into 255, which has no row in the table, so a caller can compare the result
// with message ids without a separate error test.
uint8_t GetPacketIdentifier(const netlib::Packet* packet) {
    if (!packet) return 255;
    int id = GetMessageId(packet->data, packet->length);
    return id < 0 ? 255 : static_cast<uint8_t>(id);
}

bool CheckGameMessage(const uint8_t* data, uint32_t length) {
    int id = GetMessageId(data, length);
    if (id < 0) return false;
    const GameMessageRow* row = FindGameMessage(static_cast<uint8_t>(id));
    if (!row) {
        WriteLog("GameProtocol::[Dropped message %d: not a game message]", id);
        return false;
    }
    // This is a lower bound only: a longer message passes, fixed or not. Bit-stream readers need
    // that, since their lists follow the minimum part.
    if (length < row->minimum) {
        WriteLog("GameProtocol::[Dropped message %d (%s): %u bytes, its layout needs %u]", id, row->name, length,
                 row->minimum);
        return false;
    }
    return true;
}

// `size` must not exceed the minimum of the row for `id`, because that is all the length check has
// proved to be present. ReadFixedMessage passes sizeof(T), which equals the minimum in the rows of
// fixed messages.
bool CopyFixedMessage(const uint8_t* data, uint32_t length, uint8_t id, void* out, uint32_t size) {
    if (!CheckGameMessage(data, length)) return false;
    int received = GetMessageId(data, length);
    if (received != id) {
        WriteLog("GameProtocol::[Message %d read as message %u: dropped]", received, static_cast<unsigned>(id));
        return false;
    }
    // Copies the bytes as they came, texts included. ReadFixedMessage terminates the texts
    // afterwards in its own copy, before the caller gets it.
    std::memcpy(out, data, size);
    return true;
}

// ReadFixedMessage and ReadExactMessage find these overloads with a requires test at compile time.
// A new layout with a text needs its own overload; without one it still compiles, and its text
// stays unterminated.
void TerminateTexts(ChatPacket& m) { Terminate(m.text); }
void TerminateTexts(PlayerGangPacket& m) {
    for (char(&name)[SLOT_NAME_LENGTH] : m.record.playerName) Terminate(name);
}
void TerminateTexts(NotificationPacket& m) { Terminate(m.text); }
void TerminateTexts(StartGamePacket& m) { Terminate(m.mapName); }
void TerminateTexts(GameOverPacket& m) { Terminate(m.text); }
// Also serves ActorSpeakRequestPacket, which derives from this layout and so binds to the same
// reference.
void TerminateTexts(ActorSpeakPacket& m) { Terminate(m.text); }
void TerminateTexts(RemoteConsolePacket& m) {
    Terminate(m.password);
    Terminate(m.command);
}

// `text` must not lie inside `field`, because the field is cleared before the text is measured. A
// null text leaves the field all zero.
void CopyTextField(char* field, size_t size, const char* text) {
    // Has to come first: with size 0, size - 1 below would wrap to a huge number and remove the
    // limit.
    if (size == 0) return;
    std::memset(field, 0, size);
    if (!text) return;
    size_t length = std::strlen(text);
    // Keeps the last byte zero from the memset. A 20-character text for a field of 16 is cut to
    // 15, and byte 15 ends it.
    if (length > size - 1) length = size - 1;
    std::memcpy(field, text, length);
}

// Returns false without sending for a null peer, an unreadable or unknown id or a wrong length;
// otherwise the result is that of the peer's Send. The row's direction and addressees are not
// consulted, so `target` and `broadcast` alone decide who gets it.
bool SendGameMessage(netlib::Peer* peer, const void* data, uint32_t length, netlib::PlayerId target, bool broadcast) {
    if (!peer) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    int id = GetMessageId(bytes, length);
    if (id < 0) return false;
    const GameMessageRow* row = FindGameMessage(static_cast<uint8_t>(id));
    if (!row) {
        WriteLog("GameProtocol::[Not sending message %d: not a game message]", id);
        return false;
    }
    // A fixed message must match its size exactly, while a bit stream, with size 0, needs only its
    // minimum. A vehicle message of 17 bytes is refused, and one of 18, three empty lists, goes
    // out.
    if ((row->size != 0 && length != row->size) || length < row->minimum) {
        WriteLog("GameProtocol::[Not sending message %d (%s): %u bytes, its layout has %u]", id, row->name, length,
                 row->size ? row->size : row->minimum);
        return false;
    }
    return peer->Send(data, length, row->priority, row->reliability, row->channel, target, broadcast);
}
