// The master-server client: one connection to the master server, where players
// log in, find internet game servers, see who is online, read rankings and chat
// in the global lobby, and where a hosted server lists itself. The same record
// serves the game (g_masterClient, ticked each frame by MasterClient::Update)
// and the dedicated server's listing (net/server_listing.h).
//
// The log-in travels as the master expects it: unencrypted. Its user name and
// password are never written to a log or the console.
#pragma once

#include <cstdint>

#include "net/refusal_log.h"
#include "net/server_list.h"
#include "platform/netlib/peer.h"

constexpr uint16_t MASTER_DEFAULT_PORT = 5291;
constexpr int MASTER_ADDRESS_LENGTH = 30;
constexpr int MASTER_ONLINE_ROWS = 64;
constexpr int MASTER_RANKING_ROWS = 20;
constexpr int MASTER_LOGIN_FIELD = 32;
constexpr int MASTER_NAME_FIELD = 16;
constexpr double MASTER_CONNECT_GAP_MS = 2500.0;
constexpr double MASTER_LOGIN_GAP_MS = 5000.0;
constexpr double MASTER_INFORMATION_GAP_MS = 10000.0;
constexpr double MASTER_WHOS_ONLINE_TICK_MS = 30000.0;
constexpr double MASTER_WHOS_ONLINE_GAP_MS = 333.0;
constexpr unsigned MASTER_TIMEOUT_MS = 10000;  // a silent master is reported lost after this

enum MasterMessageId : uint8_t {
    MASTER_QUERY = 37,
    MASTER_DELIST_SERVER = 38,
    MASTER_UPDATE_SERVERS = 39,
    MASTER_SET_SERVER = 40,
    MASTER_RELAYED_CONNECTION = 41,
    MASTER_INFORMATION = 88,
    MASTER_LOGIN = 89,
    MASTER_LOGIN_RESPONSE = 90,
    MASTER_WHOS_ONLINE_REQUEST = 91,
    MASTER_WHOS_ONLINE_LIST = 92,
    MASTER_GLOBAL_CHAT = 93,
    MASTER_GLOBAL_CHAT_RELAY = 94,
    MASTER_USER_STATS = 95,
    MASTER_RANKINGS_REQUEST = 96,
    MASTER_RANKINGS = 97,
};

struct WhosOnlineRow {
    char name[MASTER_NAME_FIELD + 1];
    uint8_t value;  // 0 in a lobby, 1 playing
};

struct RankingRow {
    uint8_t used;
    char name[MASTER_NAME_FIELD];  // its 16th byte always 0
    uint8_t value;
    int32_t gang, respect, kills, deaths;
};

// What one master message asks of the program around the record.
enum MasterEventKind : uint8_t {
    MASTER_EVENT_NONE = 0,
    MASTER_EVENT_LOGIN_ACCEPTED,
    MASTER_EVENT_LOGIN_REFUSED,
    MASTER_EVENT_GLOBAL_CHAT,
    MASTER_EVENT_LOST,  // the master closed or lost the connection
};

struct MasterEvent {
    MasterEventKind kind;
    char text[256];  // the chat line
    int32_t sender;
    float red, green, blue, alpha;
};

struct MasterClient {
    netlib::Peer* peer;
    ServerList serverList;
    uint8_t listingWanted;
    uint8_t registered;
    uint8_t ownRecordChanged;
    uint8_t verboseList;
    ServerListEntry ownRecord;
    uint16_t ownGamePort;
    int32_t rankCount;
    int32_t databaseId;  // -1 when not logged in
    uint8_t status;      // 1 while the game client is connected to a game server
    char userName[MASTER_NAME_FIELD];
    double loginTime;
    int32_t stats[4];  // gang, respect, kills, deaths
    int32_t onlineCount;
    uint8_t onlineReceived;  // 1 once a who's-online list arrived
    WhosOnlineRow onlineRows[MASTER_ONLINE_ROWS];
    RankingRow rankings[MASTER_RANKING_ROWS];
    // Where the master is: its address text (from the web page) and its port.
    uint8_t addressKnown;
    char address[MASTER_ADDRESS_LENGTH];
    uint16_t masterPort;
    double lastLoginSend, lastInformationSend, lastWhosOnlineTick, lastWhosOnlineAny, lastConnectAttempt;
    RefusalLog refusals;
    // The frames since the last "online frames", the longest of them (ms of the
    // frame clock) and the longest step of this record in them: how responsive
    // the game stays while a service host is slow or silent.
    int32_t framesWatched;
    double longestFrameMs;
    double longestStepMs;
    // Where the record's lines go: the console in the game, standard output on a server.
    void (*print)(const char* text);

    // The game's record, ticked each frame in game state.
    static void Update();
    // Sends the delisting when listed, shuts the peer down, forgets the log-in.
    static void Disconnect();
    static void Destroy();
};

extern MasterClient g_masterClient;

// The log-in fields the log-in window fills (31 characters and the terminator).
extern char MasterLoginUser[MASTER_LOGIN_FIELD];
extern char MasterLoginPassword[MASTER_LOGIN_FIELD];

// The master's port: BX_MASTER_PORT, else 5291.
uint16_t MasterPortSetting();

// Makes the record's peer and empties it; `print` takes its lines.
void MasterInit(MasterClient* m, void (*print)(const char* text));
bool IsConnectedToMaster(const MasterClient* m);
// Starts the peer and a connection to address:masterPort; false when the peer
// cannot start or the address does not resolve.
bool MasterConnect(MasterClient* m, const char* address);
// Shuts the peer down (100 ms block) and forgets the log-in.
void MasterShutdown(MasterClient* m);

void MasterPrint(MasterClient* m, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Senders (each does nothing without a connection, or before its gap).
void SendLogin(MasterClient* m, const char* user, const char* password, double now);
void SendInformation(MasterClient* m, double now);
void RequestWhosOnline(MasterClient* m, double now);
void RequestRankings(MasterClient* m);
void SendGlobalChat(MasterClient* m, const char* text, float red, float green, float blue, float alpha);
void QueryServerList(MasterClient* m);
void SendDelist(MasterClient* m);

// Own record of a hosting server: reserved keys refused.
void SetOwnServerRule(MasterClient* m, const char* key, const char* text, int32_t value);

// Takes every waiting message from the peer (after sending the own record when
// due) and acts on each; each event that needs the caller goes to `onEvent`..
void MasterProcessPackets(MasterClient* m, double now, void (*onEvent)(const MasterEvent& event));
// One master message (also the fuzz entry): fills `event` when the caller must act.
void MasterHandleMessage(MasterClient* m, const uint8_t* data, uint32_t length, netlib::PlayerId sender, double now,
                         MasterEvent* event);
