// The internet game servers as the master server describes them: one record of
// named rules per server ("Game name", "Players", "GamePort" ...), read from and
// written to the master's list messages, merged into a bounded list, looked up
// and sorted. "Ping", "IP" and "Port" are local rules: never sent, dropped from
// a received record and refused on a server's own record.
#pragma once

#include <cstdint>

#include "platform/netlib/bit_stream.h"

constexpr int SERVER_RULE_KEY_LENGTH = 64;    // a longer key is cut
constexpr int SERVER_RULE_TEXT_LENGTH = 257;  // 256 characters and the terminator
constexpr int SERVER_RULES_MAX = 24;
constexpr int SERVER_RULES_RECEIVED = SERVER_RULES_MAX - 3;  // room stays for "IP", "Port" and "Ping";
                                                             // further received rules are read and dropped
constexpr int SERVER_LIST_MAX = 256;                         // servers kept; further servers of a message are dropped
constexpr int SERVER_PING_UNKNOWN = 9999;

struct ServerRule {
    char key[SERVER_RULE_KEY_LENGTH];
    char text[SERVER_RULE_TEXT_LENGTH];
    uint8_t isText;  // 1: text rule (value -1); 0: integer rule
    int32_t value;
};

struct ServerListEntry {
    int32_t sortRule;     // index of the rule the last lookup found, -1 none
    uint32_t updateTime;  // library time (ms) of the last merge or rule change
    uint32_t address;     // as the master saw it (network byte order)
    uint16_t port;
    int32_t pingPending;
    int32_t ruleCount;
    ServerRule rules[SERVER_RULES_MAX];
};

struct ServerList {
    int32_t count;
    ServerListEntry entries[SERVER_LIST_MAX];
};

// The outcome of reading one list message.
struct ServerListMergeResult {
    int32_t announced;  // the message's server count
    int32_t merged;     // records read and merged
    int32_t added;      // servers new to the list (their addresses to ping)
    int32_t dropped;    // records beyond the list's room, read and not kept
    int32_t removed;    // servers a full response did not carry
    bool failed;        // the message ended inside a record, or carried no count
};

bool IsReservedServerRule(const char* key);

void ClearServerEntry(ServerListEntry* entry);
// Reads one record into `entry` (its rules replaced; reserved rules dropped,
// rules beyond SERVER_RULES_MAX read and dropped). False when the stream ends
// inside it.
bool ReadServerListEntry(netlib::BitStream* in, ServerListEntry* entry);
// Writes the record with its non-reserved rules.
void WriteServerListEntry(netlib::BitStream* out, const ServerListEntry& entry);

// The rule's index, also kept in sortRule; -1 (and sortRule -1) without it.
int32_t FindServerRule(ServerListEntry* entry, const char* key);
// Sets a rule (text, or an integer when text is null); true when anything changed.
// A new rule on a full record is refused (false).
bool SetServerRule(ServerListEntry* entry, const char* key, const char* text, int32_t value, uint32_t now);
bool RemoveServerRule(ServerListEntry* entry, const char* key);
// "IP" (dotted text), "Port" and "Ping" (9999), for a server entering the list.
void AddAddressRules(ServerListEntry* entry, uint32_t now);
// The port the server's game answers on: its "GamePort" rule when it has a valid one,
// else the port the master saw.
uint16_t ServerGamePort(ServerListEntry* entry);

void ClearServerList(ServerList* list);
// The index of the server at address:port, or -1.
int32_t FindServerListEntry(const ServerList* list, uint32_t address, uint16_t port);
// The index of the server whose game answers at address:port ("GamePort"), or -1.
int32_t FindServerByGameAddress(ServerList* list, uint32_t address, uint16_t port);

// Merges a list message (39 update or 40 full response; the stream is read from
// after the id byte). New servers are appended with their address rules, their
// indices written to `addedIndex` (room for SERVER_LIST_MAX). A full response
// removes the servers it does not carry and the rules a carried server lost; an
// update only adds and changes. Lookups go through a sorted index, so a message
// of n records costs n log n.
ServerListMergeResult MergeServerList(ServerList* list, netlib::BitStream* in, bool fullResponse, uint32_t now,
                                      int32_t* addedIndex);

// Sorts by the rule `key`: integers numerically, texts byte by byte; a server
// without the rule goes last when ascending and first when descending.
void SortServerList(ServerList* list, const char* key, bool ascending);

// The GUI's questions. `ok` is set to whether the value is real; otherwise the
// text says why ("serverIndex out of bounds" ...), and the integer is -1.
const char* GetServerListRuleText(ServerList* list, int32_t index, const char* key, bool* ok);
int32_t GetServerListRuleAsInt(ServerList* list, int32_t index, const char* key, bool* ok);
