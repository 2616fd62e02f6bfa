/*
 * Checks how key presses and typed text turn into window messages. The translate functions post
 * into a queue, and the tests drain it to compare message codes and parameters in order. Keys give
 * key-down and key-up messages, a few control keys add a character, and other characters come from
 * UTF-8 text split into UTF-16 units. Each test has its own queue, but the log sink is shared and
 * has to be reset after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/key_codes.h"
#include "platform/os/events.h"
#include "platform/os/log_sink.h"

using namespace os;

namespace {

// Take returns false once nothing is left, so the queue is empty afterwards and ready for the next
// step of a test.
std::vector<Message> Drain(MessageQueue& queue) {
    std::vector<Message> messages;
    Message message;
    while (queue.Take(&message)) messages.push_back(message);
    return messages;
}

std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }

}  // namespace

TEST(WindowEvents, ControlKeysAlsoProduceTheirCharacters) {
    struct {
        int usage;
        uint64_t virtualKey;
        int character;  // 0: none
    } cases[] = {
        {42, 0x08, 8},   // Backspace
        {43, 0x09, 9},   // Tab
        {40, 0x0D, 13},  // Return
        {88, 0x0D, 13},  // keypad Enter
        {41, 0x1B, 27},  // Escape
        {4, 'A', 0},     // letters type through text input only
        {44, 0x20, 0},   // so does Space
        {82, 0x26, 0},   // Up: the console's recall key
        {53, 0xC0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        MessageQueue queue;
        TranslateKeyDown(queue, c.usage, 0, false);
        auto messages = Drain(queue);
        // Keys with a character post two messages in a fixed order, key-down first: Return gives
        // 0x0D and then character 13. The release further down posts only its key-up.
        ASSERT_EQ(messages.size(), c.character ? 2u : 1u);
        EXPECT_EQ(messages[0].code, MESSAGE_KEYDOWN);
        EXPECT_EQ(messages[0].wParam, c.virtualKey);
        if (c.character) {
            EXPECT_EQ(messages[1].code, MESSAGE_CHAR);
            EXPECT_EQ(messages[1].wParam, static_cast<uint64_t>(c.character));
        }
        TranslateKeyUp(queue, c.usage, 0);
        messages = Drain(queue);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].code, MESSAGE_KEYUP);
        EXPECT_EQ(messages[0].wParam, c.virtualKey);
    }
}

TEST(WindowEvents, KeyParametersCarryScanCodeRepeatAndRelease) {
    MessageQueue queue;
    TranslateKeyDown(queue, 82, 0, false);  // Up: an extended key
    // The last argument marks an automatic repeat, which must show up as bit 30 of the second
    // message.
    TranslateKeyDown(queue, 82, 0, true);
    TranslateKeyUp(queue, 82, 0);
    auto messages = Drain(queue);
    ASSERT_EQ(messages.size(), 3u);
    uint64_t first = static_cast<uint64_t>(messages[0].lParam);
    EXPECT_EQ(first & 0xFFFF, 1u);           // repeat count
    EXPECT_EQ((first >> 16) & 0xFF, 0x48u);  // scan code
    EXPECT_EQ((first >> 24) & 1, 1u);        // extended
    EXPECT_EQ((first >> 30) & 1, 0u);
    EXPECT_EQ((static_cast<uint64_t>(messages[1].lParam) >> 30) & 1, 1u);  // was down
    EXPECT_EQ((static_cast<uint64_t>(messages[2].lParam) >> 31) & 1, 1u);  // released
}

TEST(WindowEvents, UnknownKeysPostNothing) {
    MessageQueue queue;
    TranslateKeyDown(queue, 0, 0, false);
    // The nonzero third argument makes no difference: a key without a mapping posts nothing.
    TranslateKeyDown(queue, 500, 'a', false);
    TranslateKeyUp(queue, -3, 0);
    EXPECT_TRUE(queue.Empty());
}

TEST(WindowEvents, TextBecomesUtf16Characters) {
    struct {
        std::string utf8;
        // Valid text is decoded and values above 0xFFFF become a surrogate pair: 0x1F600 less
        // 0x10000 is 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200
        // give 0xDE00. Malformed bytes are dropped without a replacement character, and decoding
        // picks up again behind them.
        std::vector<uint64_t> units;
    } cases[] = {
        {"ab~", {'a', 'b', '~'}},
        {"\xc3\xa9", {0xE9}},                    // é
        {"\xe2\x82\xac", {0x20AC}},              // €
        {"\xf0\x9f\x98\x80", {0xD83D, 0xDE00}},  // beyond the basic plane
        {"a\x80z", {'a', 'z'}},                  // stray continuation byte
        {"\xc0\xaf!", {'!'}},                    // overlong form
        {"\xed\xa0\x80x", {'x'}},                // encoded surrogate
        {"\xf4\x90\x80\x80y", {'y'}},            // past the last code point
        {"\xe2\x82", {}},                        // cut short
        {"\xff\xfe", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        MessageQueue queue;
        // The limit of 32 exceeds the length of every string in the table, so the terminating zero
        // has to end the text.
        TranslateText(queue, c.utf8.c_str(), 32);
        auto messages = Drain(queue);
        ASSERT_EQ(messages.size(), c.units.size());
        for (size_t i = 0; i < c.units.size(); ++i) {
            EXPECT_EQ(messages[i].code, MESSAGE_CHAR);
            EXPECT_EQ(messages[i].wParam, c.units[i]);
        }
    }
}

TEST(WindowEvents, TextNeverReadsPastItsBuffer) {
    // A sequence whose lead byte is the buffer's last byte must not be completed
    // from beyond it.
    const char buffer[4] = {'a', 'b', 'c', '\xe2'};
    MessageQueue queue;
    TranslateText(queue, buffer, 4);
    EXPECT_EQ(Drain(queue).size(), 3u);
    TranslateText(queue, nullptr, 4);
    EXPECT_TRUE(queue.Empty());
}

TEST(WindowEvents, QueueKeepsOrderAndRefusesWhenFull) {
    g_log.clear();
    SetLogSink(Capture);
    MessageQueue queue;
    for (int i = 0; i < MessageQueue::kCapacity; ++i) ASSERT_TRUE(queue.Post(MESSAGE_CHAR, i, 0));
    EXPECT_FALSE(queue.Post(MESSAGE_CHAR, 9999, 0));
    EXPECT_FALSE(queue.Post(MESSAGE_CHAR, 9999, 0));
    EXPECT_EQ(g_log.size(), 1u);  // one line per overflow, not per message
    Message message;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(queue.Take(&message));
        EXPECT_EQ(message.wParam, static_cast<uint64_t>(i));
    }
    // Refilling the ten freed places makes the queue full again, holding 10 up to kCapacity - 1
    // and then 1000 to 1009. The order must survive reuse of the freed places, and the refused
    // 9999 must not turn up.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(queue.Post(MESSAGE_KEYDOWN, 1000 + i, 0));
    auto rest = Drain(queue);
    ASSERT_EQ(rest.size(), static_cast<size_t>(MessageQueue::kCapacity));
    EXPECT_EQ(rest.front().wParam, 10u);
    EXPECT_EQ(rest.back().wParam, 1009u);
    SetLogSink(nullptr);
}

TEST(WindowEvents, PointParametersAreSigned16BitPairs) {
    struct {
        int x, y;
    } cases[] = {{0, 0}, {640, 480}, {-4, -23}, {32767, -32768}};
    // Each half has to be sign-extended on the way out: -4 is stored as 0xFFFC and must come back
    // as -4, not 65532.
    for (const auto& c : cases) {
        int64_t param = MakePointParam(c.x, c.y);
        EXPECT_EQ(PointParamX(param), c.x);
        EXPECT_EQ(PointParamY(param), c.y);
    }
}
