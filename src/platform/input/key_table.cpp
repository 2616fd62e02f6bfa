/*
 * Maps each physical key to its DirectInput code, virtual-key code and script name through one
 * constant table. The three Find functions scan it from the top, each by its own column, and
 * return null or a pointer into the table, which the caller must not free. The two conversions
 * look the key up by usage and turn a missing key into 0. Usages and names are unique, but some
 * codes appear twice, so row order decides what a search by code finds.
 */
#include "platform/input/key_codes.h"

#include <strings.h>

namespace input {

namespace {

// Every key the game can see, by position. Virtual-key codes are those of the US layout.
const KeyInfo kKeys[] = {
    {4, KEY_A, 'A', "A"},
    {5, KEY_B, 'B', "B"},
    {6, KEY_C, 'C', "C"},
    {7, KEY_D, 'D', "D"},
    {8, KEY_E, 'E', "E"},
    {9, KEY_F, 'F', "F"},
    {10, KEY_G, 'G', "G"},
    {11, KEY_H, 'H', "H"},
    {12, KEY_I, 'I', "I"},
    {13, KEY_J, 'J', "J"},
    {14, KEY_K, 'K', "K"},
    {15, KEY_L, 'L', "L"},
    {16, KEY_M, 'M', "M"},
    {17, KEY_N, 'N', "N"},
    {18, KEY_O, 'O', "O"},
    {19, KEY_P, 'P', "P"},
    {20, KEY_Q, 'Q', "Q"},
    {21, KEY_R, 'R', "R"},
    {22, KEY_S, 'S', "S"},
    {23, KEY_T, 'T', "T"},
    {24, KEY_U, 'U', "U"},
    {25, KEY_V, 'V', "V"},
    {26, KEY_W, 'W', "W"},
    {27, KEY_X, 'X', "X"},
    {28, KEY_Y, 'Y', "Y"},
    {29, KEY_Z, 'Z', "Z"},
    {30, KEY_1, '1', "1"},
    {31, KEY_2, '2', "2"},
    {32, KEY_3, '3', "3"},
    {33, KEY_4, '4', "4"},
    {34, KEY_5, '5', "5"},
    {35, KEY_6, '6', "6"},
    {36, KEY_7, '7', "7"},
    {37, KEY_8, '8', "8"},
    {38, KEY_9, '9', "9"},
    {39, KEY_0, '0', "0"},
    {40, KEY_RETURN, VKEY_RETURN, "RETURN"},
    {41, KEY_ESCAPE, VKEY_ESCAPE, "ESCAPE"},
    {42, KEY_BACK, VKEY_BACK, "BACK"},
    {43, KEY_TAB, VKEY_TAB, "TAB"},
    {44, KEY_SPACE, VKEY_SPACE, "SPACE"},
    {45, KEY_MINUS, 0xBD, "MINUS"},
    {46, KEY_EQUALS, 0xBB, "EQUALS"},
    {47, KEY_LBRACKET, 0xDB, "LBRACKET"},
    {48, KEY_RBRACKET, 0xDD, "RBRACKET"},
    {49, KEY_BACKSLASH, 0xDC, "BACKSLASH"},
    {50, KEY_BACKSLASH, 0xDC, "NONUSHASH"},  // the ISO key beside Return sits at the same scan code
    {51, KEY_SEMICOLON, 0xBA, "SEMICOLON"},
    {52, KEY_APOSTROPHE, 0xDE, "APOSTROPHE"},
    {53, KEY_GRAVE, VKEY_OEM_3, "GRAVE"},
    {54, KEY_COMMA, 0xBC, "COMMA"},
    {55, KEY_PERIOD, 0xBE, "PERIOD"},
    {56, KEY_SLASH, 0xBF, "SLASH"},
    {57, KEY_CAPITAL, 0x14, "CAPITAL"},
    {58, KEY_F1, 0x70, "F1"},
    {59, KEY_F2, 0x71, "F2"},
    {60, KEY_F3, 0x72, "F3"},
    {61, KEY_F4, 0x73, "F4"},
    {62, KEY_F5, 0x74, "F5"},
    {63, KEY_F6, 0x75, "F6"},
    {64, KEY_F7, 0x76, "F7"},
    {65, KEY_F8, 0x77, "F8"},
    {66, KEY_F9, 0x78, "F9"},
    {67, KEY_F10, 0x79, "F10"},
    {68, KEY_F11, 0x7A, "F11"},
    {69, KEY_F12, 0x7B, "F12"},
    {70, KEY_SYSRQ, 0x2C, "SYSRQ"},
    {71, KEY_SCROLL, 0x91, "SCROLL"},
    {72, KEY_PAUSE, VKEY_PAUSE, "PAUSE"},
    {73, KEY_INSERT, VKEY_INSERT, "INSERT"},
    {74, KEY_HOME, VKEY_HOME, "HOME"},
    {75, KEY_PRIOR, VKEY_PRIOR, "PRIOR"},
    {76, KEY_DELETE, VKEY_DELETE, "DELETE"},
    {77, KEY_END, VKEY_END, "END"},
    {78, KEY_NEXT, VKEY_NEXT, "NEXT"},
    {79, KEY_RIGHT, VKEY_RIGHT, "RIGHT"},
    {80, KEY_LEFT, VKEY_LEFT, "LEFT"},
    {81, KEY_DOWN, VKEY_DOWN, "DOWN"},
    {82, KEY_UP, VKEY_UP, "UP"},
    {83, KEY_NUMLOCK, 0x90, "NUMLOCK"},
    {84, KEY_DIVIDE, 0x6F, "DIVIDE"},
    {85, KEY_MULTIPLY, 0x6A, "MULTIPLY"},
    {86, KEY_SUBTRACT, 0x6D, "SUBTRACT"},
    {87, KEY_ADD, 0x6B, "ADD"},
    {88, KEY_NUMPADENTER, VKEY_RETURN, "NUMPADENTER"},
    {89, KEY_NUMPAD1, 0x61, "NUMPAD1"},
    {90, KEY_NUMPAD2, 0x62, "NUMPAD2"},
    {91, KEY_NUMPAD3, 0x63, "NUMPAD3"},
    {92, KEY_NUMPAD4, 0x64, "NUMPAD4"},
    {93, KEY_NUMPAD5, 0x65, "NUMPAD5"},
    {94, KEY_NUMPAD6, 0x66, "NUMPAD6"},
    {95, KEY_NUMPAD7, 0x67, "NUMPAD7"},
    {96, KEY_NUMPAD8, 0x68, "NUMPAD8"},
    {97, KEY_NUMPAD9, 0x69, "NUMPAD9"},
    {98, KEY_NUMPAD0, 0x60, "NUMPAD0"},
    {99, KEY_DECIMAL, 0x6E, "DECIMAL"},
    {100, KEY_OEM_102, 0xE2, "OEM_102"},
    {101, KEY_APPS, 0x5D, "APPS"},
    {102, KEY_POWER, 0, "POWER"},
    {103, KEY_NUMPADEQUALS, 0x92, "NUMPADEQUALS"},
    {104, KEY_F13, 0x7C, "F13"},
    {105, KEY_F14, 0x7D, "F14"},
    {106, KEY_F15, 0x7E, "F15"},
    {127, KEY_MUTE, 0xAD, "MUTE"},
    {128, KEY_VOLUMEUP, 0xAF, "VOLUMEUP"},
    {129, KEY_VOLUMEDOWN, 0xAE, "VOLUMEDOWN"},
    {133, KEY_NUMPADCOMMA, 0x6C, "NUMPADCOMMA"},
    {135, KEY_ABNT_C1, 0xC1, "ABNT_C1"},
    {136, KEY_KANA, 0x15, "KANA"},
    {137, KEY_YEN, 0xDC, "YEN"},
    {138, KEY_CONVERT, 0x1C, "CONVERT"},
    {139, KEY_NOCONVERT, 0x1D, "NOCONVERT"},
    {154, KEY_SYSRQ, 0x2C, "SYSREQ"},
    {224, KEY_LCONTROL, VKEY_CONTROL, "LCONTROL"},
    {225, KEY_LSHIFT, VKEY_SHIFT, "LSHIFT"},
    {226, KEY_LMENU, VKEY_MENU, "LMENU"},
    {227, KEY_LWIN, 0x5B, "LWIN"},
    {228, KEY_RCONTROL, VKEY_CONTROL, "RCONTROL"},
    {229, KEY_RSHIFT, VKEY_SHIFT, "RSHIFT"},
    {230, KEY_RMENU, VKEY_MENU, "RMENU"},
    {231, KEY_RWIN, 0x5C, "RWIN"},
    {258, KEY_NEXTTRACK, 0xB0, "NEXTTRACK"},
    {259, KEY_PREVTRACK, 0xB1, "PREVTRACK"},
    {260, KEY_MEDIASTOP, 0xB2, "MEDIASTOP"},
    {261, KEY_PLAYPAUSE, 0xB3, "PLAYPAUSE"},
    {262, KEY_MUTE, 0xAD, "AUDIOMUTE"},
    {263, KEY_MEDIASELECT, 0xB5, "MEDIASELECT"},
    {264, KEY_WEBHOME, 0xAC, "WEBHOME"},
    {265, KEY_MAIL, 0xB4, "MAIL"},
    {266, KEY_CALCULATOR, 0xB7, "CALCULATOR"},
    {267, KEY_MYCOMPUTER, 0xB6, "MYCOMPUTER"},
    {268, KEY_WEBSEARCH, 0xAA, "WEBSEARCH"},
    {269, KEY_WEBHOME, 0xAC, "ACHOME"},
    {270, KEY_WEBBACK, 0xA6, "WEBBACK"},
    {271, KEY_WEBFORWARD, 0xA7, "WEBFORWARD"},
    {272, KEY_WEBSTOP, 0xA9, "WEBSTOP"},
    {273, KEY_WEBREFRESH, 0xA8, "WEBREFRESH"},
    {274, KEY_WEBFAVORITES, 0xAB, "WEBFAVORITES"},
    {282, KEY_SLEEP, 0x5F, "SLEEP"},
};

// Counts rows, not distinct DirectInput codes: KEY_BACKSLASH, KEY_SYSRQ, KEY_MUTE and KEY_WEBHOME
// have two rows each.
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

}  // namespace

// The usages have gaps (106 is followed by 127), so a usage cannot serve as an index and the rows
// are searched. A negative usage matches nothing, because the column is unsigned and is compared
// as an int.
const KeyInfo* FindKeyByUsage(int usage) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (kKeys[i].usage == usage) return &kKeys[i];
    }
    return nullptr;
}

