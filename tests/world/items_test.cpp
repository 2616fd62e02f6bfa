// Items: the "define_item" line and its refusals, the item text files, giving an
// item (by hand and by a player's order) and using the item in hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "vehicle_fixture.h"
#include "world/actor.h"
#include "world/actor_damage.h"
#include "world/items.h"
#include "world/projectiles.h"

namespace {

// Each test starts from the same item table: every row reset except row 4, a Pistol with interval
// 400, amount 12 and range 5. A test that needs another item defines its own row.
class Items : public VehicleCity {
protected:
    void SetUp() override {
        VehicleCity::SetUp();
        // The table is global, so a row defined by an earlier test would otherwise survive, and
        // the refusal checks below rely on rows 9, 33 and 49 being undefined.
        for (CItem& item : g_items) item = CItem{};
        ClearProjectiles(&g_world);
        // A null console is accepted, and 1 is the result for an accepted line.
        ASSERT_EQ(DefineItem(nullptr, "define_item 4 Pistol 1 2 3 400 0 12 0 5 1 2 3 4 5 6"), 1);
        Advance(10000);  // well past every item's interval since the clock's start
    }
    void TearDown() override {
        // Projectiles live in the global world, so they are removed before the base fixture is
        // torn down.
        ClearProjectiles(&g_world);
        VehicleCity::TearDown();
    }
    static int ProjectilesInFlight() {
        int n = 0;
        for (const Projectile& p : g_world.m_projectiles) n += p.m_bInUse ? 1 : 0;
        return n;
    }
};

// After the name, the numbers go in order to value A, value B, kind, interval, category and
// amount. The range is the second number after the amount, and the trailing 1 to 6 are the
// parameters.
TEST_F(Items, ADefinitionLineFillsItsRowAndItsCopies) {
    const CItem* item = ItemAt(4);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->m_szName, "Pistol");
    EXPECT_EQ(item->m_iValueA, 1);
    EXPECT_EQ(item->m_iValueB, 2);
    EXPECT_EQ(item->m_iKind, 3);
    EXPECT_EQ(item->m_iFireInterval, 400);
    EXPECT_EQ(item->m_iCategory, 0);
    EXPECT_FLOAT_EQ(item->m_fAmount, 12.0f);
    EXPECT_FLOAT_EQ(item->m_fRange, 5.0f);
    EXPECT_FLOAT_EQ(item->m_fParams[0], 1.0f);
    EXPECT_FLOAT_EQ(item->m_fParam4Copy, 1.0f);
    // This copy starts at the fourth of the six trailing numbers, so its elements 0 and 2 hold 4
    // and 6.
    EXPECT_FLOAT_EQ(item->m_vParams7Copy[0], 4.0f);
    EXPECT_FLOAT_EQ(item->m_vParams7Copy[2], 6.0f);
    EXPECT_STREQ(item->m_szFullName, "Full Item Name");
}

