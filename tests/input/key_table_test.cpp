/*
 * Checks the key table against a fixed list of expected codes, then against itself. The list pins
 * single keys by usage, code, virtual key and name, while a scan over the usages 0 to 511 checks
 * that the lookups agree for every entry it finds. The last test covers how a layout's character
 * changes the virtual key but not the key code.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/input/key_codes.h"

using namespace input;

namespace {

struct KeyCase {
    int usage;
    uint8_t keyCode;
    // Not unique: RETURN and NUMPADENTER share 0x0D and differ only in keyCode, 0x1C against 0x9C.
    uint8_t virtualKey;
    const char* name;
};

// Usage codes are USB HID keyboard usages (SDL scan codes); DirectInput codes
// and virtual keys are the values the game and the network rely on.
const KeyCase kKeyCases[] = {
    {4, 0x1E, 'A', "A"},           {26, 0x11, 'W', "W"},
    {29, 0x2C, 'Z', "Z"},          {30, 0x02, '1', "1"},
    {39, 0x0B, '0', "0"},          {40, 0x1C, 0x0D, "RETURN"},
    {41, 0x01, 0x1B, "ESCAPE"},    {42, 0x0E, 0x08, "BACK"},
    {43, 0x0F, 0x09, "TAB"},       {44, 0x39, 0x20, "SPACE"},
    {47, 0x1A, 0xDB, "LBRACKET"},  {48, 0x1B, 0xDD, "RBRACKET"},
    {53, 0x29, 0xC0, "GRAVE"},     {58, 0x3B, 0x70, "F1"},
    {62, 0x3F, 0x74, "F5"},        {63, 0x40, 0x75, "F6"},
    {67, 0x44, 0x79, "F10"},       {68, 0x57, 0x7A, "F11"},
    {69, 0x58, 0x7B, "F12"},       {72, 0xC5, 0x13, "PAUSE"},
    {74, 0xC7, 0x24, "HOME"},      {76, 0xD3, 0x2E, "DELETE"},
    {79, 0xCD, 0x27, "RIGHT"},     {80, 0xCB, 0x25, "LEFT"},
    {81, 0xD0, 0x28, "DOWN"},      {82, 0xC8, 0x26, "UP"},
    {84, 0xB5, 0x6F, "DIVIDE"},    {88, 0x9C, 0x0D, "NUMPADENTER"},
    {98, 0x52, 0x60, "NUMPAD0"},   {100, 0x56, 0xE2, "OEM_102"},
    {224, 0x1D, 0x11, "LCONTROL"}, {225, 0x2A, 0x10, "LSHIFT"},
    {226, 0x38, 0x12, "LMENU"},    {228, 0x9D, 0x11, "RCONTROL"},
    {229, 0x36, 0x10, "RSHIFT"},   {230, 0xB8, 0x12, "RMENU"},
};

}  // namespace

TEST(KeyTable, UsageCodesMapToDirectInputAndVirtualKeys) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCodeFromUsage(c.usage), c.keyCode);
        // Character 0 means the layout offers none, so the positional virtual key is expected.
        EXPECT_EQ(VirtualKeyFromUsage(c.usage, 0), c.virtualKey);
        const KeyInfo* byName = FindKeyByName(c.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->keyCode, c.keyCode);
    }
}

TEST(KeyTable, UnknownKeysHaveNoCodes) {
    for (int usage : {0, 1, 3, 116, 232, 511, -1, 100000}) {
        EXPECT_EQ(KeyCodeFromUsage(usage), KEY_NONE) << usage;
        // A character does not help an unknown usage: even with 'a' the result is 0, not 'A'.
        EXPECT_EQ(VirtualKeyFromUsage(usage, 'a'), 0) << usage;
    }
    EXPECT_EQ(FindKeyByName("NOSUCHKEY"), nullptr);
    EXPECT_EQ(FindKeyByName(nullptr), nullptr);
    EXPECT_EQ(FindKeyByCode(0), nullptr);
    EXPECT_EQ(FindKeyByCode(256), nullptr);
}

TEST(KeyTable, NamesAreUniqueAndLookupsAgree) {
    std::set<std::string> names;
    for (int usage = 0; usage < 512; ++usage) {
        const KeyInfo* key = FindKeyByUsage(usage);
        // Usages without a key are gaps in the table, not errors.
        if (!key) continue;
        EXPECT_NE(key->keyCode, KEY_NONE) << usage;
        EXPECT_TRUE(names.insert(key->name).second) << "duplicate name " << key->name;
        // Compares pointers: with unique names, the lookup must lead back to this very entry.
        EXPECT_EQ(FindKeyByName(key->name), key);
        const KeyInfo* byCode = FindKeyByCode(key->keyCode);
        ASSERT_NE(byCode, nullptr);
        // Only the codes are compared here, so this check alone would let two entries share one
        // code.
        EXPECT_EQ(byCode->keyCode, key->keyCode);
    }
    // Without a minimum, a table that found no keys would pass, as the loop would skip every
    // usage.
    EXPECT_GT(names.size(), 100u);
    // Lookup ignores case. Both being null would also compare equal, but the table test above
    // already requires GRAVE to be found.
    EXPECT_EQ(FindKeyByName("grave"), FindKeyByName("GRAVE"));
}

TEST(KeyTable, LettersAndDigitsFollowTheLayout) {
    // On a French layout the key in the Q position types 'a'; its DirectInput code
    // stays positional, its virtual key follows the character.
    EXPECT_EQ(VirtualKeyFromUsage(20, 'a'), 'A');
    // Usage 20 keeps KEY_Q although the layout types 'a' there.
    EXPECT_EQ(KeyCodeFromUsage(20), KEY_Q);
    EXPECT_EQ(VirtualKeyFromUsage(51, 'm'), 'M');
    EXPECT_EQ(VirtualKeyFromUsage(31, '2'), '2');
    // A layout character that is not a letter or digit leaves the positional code.
    EXPECT_EQ(VirtualKeyFromUsage(31, 0), '2');
    EXPECT_EQ(VirtualKeyFromUsage(53, 0), VKEY_OEM_3);
}
