// A stand-in master server for tests: a network-library peer on a loopback
// port, served by its own thread, answering the master messages the game sends
// (37 query, 38 delist, 40 own record, 88 information, 89 log-in, 91 who's
// online, 93 global chat, 96 rankings) from tables the test sets. It keeps the
// servers that listed themselves and a log of what it heard, and a test can send
// any bytes to its clients to play a hostile master.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/master_client.h"
#include "net/server_list.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/message_ids.h"
#include "platform/netlib/peer.h"

// Plays the master's side on a thread of its own: Start opens the peer and launches the loop, Run
// hands packets one at a time to Handle, and Handle picks the answer by the first byte. The test
// fills accounts and rankings from its own thread, while listed servers, online names and play
// states come from the clients' messages, keyed by sender address and port. Handlers leave lines
// in a log shared under m_mutex, and a test follows progress by waiting for text in it. Stop ends
// the thread before the peer goes away.
class StandInMaster {
public:
    struct Account {
        std::string user, password;
        int32_t id;
        int32_t stats[4];
    };
    struct Rank {
        std::string name;
        int32_t gang, respect, kills, deaths;
    };

    ~StandInMaster() { Stop(); }

    bool Start(uint16_t port) {
        m_peer = netlib::CreatePeer();
        // On failure the peer stays allocated with no thread running; Stop, or the destructor,
        // still frees it.
        if (!m_peer->Startup(32, 32, port, 5)) return false;
        // Set before the thread starts, since Run tests the flag at once and would return if it
        // were still false.
        m_running = true;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    // Run uses m_peer without a lock, so the thread must be joined before the peer is shut down
    // and deleted. The null check makes a second call harmless, such as the destructor's after an
    // explicit Stop.
    void Stop() {
        if (!m_peer) return;
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        m_peer->Shutdown(100);
        delete m_peer;
        m_peer = nullptr;
    }

    void AddAccount(const Account& account) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accounts.push_back(account);
    }
    // Replaces the whole table; clients see the new one when they next ask, as nothing is pushed
    // to them.
    void SetRankings(const std::vector<Rank>& ranks) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ranks = ranks;
    }

    // Sends raw bytes to every connected client (a hostile master's messages).
    void SendToAll(const std::vector<uint8_t>& bytes) {
        // The bytes go out as given, so the first one is the message number the client sees. Needs
        // a started peer: call it between Start and Stop.
        m_peer->Send(bytes.data(), uint32_t(bytes.size()), netlib::Priority::High, netlib::Reliability::ReliableOrdered,
                     0, netlib::UNASSIGNED_PLAYER_ID, true);
    }
    int Connections() const { return m_peer ? m_peer->GetConnectionCount() : 0; }

    // Whether the log holds `text` within `seconds`.
    bool WaitFor(const std::string& text, double seconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The log is looked at once even when `seconds` is 0. It is never cleared, so text from an
        // earlier event matches at once; waiting for a second event needs text that differs.
        do {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    // Returns a copy, so the caller can search it while the serving thread goes on appending.
    std::string Log() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    size_t ListedServers() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_servers.size();
    }

private:
    using Key = uint64_t;
    // The low 16 bits hold the port and the address sits above them, so clients sharing the
    // loopback address still get separate keys: address 0x7F000001 with port 0x1388 gives
    // 0x7F0000011388.
    static Key KeyOf(netlib::PlayerId id) { return (uint64_t(id.binaryAddress) << 16) | id.port; }

    // Takes m_mutex itself, and std::mutex is not recursive: code already holding the lock must
    // append to m_log directly, as WhosOnline, Rankings and FullList do.
    void Note(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log += line + "\n";
    }

    // Answers one client only. It does not touch m_mutex, so it may be called with the lock held.
    void Reply(const netlib::BitStream& out, netlib::PlayerId to) {
        m_peer->Send(out.GetData(), uint32_t(out.GetNumberOfBytesUsed()), netlib::Priority::High,
                     netlib::Reliability::ReliableOrdered, 0, to, false);
    }

    // Writes a field of fixed width whatever the name's length: the rest is zeros, and a longer
    // name is cut to leave at least one zero at the end.
    static void WriteName(netlib::BitStream* out, const std::string& name) {
        char field[MASTER_NAME_FIELD] = {};
        std::strncpy(field, name.c_str(), MASTER_NAME_FIELD - 1);
        out->WriteBytes(field, sizeof(field));
    }

    void Login(netlib::BitStream* in, netlib::PlayerId from) {
        // One byte longer than the field on the wire, so text that fills the field still ends in a
        // zero.
        char user[MASTER_LOGIN_FIELD + 1] = {}, password[MASTER_LOGIN_FIELD + 1] = {};
        // A message too short for both fields gets neither a reply nor a log line.
        if (!in->ReadBytes(user, MASTER_LOGIN_FIELD) || !in->ReadBytes(password, MASTER_LOGIN_FIELD)) return;
        const Account* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Account& a : m_accounts)
                if (a.user == user && a.password == password) found = &a;
            // Logging in again from the same connection replaces the name instead of adding a
            // second player.
            if (found) m_online[KeyOf(from)] = found->user;
        }
        netlib::BitStream out;
        out.Write(uint8_t(MASTER_LOGIN_RESPONSE));
        // A refusal ends after this byte; the id, the count and the name follow only a 1.
        out.Write(uint8_t(found ? 1 : 0));
        if (found) {
            out.Write(uint32_t(found->id));
            out.Write(uint32_t(m_ranks.size()));
            WriteName(&out, found->user);
        }
        Reply(out, from);
        Note(std::string(found ? "login accepted " : "login refused ") + user);
        if (!found) return;
        netlib::BitStream stats;
        stats.Write(uint8_t(MASTER_USER_STATS));
        for (int32_t value : found->stats) stats.Write(uint32_t(value));
        Reply(stats, from);
    }

    void WhosOnline(netlib::PlayerId from) {
        netlib::BitStream out;
        out.Write(uint8_t(MASTER_WHOS_ONLINE_LIST));
        // Held from the count to the last entry, so the count written first matches the entries
        // after it.
        std::lock_guard<std::mutex> lock(m_mutex);
        out.Write(uint32_t(m_online.size()));
        for (const auto& [key, name] : m_online) {
            WriteName(&out, name);
            // A player who has sent no information message yet has no entry here; the lookup makes
            // one with status 0.
            out.Write(uint8_t(m_playing[key]));
        }
        Reply(out, from);
        m_log += "whos online sent\n";
    }

    void Rankings(netlib::PlayerId from) {
        netlib::BitStream out;
        out.Write(uint8_t(MASTER_RANKINGS));
        std::lock_guard<std::mutex> lock(m_mutex);
        out.Write(uint32_t(m_ranks.size()));
        for (const Rank& r : m_ranks) {
            WriteName(&out, r.name);
            out.Write(uint8_t(0));
            for (int32_t value : {r.gang, r.respect, r.kills, r.deaths}) out.Write(uint32_t(value));
        }
        Reply(out, from);
        m_log += "rankings sent\n";
    }

    void Chat(netlib::BitStream* in, netlib::PlayerId from) {
        uint8_t length = 0;
        // The length is one byte, at most 255, so the text fits and a zero always follows it.
        char text[256] = {};
        uint8_t argb[4];
        int32_t sender = 0;
        if (!in->Read(&length) || !in->ReadBytes(text, length) || !in->ReadBytes(argb, 4) || !in->Read(&sender)) return;
        netlib::BitStream out;
        out.Write(uint8_t(MASTER_GLOBAL_CHAT_RELAY));
        out.Write(length);
        out.WriteBytes(text, length);
        out.WriteBytes(argb, 4);
        // The relay carries this fixed number, not the sender read from the message.
        out.Write(int32_t(7));
        // Broadcast with no client left out, so the speaker also gets the line back.
        m_peer->Send(out.GetData(), uint32_t(out.GetNumberOfBytesUsed()), netlib::Priority::High,
                     netlib::Reliability::ReliableOrdered, 0, netlib::UNASSIGNED_PLAYER_ID, true);
        Note(std::string("chat relayed ") + text);
        (void)from;
    }

    void FullList(netlib::PlayerId to) {
        netlib::BitStream out;
        out.Write(uint8_t(MASTER_SET_SERVER));
        std::lock_guard<std::mutex> lock(m_mutex);
        // The count is written compressed, unlike the plain 32-bit counts of the other lists, so
        // it has to be read back the same way.
        out.WriteCompressed(uint16_t(m_servers.size()));
        for (const auto& [key, entry] : m_servers) WriteServerListEntry(&out, *entry);
        Reply(out, to);
        m_log += "list sent " + std::to_string(m_servers.size()) + "\n";
    }

    void Handle(netlib::Packet* p) {
        netlib::BitStream in(p->data, p->length, false);
        // Skips the message number, already taken from p->data[0], so the handlers start reading
        // at the first field.
        in.IgnoreBits(8);
        switch (p->data[0]) {
            case MASTER_LOGIN:
                Login(&in, p->playerId);
                break;
            case MASTER_INFORMATION: {
                uint32_t id = 0;
                uint8_t status = 0;
                // A message cut short leaves the table alone but is still logged below.
                if (in.Read(&id) && in.Read(&status)) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_playing[KeyOf(p->playerId)] = status;
                }
                Note("information " + std::to_string(id) + " status " + std::to_string(status));
                break;
            }
            case MASTER_WHOS_ONLINE_REQUEST:
                WhosOnline(p->playerId);
                break;
            case MASTER_RANKINGS_REQUEST:
                Rankings(p->playerId);
                break;
            case MASTER_GLOBAL_CHAT:
                Chat(&in, p->playerId);
                break;
            case MASTER_QUERY:
                FullList(p->playerId);
                break;
            case MASTER_SET_SERVER: {
                auto entry = std::make_shared<ServerListEntry>();
                ClearServerEntry(entry.get());
                if (!ReadServerListEntry(&in, entry.get())) {
                    Note("server record refused");
                    break;
                }
                // The address and port come from the connection, replacing whatever the record
                // itself said.
                entry->address = p->playerId.binaryAddress;
                entry->port = p->playerId.port;
                bool ok = false;
                const std::string name = GetRuleText(entry.get(), "Game name", &ok);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // One record for each sender: listing again replaces the old one, so
                    // ListedServers counts servers, not messages.
                    m_servers[KeyOf(p->playerId)] = entry;
                }
                Note("server listed " + name);
                break;
            }
            case MASTER_DELIST_SERVER: {
                uint16_t port = 0;
                in.Read(&port);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // The sender's key decides which record goes; the port in the message is only
                    // logged.
                    m_servers.erase(KeyOf(p->playerId));
                }
                Note("server delisted port " + std::to_string(port));
                break;
            }
            case netlib::ID_NEW_INCOMING_CONNECTION:
                Note("connection");
                break;
            case netlib::ID_DISCONNECTION_NOTIFICATION:
            case netlib::ID_CONNECTION_LOST: {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Only the online name is dropped here; a listed server keeps its record until it
                // sends a delist message.
                m_online.erase(KeyOf(p->playerId));
                m_log += "disconnection\n";
                break;
            }
            default:
                Note("message " + std::to_string(p->data[0]));
                break;
        }
    }

    // A missing rule, or one that is not text, gives an empty string and a false `ok`; a server
    // without a name is therefore still listed and logged.
    static std::string GetRuleText(ServerListEntry* entry, const char* key, bool* ok) {
        const int32_t i = FindServerRule(entry, key);
        *ok = i >= 0 && entry->rules[i].isText;
        return *ok ? entry->rules[i].text : "";
    }

    void Run() {
        while (m_running) {
            // Empties the queue before sleeping, so a burst is answered without a pause between
            // packets. Stop's flag is seen only once the queue is empty.
            while (netlib::Packet* p = m_peer->Receive()) {
                // Handle reads the first byte unchecked, so an empty packet must not reach it; it
                // is still given back to the peer.
                if (p->length > 0) Handle(p);
                m_peer->DeallocatePacket(p);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    netlib::Peer* m_peer = nullptr;
    std::thread m_thread;
    // Atomic because Stop clears it on the test's thread while Run reads it without the mutex.
    std::atomic<bool> m_running{false};
    // Mutable so that the const readers Log and ListedServers can lock it.
    mutable std::mutex m_mutex;
    std::string m_log;
    std::vector<Account> m_accounts;
    std::vector<Rank> m_ranks;
    std::map<Key, std::string> m_online;
    std::map<Key, uint8_t> m_playing;
    std::map<Key, std::shared_ptr<ServerListEntry>> m_servers;
};