TEST_F(Items, BadDefinitionLinesAreRefusedAndChangeNothing) {
    const std::string longName(64, 'n');
    const struct {
        std::string line;
        const char* why;
    } cases[] = {
        {"define_item 50 Bat 0 0 1 700 1 1", "row past the table"},
        {"define_item -3 Bat 0 0 1 700 1 1", "negative row"},
        {"define_item 9", "no name"},
        {"define_item 9 " + longName + " 0 0 1 700 1 1", "name of 64 characters"},
        {"define_item 9 Bat 0 0 1 700 7 1", "category past 4"},
        {"define_item 9 Bat 0 0 1 700 1 nan", "an amount that is not finite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DefineItem(&g_engine.m_console, c.line.c_str()), 0) << c.why;
        // Four of the six lines name row 9. One that fails on a late field, such as the amount,
        // must still leave no usable row behind.
        EXPECT_EQ(ItemAt(9), nullptr) << c.why;
        EXPECT_TRUE(ConsoleHas("Refused 'define_item'")) << c.why;
    }
    EXPECT_EQ(ItemAt(50), nullptr);
}

TEST_F(Items, GivingFillsTheFirstEmptySlotAndAFullInventoryTakesNothing) {
    CActor* a = Gangster(0, 1, 0, 0);
    a->m_Items[0] = {1, 1, 2};
    a->m_Items[1] = {2, 1, 2};
    // The result is the index of the slot filled: 0 and 1 are taken, so 2. The slot's amount of 12
    // comes from the item's definition.
    EXPECT_EQ(GiveItem(4, a), 2);
    EXPECT_EQ(a->m_Items[2].item, 4);
    EXPECT_EQ(a->m_Items[2].amount, 12);
    EXPECT_EQ(a->m_Items[2].state, ITEM_SLOT_GIVEN);
    for (ActorItemSlot& s : a->m_Items) s = {1, 1, 2};
    EXPECT_EQ(GiveItem(4, a), -1);
    for (const ActorItemSlot& s : a->m_Items) EXPECT_EQ(s.item, 1);
    // A second gangster is used because the first one's full inventory would give -1 by itself.
    EXPECT_EQ(GiveItem(33, Gangster(1, 1, 0, 0)), -1);  // no such row
}

// An order names the sender's gang, the gangster's index in the pool and the item row. The
// refusals come before the one valid order, whose result 0 is the slot it filled.
TEST_F(Items, AGiveOrderReachesOnlyTheSendersOwnGangstersWithARealItem) {
    CActor* own = Gangster(0, 2, 0, 0);
    CActor* other = Gangster(1, 3, 0, 0);
    EXPECT_EQ(GiveItemByOrder(3, 0, 4), -1);  // another gang's gangster
    EXPECT_EQ(own->m_Items[0].item, -1);
    EXPECT_EQ(GiveItemByOrder(2, 0, 49), -1);  // a row never defined
    EXPECT_EQ(GiveItemByOrder(2, 0, 5000), -1);
    EXPECT_EQ(GiveItemByOrder(2, 120, 4), -1);  // outside the pool
    EXPECT_EQ(GiveItemByOrder(2, -1, 4), -1);
    EXPECT_EQ(GiveItemByOrder(2, 0, 4), 0);
    EXPECT_EQ(own->m_Items[0].item, 4);
    EXPECT_EQ(other->m_Items[0].item, -1);
}

TEST_F(Items, AFiringItemLaunchesAProjectileAtItsIntervalAndSingleUseItemsAreUsedUp) {
    CActor* a = Gangster(0, 1, 10, 10);
    a->m_vAimDir[2] = 1.0f;
    GiveItem(4, a);
    UseItem(a, nullptr);
    EXPECT_EQ(ProjectilesInFlight(), 1);
    UseItem(a, nullptr);  // within 400 ms
    EXPECT_EQ(ProjectilesInFlight(), 1);
    // Just over the interval of 400, so the next use launches again.
    Advance(410);
    UseItem(a, nullptr);
    EXPECT_EQ(ProjectilesInFlight(), 2);

    ASSERT_EQ(DefineItem(nullptr, "define_item 21 Molotov 0 0 5 1000 2 1 0 3"), 1);
    CActor* b = Gangster(1, 1, 40, 40);
    // Puts the last use far enough back that the Molotov's interval of 1000 cannot hold this one
    // up.
    b->m_fLastFireTime = -1000.0;
    b->m_Items[0] = {21, 1, 2};
    b->m_iSelectedItem = 0;
    UseItem(b, nullptr);
    // Item -1 marks an empty slot. The selection stays on slot 0 although nothing is left in it.
    EXPECT_EQ(b->m_Items[0].item, -1);
    EXPECT_EQ(b->m_iSelectedItem, 0);
}

TEST_F(Items, AClosePlayStrikesOnlyTheFirstEnemyInReach) {
    ASSERT_EQ(DefineItem(nullptr, "define_item 1 Bat 0 0 1 700 1 1 0 2"), 1);
    CActor* user = Gangster(0, 1, 0, 0);
    CActor* friendly = Gangster(1, 1, 0.5f, 0);
    CActor* first = Gangster(2, 2, 1.0f, 0);
    // Both enemies stand 1.0 from the user, inside the range of 2, so distance does not choose
    // between them: index 2 is struck and index 3 is not. The friendly is nearer, at 0.5, but
    // belongs to the user's gang.
    CActor* second = Gangster(3, 2, 0, 1.0f);
    user->m_Items[0] = {1, 1, 2};
    UseItem(user, nullptr);
    EXPECT_EQ(friendly->m_iHealth, 100);
    EXPECT_LT(first->m_iHealth, 100);
    EXPECT_EQ(second->m_iHealth, 100);
}

TEST_F(Items, TheTextFilesFillTheRowsAndStopAfterTheLast) {
    TempDir dir("items");
    ASSERT_TRUE(dir.Made());
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The item files are found relative to the working directory, so the test moves into its own.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    ASSERT_EQ(system("mkdir -p data/text"), 0);
    {
        std::ofstream names("data/text/itemnames.txt");
        // Sixty names for 50 rows, so ten must be ignored. Name 3 is 106 characters long, and the
        // carriage returns must not end up in the names.
        for (int i = 0; i < 60; ++i) names << "Name " << i << (i == 3 ? std::string(100, 'x') : "") << "\r\n";
    }
    const int withoutDescriptions = LoadItemTexts();
    {
        std::ofstream descriptions("data/text/itemdesc.txt");
        descriptions << "first\nsecond\n";
    }
    const int withDescriptions = LoadItemTexts();
    // The working directory belongs to the whole process, so it is restored before the results are
    // checked.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(withoutDescriptions, 0);
    EXPECT_EQ(withDescriptions, 1);
    EXPECT_STREQ(g_items[0].m_szFullName, "Name 0");
    EXPECT_STREQ(g_items[49].m_szFullName, "Name 49");
    EXPECT_EQ(std::strlen(g_items[3].m_szFullName), size_t(ITEM_NAME_LENGTH - 1));  // cut to the field
    EXPECT_STREQ(g_items[4].m_szFullName, "Name 4");  // the rest of a long line is not a row
    EXPECT_STREQ(g_items[1].m_szDescription, "second");
    // Only row 4 is defined, with category 0, so the list holds it alone although all 50 rows now
    // have full names.
    EXPECT_EQ(g_itemCategories[0].count, 1);
    EXPECT_EQ(g_itemCategories[0].items[0], 4);
}

}  // namespace
