/*
 * Keeps a table of items filled from console lines and text files, and lets actors hold and use
 * them. DefineItem fills the rows of g_items, and LoadItemTexts then groups the defined rows by
 * category and reads their long texts, so it has to run after the definitions. GiveItem copies a
 * row's number and amount into an actor's slot, and UseItem looks the row up again from that
 * number. ItemAt is the gate for these look-ups: a bad number, an undefined row or an empty slot's
 * -1 all come back as null.
 */
#include "world/items.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/log.h"
#include "platform/os/paths.h"
#include "world/actor.h"
#include "world/actor_damage.h"
#include "world/definition_lines.h"
#include "world/game_world.h"
#include "world/world_links.h"

CItem g_items[ITEM_COUNT] = {};
ItemCategoryList g_itemCategories[ITEM_CATEGORY_COUNT] = {};

namespace {

constexpr int32_t ITEM_ROCKET = 22;   // fires a kind-1 projectile at speed 1.7
constexpr int32_t ITEM_GRENADE = 25;  // fires a kind-2 projectile at speed 1
// Items 21 and 23 leave their slot after a single use, whatever amount they were given.
constexpr int32_t ITEM_USED_UP_A = 21;
constexpr int32_t ITEM_USED_UP_B = 23;
constexpr float MUZZLE_RAISE = 0.6f;

// Reads the file's lines (each cut to `width` - 1 characters, its line break
// removed, the rest of a longer line skipped) into the rows' field at `offset`;
// stops after the last row.
bool ReadLines(const char* path, size_t offset, size_t width) {
    // Reads in binary, so a carriage return reaches the loop below and is dropped there.
    FILE* file = os::OpenFile(path, "rb");
    if (!file) return false;
    for (int row = 0; row < ITEM_COUNT; ++row) {
        char line[ITEM_DESCRIPTION_LENGTH] = {};
        size_t length = 0;
        int c = std::fgetc(file);
        // End of file before a line's first character ends the reading, so later rows keep the
        // text they had. An empty line in the middle still counts as a row and blanks its field.
        if (c == EOF) break;
        for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
            // Keeps at most width - 1 characters and leaves the final zero from the initialiser.
            // The loop still consumes the rest of a long line, or the next row would start in the
            // middle of it.
            if (length + 1 < width && c != '\r') line[length++] = char(c);
        }
        // The offset must be that of a char array of at least `width` bytes inside CItem, since
        // the write goes through a raw pointer.
        char* field = reinterpret_cast<char*>(&g_items[row]) + offset;
        std::snprintf(field, width, "%s", line);
    }
    std::fclose(file);
    return true;
}

void EmptySlot(ActorItemSlot* slot) {
    slot->item = -1;
    slot->amount = 0;
    slot->state = 0;
}

}  // namespace

const CItem* ItemAt(int32_t item) {
    if (item < 0 || item >= ITEM_COUNT || !g_items[item].m_bDefined) return nullptr;
    return &g_items[item];
}

