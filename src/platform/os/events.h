// Window messages as the game's window procedure handles them, the queue the
// message pump takes them from, and the translation of keyboard and text input
// into key and character messages. Message codes and parameter packing follow
// the classic desktop messages the game was written against, so the game reads
// them exactly as it always has (the quit message is code 18, a key message
// carries a virtual-key code, the wheel 120 units a notch).
#pragma once

#include <cstdint>

namespace os {

enum MessageCode : uint32_t {
    MESSAGE_NONE = 0x0000,
    MESSAGE_CREATE = 0x0001,
    MESSAGE_DESTROY = 0x0002,
    MESSAGE_SIZE = 0x0005,  // lParam: client width | height << 16
    MESSAGE_SETFOCUS = 0x0007,
    MESSAGE_KILLFOCUS = 0x0008,
    MESSAGE_CLOSE = 0x0010,
    MESSAGE_QUIT = 0x0012,     // wParam: exit code
    MESSAGE_KEYDOWN = 0x0100,  // wParam: virtual-key code; lParam: see MakeKeyParam
    MESSAGE_KEYUP = 0x0101,
    MESSAGE_CHAR = 0x0102,       // wParam: UTF-16 code unit
    MESSAGE_MOUSEMOVE = 0x0200,  // lParam: client x | y << 16 (16-bit signed each)
    MESSAGE_LBUTTONDOWN = 0x0201,
    MESSAGE_LBUTTONUP = 0x0202,
    MESSAGE_RBUTTONDOWN = 0x0204,
    MESSAGE_RBUTTONUP = 0x0205,
    MESSAGE_MBUTTONDOWN = 0x0207,
    MESSAGE_MBUTTONUP = 0x0208,
    MESSAGE_MOUSEWHEEL = 0x020A,  // wParam: signed wheel units << 16 (120 a notch)
    MESSAGE_APP = 0x8000,         // first code free for the program's own messages
};

struct Message {
    uint32_t code;
    uint64_t wParam;
    int64_t lParam;
};

constexpr int kWheelUnitsPerNotch = 120;

// Packs the key-message lParam: repeat count 1, the key's scan code (the low
// seven bits of its DirectInput code), the extended bit, and bit 30 when the
// key was already down (auto-repeat); key-up messages also set bits 30 and 31.
int64_t MakeKeyParam(uint8_t keyCode, bool repeat, bool keyUp);
// Packs two signed 16-bit values the way size and mouse messages carry them.
int64_t MakePointParam(int x, int y);
int PointParamX(int64_t lParam);
int PointParamY(int64_t lParam);

// A first-in first-out queue of messages with a fixed capacity. A full queue
// refuses further messages and logs the first refusal of each overflow.
class MessageQueue {
public:
    static constexpr int kCapacity = 512;

    bool Post(const Message& message);
    bool Post(uint32_t code, uint64_t wParam, int64_t lParam);
    bool Take(Message* out);
    bool Empty() const { return m_count == 0; }
    int Count() const { return m_count; }
    void Clear();

private:
    Message m_items[kCapacity] = {};
    int m_head = 0;
    int m_count = 0;
    bool m_overflowLogged = false;
};

// A physical key went down (or repeats): posts the key-down message and, for
// Backspace, Tab, Return (either one) and Escape, the character message 8, 9,
// 13 or 27 that the desktop's translation step would have made. Other
// characters come from text input. usage and layoutChar: see key_codes.h.
// A key the game has no code for posts nothing.
void TranslateKeyDown(MessageQueue& queue, int usage, int layoutChar, bool repeat);
void TranslateKeyUp(MessageQueue& queue, int usage, int layoutChar);

// Typed text (UTF-8) becomes one character message per UTF-16 code unit.
// Malformed bytes are skipped; at most maxBytes bytes are read.
void TranslateText(MessageQueue& queue, const char* utf8, int maxBytes);

}  // namespace os
