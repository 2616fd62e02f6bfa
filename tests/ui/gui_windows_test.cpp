// Window slots, the menu that holds the world, and the main-menu command.
#include <gtest/gtest.h>

#include <memory>

#include "ui/gui.h"

namespace {

std::unique_ptr<CGUI> MakeGUI() {
    auto gui = std::make_unique<CGUI>();
    *gui = CGUI{};
    ResetGUIState(gui.get());
    return gui;
}

}  // namespace

TEST(GuiWindows, MainMenuCommandOpensOneMainMenuThatHoldsTheWorld) {
    auto gui = MakeGUI();
    OpenMenuWindow(gui.get(), 3, 10, 10);
    ExecuteMenuCommand(gui.get(), GUI_COMMAND_MAIN_MENU);
    ASSERT_EQ(gui->m_openCount, 1);
    EXPECT_EQ(gui->m_windows[gui->m_zOrder[0]].kind, GUI_WINDOW_MAIN_MENU);
    EXPECT_EQ(gui->m_menuActive, 1);
    CloseAllWindows(gui.get());
    EXPECT_EQ(gui->m_openCount, 0);
    EXPECT_EQ(gui->m_menuActive, 0);
}

TEST(GuiWindows, SlotsRunOutWithoutOverrunAndZOrderFollowsClosing) {
    auto gui = MakeGUI();
    for (int i = 0; i < GUI_WINDOW_SLOTS; ++i) EXPECT_EQ(OpenMenuWindow(gui.get(), 20 + i, -1, -1), i);
    EXPECT_EQ(OpenMenuWindow(gui.get(), 99, -1, -1), -1);
    EXPECT_EQ(gui->m_openCount, GUI_WINDOW_SLOTS);
    CloseWindow(gui.get(), 4);
    CloseWindow(gui.get(), 4);   // already closed
    CloseWindow(gui.get(), -1);  // outside the table
    CloseWindow(gui.get(), GUI_WINDOW_SLOTS);
    EXPECT_EQ(gui->m_openCount, GUI_WINDOW_SLOTS - 1);
    EXPECT_EQ(gui->m_zOrder[4], 5);
    EXPECT_EQ(OpenMenuWindow(gui.get(), GUI_WINDOW_IN_GAME_MENU, -1, -1), 4);
    EXPECT_EQ(gui->m_zOrder[gui->m_openCount - 1], 4);  // the new window is on top
    EXPECT_EQ(gui->m_menuActive, 1);
}