int DefineItem(CConsole* console, const char* line) {
    if (!line) return RefuseDefinition(console, "define_item", "an empty line");
    // Checked before the name is scanned: %63s would stop inside a longer word and the numbers
    // would then be read from its remainder.
    if (!DefinitionWordsShorterThan(line, ITEM_NAME_LENGTH))
        return RefuseDefinition(console, "define_item", "a word of 64 characters or more");
    int row = -1;
    if (std::sscanf(line, "%*s %d", &row) != 1 || row < 0 || row >= ITEM_COUNT) {
        return RefuseDefinition(console, "define_item", "the row must be 0 to 49");
    }
    char name[ITEM_NAME_LENGTH] = {};
    int ints[5] = {};
    float floats[9] = {};
    // The row is skipped without being counted, so `read` is 1 for the name alone, 6 once the
    // category is there and 7 with the first float. "define_item 5 Knife 1 2 0 500 3" gives 6:
    // five integers are stored and no float is.
    const int read = std::sscanf(line, "%*s %*d %63s %d %d %d %d %d %f %f %f %f %f %f %f %f %f", name, &ints[0],
                                 &ints[1], &ints[2], &ints[3], &ints[4], &floats[0], &floats[1], &floats[2], &floats[3],
                                 &floats[4], &floats[5], &floats[6], &floats[7], &floats[8]);
    if (read < 1) return RefuseDefinition(console, "define_item", "give a name after the row");
    if (read >= 6 && (ints[4] < 0 || ints[4] >= ITEM_CATEGORY_COUNT))
        return RefuseDefinition(console, "define_item", "the category must be 0 to 4");
    for (const float f : floats) {
        if (!std::isfinite(f)) return RefuseDefinition(console, "define_item", "every number must be finite");
    }
    // Every refusal comes before this point, so a rejected line leaves the row untouched.
    CItem& item = g_items[row];
    std::snprintf(item.m_szName, sizeof(item.m_szName), "%s", name);
    int32_t* intFields[5] = {&item.m_iValueA, &item.m_iValueB, &item.m_iKind, &item.m_iFireInterval, &item.m_iCategory};
    for (int i = 0; i < 5 && read >= 2 + i; ++i) *intFields[i] = ints[i];
    float* floatFields[9] = {&item.m_fAmount,    &item.m_fParam2,    &item.m_fRange,
                             &item.m_fParams[0], &item.m_fParams[1], &item.m_fParams[2],
                             &item.m_fParams[3], &item.m_fParams[4], &item.m_fParams[5]};
    for (int i = 0; i < 9 && read >= 7 + i; ++i) *floatFields[i] = floats[i];
    // Copies the last three floats of the line, and the next statement its fourth. Both run on
    // every definition, so the copies follow m_fParams even when the line ends early.
    std::memcpy(item.m_vParams7Copy, &item.m_fParams[3], sizeof(item.m_vParams7Copy));
    item.m_fParam4Copy = item.m_fParams[0];
    // Defining a row again also resets both texts to these placeholders, until LoadItemTexts reads
    // them anew.
    std::snprintf(item.m_szFullName, sizeof(item.m_szFullName), "%s", "Full Item Name");
    std::snprintf(item.m_szDescription, sizeof(item.m_szDescription), "%s",
                  "Super cool description of teh item, blah blah blah blah blah!!1231");
    item.m_bDefined = 1;
    WriteLog("CItem::[Defined item '%s']", item.m_szName);
    return 1;
}

int LoadItemTexts() {
    // Counts restart at 0, so calling this again rebuilds the lists instead of appending to them.
    for (ItemCategoryList& list : g_itemCategories) list.count = 0;
    for (int32_t row = 0; row < ITEM_COUNT; ++row) {
        const CItem& item = g_items[row];
        if (!item.m_bDefined || item.m_iCategory < 0 || item.m_iCategory >= ITEM_CATEGORY_COUNT) continue;
        ItemCategoryList& list = g_itemCategories[item.m_iCategory];
        // A list holds 49 rows, one fewer than the table; a fiftieth in the same category is left
        // out rather than written past the end.
        if (list.count < ITEM_COUNT - 1) list.items[list.count++] = row;
    }
    // The result is ignored: without the names file the rows keep their present full names, and
    // only the descriptions decide the return value.
    ReadLines(ITEM_NAMES_FILE, offsetof(CItem, m_szFullName), ITEM_NAME_LENGTH);
    return ReadLines(ITEM_DESCRIPTIONS_FILE, offsetof(CItem, m_szDescription), ITEM_DESCRIPTION_LENGTH) ? 1 : 0;
}

int32_t GiveItem(int32_t item, CActor* actor) {
    ConsolePrint(WorldConsole(), "GiveItem() hit...%d, forceindex %d", int(item), -1);
    const CItem* row = ItemAt(item);
    if (!row || !actor) return -1;
    for (int32_t slot = 0; slot < ACTOR_ITEM_SLOTS; ++slot) {
        ActorItemSlot& s = actor->m_Items[slot];
        if (s.item != -1) continue;
        s.item = item;
        // The fraction is cut off, so an amount of 7.9 gives 7.
        s.amount = int32_t(row->m_fAmount);
        s.state = ITEM_SLOT_GIVEN;
        ConsolePrint(WorldConsole(), "sucessfully gave item to slot %d", int(slot));
        return slot;
    }
    return -1;
}

