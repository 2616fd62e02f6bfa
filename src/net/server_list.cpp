/*
 * Keeps a list of game servers, each an address, a port and keyed rules that hold a text or an
 * integer, and updates it from bit-stream messages. A merge reads one entry at a time into shared
 * scratch storage, looks it up in a sorted index, then adds it or changes the listed row. Rule
 * lookups leave their result in the entry's sortRule, which the sort uses to find its column. The
 * index and the scratch entry are shared, so merges must not overlap.
 */
#include "net/server_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/netlib/peer.h"
#include "platform/netlib/string_compressor.h"

namespace {

void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// The port fills the low 16 bits, so each address and port pair has its own key: address 1 with
// port 2 gives 65538.
uint64_t AddressKey(uint32_t address, uint16_t port) { return (uint64_t(address) << 16) | port; }

// The list's servers by address and port, sorted, for the merge's lookups.
struct AddressIndex {
    // Ascending; rows[i] belongs to keys[i], so both arrays must shift together.
    uint64_t keys[SERVER_LIST_MAX];
    int32_t rows[SERVER_LIST_MAX];
    int32_t count;

    void Build(const ServerList& list) {
        count = 0;
        for (int32_t i = 0; i < list.count; ++i) Insert(AddressKey(list.entries[i].address, list.entries[i].port), i);
    }
    // Binary search, -1 when absent. A result holds only until list rows move, which is why the
    // merge compacts the list after its last lookup.
    int32_t Find(uint64_t key) const {
        const uint64_t* at = std::lower_bound(keys, keys + count, key);
        return at != keys + count && *at == key ? rows[at - keys] : -1;
    }
    // Needs count below SERVER_LIST_MAX, because the tail shifts up by one. Inserting 20 into 10,
    // 30 gives position 1 and moves 30 to position 2.
    void Insert(uint64_t key, int32_t row) {
        const int32_t at = int32_t(std::lower_bound(keys, keys + count, key) - keys);
        std::memmove(keys + at + 1, keys + at, sizeof(uint64_t) * size_t(count - at));
        std::memmove(rows + at + 1, rows + at, sizeof(int32_t) * size_t(count - at));
        keys[at] = key;
        rows[at] = row;
        ++count;
    }
};

AddressIndex s_index;
ServerListEntry s_incoming;

bool ReadServerRule(netlib::BitStream* in, ServerRule* rule) {
    bool isText = false;
    if (!netlib::DecodeString(rule->key, sizeof(rule->key), in) || !in->ReadBit(&isText)) return false;
    rule->isText = isText ? 1 : 0;
    // Both forms are reset first, so reused storage keeps nothing of an earlier rule: a text
    // leaves value at -1, an integer leaves text empty.
    rule->text[0] = 0;
    rule->value = -1;
    if (isText) return netlib::DecodeString(rule->text, sizeof(rule->text), in);
    return in->ReadCompressed(&rule->value);
}

int CompareRules(const ServerRule& a, const ServerRule& b) {
    // Compared rather than subtracted, since the difference of two large integers can overflow.
    if (!a.isText && !b.isText) return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    // A text against an integer: the integer first, so the order stays total.
    if (a.isText != b.isText) return a.isText ? 1 : -1;
    return std::strcmp(a.text, b.text);  // strcmp compares as unsigned characters
}

}  // namespace

// AddAddressRules makes these three locally, so they are ignored when received, left out when sent
// and spared when a full response removes rules. A null key is not reserved.
bool IsReservedServerRule(const char* key) {
    return key && (std::strcmp(key, "Ping") == 0 || std::strcmp(key, "IP") == 0 || std::strcmp(key, "Port") == 0);
}

void ClearServerEntry(ServerListEntry* entry) {
    entry->sortRule = -1;
    entry->updateTime = 0;
    entry->address = 0;
    entry->port = 0;
    entry->pingPending = 0;
    entry->ruleCount = 0;
}

