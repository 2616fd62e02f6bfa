/*
 * Turns the kind, gang and distance of the addressed person into menu entries, carries out the
 * entry chosen and rolls that person's answer. The functions share g_radialMenu: OpenRadialMenu
 * sets level and target but leaves the menu empty, BuildRadialMenu fills it, and RadialMenuAction
 * acts on a code. A spoken action also stores its code in the target's m_iDealState. DealingReply
 * takes such a code and either ends the talk or lets it go on, for drugs by opening the menu
 * again.
 */
#include "world/street_dialogue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "world/actor.h"
#include "world/actor_damage.h"
#include "world/actor_tick.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/gang_stock.h"
#include "world/world_links.h"

// The last action lies far in the past, so an interval measured from it has run out even when the
// clock starts at 0.
RadialMenu g_radialMenu{-1, -1, 0, RADIAL_LEVEL_MAIN, RADIAL_LEVEL_MAIN, 0, 0, -1.0e9, {}, {}};

namespace {

constexpr uint8_t kPoliceKind = 9;
constexpr float kFarAway = 15.0f;
constexpr float kTalkReach = 10.0f;
constexpr float kFollowReach = 25.0f;
constexpr float kHandReach = 5.0f;
constexpr int32_t kItemChoices = 5;

// Indexed directly by the action codes 0 to 7, so the order must match RadialAction.
const char* const kLines[8] = {
    "Psssst, come here!",
    "How's it going?",
    "You lookin' for \nsome stuff?",
    "Follow me!",
    "You're gonna do what\n my boss says\nfrom now on.",
    "The boss wants his money!",
    "Give me all your cash!",
    "The boss says not\n to worry about \nus for a while.",
};

// Entries past the eighth are dropped and long texts cut to fit. The main level can reach exactly
// eight, for a civilian of the local gang, so one more entry there would push out "Give Item".
void Add(const char* text, int32_t action, bool enabled) {
    RadialMenu& menu = g_radialMenu;
    if (menu.m_iCount >= RADIAL_MENU_ENTRIES) return;
    RadialMenuEntry& entry = menu.m_Entries[menu.m_iCount++];
    std::snprintf(entry.text, sizeof(entry.text), "%s", text);
    entry.action = action;
    entry.enabled = enabled ? 1 : 0;
}

void Title(const char* text) { std::snprintf(g_radialMenu.m_szTitle, sizeof(g_radialMenu.m_szTitle), "%s", text); }

CActor* Target() {
    const int32_t row = g_radialMenu.m_iTarget;
    return row >= 0 && row < WORLD_ACTOR_COUNT ? &g_world.m_actors[row] : nullptr;
}

// Undoes the partner and deal code that StartConversation set; m_iState is left as it is.
void EndTalk(CActor* actor) {
    actor->m_iDealState = -1;
    actor->m_pPartner = nullptr;
}

}  // namespace

const char* RadialActionLine(int32_t code) { return code >= 0 && code < 8 ? kLines[code] : nullptr; }

void OpenRadialMenu(int32_t level, int32_t target) {
    g_radialMenu.m_iCount = 0;
    g_radialMenu.m_iLevel = level;
    g_radialMenu.m_iTarget = target;
    g_radialMenu.m_bOpen = 1;
    g_radialMenu.m_iHover = -1;
}

