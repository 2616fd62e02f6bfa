// The master-server client's record, its senders and its message handler.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "net/master_client.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/net_time.h"

namespace {

// The senders below all go through here. Without a connection the message is dropped, not queued,
// and the caller is not told. Index 0 is the master because MasterConnect starts the peer with
// room for a single connection.
void Send(MasterClient* m, const netlib::BitStream& stream, netlib::Reliability reliability) {
    if (!IsConnectedToMaster(m)) return;
    m->peer->Send(stream.GetData(), uint32_t(stream.GetNumberOfBytesUsed()), netlib::Priority::High, reliability, 0,
                  m->peer->GetPlayerIdFromIndex(0), false);
}

// A fixed text field: the text, zero-padded, its last byte always 0.
void WriteField(netlib::BitStream* out, const char* text, size_t size) {
    // Callers must keep size within these 64 bytes, because WriteBytes reads size bytes however
    // short the text is. With size 32, at most 31 characters travel and zeros fill the rest.
    char field[64] = {};
    std::snprintf(field, size < sizeof(field) ? size : sizeof(field), "%s", text ? text : "");
    out->WriteBytes(field, size);
}

// A received fixed name field as plain text: cut at its first zero, control characters dropped.
void ReadName(const uint8_t raw[MASTER_NAME_FIELD], char* out, size_t size) {
    size_t n = 0;
    // The last condition keeps room for the terminator: a 16-byte out gets at most 15 characters,
    // while the 17-byte name of a who's-online row can take all 16.
    for (size_t i = 0; i < MASTER_NAME_FIELD && raw[i] && n + 1 < size; ++i)
        if (raw[i] >= 32 && raw[i] != 127) out[n++] = char(raw[i]);
    out[n] = 0;
}

void Refuse(MasterClient* m, int id, RefusalReason reason, const char* why) {
    LogRefusal(&m->refusals, "MasterClient", id, reason, "the master server", why);
}

// The answer comes back through the same peer and reaches HandlePong by way of
// MasterHandleMessage. pingPending is set before sending, so that one answer is accepted for this
// ping.
void PingServer(MasterClient* m, ServerListEntry* entry) {
    if (!m->peer) return;
    char dotted[16];
    netlib::AddressToDotted(entry->address, dotted);
    entry->pingPending = 1;
    m->peer->Ping(dotted, ServerGamePort(entry), false);
}

void PrintList(MasterClient* m) {
    ServerList& list = m->serverList;
    if (list.count == 0) {
        MasterPrint(m, "No Servers found!");
        return;
    }
    MasterPrint(m, "Active Server List (%d Servers)", list.count);
    for (int32_t i = 0; i < list.count; ++i) {
        bool ok = false;
        const char* name = GetServerListRuleText(&list, i, "Game name", &ok);
        const char* ip = GetServerListRuleText(&list, i, "IP", &ok);
        const int32_t port = GetServerListRuleAsInt(&list, i, "GamePort", &ok);
        const int32_t players = GetServerListRuleAsInt(&list, i, "Players", &ok);
        MasterPrint(m, "%d: %s | %s:%i | Players (%i/6)", i + 1, name, ip, port, players);
    }
}

void MergeList(MasterClient* m, netlib::BitStream* in, bool full, int id) {
    // Receives the entry indexes of the new servers; only the first result.added of them belong to
    // this merge. Being static, the array is shared between calls, so two merges must not overlap.
    static int32_t added[SERVER_LIST_MAX];
    const ServerListMergeResult result = MergeServerList(&m->serverList, in, full, netlib::GetTime(), added);
    // A list that breaks off is logged but not undone: servers already counted as added are still
    // pinged below.
    if (result.failed) Refuse(m, id, REFUSED_SIZE, "the list ends inside a server record");
    if (result.dropped > 0) Refuse(m, id, REFUSED_VALUE, "more servers than the list holds");
    // Only servers that made it into the list are pinged, each once as it enters.
    for (int32_t i = 0; i < result.added; ++i) PingServer(m, &m->serverList.entries[added[i]]);
}

// Matches an answer to a listed server by address and port, then requires pingPending, so a
// repeated pong changes nothing. The time is capped at one minute: 75000 ms is kept as 60000, and
// a value beyond the int32_t range cannot turn negative.
void HandlePong(MasterClient* m, netlib::BitStream* in, netlib::PlayerId sender) {
    uint32_t ms = 0;
    const int32_t row = FindServerByGameAddress(&m->serverList, sender.binaryAddress, sender.port);
    if (row < 0 || !in->Read(&ms)) return;  // an answer from anyone but a listed server is ignored
    ServerListEntry& entry = m->serverList.entries[row];
    if (!entry.pingPending) return;
    entry.pingPending = 0;
    const int32_t ping = ms > 60000 ? 60000 : int32_t(ms);
    // Only an existing Ping rule is updated; an entry that lacks one does not gain it here.
    if (FindServerRule(&entry, "Ping") >= 0) SetServerRule(&entry, "Ping", nullptr, ping, netlib::GetTime());
    char dotted[16];
    netlib::AddressToDotted(sender.binaryAddress, dotted);
    std::printf("Ping response from '%s:%d' [%i MS]\n", dotted, sender.port, ping);
}

void HandleLoginResponse(MasterClient* m, netlib::BitStream* in, double now, MasterEvent* event) {
    uint8_t result = 0;
    // A failed read leaves result at 0, so a response without a result byte counts as a refused
    // log-in.
    in->Read(&result);
    if (result != 1) {
        MasterPrint(m, "Login response packet received...INVALID LOGIN");
        event->kind = MASTER_EVENT_LOGIN_REFUSED;
        return;
    }
    MasterPrint(m, "Login response packet received...VALID LOGIN");
    uint32_t id = 0, ranks = 0;
    uint8_t raw[MASTER_NAME_FIELD] = {};
    // The log-in is already accepted at this point, so a short message does not undo it: a missing
    // id or rank count becomes 0.
    if (!in->Read(&id)) id = 0;
    if (!in->Read(&ranks)) ranks = 0;
    in->ReadBytes(raw, sizeof(raw));
    m->databaseId = int32_t(id);
    m->rankCount = ranks > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(ranks);
    ReadName(raw, m->userName, sizeof(m->userName));
    MasterPrint(m, "Client Database ID = %ld | Username = '%s'", long(m->databaseId), m->userName);
    m->loginTime = now;
    event->kind = MASTER_EVENT_LOGIN_ACCEPTED;
}

// The stated count only bounds the loop. A count of 100 is logged as refused, yet the first 64
// rows are still taken. A list that ends early keeps its complete rows.
void HandleWhosOnline(MasterClient* m, netlib::BitStream* in) {
    uint32_t n = 0;
    if (!in->Read(&n)) {
        Refuse(m, MASTER_WHOS_ONLINE_LIST, REFUSED_SIZE, "no count");
        return;
    }
    MasterPrint(m, "Received list of online players");
    MasterPrint(m, "%u Players Online", n);
    if (n > uint32_t(MASTER_ONLINE_ROWS)) Refuse(m, MASTER_WHOS_ONLINE_LIST, REFUSED_VALUE, "count above 64 rows");
    int32_t rows = 0;
    for (uint32_t i = 0; i < n && rows < MASTER_ONLINE_ROWS; ++i) {
        uint8_t raw[MASTER_NAME_FIELD];
        uint8_t value = 0;
        if (!in->ReadBytes(raw, sizeof(raw)) || !in->Read(&value)) {
            Refuse(m, MASTER_WHOS_ONLINE_LIST, REFUSED_SIZE, "fewer rows than its count");
            break;
        }
        WhosOnlineRow& row = m->onlineRows[rows++];
        ReadName(raw, row.name, sizeof(row.name));
        row.value = value;
        MasterPrint(m, "%d - %s %d", rows, row.name, value);
    }
    // Set from the rows stored, not the count received, so readers never reach stale rows. An
    // empty list also gets here, and onlineReceived tells it from no list at all.
    m->onlineCount = rows;
    m->onlineReceived = 1;
}

void HandleGlobalChat(MasterClient* m, netlib::BitStream* in, MasterEvent* event) {
    uint8_t length = 0;
    // The length is a single byte, at most 255, so the last of these 256 bytes stays 0.
    uint8_t text[256] = {};
    uint8_t argb[4] = {};
    int32_t sender = 0;
    if (!in->Read(&length) || !in->ReadBytes(text, length) || !in->ReadBytes(argb, 4) || !in->Read(&sender)) {
        Refuse(m, MASTER_GLOBAL_CHAT_RELAY, REFUSED_SIZE, "shorter than its text length");
        return;
    }
    // A chat line holds 191 characters; control characters are not shown.
    size_t n = 0;
    // Unlike ReadName, which drops control characters, this puts a space in their place, so words
    // parted by a tab stay apart.
    for (size_t i = 0; i < length && text[i] && n < 191; ++i) event->text[n++] = text[i] >= 32 ? char(text[i]) : ' ';
    event->text[n] = 0;
    event->kind = MASTER_EVENT_GLOBAL_CHAT;
    event->sender = sender;
    // The colour bytes arrive as alpha, red, green, blue, the order SendGlobalChat writes. A byte
    // of 255 becomes 1.0 and 76 about 0.298.
    event->alpha = argb[0] / 255.0f;
    event->red = argb[1] / 255.0f;
    event->green = argb[2] / 255.0f;
    event->blue = argb[3] / 255.0f;
}

// Overwrites rows from index 0 and leaves those beyond the answer alone. RequestRankings resets
// the table beforehand, so after a short answer the remaining rows still have used at 0.
void HandleRankings(MasterClient* m, netlib::BitStream* in) {
    uint32_t n = 0;
    if (!in->Read(&n)) {
        Refuse(m, MASTER_RANKINGS, REFUSED_SIZE, "no count");
        return;
    }
    MasterPrint(m, "Received Statistics Response [%u stats]", n);
    if (n > uint32_t(MASTER_RANKING_ROWS)) Refuse(m, MASTER_RANKINGS, REFUSED_VALUE, "count above 20 rows");
    for (uint32_t i = 0; i < n && i < uint32_t(MASTER_RANKING_ROWS); ++i) {
        uint8_t raw[MASTER_NAME_FIELD];
        uint8_t value = 0;
        uint32_t numbers[4];
        // The whole row is read into locals before the table is touched, so a row that is cut off
        // is not stored by halves.
        if (!in->ReadBytes(raw, sizeof(raw)) || !in->Read(&value) || !in->ReadBytes(numbers, sizeof(numbers))) {
            Refuse(m, MASTER_RANKINGS, REFUSED_SIZE, "fewer rows than its count");
            return;
        }
        RankingRow& row = m->rankings[i];
        row.used = 1;
        ReadName(raw, row.name, sizeof(row.name));
        row.value = value;
        row.gang = int32_t(numbers[0]);
        row.respect = int32_t(numbers[1]);
        row.kills = int32_t(numbers[2]);
        row.deaths = int32_t(numbers[3]);
    }
}

}  // namespace