// False means the stream ended or failed to decode, with the entry possibly half filled. The
// caller sets updateTime.
bool ReadServerListEntry(netlib::BitStream* in, ServerListEntry* entry) {
    entry->ruleCount = 0;
    entry->sortRule = -1;
    entry->pingPending = 0;
    uint16_t ruleCount = 0;
    if (!in->Read(&entry->address) || !in->Read(&entry->port) || !in->ReadCompressed(&ruleCount)) return false;
    // Rules beyond the room still have to be decoded, or the next entry would be read from the
    // wrong bit.
    ServerRule scratch;
    for (uint16_t i = 0; i < ruleCount; ++i) {
        const bool room = entry->ruleCount < SERVER_RULES_RECEIVED;
        ServerRule* rule = room ? &entry->rules[entry->ruleCount] : &scratch;
        if (!ReadServerRule(in, rule)) return false;
        // A rejected rule is not counted, so the next one overwrites it: keys A, B, A, C end as A,
        // B, C with the first A's value. The search must precede the increment, or the rule would
        // find itself.
        if (room && !IsReservedServerRule(rule->key) && FindServerRule(entry, rule->key) < 0) ++entry->ruleCount;
    }
    entry->sortRule = -1;
    return true;
}

void WriteServerListEntry(netlib::BitStream* out, const ServerListEntry& entry) {
    out->Write(entry.address);
    out->Write(entry.port);
    uint16_t count = 0;
    // Must skip the same rules as the loop below, or a reader would expect more rules than follow.
    for (int32_t i = 0; i < entry.ruleCount; ++i) count += IsReservedServerRule(entry.rules[i].key) ? 0 : 1;
    out->WriteCompressed(count);
    for (int32_t i = 0; i < entry.ruleCount; ++i) {
        const ServerRule& rule = entry.rules[i];
        if (IsReservedServerRule(rule.key)) continue;
        netlib::EncodeString(rule.key, sizeof(rule.key), out);
        out->WriteBit(rule.isText != 0);
        if (rule.isText)
            netlib::EncodeString(rule.text, sizeof(rule.text), out);
        else
            out->WriteCompressed(rule.value);
    }
}

// Returns the rule's row or -1 and stores the same in sortRule, so each lookup changes the entry.
int32_t FindServerRule(ServerListEntry* entry, const char* key) {
    entry->sortRule = -1;
    for (int32_t i = 0; i < entry->ruleCount; ++i) {
        // Only the first SERVER_RULE_KEY_LENGTH - 1 characters count; keys that differ later are
        // the same rule.
        if (std::strncmp(entry->rules[i].key, key, SERVER_RULE_KEY_LENGTH - 1) == 0) {
            entry->sortRule = i;
            break;
        }
    }
    return entry->sortRule;
}

// A null text makes the rule an integer. True means a rule was added or changed; false means the
// value was already there or a new rule had no room. updateTime is renewed either way.
bool SetServerRule(ServerListEntry* entry, const char* key, const char* text, int32_t value, uint32_t now) {
    entry->updateTime = now;
    const int32_t found = FindServerRule(entry, key);
    if (found < 0) {
        if (entry->ruleCount >= SERVER_RULES_MAX) return false;
        ServerRule& rule = entry->rules[entry->ruleCount++];
        CopyText(rule.key, sizeof(rule.key), key);
        rule.isText = text ? 1 : 0;
        CopyText(rule.text, sizeof(rule.text), text);
        rule.value = text ? -1 : value;
        return true;
    }
    ServerRule& rule = entry->rules[found];
    if (!text) {
        if (!rule.isText && rule.value == value) return false;
        rule.isText = 0;
        rule.text[0] = 0;
        rule.value = value;
        return true;
    }
    // Cut to the stored length before comparing, or an overlong text would look changed at each
    // call.
    char cut[SERVER_RULE_TEXT_LENGTH];
    CopyText(cut, sizeof(cut), text);
    if (rule.isText && std::strcmp(rule.text, cut) == 0) return false;
    rule.isText = 1;
    std::memcpy(rule.text, cut, sizeof(cut));
    rule.value = -1;
    return true;
}

