// The game protocol between the game client and a game server: message ids,
// the byte layout of every fixed message, and the table of how each message
// is sent (size, stamp, priority, reliability, ordering channel, addressees).
//
// Fixed messages are byte-packed structures: every integer and float sits
// little-endian at its offset, texts are zero-padded character arrays.
// Stamped messages start with the network library's timestamp id and a
// uint32 time; their real id is at offset 5.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/game_state_record.h"
#include "platform/netlib/net_time.h"
#include "platform/netlib/peer.h"

enum GameMessageId : uint8_t {
    ID_CHAT = 48,
    ID_PLAYER_GANG = 49,
    ID_CLIENT_LOBBY = 50,
    ID_NOTIFICATION = 51,
    ID_START_GAME = 52,
    ID_CLIENT_GAME = 53,
    ID_PLAYER_UPDATE = 54,
    ID_CLIENT_STATUS = 55,
    ID_GANG_TABLE = 56,
    ID_ACTOR_INFO = 58,
    ID_VICTORY = 59,
    ID_GAME_OVER = 60,
    ID_CLIENT_VALUES = 61,
    ID_ACTOR_KILLED = 62,
    ID_RELAY_STATE = 63,
    ID_RELAY_STATE_FORWARDED = 64,
    ID_VEHICLE_INFO = 66,
    ID_CLIENT_NINE_VALUES = 69,
    ID_FORWARDED_VALUES = 70,
    ID_ACTOR_SPEAK_REQUEST = 71,
    ID_ACTOR_SPEAK = 72,
    ID_START_DATA = 73,
    ID_CLIENT_PURCHASE = 74,
    ID_PURCHASE_RESULT = 75,
    ID_CLIENT_TERRITORY_DATA = 79,
    ID_TERRITORY = 80,
    ID_CLIENT_CONTROL_INPUT = 81,
    ID_CLIENT_ORDER = 82,
    ID_TIME_SYNC = 83,
    ID_HIT = 84,
    ID_REMOTE_CONSOLE = 85,
    ID_EFFECT = 86,
    ID_GANG_STATUS = 87,
};

constexpr uint8_t TIMESTAMP_PREFIX = 23;
constexpr uint32_t STAMP_HEADER_SIZE = 6;  // 23, uint32 time, id

// The world's actor and vehicle pools hold this many rows; an index outside
// them that a message carries is read past and changes nothing. Actors are
// numbered gang * 50 + member for the seven gangs. The vehicles have one row per
// physics vehicle slot (the wheel table and the vehicle message's lists hold
// as many), so traffic can stand around every player at once.
constexpr int PROTOCOL_ACTORS_PER_GANG = 50;
constexpr int PROTOCOL_ACTOR_ROWS = 7 * PROTOCOL_ACTORS_PER_GANG;
constexpr int PROTOCOL_VEHICLE_ROWS = 64;
inline bool IsActorRow(int32_t index) { return index >= 0 && index < PROTOCOL_ACTOR_ROWS; }
inline bool IsVehicleRow(int32_t index) { return index >= 0 && index < PROTOCOL_VEHICLE_ROWS; }

// ---------------------------------------------------------------------------
// Fixed layouts.

#pragma pack(push, 1)

// Slots 0 .. 6 hold players; a chat sender slot of 7 or more is the server itself.
constexpr int PLAYER_SLOT_COUNT = 7;
constexpr uint8_t CHAT_SENDER_SERVER = 255;

struct ChatPacket {  // 48
    static constexpr uint8_t kId = ID_CHAT;
    uint8_t id;
    char text[192];      // zero-terminated at most at 191
    uint8_t senderSlot;  // the client sends 0; 7 or more the server itself
};

struct PlayerGangPacket {  // 49
    static constexpr uint8_t kId = ID_PLAYER_GANG;
    uint8_t id;
    GameStateRecord record;
    int32_t recipientSlot;
};

struct ClientLobbyPacket {  // 50
    static constexpr uint8_t kId = ID_CLIENT_LOBBY;
    uint8_t id;
    uint8_t gangType;
    uint8_t gangSymbol;
    uint8_t vote;  // 0 to 6, 255 none
    uint8_t requestedColour;
    uint8_t lock;
    uint8_t ready;
};

