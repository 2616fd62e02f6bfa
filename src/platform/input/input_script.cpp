// Input script format: one event a line, "FRAME KIND ARGUMENTS", separated by
// blanks or tabs. Empty lines and lines whose first non-blank is '#' are skipped.
//
// FRAME counts the reads of the keyboard, which the game makes once at the start
// of every frame: the first read is frame 0. The events of frame N take effect
// at the N-th read, before its keys are handed out, in the order of the file.
// Frames never go back: a line with a smaller frame than the line before is refused.
//
// KIND and ARGUMENTS:
//   key_down KEY | key_up KEY   KEY: a key name (W, ESCAPE, RETURN, F5, GRAVE,
//                               LSHIFT, NUMPAD0, 1, ...; letter case ignored; a
//                               single digit names the digit key) or a DirectInput
//                               code 1..255 (two or more digits, or 0x..). Sets the
//                               key and posts the key message; Backspace, Tab,
//                               Return and Escape also post their character.
//   text TEXT                   the rest of the line (printable ASCII, at most 127
//                               characters) as character messages
//   char CODE                   one character message, CODE 1..65535
//   mouse_move DX DY            mouse movement in DirectInput units (-100000..100000);
//                               the cursor moves along
//   mouse_pos X Y               the cursor to client point X, Y (no movement read)
//   button_down N | button_up N mouse button 0..7 (0 left, 1 right, 2 middle)
//   wheel NOTCHES               -1000..1000, 120 units each, positive away from the user
//   pad_connect P | pad_disconnect P          pad 0..3
//   pad_button P BUTTON down|up               BUTTON: a b x y start back dpad_up
//                               dpad_down dpad_left dpad_right left_shoulder
//                               right_shoulder left_thumb right_thumb
//   pad_axis P AXIS VALUE       AXIS lx ly rx ry (-32768..32767, y up) or lt rt (0..255)
//   focus_lost | focus_gained   the window loses or regains the focus
//   close                       a close request, as from the window's close button
//
// Example:
//   # open the console and type a line
//   5 key_down GRAVE
//   6 key_up GRAVE
//   8 text gv_showfps 1
//   8 char 13
#include "platform/input/input_script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input/input.h"
#include "platform/input/key_codes.h"
#include "platform/input/pad_units.h"
#include "platform/os/log_sink.h"

