/*
 * Packs message parameters, keeps messages in a ring buffer, and turns key events and UTF-8 text
 * into messages. The translators write to the queue they are given and ignore its answer, so what
 * a full queue refuses is lost. Control characters come from key-downs and other text from
 * TranslateText, and both end up as MESSAGE_CHAR.
 */
#include "platform/os/events.h"

#include "platform/input/key_codes.h"
#include "platform/os/log_sink.h"

namespace os {

// Built unsigned so that bit 31 does not spread into the upper half. Key code 0xC8 gives
// 0x01480001 on a first press (scan code 0x48, extended bit, count 1) and 0xC1480001 on release.
int64_t MakeKeyParam(uint8_t keyCode, bool repeat, bool keyUp) {
    uint64_t param = 1;
    param |= static_cast<uint64_t>(keyCode & 0x7F) << 16;
    if (keyCode & 0x80) param |= 1ull << 24;
    if (repeat || keyUp) param |= 1ull << 30;
    if (keyUp) param |= 1ull << 31;
    return static_cast<int64_t>(param);
}

// Each value goes through 16 bits first, so a negative x cannot spill into y: (-1, 5) becomes
// 0x0005FFFF.
int64_t MakePointParam(int x, int y) {
    uint32_t low = static_cast<uint16_t>(static_cast<int16_t>(x));
    uint32_t high = static_cast<uint16_t>(static_cast<int16_t>(y));
    return static_cast<int64_t>(low | (high << 16));
}

// The cast to int16_t restores the sign, so 0xFFFF reads back as -1.
int PointParamX(int64_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
int PointParamY(int64_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

bool MessageQueue::Post(const Message& message) {
    if (m_count == kCapacity) {
        if (!m_overflowLogged) {
            Log("Window message queue full (%d messages): message 0x%04x dropped", kCapacity, message.code);
            m_overflowLogged = true;
        }
        return false;
    }
    // The free slot follows the newest message and wraps round: with head 510 and count 3 it is
    // slot 1.
    m_items[(m_head + m_count) % kCapacity] = message;
    ++m_count;
    return true;
}

bool MessageQueue::Post(uint32_t code, uint64_t wParam, int64_t lParam) { return Post(Message{code, wParam, lParam}); }

bool MessageQueue::Take(Message* out) {
    if (m_count == 0) return false;
    *out = m_items[m_head];
    m_head = (m_head + 1) % kCapacity;
    --m_count;
    // Only an empty queue (or Clear) ends an overflow; a queue that drains partly and fills again
    // does not log a second time.
    if (m_count == 0) m_overflowLogged = false;
    return true;
}

void MessageQueue::Clear() {
    m_head = 0;
    m_count = 0;
    m_overflowLogged = false;
}

namespace {

// The character the desktop makes from a key-down of a control key, or 0.
int ControlCharacter(uint8_t keyCode) {
    switch (keyCode) {
        case input::KEY_BACK:
            return 8;
        case input::KEY_TAB:
            return 9;
        case input::KEY_RETURN:
        case input::KEY_NUMPADENTER:
            return 13;
        case input::KEY_ESCAPE:
            return 27;
        default:
            return 0;
    }
}

// Values above 0xFFFF become a surrogate pair, high half first: 0x1F600 leaves v = 0xF600 and
// posts 0xD83D, then 0xDE00.
void PostCodePoint(MessageQueue& queue, uint32_t codePoint) {
    if (codePoint >= 0x10000) {
        uint32_t v = codePoint - 0x10000;
        queue.Post(MESSAGE_CHAR, 0xD800 + (v >> 10), 1);
        queue.Post(MESSAGE_CHAR, 0xDC00 + (v & 0x3FF), 1);
    } else {
        queue.Post(MESSAGE_CHAR, codePoint, 1);
    }
}

}  // namespace

void TranslateKeyDown(MessageQueue& queue, int usage, int layoutChar, bool repeat) {
    const input::KeyInfo* key = input::FindKeyByUsage(usage);
    if (!key) return;
    uint8_t virtualKey = input::VirtualKeyFromUsage(usage, layoutChar);
    if (virtualKey != 0) {
        queue.Post(MESSAGE_KEYDOWN, virtualKey, MakeKeyParam(key->keyCode, repeat, false));
    }
    // Does not depend on the virtual key: a control key that maps to none still posts its
    // character.
    int character = ControlCharacter(key->keyCode);
    if (character != 0) {
        queue.Post(MESSAGE_CHAR, static_cast<uint64_t>(character), MakeKeyParam(key->keyCode, repeat, false));
    }
}

void TranslateKeyUp(MessageQueue& queue, int usage, int layoutChar) {
    const input::KeyInfo* key = input::FindKeyByUsage(usage);
    if (!key) return;
    uint8_t virtualKey = input::VirtualKeyFromUsage(usage, layoutChar);
    if (virtualKey != 0) {
        queue.Post(MESSAGE_KEYUP, virtualKey, MakeKeyParam(key->keyCode, false, true));
    }
}

void TranslateText(MessageQueue& queue, const char* utf8, int maxBytes) {
    if (!utf8) return;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    int i = 0;
    while (i < maxBytes && text[i] != 0) {
        unsigned char lead = text[i];
        int length;
        uint32_t codePoint;
        // Leads 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only values
        // past 0x10FFFF, so the ranges leave them out.
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            ++i;  // a stray continuation byte or an invalid lead byte
            continue;
        }
        bool valid = i + length <= maxBytes;
        // A terminating zero is not a continuation byte, so the loop stops there and reads nothing
        // behind it.
        for (int k = 1; valid && k < length; ++k) {
            unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
                codePoint = (codePoint << 6) | (next & 0x3F);
            }
        }
        // Overlong forms, surrogates and values past the last code point are refused.
        static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid &&
            (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            // Steps over one byte, not the whole sequence, so that a good character after a broken
            // lead survives: C3 41 still posts 'A'.
            ++i;
            continue;
        }
        PostCodePoint(queue, codePoint);
        i += length;
    }
}

}  // namespace os