uint16_t MasterPortSetting() {
    const char* text = std::getenv("BX_MASTER_PORT");
    if (!text || !*text) return MASTER_DEFAULT_PORT;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // Testing *end rejects trailing text such as "5291x". The range is checked on the long, before
    // narrowing, because 65536 would otherwise become port 0.
    if (*end || port < 1 || port > 65535) {
        std::fprintf(stderr, "BX_MASTER_PORT '%s' ignored: expected 1-65535\n", text);
        return MASTER_DEFAULT_PORT;
    }
    return uint16_t(port);
}

// Lines are cut at 511 characters, and dropped when the record has no print function.
void MasterPrint(MasterClient* m, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (m->print) m->print(text);
}

// An existing peer is kept, so calling this again does not leak it. Rankings, statistics and send
// times are left as they are. EnsureInit in master_tick.cpp takes a non-null print as the sign
// that this has run, so a null one would make it run every frame.
void MasterInit(MasterClient* m, void (*print)(const char* text)) {
    if (!m->peer) m->peer = netlib::CreatePeer();
    ClearServerList(&m->serverList);
    ClearServerEntry(&m->ownRecord);
    m->listingWanted = m->registered = m->ownRecordChanged = 0;
    m->databaseId = -1;
    m->status = 0;
    m->onlineCount = 0;
    m->onlineReceived = 0;
    m->masterPort = MasterPortSetting();
    m->print = print;
}

