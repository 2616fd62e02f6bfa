// The street dialogue's radial menu, offline on the headless window: its
// entries by who is addressed and how near, its levels, the number keys held
// over time, the right press that opens it while a gangster is steered, and
// the person's answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/math.h"
#include "platform/input/key_codes.h"
#include "ui/gui_input_fixture.h"
#include "ui/hud.h"
#include "ui/radial_menu.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/street_dialogue.h"
#include "world/world_links.h"

namespace {

double g_clock = 0.0;
// Stands in for the world's clock, in milliseconds. Time moves only when a test changes g_clock.
double Clock() { return g_clock; }

// Fixture with the steered gangster at z 10 and the eye at the origin looking along +z. People are
// placed on the same line, so a person's distance from him is their z minus 10. The actors, keys,
// clock hook and HUD matrices are globals, and the tests work on them directly.
class RadialMenuTest : public GuiInputFixture {
protected:
    void SetUp() override {
        GuiInputFixture::SetUp();
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        savedNow = g_worldHost.now;
        g_worldHost.now = Clock;
        g_clock = 50000.0;
        HudView = gfx::MatrixIdentity();
        HudProjection = gfx::MatrixPerspectiveFovLH(1.5707964f, 800.0f / 600.0f, 1.0f, 1000.0f);
        HudViewport = {0, 0, 800, 600, 0.0f, 1.0f};
        ControlledActor = &Place(kSteered, PLAYER_GANG, 0.0f, 0.0f, 10.0f);
        // The last action time lies far before the clock's 50000, so the first key press of a test
        // is not held back by the wait between actions.
        g_radialMenu = RadialMenu{-1, -1, 0, RADIAL_LEVEL_MAIN, RADIAL_LEVEL_MAIN, 0, 0, -1.0e9, {}, {}};
    }
    void TearDown() override {
        std::memset(g_directInput.m_keys, 0, sizeof(g_directInput.m_keys));
        // The pointer leads into the actor pool, so it is dropped before the rows are reset.
        ControlledActor = nullptr;
        g_worldHost.now = savedNow;
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        GuiInputFixture::TearDown();
    }
    // Fills in only the fields below, so a row placed again keeps its other state, such as its
    // speech and partner. Visibility is left to the caller. All actors share one height, so it
    // adds nothing to their distance.
    CActor& Place(int32_t row, int32_t gang, uint8_t kind, float x, float z) {
        CActor& actor = g_world.m_actors[row];
        actor.m_bInUse = 1;
        actor.m_iGang = gang;
        actor.m_iKind = kind;
        actor.m_iHealth = 100;
        actor.m_iIndex = row;
        actor.m_vPosition[0] = x;
        actor.m_vPosition[1] = -1.2f;
        actor.m_vPosition[2] = z;
        return actor;
    }
    // The entries as "text" with "+" (enabled) or "-" after each, joined by "|".
    static std::string Entries() {
        std::string s;
        for (int32_t i = 0; i < g_radialMenu.m_iCount; ++i) {
            if (i) s += "|";
            s += g_radialMenu.m_Entries[i].text;
            s += g_radialMenu.m_Entries[i].enabled ? "+" : "-";
        }
        return s;
    }
    const int32_t kSteered = PLAYER_GANG * ACTORS_PER_GANG;
    // One row serves for everyone addressed. Its gang comes from Place, not from the row number.
    static constexpr int32_t kPerson = 340;
    double (*savedNow)() = nullptr;
};

TEST_F(RadialMenuTest, TheMainEntriesFollowWhoIsAddressedAndHowNear) {
    struct Case {
        uint8_t kind;
        int32_t gang;
        float distance;
        const char* entries;
    };
    const int32_t own = PLAYER_GANG, other = (PLAYER_GANG + 1) % WORLD_GANG_COUNT;
    // The distances lie on both sides of the limits. Between 7 and 12 units "Converse" goes off
    // and "Get Attention" comes on, "Follow Me" ends between 20 and 30, and "Mug" and "Give Item"
    // work at 3 but not at 7. Kind 2 gets "Follow Me" only in the player's own gang.
    const Case cases[] = {
        {10, -1, 7.0f, "Get Attention-|Converse+|Sell Drugs+|Intimidate+|Collect $+|Mug-|Give Item-"},
        {12, -1, 3.0f, "Get Attention-|Converse+|Sell Drugs+|Intimidate+|Collect $+|Mug+|Give Item+"},
        {9, -1, 12.0f, "Get Attention+|Converse-|Pay Off-|Give Item-"},
        {2, own, 20.0f, "Get Attention+|Converse-|Follow Me+|Give Item-"},
        {2, own, 30.0f, "Get Attention+|Converse-|Follow Me-|Give Item-"},
        {2, other, 4.0f, "Get Attention-|Converse+|Give Item+"},
    };
    for (const Case& c : cases) {
        CActor& person = Place(kPerson, c.gang, c.kind, 0.0f, 10.0f + c.distance);
        person.m_bVisible = 1;
        OpenRadialMenu(RADIAL_LEVEL_MAIN, kPerson);
        // Opening sets the level and the person; the entries are filled in by the build, which can
        // also close the menu again.
        BuildRadialMenu();
        EXPECT_EQ(Entries(), c.entries) << "kind " << int(c.kind) << " at " << c.distance;
        EXPECT_EQ(g_radialMenu.m_bOpen, 1);
    }
    // Far and out of sight closes it; the steered gangster himself or a row
    // outside the pool has no entries.
    Place(kPerson, -1, 10, 0.0f, 30.0f).m_bVisible = 0;
    // At 20 units a visible person keeps the menu open, as the cases above show, so it is the lost
    // sight that closes it here.
    OpenRadialMenu(RADIAL_LEVEL_MAIN, kPerson);
    BuildRadialMenu();
    EXPECT_EQ(g_radialMenu.m_iCount, 0);
    EXPECT_EQ(g_radialMenu.m_bOpen, 0);
    EXPECT_FALSE(OpenRadialMenuOnActor(kSteered));
    EXPECT_FALSE(OpenRadialMenuOnActor(WORLD_ACTOR_COUNT));
    // This call takes the bad row without a check of its own being tested, so the build must check
    // the target before it reads the actor. WORLD_ACTOR_COUNT is one past the last row.
    OpenRadialMenu(RADIAL_LEVEL_MAIN, WORLD_ACTOR_COUNT);
    BuildRadialMenu();
    EXPECT_EQ(g_radialMenu.m_iCount, 0);
}

TEST_F(RadialMenuTest, GiveItemOpensItsLevelAndTheItemChoicesAndBackClose) {
    Place(kPerson, -1, 10, 0.0f, 12.0f).m_bVisible = 1;
    OpenRadialMenu(RADIAL_LEVEL_MAIN, kPerson);
    BuildRadialMenu();
    // The action only switches the level and leaves the menu open. The new entries appear with the
    // next build.
    RadialMenuAction(RADIAL_GIVE_ITEM);
    EXPECT_EQ(g_radialMenu.m_bOpen, 1);
    EXPECT_EQ(g_radialMenu.m_iLevel, RADIAL_LEVEL_GIVE_ITEM);
    BuildRadialMenu();
    EXPECT_EQ(Entries(), "Item 0+|Item 1+|Item 2+|Item 3+|Item 4+|Back+");
    EXPECT_STREQ(g_radialMenu.m_szTitle, "Give Item");
    // The third item has no action behind it: logged, and the menu closes.
    ::testing::internal::CaptureStdout();
    RadialMenuAction(g_radialMenu.m_Entries[2].action);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CGUI::[Invalid Radial Menu Action!]"), std::string::npos) << out;
    EXPECT_EQ(g_radialMenu.m_bOpen, 0);
    EXPECT_EQ(g_radialMenu.m_iCount, 0);
    // Back returns to the level before and closes.
    g_radialMenu.m_iPrevLevel = RADIAL_LEVEL_MAIN;
    OpenRadialMenu(RADIAL_LEVEL_CONVERSE, kPerson);
    BuildRadialMenu();
    EXPECT_EQ(Entries(), "Back+");
    RadialMenuAction(RADIAL_BACK);
    EXPECT_EQ(g_radialMenu.m_iLevel, RADIAL_LEVEL_MAIN);
    EXPECT_EQ(g_radialMenu.m_bOpen, 0);
}

// With frames 33.3 ms apart, a wait of 300 ms lets the key act on every ninth or tenth frame.
// Frames 0, 9, 18 and 27 or frames 0, 10, 20 and 30 both give four actions in the 31 frames, so
// rounding at exactly 300 ms can't change the count.
TEST_F(RadialMenuTest, AHeldKeySaysTheLineAtMostOnceEvery300Ms) {
    CActor& person = Place(kPerson, -1, 10, 0.0f, 15.0f);
    person.m_bVisible = 1;
    OpenRadialMenu(RADIAL_LEVEL_MAIN, kPerson);
    g_directInput.m_keys[input::KEY_3] = input::kPressed;  // "Sell Drugs"
    int32_t actions = 0;
    double last = g_radialMenu.m_fLastAction;
    for (int frame = 0; frame <= 30; ++frame) {  // one second of 33 ms frames
        BuildRadialMenu();
        RadialMenuInput();
        // An action is seen by its new time stamp. The clock moves on after each frame, so two
        // actions can't share one.
        if (g_radialMenu.m_fLastAction != last) ++actions;
        last = g_radialMenu.m_fLastAction;
        g_clock += 1000.0 / 30.0;
    }
    EXPECT_EQ(actions, 4);
    // Key 3 picks the third entry, which has index 2.
    EXPECT_EQ(g_radialMenu.m_iHover, 2);
    EXPECT_STREQ(ControlledActor->m_szSpeech, "You lookin' for \nsome stuff?");
    // The offer is spoken by the steered gangster, while the person is tied to him as partner and
    // remembers the chosen action as the deal state.
    EXPECT_EQ(person.m_pPartner, ControlledActor);
    EXPECT_EQ(person.m_iState, ACTOR_STATE_TALKING);
    EXPECT_EQ(person.m_iDealState, RADIAL_SELL_DRUGS);
    // A disabled entry ("Mug" at 5 units or more) does nothing.
    std::memset(g_directInput.m_keys, 0, sizeof(g_directInput.m_keys));
    g_directInput.m_keys[input::KEY_6] = input::kPressed;
    // Moves well past the 300 ms wait, so that only the disabled entry can be the reason why
    // nothing happens.
    g_clock += 1000.0;
    OpenRadialMenu(RADIAL_LEVEL_MAIN, kPerson);
    BuildRadialMenu();
    RadialMenuInput();
    EXPECT_EQ(g_radialMenu.m_bOpen, 1);
}

TEST_F(RadialMenuTest, ARightPressOnAPersonWhileSteeringOpensTheMenuAndKeepsTheNumberKeys) {
    Place(kPerson, -1, 10, 0.0f, 15.0f).m_bVisible = 1;
    float sx = 0, sy = 0;
    // A point one unit above the person's position, projected to about (400, 304) on the 800 by
    // 600 view. The steered gangster stands nearer on the same line, yet the person must be the
    // one picked.
    const float body[3] = {0.0f, -0.2f, 15.0f};
    HudProject(body, &sx, &sy);
    g_windowsInterface.SetCursorScreenPosition(int32_t(sx), int32_t(sy));
    g_directInput.m_mouse.buttons[1] = 0x80;
    timer.now += 100.0;
    UpdateGUIInput(gui.get());
    // The press and the release need an update each, as the input code sees the buttons only when
    // it is called.
    g_directInput.m_mouse.buttons[1] = 0;
    UpdateGUIInput(gui.get());
    EXPECT_EQ(g_radialMenu.m_iTarget, kPerson);
    EXPECT_EQ(g_radialMenu.m_bOpen, 1);
    EXPECT_EQ(gui->m_orderMenuOpen, 0);
    EXPECT_TRUE(RadialMenuTakesKeys());
}

TEST_F(RadialMenuTest, TheAnswerTakesTheOfferHalfTheTimeOrEndsTheTalk) {
    struct Case {
        int32_t code;
        bool agreeing;
        const char* line;
    };
    const Case cases[] = {
        {RADIAL_SELL_DRUGS, true, "Yea, what do you got?"},
        {RADIAL_SELL_DRUGS, false, "Sorry, I'm \nnot interested."},
        {RADIAL_CONVERSE, true, "What can I do for you?"},
        {RADIAL_CONVERSE, false, "Leave me alone."},
    };
    for (const Case& c : cases) {
        // A seed whose first draw falls on the side the case needs.
        unsigned seed = 1;
        // The test repeats the reply's own rule and must change with it. A draw from 0 to 49
        // accepts drugs below 25 but accepts a talk above 24, so a draw of 10 buys and yet refuses
        // to converse.
        for (;; ++seed) {
            std::srand(seed);
            const int draw = std::rand() % 50;
            if ((c.code == RADIAL_SELL_DRUGS ? draw < 25 : draw > 24) == c.agreeing) break;
        }
        CActor& person = Place(kPerson, -1, 10, 0.0f, 12.0f);
        // An accepted sale leaves the menu open, so it is closed before each case.
        g_radialMenu.m_bOpen = 0;
        StartConversation(&person, c.code);
        // Seeded again after the conversation has started, so that the reply's first draw is the
        // one tested above, whatever was drawn in between.
        std::srand(seed);
        DealingReply(c.code, &person);
        EXPECT_STREQ(person.m_szSpeech, c.line);
        // A refusal clears the partner and so ends the talk; an acceptance keeps it.
        EXPECT_EQ(person.m_pPartner != nullptr, c.agreeing) << c.line;
        const bool sells = c.agreeing && c.code == RADIAL_SELL_DRUGS;
        EXPECT_EQ(g_radialMenu.m_bOpen, sells ? 1 : 0) << c.line;
        if (sells) {
            EXPECT_EQ(g_radialMenu.m_iLevel, RADIAL_LEVEL_SELL_DRUGS);
            BuildRadialMenu();
            EXPECT_EQ(g_radialMenu.m_iCount, 7);
        }
    }
}

}  // namespace
