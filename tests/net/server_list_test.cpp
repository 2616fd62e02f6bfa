// The master's server records: the wire format, the merge of updates and full
// responses, the bounds a hostile list meets, the rule operations and the sort.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "net/server_list.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/string_compressor.h"

namespace {

// One rule of a hand-built record. A null text selects the integer form; when text is set,
// WriteEntry never looks at value, which is why the text rules below pass 0.
struct Rule {
    const char* key;
    const char* text;  // null: integer
    int32_t value;
};

// Writes a record field by field: address, port, a compressed 16-bit rule count, then for each
// rule its key, one kind bit and the text or the compressed integer. Doing this by hand lets a
// test send local rules such as Ping and IP, which WriteServerListEntry leaves out. The caller
// must write the number of records first.
void WriteEntry(netlib::BitStream* out, uint32_t address, uint16_t port, std::initializer_list<Rule> rules) {
    out->Write(address);
    out->Write(port);
    out->WriteCompressed(uint16_t(rules.size()));
    for (const Rule& r : rules) {
        netlib::EncodeString(r.key, 257, out);
        out->WriteBit(r.text != nullptr);
        if (r.text)
            netlib::EncodeString(r.text, 257, out);
        else
            out->WriteCompressed(r.value);
    }
}

class ServerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<ServerList>();
        ClearServerList(list.get());
    }
    // Reads through a new stream over the message's bytes, so the same message can be merged
    // again, as several tests do with only the full flag or the time changed.
    ServerListMergeResult Merge(netlib::BitStream& message, bool full, uint32_t now = 100) {
        netlib::BitStream in(message.GetData(), message.GetNumberOfBytesUsed(), true);
        return MergeServerList(list.get(), &in, full, now, added);
    }
    // Drops the ok flag because a failed lookup shows in the returned text itself, which the tests
    // compare.
    std::string Text(int32_t index, const char* key) {
        bool ok = false;
        return GetServerListRuleText(list.get(), index, key, &ok);
    }
    int32_t Int(int32_t index, const char* key) {
        bool ok = false;
        return GetServerListRuleAsInt(list.get(), index, key, &ok);
    }

    std::unique_ptr<ServerList> list;
    // Handed to each merge to fill. It needs a slot for every entry the list can hold, as one
    // merge below adds SERVER_LIST_MAX - 1 servers.
    int32_t added[SERVER_LIST_MAX];
};

TEST_F(ServerListTest, EntryRoundTripsWithoutItsLocalRules) {
    auto entry = std::make_unique<ServerListEntry>();
    ClearServerEntry(entry.get());
    entry->address = 0x0100007F;
    entry->port = 6000;
    SetServerRule(entry.get(), "Game name", "Box", 0, 1);
    SetServerRule(entry.get(), "Players", nullptr, 300, 1);
    AddAddressRules(entry.get(), 1);  // IP, Port, Ping stay at home
    netlib::BitStream out;
    WriteServerListEntry(&out, *entry);
    netlib::BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), true);
    auto read = std::make_unique<ServerListEntry>();
    ASSERT_TRUE(ReadServerListEntry(&in, read.get()));
    EXPECT_EQ(read->address, 0x0100007Fu);
    EXPECT_EQ(read->port, 6000);
    // The entry held five rules when it was written: the two set here plus IP, Port and Ping.
    ASSERT_EQ(read->ruleCount, 2);
    EXPECT_STREQ(read->rules[0].text, "Box");
    EXPECT_EQ(read->rules[1].value, 300);
    EXPECT_EQ(read->rules[1].isText, 0);
}

TEST_F(ServerListTest, NewServersGetAddressRulesAndReceivedLocalRulesAreDropped) {
    netlib::BitStream m;
    m.WriteCompressed(uint16_t(1));
    WriteEntry(&m, 0x0100007F, 7000, {{"Game name", "A", 0}, {"Ping", nullptr, 1}, {"IP", "6.6.6.6", 0}});
    const ServerListMergeResult r = Merge(m, true);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(Text(0, "IP"), "127.0.0.1");
    EXPECT_EQ(Int(0, "Port"), 7000);
    EXPECT_EQ(Int(0, "Ping"), SERVER_PING_UNKNOWN);
    // The list's own ping stays when the master names one again.
    SetServerRule(&list->entries[0], "Ping", nullptr, 42, 5);
    // The message still carries Ping 1, so 42 must outlast both that value and the unknown ping a
    // new server starts with.
    Merge(m, true);
    EXPECT_EQ(Int(0, "Ping"), 42);
}

TEST_F(ServerListTest, AnUpdateKeepsUnnamedServersAndAFullResponseRemovesThem) {
    netlib::BitStream both;
    both.WriteCompressed(uint16_t(2));
    WriteEntry(&both, 1, 1, {{"Game name", "A", 0}, {"Players", nullptr, 1}});
    WriteEntry(&both, 2, 2, {{"Game name", "B", 0}});
    Merge(both, true);
    ASSERT_EQ(list->count, 2);

    netlib::BitStream onlyA;
    onlyA.WriteCompressed(uint16_t(1));
    WriteEntry(&onlyA, 1, 1, {{"Game name", "A2", 0}});
    Merge(onlyA, false, 200);
    ASSERT_EQ(list->count, 2) << "an update names only what changed";
    EXPECT_EQ(Text(0, "Game name"), "A2");
    EXPECT_EQ(Int(0, "Players"), 1) << "an update removes no rule";

    // The same bytes as the update before; only the full flag differs. Now server 2 goes, and so
    // does the Players rule that the record for server 1 doesn't name.
    const ServerListMergeResult r = Merge(onlyA, true, 300);
    EXPECT_EQ(r.removed, 1);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(Text(0, "Game name"), "A2");
    EXPECT_EQ(Text(0, "Players"), "Server does not contain specified rule");
    EXPECT_EQ(Text(0, "IP"), "1.0.0.0") << "local rules survive a full response";
}

