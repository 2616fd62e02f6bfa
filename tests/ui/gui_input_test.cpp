// The pointer and keys on the windows' controls: buttons, check boxes, text edits,
// drop-downs and sliders; the caret and typed-text limits; the control walk
// stopping once a command has replaced the window under the pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/timer.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "platform/input/key_codes.h"
#include "ui/gui.h"
#include "ui/gui_input.h"
#include "ui/gui_input_fixture.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/world_utility.h"

namespace {

using GuiInput = GuiInputFixture;

}  // namespace

// Press and release are two separate frames, so the state between them can be read: 1 while the
// button is held, with no new window yet, and back to 0 once the release has run the command.
TEST_F(GuiInput, ButtonRunsItsCommandOnRelease) {
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_MAIN_MENU, 0);
    const int32_t menu = TopWindow(gui.get());
    CGUIControl& options = Control(menu, "Options");
    Frame(X(menu, options) + 10, Y(menu, options) + 10, true);
    EXPECT_EQ(options.state, 1);
    EXPECT_EQ(FindOpenWindow(gui.get(), "Options"), -1);
    Frame(X(menu, options) + 10, Y(menu, options) + 10, false);
    EXPECT_EQ(options.state, 0);
    EXPECT_GE(FindOpenWindow(gui.get(), "Options"), 0);
    // A disabled button is never pressed.
    CGUIControl& credits = Control(menu, "Credits");
    // "Options" now lies in front of the menu. Raising the menu again makes the click reach it, so
    // a missing "Credits" window comes from the disabled button and not from a window covering it.
    BringWindowToFront(gui.get(), menu);
    Click(X(menu, credits) + 10, Y(menu, credits) + 10);
    EXPECT_EQ(FindOpenWindow(gui.get(), "Credits"), -1);
}

TEST_F(GuiInput, CheckBoxTextEditDropDownAndSlider) {
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_VIDEO_SETTINGS, -1, -1);
    // The leading space belongs to the control's text. Control() dereferences what FindControl
    // returns, which is null for a text the window does not have, so these strings must follow the
    // window's own labels.
    CGUIControl& fps = Control(slot, " Display FPS Counter");
    const int32_t before = fps.state;
    Frame(X(slot, fps) + 5, Y(slot, fps) + 5, true);
    // A check box keeps its old value while held: 0 goes to 2 and then 1, and 1 goes to 3 and then
    // 0. Reading the value first lets the test run with the setting on or off.
    EXPECT_EQ(fps.state, before == 0 ? 2 : 3);
    Frame(X(slot, fps) + 5, Y(slot, fps) + 5, false);
    EXPECT_EQ(fps.state, before == 0 ? 1 : 0);

    CGUIControl& water = Control(slot, "Water Quality");
    // The click lands 10 pixels inside the right end of the drop-down; after it, state 1 means
    // that the list is open.
    Click(X(slot, water) + water.width - 10, Y(slot, water) + 10);
    EXPECT_EQ(water.state, 1);
    // With the 100 that Frame adds, the next press comes 500 after the release that opened the
    // list.
    timer.now += 400;
    // Releasing over row 1 of the open list picks it.
    Frame(X(slot, water) + 20, Y(slot, water) + 28 + 15 + 5, true);
    // The pointer is 28 + 15 + 5 = 48 below the control's top, inside row 1 counted from 0. The
    // release closes the list and stores the row number as a float.
    Frame(X(slot, water) + 20, Y(slot, water) + 28 + 15 + 5, false);
    EXPECT_EQ(water.state, 0);
    EXPECT_FLOAT_EQ(water.selection, 1.0f);

    CGUIControl& view = Control(slot, "-         View Distance         +");
    view.sliderValue = 0.5f;
    // At a value of 0.5 the knob stands at half the width, so the first frame takes hold of it
    // where it is. The drag that follows can then be measured from 0.5.
    const float knobX = X(slot, view) + view.width * 0.5f;
    Frame(knobX, Y(slot, view), true);
    Frame(knobX + 30, Y(slot, view), true);
    // The value moves by the pointer's way over the slider's width: with a width of 150, 30 pixels
    // would take it from 0.5 to 0.7.
    EXPECT_NEAR(view.sliderValue, 0.5f + 30.0f / view.width, 1e-4);
    // The pointer is now far to the right of the control, but the drag goes on while the button is
    // down, and the value stops at 1.
    Frame(knobX + 900, Y(slot, view), true);
    EXPECT_FLOAT_EQ(view.sliderValue, 1.0f);
    Frame(knobX + 900, Y(slot, view), false);
    EXPECT_EQ(view.state, 0);
}

