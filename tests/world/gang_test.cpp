// Gangs: hiring prices and the hireable list's order, respect within its bounds,
// the income every 10 s, leaving the game, the definition lines and spawning a
// gangster near the headquarters.
#include <gtest/gtest.h>

#include <cstring>

#include "city/tile_types.h"
#include "game/game_engine.h"
#include "models/animated_actor.h"
#include "support/test_characters.h"
#include "world/actor_damage.h"
#include "world/gang.h"
#include "world/gang_definitions.h"
#include "world_fixture.h"

namespace {

// Each call draws a random part, so the bounds are checked over 200 draws. They fit 35 per skill
// point plus a random part below 5 per point: 50 gives 1750 up to 1999.
TEST(GangHiring, PricesFollowTheAverageSkillAndNeverDivideByZero) {
    for (int i = 0; i < 200; ++i) {
        int32_t price = HirePrice(50.0f);
        EXPECT_GE(price, 1750);
        EXPECT_LE(price, 1999);
    }
    // Skills summing below 5 average 0: no random part to take.
    EXPECT_EQ(HirePrice(0.0f), 0);
    // These two checks make separate draws, so each bound is tested on its own price: 35 plus 0 to
    // 4 for an average of 1.
    EXPECT_GE(HirePrice(1.0f), 35);
    EXPECT_LE(HirePrice(1.0f), 39);
}

TEST(GangHiring, GeneratedRowsAreSortedAndASecondSortChangesNothing) {
    GenerateHireableGangsters(1);
    // The first generation after start-up always sorts, by average, ascending.
    EXPECT_EQ(HireableGangsters.sortColumn, 0);
    for (int i = 1; i < HIREABLE_GANGSTER_COUNT; ++i) {
        // Only the whole parts are compared, so neighbours that differ by a fraction may stand in
        // either order.
        EXPECT_LE(int(HireableGangsters.rows[i - 1].average), int(HireableGangsters.rows[i].average));
    }
    for (const GangMember& row : HireableGangsters.rows) {
        // A wage is 7.2 per point of average, cut to a whole number, plus at most 14. An average
        // of 50 allows 360 to 374.
        EXPECT_GE(row.wage, int32_t(row.average * 7.2f));
        EXPECT_LT(row.wage, int32_t(14 + row.average * 7.2f) + 1);
    }
    SortHireableGangsters(2, 1);  // price, descending
    for (int i = 1; i < HIREABLE_GANGSTER_COUNT; ++i) {
        EXPECT_GE(HireableGangsters.rows[i - 1].price, HireableGangsters.rows[i].price);
    }
    // The whole list is compared byte for byte, sort settings included. A repeated sort that
    // flipped the direction or swapped unlike rows of equal price would fail here.
    HireableList before = HireableGangsters;
    SortHireableGangsters(2, 1);
    EXPECT_EQ(std::memcmp(&before, &HireableGangsters, sizeof(before)), 0);
}

// The bounds apply to the sum, not to the starting value: 29950 + 100 = 30050 becomes 30000, and
// -150 + 100 = -50 becomes 0.
TEST(GangRespect, StaysWithinZeroAndThirtyThousand) {
    struct Case {
        int32_t start, add, expected;
    } cases[] = {{29950, 100, 30000}, {29000, 2000, 30000}, {-150, 100, 0}, {100, 100, 200}, {30000, -40000, 0}};
    CGang gang;
    for (const Case& c : cases) {
        gang.respect = c.start;
        AddGangRespect(&gang, c.add);
        EXPECT_EQ(gang.respect, c.expected) << c.start << " + " << c.add;
    }
}

class GangIncome : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Puts the clock 20 s on, so a lastIncomeTime of 0 counts as more than 10 s ago and the
        // first tick can pay at once.
        Advance(20000.0);
        PLAYER_GANG = 0;
        gang = &g_world.m_gangs[0];
        gang->hqX = 200.0f;
        gang->hqY = 210.0f;
        gang->money = 1000;
        // A view plane that has every point in front of the camera.
        float* plane = g_engine.m_viewPlanes[0];
        // With a zero normal and a distance of 1, the plane equation gives 1 whatever the point
        // is.
        plane[0] = plane[1] = plane[2] = 0.0f;
        plane[3] = 1.0f;
    }
    CGang* gang = nullptr;
};