// The key may point into the rule being removed, as it does in the merge, because it is last read
// before the memmove.
bool RemoveServerRule(ServerListEntry* entry, const char* key) {
    const int32_t found = FindServerRule(entry, key);
    if (found < 0) return false;
    std::memmove(&entry->rules[found], &entry->rules[found + 1],
                 sizeof(ServerRule) * size_t(entry->ruleCount - found - 1));
    --entry->ruleCount;
    entry->sortRule = -1;
    return true;
}

void AddAddressRules(ServerListEntry* entry, uint32_t now) {
    char dotted[16];
    netlib::AddressToDotted(entry->address, dotted);
    SetServerRule(entry, "IP", dotted, 0, now);
    SetServerRule(entry, "Port", nullptr, entry->port, now);
    SetServerRule(entry, "Ping", nullptr, SERVER_PING_UNKNOWN, now);
}

uint16_t ServerGamePort(ServerListEntry* entry) {
    const int32_t found = FindServerRule(entry, "GamePort");
    // The range is checked before the cast, as 70000 would wrap to 4464. A missing, text or
    // out-of-range rule falls back to the entry's own port.
    if (found >= 0 && !entry->rules[found].isText && entry->rules[found].value > 0 && entry->rules[found].value < 65536)
        return uint16_t(entry->rules[found].value);
    return entry->port;
}

void ClearServerList(ServerList* list) { list->count = 0; }

int32_t FindServerListEntry(const ServerList* list, uint32_t address, uint16_t port) {
    for (int32_t i = 0; i < list->count; ++i)
        if (list->entries[i].address == address && list->entries[i].port == port) return i;
    return -1;
}

// Matches the port from ServerGamePort, not the listed one. That lookup writes sortRule, so the
// list cannot be const.
int32_t FindServerByGameAddress(ServerList* list, uint32_t address, uint16_t port) {
    for (int32_t i = 0; i < list->count; ++i)
        if (list->entries[i].address == address && ServerGamePort(&list->entries[i]) == port) return i;
    return -1;
}

// addedIndex needs room for as many rows as the list has free. A message that breaks off sets
// failed, but entries merged before that point stay.
ServerListMergeResult MergeServerList(ServerList* list, netlib::BitStream* in, bool fullResponse, uint32_t now,
                                      int32_t* addedIndex) {
    ServerListMergeResult result{};
    uint16_t count = 0;
    if (!in->ReadCompressed(&count)) {
        result.failed = true;
        return result;
    }
    result.announced = count;
    static uint8_t carried[SERVER_LIST_MAX];
    std::memset(carried, 0, sizeof(carried));
    s_index.Build(*list);
    for (uint16_t n = 0; n < count; ++n) {
        if (!ReadServerListEntry(in, &s_incoming)) {
            result.failed = true;
            break;
        }
        ++result.merged;
        const uint64_t key = AddressKey(s_incoming.address, s_incoming.port);
        const int32_t row = s_index.Find(key);
        if (row < 0) {
            // A full list drops the server but reads on, since later entries may still update
            // listed ones.
            if (list->count >= SERVER_LIST_MAX) {
                ++result.dropped;
                continue;
            }
            ServerListEntry& entry = list->entries[list->count];
            entry = s_incoming;
            entry.updateTime = now;
            AddAddressRules(&entry, now);
            carried[list->count] = 1;
            // Indexed at once, so a repeat later in the same message updates this row instead of
            // adding another.
            s_index.Insert(key, list->count);
            addedIndex[result.added++] = list->count;
            ++list->count;
            continue;
        }
        ServerListEntry& listed = list->entries[row];
        carried[row] = 1;
        listed.updateTime = now;
        if (fullResponse) {
            // Runs backwards because a removal shifts down only the rules behind it, which have
            // been checked already.
            for (int32_t i = listed.ruleCount - 1; i >= 0; --i) {
                const char* ruleKey = listed.rules[i].key;
                if (!IsReservedServerRule(ruleKey) && FindServerRule(&s_incoming, ruleKey) < 0)
                    RemoveServerRule(&listed, ruleKey);
            }
        }
        for (int32_t i = 0; i < s_incoming.ruleCount; ++i) {
            const ServerRule& rule = s_incoming.rules[i];
            SetServerRule(&listed, rule.key, rule.isText ? rule.text : nullptr, rule.value, now);
        }
    }
    // Only a whole full response says which servers are gone; an update or a cut
    // message removes nothing.
    if (fullResponse && !result.failed) {
        int32_t kept = 0;
        // Maps old rows to new ones: if rows 0, 2 and 3 of four are carried, moved is 0, -1, 1, 2,
        // and an added row 3 is reported as 2.
        int32_t moved[SERVER_LIST_MAX];
        for (int32_t i = 0; i < list->count; ++i) {
            moved[i] = carried[i] ? kept : -1;
            if (!carried[i]) {
                ++result.removed;
                continue;
            }
            if (kept != i) list->entries[kept] = list->entries[i];
            ++kept;
        }
        list->count = kept;
        int32_t addedKept = 0;
        for (int32_t i = 0; i < result.added; ++i)
            if (moved[addedIndex[i]] >= 0) addedIndex[addedKept++] = moved[addedIndex[i]];
        result.added = addedKept;
    }
    return result;
}