struct NotificationPacket {  // 51
    static constexpr uint8_t kId = ID_NOTIFICATION;
    uint8_t id;
    char text[192];
    uint8_t kind;  // 52 joined, 50 left, 49 lobby and spectator notices
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct StartGamePacket {  // 52
    static constexpr uint8_t kId = ID_START_GAME;
    uint8_t id;
    char mapName[128];
    int32_t mapIndex;
    int32_t seed;
    uint8_t startFlag;
};

struct ClientGamePacket {  // 53, stamped
    static constexpr uint8_t kId = ID_CLIENT_GAME;
    uint8_t stampId;
    uint32_t time;
    uint8_t id;
    float camera[3];
    float viewA;
    float viewB;
    uint8_t controls;
};

struct ClientStatusPacket {  // 55
    static constexpr uint8_t kId = ID_CLIENT_STATUS;
    uint8_t id;
    int32_t score;
    int32_t frameRate;
    int32_t respect;
    int32_t controlledActor;  // -1 none
    int32_t vehicle;          // -1 none
    uint8_t spectator;
};

struct GangTablePacket {  // 56
    static constexpr uint8_t kId = ID_GANG_TABLE;
    uint8_t id;
    int32_t score[PROTOCOL_SLOTS];
    int32_t respect[PROTOCOL_SLOTS];
    int32_t ping[PROTOCOL_SLOTS];
    int32_t frameRate[PROTOCOL_SLOTS];
    int32_t controlledActor[PROTOCOL_SLOTS];  // -1 none
    int32_t vehicle[PROTOCOL_SLOTS];          // -1 none
    uint8_t seat[PROTOCOL_SLOTS];             // 255 none
    uint8_t hour;
    uint8_t minute;
    uint8_t daylight;  // value / 255
};

struct VictoryPacket {  // 59
    static constexpr uint8_t kId = ID_VICTORY;
    uint8_t id;
};

struct GameOverPacket {  // 60
    static constexpr uint8_t kId = ID_GAME_OVER;
    uint8_t id;
    char text[128];
};

struct ClientValuesPacket {  // 61
    static constexpr uint8_t kId = ID_CLIENT_VALUES;
    uint8_t id;
    int32_t a;
    int32_t b;
};

struct ActorKilledPacket {  // 62
    static constexpr uint8_t kId = ID_ACTOR_KILLED;
    uint8_t id;
    int32_t actor;
    int32_t reason;
};

struct RelayStatePacket {  // 63
    static constexpr uint8_t kId = ID_RELAY_STATE;
    uint8_t id;
    uint8_t state;
    int32_t values[4];
};

struct RelayStateForwardedPacket : RelayStatePacket {  // 64: the server passes 63 on with this id
    static constexpr uint8_t kId = ID_RELAY_STATE_FORWARDED;
};

struct ClientNineValuesPacket {  // 69
    static constexpr uint8_t kId = ID_CLIENT_NINE_VALUES;
    uint8_t id;
    int32_t values[9];
};

struct ForwardedValuesPacket {  // 70
    static constexpr uint8_t kId = ID_FORWARDED_VALUES;
    uint8_t id;
    float values[5];
    uint8_t flag;
    float last;
};

struct ActorSpeakPacket {  // 72 from the server
    static constexpr uint8_t kId = ID_ACTOR_SPEAK;
    uint8_t id;
    int32_t actor;
    uint8_t speech;
    char text[64];  // at most 63 characters, byte 69 zero
};

struct ActorSpeakRequestPacket : ActorSpeakPacket {  // 71, the same fields from a client
    static constexpr uint8_t kId = ID_ACTOR_SPEAK_REQUEST;
};

struct TimeSyncPacket {  // 83, stamped
    static constexpr uint8_t kId = ID_TIME_SYNC;
    uint8_t stampId;
    uint32_t time;
    uint8_t id;
};

struct HitPacket {  // 84, stamped
    static constexpr uint8_t kId = ID_HIT;
    uint8_t stampId;
    uint32_t time;
    uint8_t id;
    int32_t actor;
    int8_t damage;
    float source[3];
};

struct RemoteConsolePacket {  // 85
    static constexpr uint8_t kId = ID_REMOTE_CONSOLE;
    uint8_t id;
    char password[16];
    char command[128];  // at most 127 characters
};

struct EffectPacket {  // 86
    static constexpr uint8_t kId = ID_EFFECT;
    uint8_t id;
    float position[3];
    int32_t unused[3];
    uint8_t decalKind;
    float decalSize;
};

// What a gang buys from the shops of the game: one weapon of a weapon-table row,
// or one gram of a drug of the drug market.
enum PurchaseKind : uint8_t {
    PURCHASE_WEAPON = 0,
    PURCHASE_DRUG = 1,
};

struct ClientPurchasePacket {  // 74: the sender's gang buys one of the row
    static constexpr uint8_t kId = ID_CLIENT_PURCHASE;
    uint8_t id;
    uint8_t kind;  // PurchaseKind
    int32_t row;   // weapon-table row, or drug 0 .. 6
};

struct PurchaseResultPacket {  // 75: the server's answer to the buyer alone
    static constexpr uint8_t kId = ID_PURCHASE_RESULT;
    uint8_t id;
    uint8_t kind;
    int32_t row;
    int32_t result;  // 0 delivered, -1 no such row, -2 too little money, -3 sold out
    int32_t price;   // what was paid; 0 when refused
    int32_t money;   // the gang's money afterwards
    int32_t owned;   // the gang's stock of the row afterwards
    int32_t offer;   // a drug's grams left on the market; 0 for a weapon
};

#pragma pack(pop)

// ---------------------------------------------------------------------------
// How each message travels.

enum MessageDirection : uint8_t {
    TO_SERVER = 1,
    TO_CLIENT = 2,
    BOTH_WAYS = 3,
};

// Whom the server sends a message to.
enum MessageAddressees : uint8_t {
    SEND_TO_SERVER = 0,  // a client's message
    SEND_TO_ONE = 1,
    SEND_TO_ALL = 2,
    SEND_TO_OTHERS = 3,  // everyone but the player it came from
};

struct GameMessageRow {
    uint8_t id;
    const char* name;
    uint8_t direction;  // MessageDirection
    uint8_t stamped;
    uint32_t size;     // bytes of a fixed message; 0 for a bit stream
    uint32_t minimum;  // fewest bytes a well-formed one has
    netlib::Priority priority;
    netlib::Reliability reliability;
    uint8_t channel;
    uint8_t addressees;  // of the server's sends (MessageAddressees)
};

// The row of a game message id, or null for an id the protocol does not use.
const GameMessageRow* FindGameMessage(uint8_t id);
// Every row, in id order.
const GameMessageRow* GameMessageRows(int* count);

// The message id of received bytes: byte 0, or byte 5 after the timestamp
// prefix. -1, with a log line, for an empty message or a stamped one too short
// to carry an id.
int GetMessageId(const uint8_t* data, uint32_t length);

// The id of the packet being handled: 255 without a packet or with no readable id.
uint8_t GetPacketIdentifier(const netlib::Packet* packet);

// Checks a received message against its layout: known id, at least the
// layout's size. Logs and returns false for a message to drop.
bool CheckGameMessage(const uint8_t* data, uint32_t length);

// Copies a received fixed message into `out` after checking its id and length;
// every text field is then terminated at its field's end. False (logged) for
// a message to drop; `out` is then untouched.
bool CopyFixedMessage(const uint8_t* data, uint32_t length, uint8_t id, void* out, uint32_t size);

template <typename T>
bool ReadFixedMessage(const uint8_t* data, uint32_t length, T* out) {
    T copy;
    if (!CopyFixedMessage(data, length, T::kId, &copy, sizeof(T))) return false;
    if constexpr (requires(T & t) { TerminateTexts(t); }) TerminateTexts(copy);
    *out = copy;
    return true;
}

// Forces the last byte of every text field to zero.
void TerminateTexts(ChatPacket& m);
void TerminateTexts(PlayerGangPacket& m);
void TerminateTexts(NotificationPacket& m);
void TerminateTexts(StartGamePacket& m);
void TerminateTexts(GameOverPacket& m);
void TerminateTexts(ActorSpeakPacket& m);
void TerminateTexts(RemoteConsolePacket& m);

// Fills the header of a stamped fixed message (53, 83, 84): the prefix, the
// library's time and the message's id.
template <typename T>
void StampMessage(T* m) {
    m->stampId = TIMESTAMP_PREFIX;
    m->time = netlib::GetTime();
    m->id = T::kId;
}

// Copies `text` into a zero-padded field, cut to size - 1 characters.
void CopyTextField(char* field, size_t size, const char* text);

// Sends a message with the priority, reliability and channel of its row.
// A fixed message must have exactly its layout's size. With broadcast false it
// goes to `target` only, with broadcast true to everyone but `target`.
bool SendGameMessage(netlib::Peer* peer, const void* data, uint32_t length, netlib::PlayerId target, bool broadcast);

inline bool SendToServer(netlib::Peer* peer, const void* data, uint32_t length) {
    return SendGameMessage(peer, data, length, netlib::UNASSIGNED_PLAYER_ID, true);
}
inline bool SendToPlayer(netlib::Peer* peer, const void* data, uint32_t length, netlib::PlayerId player) {
    return SendGameMessage(peer, data, length, player, false);
}
inline bool SendToAll(netlib::Peer* peer, const void* data, uint32_t length) {
    return SendGameMessage(peer, data, length, netlib::UNASSIGNED_PLAYER_ID, true);
}
inline bool SendToOthers(netlib::Peer* peer, const void* data, uint32_t length, netlib::PlayerId except) {
    return SendGameMessage(peer, data, length, except, true);
}