bool IsConnectedToMaster(const MasterClient* m) { return m->peer && m->peer->IsConnected(); }

// True means only that the attempt has begun; its outcome arrives later as a message. Once the
// peer is running, the own record and its flags are cleared, so a host must fill in its rules and
// set listingWanted after this call, not before.
bool MasterConnect(MasterClient* m, const char* address) {
    if (!m->peer) return false;
    if (!m->peer->IsActive() && !m->peer->Startup(1, 0, 0, 10)) return false;
    m->peer->SetTimeoutTime(MASTER_TIMEOUT_MS);
    ClearServerEntry(&m->ownRecord);
    m->listingWanted = m->registered = m->ownRecordChanged = 0;
    return m->peer->Connect(address, m->masterPort);
}

// SendDelist has to come before this, since Send drops everything once the connection is gone. The
// peer object is kept and can be started again by MasterConnect.
void MasterShutdown(MasterClient* m) {
    if (m->peer && m->peer->IsActive()) m->peer->Shutdown(100);
    m->databaseId = -1;
    m->status = 0;
    m->onlineCount = 0;
    m->onlineReceived = 0;
}

void SendLogin(MasterClient* m, const char* user, const char* password, double now) {
    // A call without a connection returns before the time is noted, so it does not use up the gap.
    // After a send at 12000 ms, the next can go out at 17000.
    if (!IsConnectedToMaster(m) || now - m->lastLoginSend < MASTER_LOGIN_GAP_MS) return;
    m->lastLoginSend = now;
    MasterPrint(m, "Sending log-in packet to master server...");
    netlib::BitStream out;
    out.Write(uint8_t(MASTER_LOGIN));
    WriteField(&out, user, MASTER_LOGIN_FIELD);
    WriteField(&out, password, MASTER_LOGIN_FIELD);
    Send(m, out, netlib::Reliability::ReliableOrdered);
}