// The amounts fit 250 plus 100 for each full 400 of respect: 399 gives 250, 400 gives 350, and
// 30000 gives 250 + 75 * 100 = 7750.
TEST_F(GangIncome, PaysByRespectOncePerTenSecondsWithAHeadquarters) {
    struct Case {
        int32_t respect, income;
    } cases[] = {{399, 250}, {400, 350}, {30000, 7750}};
    for (const Case& c : cases) {
        gang->respect = c.respect;
        gang->money = 0;
        // Without this reset the payment time of the previous case would carry over and hold back
        // the first tick.
        gang->lastIncomeTime = 0;
        GangIncomeTick(gang);
        EXPECT_EQ(gang->money, c.income) << c.respect;
        // Not again within 10 s of game time, once more after them.
        for (int frame = 0; frame < 299; ++frame) {
            // 299 frames of 33.333 ms make 9966.6 ms, just short of the interval. The 300th
            // reaches only 9999.9 ms, so two more frames are needed before the second payment.
            Advance(33.333);
            GangIncomeTick(gang);
        }
        EXPECT_EQ(gang->money, c.income) << c.respect;
        for (int frame = 0; frame < 2; ++frame) {
            Advance(33.333);
            GangIncomeTick(gang);
        }
        EXPECT_EQ(gang->money, 2 * c.income) << c.respect;
    }
    // Slot 0 is expected to keep the text of the first payment even after the larger ones that
    // followed.
    EXPECT_EQ(std::string(g_engine.m_gui.m_notifications.notifications[0].text), "Collected $250");
    EXPECT_GE(g_engine.m_gui.m_notifications.gameMessageCount, 1);
    EXPECT_TRUE(ConsoleHas("Collected $250"));
}

TEST_F(GangIncome, NoHeadquartersOrAMenuHoldingTheWorldPaysNothing) {
    gang->respect = 100;
    g_engine.m_gui.m_menuActive = 1;
    GangIncomeTick(gang);
    EXPECT_EQ(gang->money, 1000);
    g_engine.m_gui.m_menuActive = 0;
    // hqX is still 200, so a single zero coordinate is enough to count as having no headquarters.
    gang->hqY = 0.0f;
    GangIncomeTick(gang);
    EXPECT_EQ(gang->money, 1000);
    // The score is kept up although nothing is paid: 1% of the money plus the respect, 10 + 100 =
    // 110.
    EXPECT_EQ(gang->score, int32_t(1000 * 0.01 + 100));
}

TEST_F(GangIncome, LeavingTheGameClearsTheGangAndKillsItsGangsters) {
    CActor& actor = g_world.m_actors[2];
    actor.m_bInUse = 1;
    actor.m_iGang = 0;
    // The gangster sits in slot 4 with the earlier slots left unset, so leaving must look past
    // gaps in the member list.
    gang->members[4].used = 1;
    gang->members[4].actor = &actor;
    gang->respect = 500;
    LeaveGame(gang);
    EXPECT_EQ(gang->eliminated, 1);
    EXPECT_EQ(gang->hqX, 0.0f);
    EXPECT_EQ(gang->money, 0);
    EXPECT_EQ(actor.m_iState, ACTOR_STATE_DEAD);
    EXPECT_EQ(actor.m_iActivity, DEATH_REASON_KILLED);

    // This gang is a local and not one of g_world.m_gangs, so it has no index and the call must
    // report -1.
    CGang stranger;
    LeaveGame(&stranger);
    EXPECT_TRUE(ConsoleHas("ERROR: -1 Gang Index in LeaveGame()!"));
}

TEST(GangDefinitions, GoodLinesFillADefinitionAndBadLinesAreRefusedWhole) {
    g_engine.m_logging = 1;  // console lines are kept once start-up has begun
    CConsole console;
    // A good line holds an index, a name and exactly eleven values, which may be negative.
    EXPECT_EQ(DefineGang(&console, "define_gang 2 Vipers 1 2 3 4 5 6 7 8 9 10 -11"), 1);
    EXPECT_STREQ(GangDefinitionRows[2].name, "Vipers");
    EXPECT_EQ(GangDefinitionRows[2].values[10], -11);
    const char* bad[] = {
        "define_gang 3 Cobras 1 2 3 4 5 6 7 8 9 10 11",  // index outside 0..2
        "define_gang -1 Cobras 1 2 3 4 5 6 7 8 9 10 11",
        "define_gang 1 Cobras 1 2 3 4 5 6 7 8 9 10",              // a value missing
        "define_gang 1 Cobras 1 2 3 4 5 6 7 8 9 10 11 12",        // one left over
        "define_gang 1 Cobras 1 2 3 4 x 6 7 8 9 10 11",           // not a number
        "define_gang 1 Cobras 1 2 3 4 5 6 7 8 9 10 99999999999",  // beyond 32 bits
        "define_gang 1 ThisGangNameIsFarTooLongToBeStored 1 2 3 4 5 6 7 8 9 10 11",
        "define_gang",
    };
    for (const char* line : bad) {
        EXPECT_EQ(DefineGang(&console, line), 0) << line;
        // Row 1 must stay untouched even when the fault comes late in the line, as with the x
        // after a good name and four good values. This relies on nothing else having defined gang
        // 1 before.
        EXPECT_EQ(GangDefinitionRows[1].name[0], '\0') << line;
        // Only the first 21 characters are compared, so the rest of the message may vary.
        EXPECT_EQ(std::strncmp(console.m_lines[0], "Refused 'define_gang'", 21), 0) << line;
    }
    EXPECT_STREQ(GangDefinitionRows[2].name, "Vipers");
}

