// The street dialogue of the steered gangster: the radial menu's entries for the
// person addressed (what can be said depends on who he is and how near), the
// lines each action makes the gangster say, and the person's answers.
#pragma once

#include <cstdint>

class CActor;

constexpr int32_t RADIAL_MENU_ENTRIES = 8;
constexpr int32_t RADIAL_ENTRY_TEXT = 32;
// Actions chosen at most this often while a number key is held.
constexpr double RADIAL_ACTION_INTERVAL_MS = 300.0;

enum RadialAction : int32_t {
    RADIAL_GET_ATTENTION = 0,
    RADIAL_CONVERSE = 1,
    RADIAL_SELL_DRUGS = 2,
    RADIAL_FOLLOW_ME = 3,
    RADIAL_INTIMIDATE = 4,
    RADIAL_COLLECT_MONEY = 5,
    RADIAL_MUG = 6,
    RADIAL_PAY_OFF = 7,
    RADIAL_BACK = 8,
    RADIAL_GIVE_ITEM = 9,
    RADIAL_ITEM_FIRST = 10,  // the five item choices, 10 .. 14
    RADIAL_DRUG_FIRST = 15,  // the drug choices, 15 and up
};

enum RadialLevel : int32_t {
    RADIAL_LEVEL_MAIN = 0,
    RADIAL_LEVEL_CONVERSE = 1,
    RADIAL_LEVEL_GIVE_ITEM = 2,
    RADIAL_LEVEL_SELL_DRUGS = 3,
};

struct RadialMenuEntry {
    char text[RADIAL_ENTRY_TEXT];
    int32_t action;
    uint8_t enabled;
};

struct RadialMenu {
    int32_t m_iTarget;     // actor row addressed, -1 = none
    int32_t m_iHover;      // entry last chosen, -1 = none
    int32_t m_iCount;      // entries, 0 .. 8
    int32_t m_iLevel;      // RadialLevel
    int32_t m_iPrevLevel;  // where "Back" returns
    uint8_t m_bOpen;       // 1 while open (fading in), 0 while closing
    int32_t m_iAlpha;      // fade, 0 .. 255
    double m_fLastAction;
    RadialMenuEntry m_Entries[RADIAL_MENU_ENTRIES];
    char m_szTitle[RADIAL_ENTRY_TEXT];
};

extern RadialMenu g_radialMenu;

// Opens the menu at `level` on actor row `target` (no entries until it is built).
void OpenRadialMenu(int32_t level, int32_t target);
// The entries for the target as the steered gangster stands now; closes the
// menu when the target is far and out of sight.
void BuildRadialMenu();
// Carries out an entry's action: the steered gangster's line and the talk with
// the target, a change of level, or the log of an unknown action.
void RadialMenuAction(int32_t code);
// The addressed actor starts talking with the steered gangster about `code`.
void StartConversation(CActor* actor, int32_t code);
// The addressed actor's answer to `code` once the gangster's line has ended.
void DealingReply(int32_t code, CActor* actor);
// The gangster's line for actions 0 .. 7, or null.
const char* RadialActionLine(int32_t code);