void SendInformation(MasterClient* m, double now) {
    if (!IsConnectedToMaster(m) || now - m->lastInformationSend < MASTER_INFORMATION_GAP_MS) return;
    m->lastInformationSend = now;
    MasterPrint(m, "Sending information packet to master server...");
    netlib::BitStream out;
    out.Write(uint8_t(MASTER_INFORMATION));
    out.Write(uint32_t(m->databaseId));
    out.Write(m->status);
    WriteField(&out, m->userName, MASTER_NAME_FIELD);
    Send(m, out, netlib::Reliability::ReliableOrdered);
}

// This gap is separate from the 30-second tick in master_tick.cpp and holds for whoever asks.
// onlineCount drops to 0 until the answer comes, while onlineReceived keeps its value.
void RequestWhosOnline(MasterClient* m, double now) {
    if (!IsConnectedToMaster(m) || now - m->lastWhosOnlineAny < MASTER_WHOS_ONLINE_GAP_MS) return;
    m->lastWhosOnlineAny = now;
    MasterPrint(m, "Requesting who is online list...");
    m->onlineCount = 0;
    const uint8_t id = MASTER_WHOS_ONLINE_REQUEST;
    netlib::BitStream out;
    out.Write(id);
    Send(m, out, netlib::Reliability::ReliableOrdered);
}

