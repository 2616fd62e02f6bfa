// The master client's handling of the master's messages, with no connection:
// the log-in answers, and the bounds a hostile master meets (counts beyond the
// tables, texts longer than a chat line, messages cut short, unknown ids,
// pings from servers that are not listed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/master_client.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/message_ids.h"

namespace {

// The tests write the master's messages field by field into a bit stream, pass them straight to
// MasterHandleMessage, and then look at the returned event, the tables in the record and the
// printed lines. The fixture gives each test a fresh record, with an empty server list and its
// print callback pointing at g_lines, which outlives a test and is therefore cleared at each
// start. Messages within one test act on the same record, so a later one meets what an earlier one
// left.
std::vector<std::string> g_lines;
void Collect(const char* text) { g_lines.push_back(text); }

class MasterMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        m = std::make_unique<MasterClient>();
        // This overwrites whatever the constructor set, so the list, the id and the callback have
        // to be set after it.
        std::memset(static_cast<void*>(m.get()), 0, sizeof(MasterClient));
        ClearServerList(&m->serverList);
        m->databaseId = -1;
        m->print = Collect;
    }
    // The time is fixed at 1000.0, which the log-in test reads back as loginTime.
    MasterEvent Handle(const netlib::BitStream& s, netlib::PlayerId from = {0x0100007F, 5291}) {
        MasterEvent event{};
        MasterHandleMessage(m.get(), s.GetData(), uint32_t(s.GetNumberOfBytesUsed()), from, 1000.0, &event);
        return event;
    }
    static bool Printed(const std::string& text) {
        for (const std::string& line : g_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // A name takes 16 bytes on the wire whatever its length: "only" is four letters and twelve
    // zeros, and a name of 18 letters sends its first 16.
    static void Name(netlib::BitStream* s, const char* name) {
        char field[16] = {};
        std::memcpy(field, name, std::min<size_t>(std::strlen(name), sizeof(field)));  // no terminator when 16 or more
        s->WriteBytes(field, 16);
    }
    std::unique_ptr<MasterClient> m;
};

TEST_F(MasterMessagesTest, LoginAnswers) {
    netlib::BitStream good;
    good.Write(uint8_t(MASTER_LOGIN_RESPONSE));
    good.Write(uint8_t(1));
    good.Write(uint32_t(77));
    good.Write(uint32_t(12));
    Name(&good, "0123456789ABCDEFGH");  // 16 bytes, no terminator in the field
    EXPECT_EQ(Handle(good).kind, MASTER_EVENT_LOGIN_ACCEPTED);
    EXPECT_EQ(m->databaseId, 77);
    EXPECT_EQ(m->rankCount, 12);
    // The field brings 0 to F, 16 characters; the record keeps 15 and a terminator, so the F is
    // lost.
    EXPECT_STREQ(m->userName, "0123456789ABCDE");
    EXPECT_DOUBLE_EQ(m->loginTime, 1000.0);

    netlib::BitStream shortAnswer;  // ends after the result byte: database id 0, still logged in
    shortAnswer.Write(uint8_t(MASTER_LOGIN_RESPONSE));
    shortAnswer.Write(uint8_t(1));
    EXPECT_EQ(Handle(shortAnswer).kind, MASTER_EVENT_LOGIN_ACCEPTED);
    // The first answer left 77 here, so a missing id overwrites the old one instead of keeping it.
    EXPECT_EQ(m->databaseId, 0);

    netlib::BitStream bad;
    bad.Write(uint8_t(MASTER_LOGIN_RESPONSE));
    bad.Write(uint8_t(0));
    EXPECT_EQ(Handle(bad).kind, MASTER_EVENT_LOGIN_REFUSED);
    EXPECT_TRUE(Printed("INVALID LOGIN"));
}

TEST_F(MasterMessagesTest, CountsBeyondTheTablesAndCutListsAreBounded) {
    netlib::BitStream many;
    many.Write(uint8_t(MASTER_WHOS_ONLINE_LIST));
    many.Write(uint32_t(100));
    for (int i = 0; i < 100; ++i) {
        Name(&many, ("user" + std::to_string(i)).c_str());
        many.Write(uint8_t(i & 1));
    }
    Handle(many);
    EXPECT_EQ(m->onlineCount, MASTER_ONLINE_ROWS);
    // Index 63 holds the name sent at that place, so the rows are filled from the front and the
    // surplus at the end is dropped.
    EXPECT_STREQ(m->onlineRows[63].name, "user63");

    netlib::BitStream lying;
    lying.Write(uint8_t(MASTER_WHOS_ONLINE_LIST));
    // The message claims 4294967295 rows and carries one. The count that is kept must be that of
    // the rows really read, and it replaces the full table of the message before.
    lying.Write(uint32_t(0xFFFFFFFF));
    Name(&lying, "only");
    lying.Write(uint8_t(0));
    Handle(lying);
    EXPECT_EQ(m->onlineCount, 1);
    EXPECT_STREQ(m->onlineRows[0].name, "only");

    netlib::BitStream ranks;
    ranks.Write(uint8_t(MASTER_RANKINGS));
    ranks.Write(uint32_t(50));
    for (int i = 0; i < 50; ++i) {
        Name(&ranks, "r");
        ranks.Write(uint8_t(0));
        // All four numbers of a row equal its index, so 19 kills in row 19 shows that the rows
        // stayed in step.
        for (int k = 0; k < 4; ++k) ranks.Write(uint32_t(i));
    }
    Handle(ranks);
    EXPECT_EQ(m->rankings[19].used, 1);
    EXPECT_EQ(m->rankings[19].kills, 19);
    EXPECT_GT(m->refusals.count, 0u);
}

TEST_F(MasterMessagesTest, GlobalChatIsCutToALineAndACutMessageIsRefused) {
    netlib::BitStream chat;
    chat.Write(uint8_t(MASTER_GLOBAL_CHAT_RELAY));
    chat.Write(uint8_t(255));
    const std::string text(255, 'w');
    chat.WriteBytes(text.data(), 255);
    for (uint8_t v : {uint8_t(255), uint8_t(255), uint8_t(0), uint8_t(0)}) chat.Write(v);
    chat.Write(int32_t(4));
    const MasterEvent event = Handle(chat);
    ASSERT_EQ(event.kind, MASTER_EVENT_GLOBAL_CHAT);
    EXPECT_EQ(std::strlen(event.text), 191u);
    EXPECT_FLOAT_EQ(event.red, 1.0f);
    // The sender comes last in the message, so reading 4 means that all 255 characters were
    // consumed although only 191 were kept.
    EXPECT_EQ(event.sender, 4);

    netlib::BitStream cut;
    cut.Write(uint8_t(MASTER_GLOBAL_CHAT_RELAY));
    cut.Write(uint8_t(200));
    cut.WriteBytes("short", 5);
    EXPECT_EQ(Handle(cut).kind, MASTER_EVENT_NONE);
}

TEST_F(MasterMessagesTest, UnknownIdsAndStrangersPingsAreIgnored) {
    netlib::BitStream unknown;
    unknown.Write(uint8_t(200));
    Handle(unknown);
    EXPECT_TRUE(Printed("Master server unknown packet"));

    netlib::BitStream list;
    list.Write(uint8_t(MASTER_SET_SERVER));
    // This count is written compressed, unlike the plain 32-bit counts of the lists above.
    list.WriteCompressed(uint16_t(1));
    auto entry = std::make_unique<ServerListEntry>();
    ClearServerEntry(entry.get());
    entry->address = 0x0100007F;
    entry->port = 4000;
    SetServerRule(entry.get(), "GamePort", nullptr, 5130, 0);
    WriteServerListEntry(&list, *entry);
    Handle(list);
    ASSERT_EQ(m->serverList.count, 1);
    m->serverList.entries[0].pingPending = 1;

    netlib::BitStream pong;
    pong.Write(uint8_t(netlib::ID_PONG));
    pong.Write(uint32_t(33));
    // The port is right and the address is not, so a match on the port alone would fail the next
    // check. The second pong comes from GamePort 5130 and not from the entry's port 4000, and is
    // accepted.
    Handle(pong, {0x0200007F, 5130});  // not a listed server
    bool ok = false;
    EXPECT_EQ(GetServerListRuleAsInt(&m->serverList, 0, "Ping", &ok), SERVER_PING_UNKNOWN);
    Handle(pong, {0x0100007F, 5130});
    EXPECT_EQ(GetServerListRuleAsInt(&m->serverList, 0, "Ping", &ok), 33);
}

}  // namespace
