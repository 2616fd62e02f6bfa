// Window slots: placement, z-order, closing, the refusal of full tables, and the
// control and list limits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "ui/gui.h"
#include "ui/menu_windows.h"

namespace {

// Makes a reset GUI on one of two screens: row 0 is 640 x 480, row 1 is 1024 x 768. The resolution
// lives in globals that window placement reads, so each test has to choose its row before it opens
// windows.
std::unique_ptr<CGUI> MakeGUI(int resolutionRow) {
    auto gui = std::make_unique<CGUI>();
    ResetGUIState(gui.get());
    g_resolutions[0] = {640, 480};
    g_resolutions[1] = {1024, 768};
    g_engine.m_resIndex = resolutionRow;
    return gui;
}

}  // namespace

TEST(GuiWindows, PlacementByTitleAndTheClamp) {
    struct Case {
        const char* title;
        int row, width, height;
        float x, y;
    };
    // Windows are centred unless their title has a place of its own: "Options" gets (1024 - 200) /
    // 2 = 412 and (768 - 270) / 2 = 249. "Main Menu" is lowered by 0.15 of the screen height,
    // 115.2 of 768. "Who's Online" touches the right edge at 1024 - 140 = 884. "Too Wide" would be
    // centred at -130 and end at 770, so the clamp brings its right edge back to 640, at x -260.
    const Case cases[] = {
        // The lowered "Main Menu" on 640 x 480 would end at y 70 + 72 = 142 with
        // its bottom at 482: the clamp keeps it on the screen.
        {"Main Menu", 0, 230, 340, 205, 140},     {"Main Menu", 1, 230, 340, 397, 214 + 115.2f},
        {"Options", 1, 200, 270, 412, 249},       {"Who's Online", 1, 140, 310, 884, 20},
        {"Physics Editor", 1, 200, 375, 824, 25}, {"Brontax Online Online Global Lobby", 1, 420, 90, 1, 1},
        {"Too Wide", 0, 900, 100, -260, 190},
    };
    for (const Case& c : cases) {
        // A new GUI for each case keeps the table empty, so the window takes slot 0 and no earlier
        // one affects it.
        auto gui = MakeGUI(c.row);
        int32_t slot = OpenWindowByTitle(gui.get(), c.width, c.height, c.title, FRAME_CLOSABLE);
        ASSERT_EQ(slot, 0) << c.title;
        EXPECT_FLOAT_EQ(gui->m_windows[slot].x, c.x) << c.title;
        EXPECT_FLOAT_EQ(gui->m_windows[slot].y, c.y) << c.title;
    }
}

TEST(GuiWindows, ZOrderOpenCloseAndBringToFront) {
    auto gui = MakeGUI(1);
    const char* titles[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) ASSERT_EQ(OpenWindowByTitle(gui.get(), 10, 10, titles[i], FRAME_CLOSABLE), i);
    // Closing takes the slots out of the z-order and closes the gaps without changing the order of
    // the rest: 0 1 2 3 4 5 becomes 0 3 5.
    for (int slot : {1, 2, 4}) CloseWindow(gui.get(), slot);
    ASSERT_EQ(gui->m_openCount, 3);
    EXPECT_EQ(gui->m_zOrder[0], 0);
    EXPECT_EQ(gui->m_zOrder[1], 3);
    EXPECT_EQ(gui->m_zOrder[2], 5);
    // The last entry is the front window, so raising slot 0 turns 0 3 5 into 3 5 0. Slot numbers
    // stay as they are; the order alone changes.
    BringWindowToFront(gui.get(), 0);
    EXPECT_EQ(gui->m_zOrder[0], 3);
    EXPECT_EQ(gui->m_zOrder[1], 5);
    EXPECT_EQ(gui->m_zOrder[2], 0);
    EXPECT_EQ(TopWindow(gui.get()), 0);
    CloseWindow(gui.get(), 0);
    EXPECT_EQ(gui->m_openCount, 2);
    EXPECT_EQ(gui->m_zOrder[0], 3);
    EXPECT_EQ(gui->m_zOrder[1], 5);
    EXPECT_STREQ(gui->m_windows[0].title, "empty");
    // A closed slot or an index outside the table must be ignored: lowering the count again would
    // break its match with the z-order.
    CloseWindow(gui.get(), 0);   // closed already
    CloseWindow(gui.get(), -1);  // outside the table
    CloseWindow(gui.get(), GUI_WINDOW_SLOTS);
    EXPECT_EQ(gui->m_openCount, 2);
    gui->m_menuActive = 1;
    CloseAllWindows(gui.get());
    EXPECT_EQ(gui->m_openCount, 0);
    EXPECT_EQ(gui->m_menuActive, 0);
    for (int32_t entry : gui->m_zOrder) EXPECT_EQ(entry, -1);
}

TEST(GuiWindows, SameTitleComesToFrontExceptMessages) {
    auto gui = MakeGUI(1);
    ASSERT_EQ(OpenWindowByTitle(gui.get(), 10, 10, "Options", FRAME_CLOSABLE), 0);
    ASSERT_EQ(OpenWindowByTitle(gui.get(), 10, 10, "Other", FRAME_CLOSABLE), 1);
    // Here -1 does not mean a full table: the open "Options" was raised and no new slot was taken.
    // Callers must check the result before using it as an index.
    EXPECT_EQ(OpenWindowByTitle(gui.get(), 10, 10, "Options", FRAME_CLOSABLE), -1);
    EXPECT_EQ(TopWindow(gui.get()), 0);
    EXPECT_EQ(OpenWindowByTitle(gui.get(), 10, 10, "Message", FRAME_FIXED), 2);
    EXPECT_EQ(OpenWindowByTitle(gui.get(), 10, 10, "Message", FRAME_FIXED), 3);
    EXPECT_EQ(gui->m_openCount, 4);
}