// A city with one human node per cell in a square around the headquarters.
class GangSpawn : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        CitySize = 64;
        TileTypes[1].category = 2;
        // Room for exactly one node in each of the 20 by 20 cells filled below.
        g_city.humanNodes.items = new HumanNode[400];
        g_city.humanNodes.count = 0;
        for (int x = 20; x < 40; ++x) {
            for (int y = 20; y < 40; ++y) {
                MapTile* tile = GetTile(&g_city, x, y);
                tile->type = 1;
                // Nodes are numbered from 0 with y running fastest: cell (20, 20) gets 0, (20, 21)
                // gets 1, and (30, 30) gets 10 * 20 + 10 = 210.
                int32_t node = g_city.humanNodes.count++;
                // The tile's y runs along the world's z axis; the middle coordinate is the height.
                g_city.humanNodes.items[node] = HumanNode{{TileCentre(x), 0.0f, TileCentre(y)}, 0.0f};
                tile->humanNodeCount = 1;
                tile->humanNodes[0] = node;
            }
        }
        gang = &g_world.m_gangs[1];
        gang->gangType = 2;
        // Headquarters coordinates are in tiles, not world units, so this is the middle of the
        // node square.
        gang->hqX = 30.0f;
        gang->hqY = 30.0f;
        templ.gang = 1;
    }
    // g_city outlives the fixture, so the array is freed and its pointer and count cleared; a
    // later test would otherwise find a dangling pointer.
    void TearDown() override {
        testing_support::ClearTestCharacterModels();
        delete[] g_city.humanNodes.items;
        g_city.humanNodes.items = nullptr;
        g_city.humanNodes.count = 0;
        WorldFixture::TearDown();
    }
    CGang* gang = nullptr;
    GangMember templ{};
};

TEST_F(GangSpawn, AGangsterSpawnsWithinReachOfTheHeadquarters) {
    ASSERT_EQ(testing_support::LoadTestCharacterModels(), 0);
    for (int i = 0; i < 2; ++i) {
        // A last argument of 0 means that a node is searched for. Node 0 itself lies in cell (20,
        // 20), outside the range checked below.
        ASSERT_EQ(AddGangMember(gang, &templ, 0), 0);
        const CAnimatedActor& character = AnimatedActors[i];
        EXPECT_EQ(character.m_active, 1);
        EXPECT_EQ(character.m_gang, 1);
        int tileX = WorldToTile(character.m_position[0]), tileY = WorldToTile(character.m_position[2]);
        // The allowed tiles run from 5 below the headquarters at 30 to 4 above it, on both axes.
        EXPECT_GE(tileX, 25);
        EXPECT_LE(tileX, 34);
        EXPECT_GE(tileY, 25);
        EXPECT_LE(tileY, 34);
        const int32_t model = character.m_modelIndex;
        EXPECT_TRUE(model == 9 || model == 14 || model == 30) << model;
    }
    // Both character slots are taken now: the search gives up with its line.
    EXPECT_EQ(AddGangMember(gang, &templ, 0), -1);
    EXPECT_TRUE(ConsoleHas("ERROR! Failed to spawn character (AT MAX PER WORLD 2)!"));
    EXPECT_TRUE(ConsoleHas("AddGangMember() ERROR: Unable to find spawn node!"));
}

TEST_F(GangSpawn, SpawnedGangstersPlayTheirAnimationEachWorldStep) {
    ASSERT_EQ(testing_support::LoadTestCharacterModels(), 0);
    ASSERT_EQ(AddGangMember(gang, &templ, 0), 0);
    ASSERT_EQ(AddGangMember(gang, &templ, 0), 0);
    gfx::Matrix before[2];
    // The first update sets the starting time and pose that the second one is measured against.
    UpdateAnimatedActors(10.0);
    for (int i = 0; i < 2; ++i) {
        const CAnimatedActor& character = AnimatedActors[i];
        ASSERT_NE(character.m_instance, nullptr);
        EXPECT_EQ(character.m_currentSet, character.m_animIndex[ANIM_IDLE]);
        before[i] = character.m_headMatrix;
    }
    UpdateAnimatedActors(10.2);
    for (int i = 0; i < 2; ++i) {
        const CAnimatedActor& character = AnimatedActors[i];
        EXPECT_STREQ(character.m_animationName, "Idle_Generic");
        // The tolerance is needed because 10.2 - 10.0 is not exactly 0.2 in floating point.
        EXPECT_NEAR(character.m_currentTime - character.m_previousTime, 0.2, 1e-9);
        // The head sways with the idle set and the instance stands where the gangster stands.
        EXPECT_NE(std::memcmp(&before[i], &character.m_headMatrix, sizeof(gfx::Matrix)), 0);
        // Row 3 of the world matrix holds the translation; only x and z are compared, not the
        // height.
        EXPECT_FLOAT_EQ(character.m_instance->m_world.m[3][0], character.m_position[0]);
        EXPECT_FLOAT_EQ(character.m_instance->m_world.m[3][2], character.m_position[2]);
    }
}