// Sorts row numbers first, then moves the entries through a copy. Row numbers obtained before the
// call no longer apply.
void SortServerList(ServerList* list, const char* key, bool ascending) {
    static int32_t order[SERVER_LIST_MAX];
    static ServerListEntry sorted[SERVER_LIST_MAX];
    for (int32_t i = 0; i < list->count; ++i) {
        FindServerRule(&list->entries[i], key);
        order[i] = i;
    }
    std::stable_sort(order, order + list->count, [list, ascending](int32_t a, int32_t b) {
        const ServerListEntry& ea = list->entries[a];
        const ServerListEntry& eb = list->entries[b];
        const bool ha = ea.sortRule >= 0, hb = eb.sortRule >= 0;
        // Entries without the rule go last when ascending and first when descending: 30, none, 10
        // becomes 10, 30, none or none, 30, 10.
        if (!ha || !hb) return ascending ? (ha && !hb) : (!ha && hb);
        const int c = CompareRules(ea.rules[ea.sortRule], eb.rules[eb.sortRule]);
        // Swapping the test instead of reversing the result keeps equal entries in their earlier
        // order both ways.
        return ascending ? c < 0 : c > 0;
    });
    for (int32_t i = 0; i < list->count; ++i) sorted[i] = list->entries[order[i]];
    for (int32_t i = 0; i < list->count; ++i) list->entries[i] = sorted[i];
}

// On failure the returned text is an error message, so ok must be checked. On success it points
// into the entry and follows any change to it.
const char* GetServerListRuleText(ServerList* list, int32_t index, const char* key, bool* ok) {
    *ok = false;
    if (index < 0 || index >= list->count) return "serverIndex out of bounds";
    ServerListEntry* entry = &list->entries[index];
    const int32_t found = FindServerRule(entry, key);
    if (found < 0) return "Server does not contain specified rule";
    if (!entry->rules[found].isText) return "Server rule is not a string. Use GetServerListRuleAsInt";
    *ok = true;
    return entry->rules[found].text;
}

// A stored integer may itself be -1, so only ok tells it from a failure.
int32_t GetServerListRuleAsInt(ServerList* list, int32_t index, const char* key, bool* ok) {
    *ok = false;
    if (index < 0 || index >= list->count) return -1;
    ServerListEntry* entry = &list->entries[index];
    const int32_t found = FindServerRule(entry, key);
    if (found < 0 || entry->rules[found].isText) return -1;
    *ok = true;
    return entry->rules[found].value;
}