TEST_F(ServerListTest, HostileListsAreBounded) {
    // A count far beyond what follows: the records there merge, nothing is removed.
    netlib::BitStream cut;
    // 65535 is the largest count the 16-bit field can state, with a single record behind it.
    cut.WriteCompressed(uint16_t(65535));
    WriteEntry(&cut, 9, 9, {{"Game name", "Z", 0}});
    const ServerListMergeResult r = Merge(cut, true);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.merged, 1);
    EXPECT_EQ(list->count, 1);

    // More servers than the list holds: the rest are read and dropped.
    netlib::BitStream many;
    many.WriteCompressed(uint16_t(SERVER_LIST_MAX + 50));
    // Addresses start at 100 so that none matches server 9, which is still in the list from the
    // cut message.
    for (int i = 0; i < SERVER_LIST_MAX + 50; ++i) WriteEntry(&many, 100 + i, 1, {{"Players", nullptr, i}});
    const ServerListMergeResult big = Merge(many, false);
    EXPECT_FALSE(big.failed);
    EXPECT_EQ(list->count, SERVER_LIST_MAX);
    // Server 9 already takes one place, so SERVER_LIST_MAX - 1 of the new servers fit and 50 + 1
    // are dropped. Dropping them doesn't count as a failure.
    EXPECT_EQ(big.dropped, 51);
    EXPECT_EQ(big.added, SERVER_LIST_MAX - 1);

    // A record with more rules than an entry holds keeps the first ones.
    netlib::BitStream rules;
    rules.WriteCompressed(uint16_t(1));
    // Address 9 and port 9 name the server already at entry 0. The list is full by now, so a new
    // server would be dropped before its rules could be checked.
    rules.Write(uint32_t(9));
    rules.Write(uint16_t(9));
    rules.WriteCompressed(uint16_t(SERVER_RULES_MAX + 10));
    for (int i = 0; i < SERVER_RULES_MAX + 10; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "k%d", i);
        netlib::EncodeString(key, 257, &rules);
        rules.WriteBit(false);
        rules.WriteCompressed(int32_t(i));
    }
    EXPECT_FALSE(Merge(rules, false).failed);
    EXPECT_EQ(list->entries[0].ruleCount, SERVER_RULES_MAX);
}

TEST_F(ServerListTest, RuleChangesFollowTheirKinds) {
    auto e = std::make_unique<ServerListEntry>();
    ClearServerEntry(e.get());
    struct Case {
        const char* text;
        int32_t value;
        bool changed;
    } cases[] = {{"x", 0, true},     {"x", 0, false}, {nullptr, 5, true}, {nullptr, 5, false},
                 {nullptr, 6, true}, {"y", 0, true},  {"z", 0, true}};
    // The cases build on each other through the one key: a new rule, the same text, a change to
    // integer, the same integer, another integer, a change back to text, another text. Only the
    // two repeats report no change.
    for (const Case& c : cases) {
        EXPECT_EQ(SetServerRule(e.get(), "k", c.text, c.value, 1), c.changed) << (c.text ? c.text : "int");
        EXPECT_EQ(e->rules[0].isText, c.text ? 1 : 0);
        // A text rule stores -1 as its value, whatever number was passed in.
        EXPECT_EQ(e->rules[0].value, c.text ? -1 : c.value);
    }
    EXPECT_TRUE(RemoveServerRule(e.get(), "k"));
    EXPECT_FALSE(RemoveServerRule(e.get(), "k"));
    // The entry above was never put in the list, which is still empty, so even index 0 is out of
    // bounds.
    EXPECT_EQ(Text(0, "Game name"), "serverIndex out of bounds");
}

TEST_F(ServerListTest, SortPutsServersWithoutTheRuleAtTheEnd) {
    netlib::BitStream m;
    m.WriteCompressed(uint16_t(4));
    WriteEntry(&m, 1, 1, {{"Players", nullptr, 3}});
    WriteEntry(&m, 2, 1, {{"Game name", "none", 0}});
    WriteEntry(&m, 3, 1, {{"Players", nullptr, 1}});
    WriteEntry(&m, 4, 1, {{"Players", nullptr, 2}});
    Merge(m, true);
    SortServerList(list.get(), "Players", true);
    EXPECT_EQ(list->entries[0].address, 3u);
    EXPECT_EQ(list->entries[1].address, 4u);
    EXPECT_EQ(list->entries[2].address, 1u);
    EXPECT_EQ(list->entries[3].address, 2u);
    // Descending is the exact reverse of the order above, 3, 4, 1, 2, so server 2, which has no
    // Players rule, now comes first.
    SortServerList(list.get(), "Players", false);
    EXPECT_EQ(list->entries[0].address, 2u);
    EXPECT_EQ(list->entries[1].address, 1u);
    EXPECT_EQ(list->entries[3].address, 3u);
    // Only server 2 has a Game name, so ascending order puts it ahead of the three without one.
    SortServerList(list.get(), "Game name", true);
    EXPECT_EQ(list->entries[0].address, 2u);
}

}  // namespace