TEST_F(GangSpawn, ACharacterModelWithoutAnimationsFailsTheSpawn) {
    // No models are loaded here. The failed setup has its own result, -2, apart from the -1 for a
    // missing node, and must leave the slot inactive.
    EXPECT_EQ(AddGangMember(gang, &templ, 0), -2);
    EXPECT_TRUE(ConsoleHas("Error!  NULL pAC in CAnimatedActor::Setup()"));
    EXPECT_TRUE(ConsoleHas("ERROR! Failed to spawn character slot:0!"));
    EXPECT_EQ(AnimatedActors[0].m_active, 0);
}

TEST_F(GangSpawn, TheSecondGangsterNeedsAHeadquartersAndTheListHasAnEnd) {
    gang->hqX = gang->hqY = 0.0f;
    gang->memberCount = 1;
    EXPECT_EQ(AddGangMember(gang, &templ, 0), -1);
    EXPECT_TRUE(ConsoleHas("Need a HQ before you can spawn more than 1 gangster!"));
    // The headquarters is still missing, so the full list has to be noticed before that check
    // turns the call down. The count alone decides; no member records are filled.
    gang->memberCount = GANG_MEMBER_COUNT;
    EXPECT_EQ(AddGangMember(gang, &templ, 0), -1);
    EXPECT_TRUE(ConsoleHas("AddGangMember() ERROR: List of gangsters is full"));
}

TEST_F(GangSpawn, AnOccupiedNodeIsNotTaken) {
    ASSERT_EQ(testing_support::LoadTestCharacterModels(), 0);
    // This is node 210, so it is passed on as a chosen node and not taken as a request to search.
    const int32_t node = GetTile(&g_city, 30, 30)->humanNodes[0];
    CActor& actor = g_world.m_actors[0];
    actor.m_bInUse = 1;
    std::memcpy(actor.m_vPosition, g_city.humanNodes.items[node].position, sizeof(actor.m_vPosition));
    EXPECT_EQ(AddGangMember(gang, &templ, node), -1);
    // The actor keeps its position; clearing the in-use flag alone frees the node.
    actor.m_bInUse = 0;
    EXPECT_EQ(AddGangMember(gang, &templ, node), 0);
}

}  // namespace

namespace {

TEST_F(GangIncome, TheCameraGoesToTheHeadquartersOrTheFirstGangster) {
    CitySize = 64;
    gang->hqX = 30.0f;
    gang->hqY = 40.0f;
    g_engine.m_gui.m_cameraHeight = -20.0f;
    FocusCameraOnGang(gang);
    EXPECT_EQ(g_engine.m_gui.m_cameraHeight, -80.0f);  // the strategy camera's height goes back up
    EXPECT_EQ(g_engine.m_camPos[0], -TileCentre(30));
    // The camera position is the negated world position, with 30 added on z.
    EXPECT_EQ(g_engine.m_camPos[2], -TileCentre(40) + 30.0f);
    EXPECT_FLOAT_EQ(g_engine.m_camAngles[1], 1.5707964f);
    // With hqX at 0 the headquarters no longer counts, and the view falls back to the first
    // member's actor.
    gang->hqX = 0.0f;
    CActor& actor = g_world.m_actors[1];
    SetActorPosition(&actor, 12.0f, 0.0f, -20.0f);
    gang->members[0].actor = &actor;
    FocusCameraOnGang(gang);
    EXPECT_EQ(g_engine.m_camPos[0], -12.0f);
    // The actor stands at z -20, which gives 20 + 30 = 50.
    EXPECT_EQ(g_engine.m_camPos[2], 50.0f);
    gang->members[0].actor = nullptr;
    g_engine.m_camPos[0] = 5.0f;
    g_engine.m_gui.m_cameraHeight = -20.0f;
    FocusCameraOnGang(gang);  // nowhere to go: the camera stays
    EXPECT_EQ(g_engine.m_camPos[0], 5.0f);
    EXPECT_EQ(g_engine.m_gui.m_cameraHeight, -20.0f);
}

}  // namespace