TEST_F(GuiInput, TypingCaretAndLimits) {
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_COMMAND_POINTS, -1, -1);
    CGUIControl& edit = Control(slot, "Command Point Name");
    // Clicking near the left end gives the field the focus but does not put the caret at the
    // clicked letter: it goes behind the 18 characters of the text.
    Click(X(slot, edit) + 10, Y(slot, edit) + 5);
    ASSERT_EQ(activeControl, &edit);
    EXPECT_EQ(GUITextFieldFocused(), 1);
    EXPECT_EQ(edit.caret, int32_t(std::strlen("Command Point Name")));
    GUITextInputChar(gui.get(), 'X');
    EXPECT_STREQ(edit.text, "Command Point NameX");
    GUIKeyDown(gui.get(), input::VKEY_RIGHT);
    GUIKeyDown(gui.get(), input::VKEY_RIGHT);
    EXPECT_EQ(edit.caret, int32_t(std::strlen(edit.text)));  // never past the end
    // Character 13 is Enter. It sets enterPressed on the control and leaves the caret at the end
    // of the text.
    GUITextInputChar(gui.get(), 13);
    EXPECT_EQ(edit.enterPressed, 1);
    EXPECT_EQ(edit.caret, int32_t(std::strlen(edit.text)));
    // The text has 19 characters, so 40 steps to the left run well past its start and the caret
    // has to stop at 0.
    for (int i = 0; i < 40; ++i) GUIKeyDown(gui.get(), input::VKEY_LEFT);
    EXPECT_EQ(edit.caret, 0);
    // The limit counts the whole text, including the 19 characters already there, so not all of
    // the 300 letters fit.
    for (int i = 0; i < 300; ++i) GUITextInputChar(gui.get(), 'a');
    EXPECT_EQ(std::strlen(edit.text), size_t(GUI_TYPED_TEXT_LIMIT));
    // Character 8 is Backspace. The caret stood at 0 before the letters were typed, yet it is
    // expected at the end of the text here, so typing has carried it along.
    GUITextInputChar(gui.get(), 8);
    EXPECT_EQ(std::strlen(edit.text), size_t(GUI_TYPED_TEXT_LIMIT - 1));
    EXPECT_EQ(edit.caret, GUI_TYPED_TEXT_LIMIT - 1);
    // A click outside takes the focus away.
    Click(5, 5);
    EXPECT_EQ(GUITextFieldFocused(), 0);
    // Without a focused field the character is dropped, and the length stays one below the limit.
    GUITextInputChar(gui.get(), 'b');
    EXPECT_EQ(std::strlen(edit.text), size_t(GUI_TYPED_TEXT_LIMIT - 1));
}

TEST_F(GuiInput, ChatLineTypingAndEnter) {
    // The chat line has its own buffer and open flag in the GUI and needs no focused control, so
    // the test opens it by setting the flag.
    gui->m_chatOpen = 1;
    for (char c : std::string("hello")) ChatInputChar(gui.get(), c);
    EXPECT_STREQ(gui->m_chatBuffer, "hello");
    ChatInputChar(gui.get(), 8);
    EXPECT_STREQ(gui->m_chatBuffer, "hell");
    ChatInputChar(gui.get(), 13);
    EXPECT_EQ(gui->m_chatOpen, 0);
    std::memset(gui->m_chatBuffer, 0, sizeof(gui->m_chatBuffer));
    // Enter has closed the line by now and the letters still go into the buffer: whether the line
    // is open is for the caller of ChatInputChar to check. The buffer was zeroed so that the count
    // starts from an empty text.
    for (int i = 0; i < 400; ++i) ChatInputChar(gui.get(), 'z');
    EXPECT_EQ(std::strlen(gui->m_chatBuffer), size_t(GUI_TYPED_TEXT_LIMIT));
}