// The table is reset even when no connection stands: rows read "?" with gang -1 until
// HandleRankings fills them. The two numbers sent are the table's first and last index, 0 and 19.
void RequestRankings(MasterClient* m) {
    for (RankingRow& row : m->rankings) {
        row = RankingRow{};
        std::snprintf(row.name, sizeof(row.name), "?");
        row.gang = -1;
    }
    netlib::BitStream out;
    out.Write(uint8_t(MASTER_RANKINGS_REQUEST));
    out.Write(uint32_t(0));
    out.Write(uint32_t(MASTER_RANKING_ROWS - 1));
    Send(m, out, netlib::Reliability::ReliableOrdered);
}

void SendGlobalChat(MasterClient* m, const char* text, float red, float green, float blue, float alpha) {
    // The length travels in one byte, so longer text is cut at 255 bytes.
    const size_t length = strnlen(text ? text : "", 255);
    netlib::BitStream out;
    out.Write(uint8_t(MASTER_GLOBAL_CHAT));
    out.Write(uint8_t(length));
    out.WriteBytes(text, length);
    for (float channel : {alpha, red, green, blue}) {
        // Clamped while still a float, because converting a value outside the range of uint8_t is
        // undefined. The fraction is dropped: 0.3 gives 76.5 and sends 76.
        const float scaled = channel * 255.0f;
        out.Write(uint8_t(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled));
    }
    out.Write(int32_t(-1));
    Send(m, out, netlib::Reliability::ReliableOrdered);
}

void QueryServerList(MasterClient* m) {
    netlib::BitStream out;
    out.Write(uint8_t(MASTER_QUERY));
    Send(m, out, netlib::Reliability::ReliableOrdered);
}

// Does nothing until registered is set, which happens when the master's static data arrives. Both
// flags are cleared even if Send dropped the message, and that stops MasterProcessPackets from
// sending the own record.
void SendDelist(MasterClient* m) {
    if (!m->registered) return;
    netlib::BitStream out;
    out.Write(uint8_t(MASTER_DELIST_SERVER));
    out.Write(m->ownGamePort);
    Send(m, out, netlib::Reliability::ReliableOrdered);
    m->listingWanted = 0;
    m->registered = 0;
}

void SetOwnServerRule(MasterClient* m, const char* key, const char* text, int32_t value) {
    if (IsReservedServerRule(key)) return;
    // Only notes that an update is due. MasterProcessPackets sends the whole record, so several
    // rules set between two of its calls travel as one message.
    if (SetServerRule(&m->ownRecord, key, text, value, netlib::GetTime())) m->ownRecordChanged = 1;
}