void BuildRadialMenu() {
    RadialMenu& menu = g_radialMenu;
    const CActor* target = Target();
    menu.m_iCount = 0;
    if (!target || !ControlledActor) {
        menu.m_iLevel = RADIAL_LEVEL_MAIN;
        return;
    }
    const float d = ActorGroundDistance(ControlledActor, target);
    // Both conditions must hold: a visible target 20 units away keeps the menu, with "Get
    // Attention" enabled and "Converse" greyed out.
    if (d > kFarAway && !target->m_bVisible) {
        menu.m_bOpen = 0;
        return;
    }
    const bool civilian = target->m_iKind > kPoliceKind, police = target->m_iKind == kPoliceKind;
    switch (menu.m_iLevel) {
        case RADIAL_LEVEL_MAIN:
            // Entries out of reach are added disabled rather than left out, so the positions do
            // not shift as the distance changes. At exactly 10 units this one is enabled and
            // "Converse" is not.
            Add("Get Attention", RADIAL_GET_ATTENTION, d >= kTalkReach);
            Add("Converse", RADIAL_CONVERSE, d < kTalkReach);
            if (civilian) Add("Sell Drugs", RADIAL_SELL_DRUGS, d < kTalkReach);
            // The first test keeps a target without a gang from matching a negative local index.
            if (target->m_iGang >= 0 && target->m_iGang == LocalGangIndex())
                Add("Follow Me", RADIAL_FOLLOW_ME, d < kFollowReach);
            if (civilian) {
                Add("Intimidate", RADIAL_INTIMIDATE, d < kTalkReach);
                Add("Collect $", RADIAL_COLLECT_MONEY, d < kTalkReach);
                Add("Mug", RADIAL_MUG, d < kHandReach);
            }
            if (police) Add("Pay Off", RADIAL_PAY_OFF, d < kTalkReach);
            Add("Give Item", RADIAL_GIVE_ITEM, d < kHandReach);
            Title(" ");
            break;
        case RADIAL_LEVEL_CONVERSE:
            Add("Back", RADIAL_BACK, true);
            Title("Converse");
            break;
        case RADIAL_LEVEL_GIVE_ITEM:
            for (int32_t i = 0; i < kItemChoices; ++i) {
                char text[RADIAL_ENTRY_TEXT];
                std::snprintf(text, sizeof(text), "Item %d", i);
                Add(text, RADIAL_ITEM_FIRST + i, true);
            }
            Add("Back", RADIAL_BACK, true);
            Title("Give Item");
            break;
        case RADIAL_LEVEL_SELL_DRUGS:
            // A drug without a name still takes an entry, so entry i keeps the action 15 + i.
            for (int32_t i = 0; i < DRUG_COUNT; ++i)
                Add(DrugMarket[i].name ? DrugMarket[i].name : "", RADIAL_DRUG_FIRST + i, true);
            Title("Sell Drugs");
            break;
        default:
            break;
    }
}

void StartConversation(CActor* actor, int32_t code) {
    if (!actor) return;
    actor->m_pPartner = ControlledActor;
    actor->m_iState = ACTOR_STATE_TALKING;
    actor->m_fDealTime = WorldNow();
    actor->m_iDealState = code;
}

void RadialMenuAction(int32_t code) {
    RadialMenu& menu = g_radialMenu;
    if (const char* line = RadialActionLine(code)) {
        if (ControlledActor) ActorSpeak(ControlledActor, line, 1);
        StartConversation(Target(), code);
    } else if (code == RADIAL_BACK) {
        menu.m_iLevel = menu.m_iPrevLevel;
    } else if (code == RADIAL_GIVE_ITEM) {
        OpenRadialMenu(RADIAL_LEVEL_GIVE_ITEM, menu.m_iTarget);
        // Returns before the shared ending below, which would close the menu just opened.
        return;
    } else {
        WriteLog("CGUI::[Invalid Radial Menu Action!]");
    }
    menu.m_fLastAction = WorldNow();
    menu.m_iCount = 0;
    menu.m_bOpen = 0;
}

void DealingReply(int32_t code, CActor* actor) {
    if (!actor) return;
    if (code == RADIAL_SELL_DRUGS) {
        // Values 0 to 24 of 50 accept, an even chance. The talk then stays open while the drug
        // level is shown.
        if (std::rand() % 50 < 25) {
            ActorSpeak(actor, "Yea, what do you got?", 1);
            OpenRadialMenu(RADIAL_LEVEL_SELL_DRUGS, actor->m_iIndex);
        } else {
            ActorSpeak(actor, "Sorry, I'm \nnot interested.", 1);
            EndTalk(actor);
        }
        return;
    }
    if (std::rand() % 50 > 24) {
        ActorSpeak(actor, "What can I do for you?", 1);
    } else {
        ActorSpeak(actor, "Leave me alone.", 1);
        EndTalk(actor);
    }
}
