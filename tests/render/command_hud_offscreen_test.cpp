// The gang-command HUD in a match through the OpenGL backend offscreen: with the
// player's gang in the game, a selected gangster walking a path with its order
// label, the order menu open, the orders panel slid out and the territory bar,
// each shows in its region; with gv_gui_panels 0 (and the path cleared) the
// regions are as the plain picture.
#include <cstdint>
#include <vector>

#include "base/console_variables.h"
#include "city/terrain.h"
#include "engine/offscreen_match_fixture.h"
#include "ui/gui_host.h"
#include "ui/order_menu.h"
#include "ui/orders_panel.h"
#include "ui/selection_panel.h"
#include "ui/territory_bar.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/grid_paths.h"

namespace {

class CommandHudOffscreen : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        EmptyTheWorld();
        LookAcrossTheMiddle(-25.0f);
        CGang& gang = g_world.m_gangs[PLAYER_GANG];
        gang.active = 1;
        gang.colour[0] = 1.0f;
        gang.colour[1] = 0.2f;
        gang.colour[2] = 0.1f;
        gang.colour[3] = 1.0f;
        territoryShares[PLAYER_GANG] = 41.0f;
        GuiSetSpectatorMode(0);
        ConsoleVariables[GV_FREELOOK].value = 0.0f;  // the HUD is drawn
        g_engine.m_gui.m_menuActive = 0;
    }
    void TearDown() override {
        ConsoleVariables[GV_GUI_PANELS].value = 1.0f;
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        g_world.m_gangs[PLAYER_GANG].active = 0;
        g_engine.m_gui.m_orderMenuOpen = 0;
        g_ordersPanel = OrdersPanelState{0, 0.0f, 0.0f, -1, -1, -1.0e9, -1.0e9};
        for (float& share : territoryShares) share = 1.0f;
        OffscreenMatchFixture::TearDown();
    }
};

TEST_F(CommandHudOffscreen, TheMenuPanelsLabelRibbonAndTerritoryBarShowInTheirRegions) {
    CGUI& gui = g_engine.m_gui;
    CActor& gangster = g_world.m_actors[PLAYER_GANG * ACTORS_PER_GANG];
    const Vec3 at = Ahead(20.0f, 0.0f, 1.2f);
    const Vec3 goal = Ahead(40.0f, 8.0f, 1.2f);
    gangster.m_bInUse = 1;
    gangster.m_iGang = PLAYER_GANG;
    gangster.m_iHealth = 100;
    SetActorPosition(&gangster, at.x, at.y, at.z);
    gangster.m_bSelected = 1;
    gui.m_selectionCount = 1;

    // The plain picture: the same with the pieces switched off and no path.
    ConsoleVariables[GV_GUI_PANELS].value = 0.0f;
    const std::vector<uint32_t> plain = Draw();
    ASSERT_FALSE(HasFatalFailure());
    ConsoleVariables[GV_GUI_PANELS].value = 1.0f;
    ASSERT_TRUE(SetActorWaypoint(&gangster, goal.x, goal.y, goal.z)) << "a path for the ribbon";
    gangster.m_iOrder = ORDER_RUSH;
    ShowOrderMenu(&gui, ORDER_MENU_GROUND);
    gui.m_orderMenuOpen = 1;
    gui.m_orderMenuX = 560;
    gui.m_orderMenuY = 60;
    gui.m_orderMenuWidth = ORDER_MENU_WIDTH;
    g_ordersPanel.alpha = 255;
    g_ordersPanel.scale = 1.0f;
    g_ordersPanel.hovered = 5;
    const std::vector<uint32_t> shown = Draw();

    const Point menu{620, 90};
    const Point ordersPanel{30, height / 2};
    float panel[4];
    SelectionPanelRect(width, panel);
    const Point selection{int(panel[0] + panel[2] / 2), int(panel[1] + panel[3] / 2)};
    const Point bar{width / 2 - 42 - int(TERRITORY_BAR_WIDTH) / 4, height - 68};
    const Point label = Project(Vec3{at.x, at.y, at.z});
    const std::vector<Vec3>& path = gangster.m_pPath->worldPoints;
    const Vec3 middle = path[path.size() / 2];
    const Point ribbon = Project(Vec3{middle.x, middle.y + 0.2f, middle.z});
    EXPECT_GT(Changed(plain, shown, menu, 30), 200) << "order menu";
    EXPECT_GT(Changed(plain, shown, ordersPanel, 25), 200) << "orders panel";
    EXPECT_GT(Changed(plain, shown, selection, 40), 50) << "selection panel";
    EXPECT_GT(Changed(plain, shown, bar, 6), 20) << "territory bar";
    EXPECT_GT(Changed(plain, shown, Point{label.x + 30, label.y + 50}, 20), 30) << "order label";
    EXPECT_GT(Changed(plain, shown, ribbon, 30), 20) << "path ribbon";

    // Far from every piece the picture is the plain one.
    EXPECT_LT(Changed(plain, shown, Point{width - 60, 200}, 20), 10);
}

}  // namespace