const KeyInfo* FindKeyByCode(int keyCode) {
    // No row carries 0, which is KEY_NONE, and the code column is one byte wide, so nothing
    // outside 1..255 can match.
    if (keyCode <= 0 || keyCode > 255) return nullptr;
    // The first row with the code is the key's main position.
    for (int i = 0; i < kKeyCount; ++i) {
        // Code 0x2B finds usage 49 and not 50. A new row that shares a code belongs below the main
        // one, or scripted presses of that code would be sent with the other usage.
        if (kKeys[i].keyCode == keyCode) return &kKeys[i];
    }
    return nullptr;
}

const KeyInfo* FindKeyByName(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < kKeyCount; ++i) {
        // The whole name has to match: "space" finds SPACE, but "KEY_SPACE" finds nothing.
        if (strcasecmp(kKeys[i].name, name) == 0) return &kKeys[i];
    }
    return nullptr;
}

uint8_t KeyCodeFromUsage(int usage) {
    const KeyInfo* key = FindKeyByUsage(usage);
    // Different keys can give the same code, as usages 127 and 262 both give KEY_MUTE, so the
    // usage cannot always be recovered from the result.
    return key ? key->keyCode : static_cast<uint8_t>(KEY_NONE);
}

uint8_t VirtualKeyFromUsage(int usage, int layoutChar) {
    const KeyInfo* key = FindKeyByUsage(usage);
    // Tested before layoutChar, so a key outside the table gives 0 even when the layout puts a
    // letter on it.
    if (!key) return 0;
    // A letter's virtual-key code is its ASCII capital. On a French layout usage 20 carries 'a'
    // and gives 'A' (0x41), where the table row says 'Q'. A capital layoutChar is in neither range
    // and falls through to the row.
    if (layoutChar >= 'a' && layoutChar <= 'z') return static_cast<uint8_t>(layoutChar - 'a' + 'A');
    // Digit codes equal their ASCII characters. Which key it is makes no difference here: '1'
    // passed with keypad usage 89 gives 0x31, while 0 gives the row's 0x61.
    if (layoutChar >= '0' && layoutChar <= '9') return static_cast<uint8_t>(layoutChar);
    // This can be 0 as well, since the POWER row has no virtual-key code.
    return key->virtualKey;
}

}  // namespace input