TEST(GuiWindows, AFullTableRefusesWithoutOverrun) {
    auto gui = MakeGUI(1);
    // "Message" may be open many times, so one title can fill every slot.
    for (int i = 0; i < GUI_WINDOW_SLOTS; ++i)
        ASSERT_EQ(OpenWindowByTitle(gui.get(), 10, 10, "Message", FRAME_FIXED), i);
    EXPECT_EQ(OpenWindowByTitle(gui.get(), 10, 10, "Message", FRAME_FIXED), -1);
    EXPECT_EQ(gui->m_openCount, GUI_WINDOW_SLOTS);
}

TEST(GuiWindows, ControlAndListLimitsAndLookups) {
    auto gui = MakeGUI(1);
    int32_t slot = OpenWindowByTitle(gui.get(), 100, 100, "Controls", FRAME_CLOSABLE);
    for (int i = 0; i < GUI_CONTROL_SLOTS; ++i)
        EXPECT_EQ(AddControl(gui.get(), slot, 0, i == 5 ? "Sixth" : "x", 0, 0, 10, CONTROL_BUTTON, 0, 0, 0), 1);
    // The refused control leaves the count at the limit, so nothing is written past the window's
    // control array.
    EXPECT_EQ(AddControl(gui.get(), slot, 0, "one too many", 0, 0, 10, CONTROL_BUTTON, 0, 0, 0), 0);
    EXPECT_EQ(gui->m_windows[slot].controlCount, GUI_CONTROL_SLOTS);
    EXPECT_EQ(FindControlByText(gui.get(), slot, "Sixth"), 5);
    // "x" is the text of many controls, and the lookup returns the first of them.
    EXPECT_EQ(FindControlByText(gui.get(), slot, "x"), 0);
    EXPECT_EQ(FindControlByText(gui.get(), slot, "missing"), -1);
    EXPECT_EQ(FindControl(gui.get(), slot, "missing"), nullptr);

    slot = OpenWindowByTitle(gui.get(), 100, 100, "List", FRAME_CLOSABLE);
    // The 3.9 is cut to 3 visible rows and the final 2 becomes the selected row, kept as a float.
    AddControl(gui.get(), slot, 0, "Drop", 0, 0, 100, CONTROL_DROPDOWN, 0, 3.9f, 2);
    const CGUIControl& drop = gui->m_windows[slot].controls[0];
    EXPECT_EQ(drop.dropRows, 3);
    EXPECT_FLOAT_EQ(drop.selection, 2.0f);
    // Item texts pass through printf-style formatting, so a percent sign has to be doubled; the
    // stored text has a single one.
    for (int i = 0; i < GUI_LIST_ITEMS; ++i) EXPECT_EQ(AddListItem(gui.get(), slot, i, "Low ( 25%% )"), 1);
    // The first index past the list and -1 are both refused, and lastItem still names the last
    // valid row.
    EXPECT_EQ(AddListItem(gui.get(), slot, GUI_LIST_ITEMS, "refused"), 0);
    EXPECT_EQ(AddListItem(gui.get(), slot, -1, "refused"), 0);
    EXPECT_FLOAT_EQ(drop.lastItem, float(GUI_LIST_ITEMS - 1));
    EXPECT_STREQ(drop.items[0], "Low ( 25% )");
}

TEST(GuiWindows, LongTextsAreCutAtTheField) {
    auto gui = MakeGUI(1);
    // The buffer holds 599 letters and a terminator, more than a title or a control text can
    // store. Both keep GUI_TEXT_LENGTH - 1 letters, which leaves room for their own terminator.
    char longText[600];
    std::memset(longText, 'a', sizeof(longText) - 1);
    longText[sizeof(longText) - 1] = 0;
    int32_t slot = OpenWindowByTitle(gui.get(), 100, 100, longText, FRAME_CLOSABLE);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(std::strlen(gui->m_windows[slot].title), size_t(GUI_TEXT_LENGTH - 1));
    AddControl(gui.get(), slot, 0, longText, 0, 0, 10, CONTROL_TEXTEDIT, 0, 0, 0);
    EXPECT_EQ(std::strlen(gui->m_windows[slot].controls[0].text), size_t(GUI_TEXT_LENGTH - 1));
}

TEST(GuiWindows, RepositionCentresOpenWindowsAfterAResolutionChange) {
    auto gui = MakeGUI(0);
    int32_t options = OpenMenuWindow(gui.get(), MENU_WINDOW_OPTIONS, -1, -1);
    int32_t menu = OpenMenuWindow(gui.get(), MENU_WINDOW_MAIN_MENU, -1, -1);
    ASSERT_GE(options, 0);
    ASSERT_GE(menu, 0);
    // The window is moved by hand first, to show that repositioning works out the place anew and
    // does not shift or keep the old one. The results equal those of a window opened at 1024 x
    // 768.
    gui->m_windows[options].x = 3;
    g_engine.m_resIndex = 1;
    RepositionWindows(gui.get());
    EXPECT_FLOAT_EQ(gui->m_windows[options].x, 412);
    EXPECT_FLOAT_EQ(gui->m_windows[options].y, 249);
    EXPECT_FLOAT_EQ(gui->m_windows[menu].x, 397);
    EXPECT_FLOAT_EQ(gui->m_windows[menu].y, 214 + 115.2f);
}