void MasterHandleMessage(MasterClient* m, const uint8_t* data, uint32_t length, netlib::PlayerId sender, double now,
                         MasterEvent* event) {
    // Reset first because the caller reuses one event. The other fields may still hold an earlier
    // message's values, so they count only when kind calls for them.
    event->kind = MASTER_EVENT_NONE;
    if (!data || length == 0) return;
    netlib::BitStream in(data, length, false);
    // The id is taken from data[0], so the stream skips that byte and the handlers start at the
    // payload.
    in.IgnoreBits(8);
    const uint8_t id = data[0];
    switch (id) {
        case netlib::ID_PONG:
            HandlePong(m, &in, sender);
            break;
        case netlib::ID_CONNECTION_REQUEST_ACCEPTED:
            MasterPrint(m, "Master connection accepted...");
            break;
        case netlib::ID_CONNECTION_ATTEMPT_FAILED:
            MasterPrint(m, "Unable to connect to Master Server...");
            break;
        case netlib::ID_NO_FREE_INCOMING_CONNECTIONS:
            MasterPrint(m, "Master server full!");
            break;
        case netlib::ID_DISCONNECTION_NOTIFICATION:
        case netlib::ID_CONNECTION_LOST:
            MasterPrint(m, "Master server connection lost!");
            // Holds back own-record updates until a new connection's static data sets it again.
            m->registered = 0;
            event->kind = MASTER_EVENT_LOST;
            break;
        case netlib::ID_RECEIVED_STATIC_DATA:
            MasterPrint(m, "Recieved SD / Sending Query");
            // Entries from an earlier connection go before the query, so they do not mix with the
            // new answers.
            ClearServerList(&m->serverList);
            QueryServerList(m);
            m->registered = 1;
            m->ownRecordChanged = 1;  // a new connection hears the own record again
            break;
        case netlib::ID_MODIFIED_PACKET:
            MasterPrint(m, "Master Server Modified packet");
            break;
        case netlib::ID_REMOTE_PORT_REFUSED:
            MasterPrint(m, "Master server port refused");
            break;
        case MASTER_UPDATE_SERVERS:
            MasterPrint(m, "Master server update received...");
            MergeList(m, &in, false, id);
            break;
        case MASTER_SET_SERVER:
            MergeList(m, &in, true, id);
            PrintList(m);
            break;
        case MASTER_RELAYED_CONNECTION: {
            uint32_t address = 0;
            uint16_t port = 0;
            if (!in.Read(&address) || !in.Read(&port)) {
                Refuse(m, id, REFUSED_SIZE, "shorter than an address and port");
                break;
            }
            MasterPrint(m, "Relayed connection");
            break;
        }
        case MASTER_LOGIN_RESPONSE:
            HandleLoginResponse(m, &in, now, event);
            break;
        case MASTER_WHOS_ONLINE_LIST:
            HandleWhosOnline(m, &in);
            break;
        case MASTER_GLOBAL_CHAT_RELAY:
            HandleGlobalChat(m, &in, event);
            break;
        case MASTER_USER_STATS: {
            // Read into a local array first, so a short message leaves the earlier statistics
            // whole.
            uint32_t values[4];
            if (!in.ReadBytes(values, sizeof(values))) {
                Refuse(m, id, REFUSED_SIZE, "shorter than four values");
                break;
            }
            for (int i = 0; i < 4; ++i) m->stats[i] = int32_t(values[i]);
            MasterPrint(m, "Received user's statistics packet [%d Gang] [%d Respect] [%d Kills] [%d Deaths]",
                        m->stats[0], m->stats[1], m->stats[2], m->stats[3]);
            break;
        }
        case MASTER_RANKINGS:
            HandleRankings(m, &in);
            break;
        default:
            MasterPrint(m, "Master server unknown packet");
            Refuse(m, id, REFUSED_UNKNOWN_ID, "not a master message");
            break;
    }
}

void MasterProcessPackets(MasterClient* m, double now, void (*onEvent)(const MasterEvent& event)) {
    if (!m->peer) return;
    if (m->listingWanted && m->registered && m->ownRecordChanged && IsConnectedToMaster(m)) {
        // Cleared before sending, so the record goes out once per change and not on each call.
        m->ownRecordChanged = 0;
        MasterPrint(m, "Sending update to master server....");
        netlib::BitStream out;
        out.Write(uint8_t(MASTER_SET_SERVER));
        WriteServerListEntry(&out, m->ownRecord);
        Send(m, out, netlib::Reliability::ReliableOrdered);
    }
    static MasterEvent event;
    while (netlib::Packet* packet = m->peer->Receive()) {
        MasterHandleMessage(m, packet->data, packet->length, packet->playerId, now, &event);
        // The packet is returned before the callback runs, which works because the event holds its
        // own copy of the text. Nothing may use packet after this.
        m->peer->DeallocatePacket(packet);
        if (event.kind != MASTER_EVENT_NONE && onEvent) onEvent(event);
    }
}
