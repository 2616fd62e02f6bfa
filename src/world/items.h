// Items: the 50 rows of the item table filled by "define_item" console lines and
// the item text files; giving an item to a gangster and using the item in hand
// (projectiles for the firing kinds, a close-range blow for the others).
#pragma once

#include <cstdint>

class CConsole;
struct CActor;

constexpr int ITEM_COUNT = 50;
constexpr int ITEM_NAME_LENGTH = 64;
constexpr int ITEM_DESCRIPTION_LENGTH = 256;
constexpr int ITEM_CATEGORY_COUNT = 5;
constexpr int32_t ITEM_KIND_FIRE_FAR = 3;   // projectile 2.8 units ahead of the muzzle
constexpr int32_t ITEM_KIND_FIRE_NEAR = 4;  // projectile 1.8 units ahead
constexpr float ITEM_STRIKE_REACH = 2.0f;
constexpr int32_t ITEM_SLOT_GIVEN = 2;  // a slot's state after GiveItem
constexpr int32_t ITEM_SLOT_USED = 1;   // after its first use (logged once: "Actor A used item I (NAME)")
constexpr int32_t ORDER_GIVE_ITEM = 12;

// The game's "define_item" lines; Config.cfg runs them, and so does the dedicated server.
#define ITEM_DEFINITIONS_FILE "data/scripts/items.cfg"
#define ITEM_NAMES_FILE "data\\text\\itemnames.txt"
#define ITEM_DESCRIPTIONS_FILE "data\\text\\itemdesc.txt"

struct CItem {
    uint8_t m_bDefined;
    int32_t m_iCategory;  // 0 .. 4
    char m_szName[ITEM_NAME_LENGTH];
    int32_t m_iValueB;
    int32_t m_iValueA;
    int32_t m_iKind;          // 3 and 4 fire projectiles; others strike at close range
    int32_t m_iFireInterval;  // ms between two uses
    float m_fAmount;          // ammunition or uses given with the item
    float m_fParam2;
    float m_fRange;
    float m_fParams[6];
    float m_fParam4Copy;
    float m_vParams7Copy[3];
    char m_szDescription[ITEM_DESCRIPTION_LENGTH];
    char m_szFullName[ITEM_NAME_LENGTH];
};

struct ItemCategoryList {
    int32_t count;
    int32_t items[ITEM_COUNT - 1];
};

extern CItem g_items[ITEM_COUNT];
extern ItemCategoryList g_itemCategories[ITEM_CATEGORY_COUNT];

// The row of an item number, or null outside 0 .. 49 or for a row not defined.
const CItem* ItemAt(int32_t item);

// The console's "define_item" line:
//   define_item ROW NAME A B KIND INTERVAL CATEGORY AMOUNT F2 RANGE F4 .. F9
// Items missing at the end leave their fields as they were. Refused, with a
// console line and nothing changed: a row outside 0 .. 49, a missing name, a
// name of 64 characters or more, a category outside 0 .. 4, a number that is
// not finite. Returns 1 when the row was defined.
int DefineItem(CConsole* console, const char* line);

// Rebuilds the category lists from the defined rows, then reads the full names
// and the descriptions, one line a row, from the two text files. Returns 0 when
// the description file is missing, else 1.
int LoadItemTexts();

// Puts the item into the actor's first empty slot with its amount; returns the
// slot, or -1 when the item is not defined or every slot is full.
int32_t GiveItem(int32_t item, CActor* actor);

// The server's order "give item" (kind 12): gives item `item` to the actor of
// pool index `actorIndex` only when that actor is in use, belongs to the
// sender's gang `senderGang`, and the item row exists. Returns the slot or -1.
int32_t GiveItemByOrder(int32_t senderGang, int32_t actorIndex, int32_t item);

// Uses the item in the actor's hand. `server` is the hosting game server or null.
void UseItem(CActor* actor, void* server);