TEST_F(GuiInput, WalkStopsWhenACommandReplacesTheWindow) {
    // "Main Menu" on "Menu": the in-game menu's button replaces every window.
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_MENU, -1, -1);
    CGUIControl& mainMenu = Control(slot, "Main Menu");
    // The command runs in the middle of the walk over the window's controls and takes that window
    // away. If the walk went on, it could reach controls of the new menu with the same pointer
    // input.
    Click(X(slot, mainMenu) + 10, Y(slot, mainMenu) + 10);
    EXPECT_STREQ(gui->m_windows[TopWindow(gui.get())].title, "Main Menu");
    EXPECT_EQ(gui->m_openCount, 1);
    // None of the new window's buttons was pressed by the same frame.
    const int32_t menu = TopWindow(gui.get());
    for (int32_t i = 0; i < gui->m_windows[menu].controlCount; ++i)
        EXPECT_NE(gui->m_windows[menu].controls[i].state, 1);
}

TEST_F(GuiInput, CloseBoxAndTitleBarDrag) {
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_OPTIONS, -1, -1);
    CGUIWindow& window = gui->m_windows[slot];
    const float x = window.x, y = window.y;
    Frame(x + 50, y + 5, true);
    EXPECT_EQ(gui->m_draggingWindow, 1);
    Frame(x + 70, y + 25, true);
    // Frame runs UpdateGUIInput alone, so UpdateGUI is called here before the window's place is
    // read. The window moves by the pointer's 20 pixels and does not jump to the pointer.
    UpdateGUI(gui.get());
    EXPECT_FLOAT_EQ(window.x, x + 20);
    EXPECT_FLOAT_EQ(window.y, y + 20);
    Frame(x + 70, y + 25, false);
    EXPECT_EQ(gui->m_draggingWindow, 0);
    // The close box is found from the window's place after the drag, not from the saved x and y.
    // The reference stays valid after closing, as the slot remains in the GUI's table.
    Click(window.x + window.width - 18, window.y + 14);
    EXPECT_EQ(window.openState, WINDOW_CLOSED);
    EXPECT_EQ(gui->m_openCount, 0);
}

TEST_F(GuiInput, HiddenEntryIsShownAsStars) {
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_ONLINE_MULTIPLAYER, -1, -1);
    CGUIControl* hidden = nullptr;
    // The field is found by its properties and not by its text: on a text edit, lastItem 1 marks a
    // hidden entry, while on a drop-down the same member holds the last row's index.
    for (int32_t i = 0; i < gui->m_windows[slot].controlCount; ++i)
        if (gui->m_windows[slot].controls[i].kind == CONTROL_TEXTEDIT &&
            gui->m_windows[slot].controls[i].lastItem == 1.0f)
            hidden = &gui->m_windows[slot].controls[i];
    ASSERT_NE(hidden, nullptr);
    std::strcpy(hidden->text, "abcde");
    char shown[GUI_TEXT_LENGTH];
    TextEditShownText(*hidden, shown, sizeof(shown));
    EXPECT_STREQ(shown, "*****");
    hidden->lastItem = 0;
    TextEditShownText(*hidden, shown, sizeof(shown));
    EXPECT_STREQ(shown, "abcde");
}

// The order menu's hovered row runs on a press: row 6 with nothing picked opens
// "Business Overview"; rows on the ground with no gangster selected change nothing.
TEST_F(GuiInput, AnOrderMenuRowRunsItsCommand) {
    gui->m_orderMenuOpen = 1;
    gui->m_orderMenuRowCount = 7;
    for (uint8_t& enabled : gui->m_orderMenuEnabled) enabled = 1;
    gui->m_orderMenuX = 100;
    gui->m_orderMenuY = 100;
    gui->m_orderMenuWidth = 120;
    gui->m_orderMenuSubject = GAME_COMMAND_NOTHING;
    // Rows are 12 high, so 100 + 72 + 5 = 177 lies in row 6, which covers 172 to 184. One frame
    // with the button down is enough; no release follows.
    Frame(150, 100 + 12 * 6 + 5, true);
    EXPECT_EQ(gui->m_orderMenuOpen, 0);
    EXPECT_GE(FindOpenWindow(gui.get(), "Business Overview"), 0);
    // The result tells whether the row has an order behind it, not whether a gangster carried it
    // out.
    EXPECT_EQ(HandleGameCommand(gui.get(), GAME_COMMAND_GROUND, 2), 1) << "patrol";
    EXPECT_EQ(HandleGameCommand(gui.get(), GAME_COMMAND_NOTHING, 3), 0) << "a row with no order behind it";
}