int32_t GiveItemByOrder(int32_t senderGang, int32_t actorIndex, int32_t item) {
    CActor* actor = ActorAt(actorIndex);
    // A negative gang is refused outright, otherwise it could match an actor whose own gang is the
    // same negative number.
    if (!actor || !actor->m_bInUse || senderGang < 0 || actor->m_iGang != senderGang || !ItemAt(item)) return -1;
    return GiveItem(item, actor);
}

void UseItem(CActor* actor, void* server) {
    if (!actor || actor->m_iSelectedItem >= ACTOR_ITEM_SLOTS) return;
    ActorItemSlot& slot = actor->m_Items[actor->m_iSelectedItem];
    const CItem* item = ItemAt(slot.item);
    if (!item) return;
    const double now = WorldNow();
    // The wait is kept per actor, not per slot: switching items does not reset it, and the
    // interval that counts is that of the item now in hand. A blow that reaches nobody also starts
    // it.
    if (now - actor->m_fLastFireTime < double(item->m_iFireInterval)) return;
    actor->m_fLastFireTime = now;
    float* muzzle = actor->m_vMuzzle;
    // A muzzle at exactly the origin counts as not set, and a point 0.6 above the actor's position
    // takes its place.
    if (muzzle[0] == 0.0f && muzzle[1] == 0.0f && muzzle[2] == 0.0f) {
        muzzle[0] = actor->m_vPosition[0];
        muzzle[1] = actor->m_vPosition[1] + MUZZLE_RAISE;
        muzzle[2] = actor->m_vPosition[2];
        muzzle[3] = 1.0f;
    }
    if (slot.state == ITEM_SLOT_GIVEN) {
        // The first use of an item given: the server's log shows who used what.
        std::printf("Actor %d used item %d (%s)\n", int(actor->m_iIndex), int(slot.item), item->m_szName);
        slot.state = ITEM_SLOT_USED;
    }
    const float* aim = actor->m_vAimDir;
    // Tested before the kind, so items 22 and 25 keep their own projectile and speed whatever
    // their row says.
    if (slot.item == ITEM_ROCKET || slot.item == ITEM_GRENADE) {
        const bool rocket = slot.item == ITEM_ROCKET;
        AddProjectile(&g_world, muzzle[0], muzzle[1], muzzle[2], aim[0], aim[1], aim[2], rocket ? 1.7f : 1.0f,
                      rocket ? 1 : 2, -1, -1);
    } else if (item->m_iKind == ITEM_KIND_FIRE_FAR || item->m_iKind == ITEM_KIND_FIRE_NEAR) {
        // The shot starts ahead of the muzzle along the aim: with the muzzle at x 10 and an aim of
        // (1, 0, 0), the far kind starts at 12.8 and the near one at 11.8.
        const float offset = item->m_iKind == ITEM_KIND_FIRE_FAR ? 2.8f : 1.8f;
        AddProjectile(&g_world, muzzle[0] + aim[0] * offset, muzzle[1] + aim[1] * offset, muzzle[2] + aim[2] * offset,
                      aim[0], aim[1], aim[2], 5.0f, 0, -1, -1);
    } else {
        // Strikes the first actor of another gang within reach in pool order, not the nearest one.
        // Height is ignored, and a distance of exactly 2 is already too far.
        for (CActor& other : g_world.m_actors) {
            if (&other == actor || !other.m_bInUse || other.m_iGang == actor->m_iGang) continue;
            const float dx = other.m_vPosition[0] - actor->m_vPosition[0];
            const float dz = other.m_vPosition[2] - actor->m_vPosition[2];
            if (std::sqrt(dx * dx + dz * dz) >= ITEM_STRIKE_REACH) continue;
            // The damage is a random whole number from 25 to 49.
            DamageActor(server, &other, std::rand() % 25 + 25, actor, other.m_vPosition[0], other.m_vPosition[1],
                        other.m_vPosition[2]);
            break;
        }
    }
    // Comes last because the branches above still read slot.item, which EmptySlot sets to -1.
    if (slot.item == ITEM_USED_UP_A || slot.item == ITEM_USED_UP_B) {
        EmptySlot(&slot);
        actor->m_iSelectedItem = 0;
    }
}