namespace input {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits off the next word; returns false when there is none.
bool NextWord(const char*& cursor, char* word, size_t size) {
    while (IsBlank(*cursor)) ++cursor;
    if (*cursor == 0) return false;
    size_t length = 0;
    while (*cursor != 0 && !IsBlank(*cursor)) {
        if (length + 1 >= size) return false;
        word[length++] = *cursor++;
    }
    word[length] = 0;
    return true;
}

bool ParseNumber(const char* word, long low, long high, int* out) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(word, &end, 0);
    if (errno != 0 || end == word || *end != 0 || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

bool ParseKey(const char* word, int* code) {
    if (const KeyInfo* key = FindKeyByName(word)) {
        *code = key->keyCode;
        return true;
    }
    return word[0] >= '0' && word[0] <= '9' && ParseNumber(word, 1, 255, code);
}

struct KindName {
    const char* name;
    ScriptEventKind kind;
};

const KindName kKinds[] = {
    {"key_down", ScriptEventKind::KeyDown},
    {"key_up", ScriptEventKind::KeyUp},
    {"text", ScriptEventKind::Text},
    {"char", ScriptEventKind::Char},
    {"mouse_move", ScriptEventKind::MouseMove},
    {"mouse_pos", ScriptEventKind::MousePosition},
    {"button_down", ScriptEventKind::ButtonDown},
    {"button_up", ScriptEventKind::ButtonUp},
    {"wheel", ScriptEventKind::Wheel},
    {"pad_connect", ScriptEventKind::PadConnect},
    {"pad_disconnect", ScriptEventKind::PadDisconnect},
    {"pad_button", ScriptEventKind::PadButtonDown},
    {"pad_axis", ScriptEventKind::PadAxis},
    {"focus_lost", ScriptEventKind::FocusLost},
    {"focus_gained", ScriptEventKind::FocusGained},
    {"close", ScriptEventKind::Close},
};

}  // namespace

bool InputScript::ParseLine(const char* line, int lineNumber, const char* source) {
    auto refuse = [&](const char* why) {
        os::Log("Input script '%s' line %d refused: %s", source, lineNumber, why);
        ++m_refused;
        return false;
    };

    const char* cursor = line;
    while (IsBlank(*cursor)) ++cursor;
    if (*cursor == 0 || *cursor == '#') return true;

    char word[64];
    ScriptEvent event = {};
    int frame = 0;
    if (!NextWord(cursor, word, sizeof(word)) || !ParseNumber(word, 0, 0x7FFFFFFF, &frame)) {
        return refuse("the first word must be a frame number 0..2147483647");
    }
    event.frame = static_cast<uint32_t>(frame);
    if (!m_events.empty() && event.frame < m_events.back().frame) {
        return refuse("its frame lies before the frame of the line above");
    }
    if (!NextWord(cursor, word, sizeof(word))) return refuse("no event kind");
    bool known = false;
    for (const KindName& kind : kKinds) {
        if (std::strcmp(kind.name, word) == 0) {
            event.kind = kind.kind;
            known = true;
        }
    }
    if (!known) return refuse("unknown event kind");

    char args[3][64];
    int argCount = 0;
    if (event.kind == ScriptEventKind::Text) {
        while (IsBlank(*cursor)) ++cursor;
        size_t length = std::strlen(cursor);
        while (length > 0 && IsBlank(cursor[length - 1])) --length;
        if (length == 0) return refuse("text needs some characters");
        if (length >= sizeof(event.text)) return refuse("text longer than 127 characters");
        for (size_t i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(cursor[i]);
            if (c < 32 || c > 126) return refuse("text holds a character outside printable ASCII");
        }
        std::memcpy(event.text, cursor, length);
        event.text[length] = 0;
    } else {
        while (argCount < 3 && NextWord(cursor, args[argCount], sizeof(args[argCount]))) ++argCount;
        while (IsBlank(*cursor)) ++cursor;
        if (*cursor != 0) return refuse("too many or too long arguments");
    }

    auto needArgs = [&](int count) { return argCount == count; };
    switch (event.kind) {
        case ScriptEventKind::KeyDown:
        case ScriptEventKind::KeyUp:
            if (!needArgs(1) || !ParseKey(args[0], &event.a)) {
                return refuse("needs one key: a key name or a code 1..255");
            }
            break;
        case ScriptEventKind::Text:
            break;
        case ScriptEventKind::Char:
            if (!needArgs(1) || !ParseNumber(args[0], 1, 65535, &event.a)) {
                return refuse("needs one character code 1..65535");
            }
            break;
        case ScriptEventKind::MouseMove:
            if (!needArgs(2) || !ParseNumber(args[0], -100000, 100000, &event.a) ||
                !ParseNumber(args[1], -100000, 100000, &event.b)) {
                return refuse("needs two movements -100000..100000");
            }
            break;
        case ScriptEventKind::MousePosition:
            if (!needArgs(2) || !ParseNumber(args[0], -32768, 32767, &event.a) ||
                !ParseNumber(args[1], -32768, 32767, &event.b)) {
                return refuse("needs a client point x y, each -32768..32767");
            }
            break;
        case ScriptEventKind::ButtonDown:
        case ScriptEventKind::ButtonUp:
            if (!needArgs(1) || !ParseNumber(args[0], 0, kMouseButtonCount - 1, &event.a)) {
                return refuse("needs one mouse button 0..7");
            }
            break;
        case ScriptEventKind::Wheel:
            if (!needArgs(1) || !ParseNumber(args[0], -1000, 1000, &event.a)) {
                return refuse("needs a notch count -1000..1000");
            }
            break;
        case ScriptEventKind::PadConnect:
        case ScriptEventKind::PadDisconnect:
            if (!needArgs(1) || !ParseNumber(args[0], 0, kPadCount - 1, &event.a)) {
                return refuse("needs one pad 0..3");
            }
            break;
        case ScriptEventKind::PadButtonDown:
        case ScriptEventKind::PadButtonUp:
            if (!needArgs(3) || !ParseNumber(args[0], 0, kPadCount - 1, &event.a)) {
                return refuse("needs a pad 0..3, a button and down or up");
            }
            event.b = PadButtonFromName(args[1]);
            if (event.b == 0) return refuse("unknown pad button");
            if (std::strcmp(args[2], "down") == 0) {
                event.kind = ScriptEventKind::PadButtonDown;
            } else if (std::strcmp(args[2], "up") == 0) {
                event.kind = ScriptEventKind::PadButtonUp;
            } else {
                return refuse("a pad button goes down or up");
            }
            break;
        case ScriptEventKind::PadAxis: {
            static const char* const kAxes[] = {"lx", "ly", "rx", "ry", "lt", "rt"};
            if (!needArgs(3) || !ParseNumber(args[0], 0, kPadCount - 1, &event.a)) {
                return refuse("needs a pad 0..3, an axis and a value");
            }
            event.b = -1;
            for (int axis = 0; axis < 6; ++axis) {
                if (std::strcmp(args[1], kAxes[axis]) == 0) event.b = axis;
            }
            if (event.b < 0) return refuse("unknown pad axis (lx ly rx ry lt rt)");
            bool trigger = event.b == PAD_AXIS_LT || event.b == PAD_AXIS_RT;
            if (!ParseNumber(args[2], trigger ? 0 : -32768, trigger ? 255 : 32767, &event.c)) {
                return refuse(trigger ? "a trigger takes 0..255" : "a stick axis takes -32768..32767");
            }
            break;
        }
        case ScriptEventKind::FocusLost:
        case ScriptEventKind::FocusGained:
        case ScriptEventKind::Close:
            if (!needArgs(0)) return refuse("takes no arguments");
            break;
    }
    if (Count() >= kMaxEvents) return refuse("more than 100000 events");
    m_events.push_back(event);
    return true;
}

bool InputScript::Load(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        os::Log("Input script '%s' cannot be read: %s", path, std::strerror(errno));
        return false;
    }
    char line[kMaxLine + 1];
    int lineNumber = 0;
    int c = 0;
    while (c != EOF) {
        size_t length = 0;
        bool tooLong = false;
        bool zeroByte = false;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
            if (c == 0) zeroByte = true;
            if (length < static_cast<size_t>(kMaxLine)) {
                line[length++] = static_cast<char>(c);
            } else {
                tooLong = true;
            }
        }
        if (c == EOF && length == 0 && !tooLong) break;
        line[length] = 0;
        ++lineNumber;
        if (tooLong || zeroByte) {
            os::Log("Input script '%s' line %d refused: %s", path, lineNumber,
                    tooLong ? "longer than 512 characters" : "holds a zero byte");
            ++m_refused;
            continue;
        }
        ParseLine(line, lineNumber, path);
    }
    std::fclose(file);
    os::Log("Input script '%s': %d events, %d lines refused", path, Count(), m_refused);
    return true;
}

}  // namespace input