// In the strategy view Delete kills the selected gangsters of the player's gang
// only, and a number key jumps the camera to that gang's headquarters.
TEST_F(GuiInput, DeleteAndTheGangKeysActOnTheWorld) {
    InstallWorldHost(&g_engine);
    // The world is global and outlives a test, so the actors are reset before use and again at the
    // end.
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
    CActor& ours = g_world.m_actors[0];
    CActor& theirs = g_world.m_actors[1];
    ours.m_bInUse = theirs.m_bInUse = 1;
    ours.m_bSelected = theirs.m_bSelected = 1;
    ours.m_iGang = PLAYER_GANG;
    // This picks a gang that differs from the player's whatever PLAYER_GANG is: 3, or 4 when the
    // player has 3.
    theirs.m_iGang = PLAYER_GANG == 3 ? 4 : 3;
    g_directInput.m_keys[input::KEY_DELETE] = 0x80;
    Frame(400, 300, false);
    g_directInput.m_keys[input::KEY_DELETE] = 0;
    EXPECT_EQ(ours.m_iState, ACTOR_STATE_DEAD);
    EXPECT_NE(theirs.m_iState, ACTOR_STATE_DEAD) << "another gang's gangster stays";

    // Number keys count from 1 and gangs from 0, so key 3 belongs to gang 2.
    CGang& gang = g_world.m_gangs[2];
    gang.active = 1;
    gang.hqX = 10;
    gang.hqY = 12;
    float centre[3];
    HeadquartersCentre(&gang, centre);
    g_directInput.m_keys[input::KEY_3] = 0x80;
    Frame(400, 300, false);
    g_directInput.m_keys[input::KEY_3] = 0;
    // The camera position is stored negated: a centre at z 40 would give -40 + 30 = -10, which is
    // world z 10, 30 short of the headquarters.
    EXPECT_FLOAT_EQ(g_engine.m_camPos[0], -centre[0]);
    EXPECT_FLOAT_EQ(g_engine.m_camPos[2], -centre[2] + 30.0f);
    gang = CGang{};
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
}

// The right button takes the gangster under the cursor (row 0 until actors are
// picked) when it belongs to the player's gang and the gang has respect left;
// presses come at most once a second.
TEST_F(GuiInput, TheGangsterMenusTakeControlRowTakesControlOfTheGangster) {
    InstallWorldHost(&g_engine);
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
    CActor& gangster = g_world.m_actors[0];
    gangster.m_bInUse = 1;
    gangster.m_iGang = PLAYER_GANG == 3 ? 4 : 3;
    ControlledActor = nullptr;
    HoveredActor = 0;
    EXPECT_EQ(HandleGameCommand(gui.get(), GAME_COMMAND_GANGSTER, 2), 0);
    EXPECT_EQ(ControlledActor, nullptr) << "another gang's gangster is refused";

    gangster.m_iGang = PLAYER_GANG;
    // The gang now matches, so zero respect is the one remaining ground for refusal, and this one
    // tells the player why in the centre message.
    g_world.m_gangs[PLAYER_GANG].respect = 0;
    EXPECT_EQ(HandleGameCommand(gui.get(), GAME_COMMAND_GANGSTER, 2), 0);
    EXPECT_EQ(ControlledActor, nullptr);
    EXPECT_STREQ(gui->m_notifications.centerText, "No Respect Points Left!");

    g_world.m_gangs[PLAYER_GANG].respect = 50;
    EXPECT_EQ(HandleGameCommand(gui.get(), GAME_COMMAND_GANGSTER, 2), 1);
    EXPECT_EQ(ControlledActor, &gangster);
    EXPECT_EQ(zoomBlend, 1.0f);
    // WORLD_ACTOR_COUNT is the first index past the pool, so it must be refused before it is used
    // to read an actor.
    HoveredActor = WORLD_ACTOR_COUNT;
    EXPECT_EQ(TakeControlOf(gui.get(), HoveredActor), false) << "a row outside the pool";
    // ControlledActor points into the global actor pool and would otherwise leave the next test
    // with a steered gangster.
    ControlledActor = nullptr;
    g_world.m_gangs[PLAYER_GANG].respect = 0;
    for (CActor& actor : g_world.m_actors) ResetActor(&actor);
}
