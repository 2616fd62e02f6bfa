// Commanding the gang with the mouse, offline on a headless window of 800 x 600:
// the order menu's entries by subject, the box and click selection through the
// HUD's projection, the selection's bits, the orders panel's area drag and its
// tooltips, and the path ribbons' band and limit.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "city/city.h"
#include "city/tile_types.h"
#include "platform/gfx/math.h"
#include "render/path_ribbons.h"
#include "ui/gang_selection.h"
#include "ui/gui_input_fixture.h"
#include "ui/hud.h"
#include "ui/order_area.h"
#include "ui/order_menu.h"
#include "ui/orders_panel.h"
#include "ui/territory_bar.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/picking.h"
#include "world/territory.h"
#include "world/world_utility.h"

namespace {

// Gives each test an empty world, a fixed camera and a resting orders panel. Actors, camera and
// panel are globals, so they are set afresh before every test, and the actors are reset again
// afterwards.
class GangCommand : public GuiInputFixture {
protected:
    void SetUp() override {
        GuiInputFixture::SetUp();
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        ControlledActor = nullptr;
        // A camera at the origin looking along +z.
        HudView = gfx::MatrixIdentity();
        // The vertical field of view is a quarter turn, so at depth 10 the view reaches 10 units
        // up and down and 13.3 to each side.
        HudProjection = gfx::MatrixPerspectiveFovLH(1.5707964f, 800.0f / 600.0f, 1.0f, 1000.0f);
        HudViewport = {0, 0, 800, 600, 0.0f, 1.0f};
        g_ordersPanel = OrdersPanelState{0, 0.0f, 0.0f, -1, -1, -1.0e9, -1.0e9};
        g_orderArea = OrderArea{};
    }
    void TearDown() override {
        for (CActor& actor : g_world.m_actors) ResetActor(&actor);
        GuiInputFixture::TearDown();
    }
    // An actor of `gang` at (x, 0, z) in front of the camera.
    CActor& Place(int32_t row, int32_t gang, float x, float z) {
        // The row is not derived from the gang. Callers pass gang * ACTORS_PER_GANG plus a slot,
        // and the slot is the bit that SelectionBits reports.
        CActor& actor = g_world.m_actors[row];
        actor.m_bInUse = 1;
        actor.m_iGang = gang;
        actor.m_iHealth = 100;
        actor.m_vPosition[0] = x;
        actor.m_vPosition[1] = -1.0f;
        actor.m_vPosition[2] = z;
        return actor;
    }
    static int32_t Own() { return PLAYER_GANG; }
    // Any gang but the player's: 3, or 4 when the player has 3.
    static int32_t Other() { return PLAYER_GANG == 3 ? 4 : 3; }
};

}  // namespace

TEST_F(GangCommand, TheOrderMenuFillsItsEntriesBySubjectAndEnablesThemBySelection) {
    struct Case {
        int32_t subject;
        int32_t selected;
        int32_t count;
        const char* first;
        const char* last;
        // A null pointer skips the check of the enabled flags.
        const char* enabled;  // one character per entry
    };
    // With nobody selected only "Properties" stays enabled for a building and only the third entry
    // for a gangster, while the ground menu has none. An unknown subject such as 7 gets ten
    // numbered placeholder entries.
    const Case cases[] = {
        {ORDER_MENU_BUILDING, 0, 7, "Extort", "Properties", "0000001"},
        {ORDER_MENU_BUILDING, 2, 7, "Extort", "Properties", "1111111"},
        {ORDER_MENU_GROUND, 0, 6, "Move here", "Intimidate Area", "000000"},
        {ORDER_MENU_GROUND, 1, 6, "Move here", "Intimidate Area", "111111"},
        {ORDER_MENU_GANGSTER, 0, 4, "Attack", "Sell Drugs To", "0010"},
        {ORDER_MENU_GANGSTER, 3, 4, "Attack", "Sell Drugs To", "1111"},
        {7, 0, 10, "Menu Command 0", "Menu Command 9", nullptr},
    };
    for (const Case& c : cases) {
        // The count is set by hand; no actor has to be selected for the menu to enable its
        // entries.
        gui->m_selectionCount = c.selected;
        ShowOrderMenu(gui.get(), c.subject);
        EXPECT_EQ(gui->m_orderMenuSubject, c.subject);
        // This one is an ASSERT because the count is used below to index the last entry.
        ASSERT_EQ(gui->m_orderMenuRowCount, c.count) << c.subject;
        EXPECT_STREQ(gui->m_orderMenuText[0], c.first);
        EXPECT_STREQ(gui->m_orderMenuText[c.count - 1], c.last);
        for (int32_t r = 0; c.enabled && r < c.count; ++r)
            EXPECT_EQ(gui->m_orderMenuEnabled[r], c.enabled[r] - '0') << "subject " << c.subject << " row " << r;
    }
    gui->m_orderMenuOpen = 1;
    gui->m_menuActive = 1;
    ShowOrderMenu(gui.get(), ORDER_MENU_GROUND);
    EXPECT_EQ(gui->m_orderMenuOpen, 0) << "a menu window holds the world";
}

TEST_F(GangCommand, ABoxSelectsThePlayersLivingGangstersInsideItAndAClickPicksOne) {
    Place(Own() * ACTORS_PER_GANG + 0, Own(), -2.0f, 10.0f);
    Place(Own() * ACTORS_PER_GANG + 3, Own(), 2.0f, 10.0f);
    Place(Own() * ACTORS_PER_GANG + 5, Own(), 40.0f, 10.0f);  // far right, off the box
    Place(Other() * ACTORS_PER_GANG, Other(), 0.0f, 10.0f);
    CActor& dead = Place(Own() * ACTORS_PER_GANG + 7, Own(), 0.0f, 12.0f);
    // The health stays at 100, so it is the state alone that keeps this actor out of the
    // selection.
    dead.m_iState = ACTOR_STATE_DEAD;

    // The box runs from (200, 100) to (600, 500). At depth 10 an x of -2 or 2 projects to about
    // 340 or 460, inside it, while an x of 40 projects to 1600, beyond the window.
    gui->m_boxStart[0] = 200;
    gui->m_boxStart[1] = 100;
    FinishBoxSelection(gui.get(), 600, 500);
    EXPECT_EQ(gui->m_selectionCount, 2);
    EXPECT_EQ(SelectionBits(), (1u << 0) | (1u << 3));
    EXPECT_EQ(g_world.m_actors[Other() * ACTORS_PER_GANG].m_bSelected, 0) << "another gang's gangster";
    EXPECT_EQ(dead.m_bSelected, 0);

    // A press without a drag picks the gangster under the cursor alone.
    float sx = 0, sy = 0;
    // Place puts the actor's position at y = -1, so this point is one unit above it. It projects
    // to about (460, 300).
    const float above[3] = {2.0f, 0.0f, 10.0f};
    HudProject(above, &sx, &sy);
    // FinishBoxSelection is given only screen coordinates, so the hovered actor is brought up to
    // date for the same spot first.
    UpdateHoveredActor(gui.get(), sx, sy);
    EXPECT_EQ(HoveredActor, Own() * ACTORS_PER_GANG + 3);
    gui->m_boxStart[0] = sx;
    gui->m_boxStart[1] = sy;
    // A movement of one pixel still counts as a click. It replaces the earlier selection rather
    // than adding to it: slots 0 and 3 become slot 3 alone.
    FinishBoxSelection(gui.get(), sx + 1, sy + 1);
    EXPECT_EQ(gui->m_selectionCount, 1);
    EXPECT_EQ(SelectionBits(), 1u << 3);

    // A click on nothing empties the selection.
    UpdateHoveredActor(gui.get(), 5, 5);
    EXPECT_EQ(HoveredActor, -1);
    gui->m_boxStart[0] = gui->m_boxStart[1] = 5;
    FinishBoxSelection(gui.get(), 5, 5);
    EXPECT_EQ(gui->m_selectionCount, 0);
    EXPECT_EQ(SelectionBits(), 0u);

    EXPECT_TRUE(InSelectionBox(10, 10, 20, 20, 0, 0)) << "corners in any order";
    EXPECT_TRUE(InSelectionBox(20, 0, 20, 20, 0, 0)) << "edges included";
    EXPECT_FALSE(InSelectionBox(21, 10, 20, 20, 0, 0));
}

TEST_F(GangCommand, AnAreaOrderDragsItsHalfSizesWithinTenAndTwoHundred) {
    struct Case {
        float dx, dz;
        float halfX, halfZ;
    };
    // Each half size is twice the distance dragged, without its sign, kept between 10 and 200. So
    // 150 gives 300 and is cut to 200, 2 gives 4 and is raised to 10, and -40 gives 80.
    const Case cases[] = {{150.0f, 0.0f, 200.0f, 10.0f}, {2.0f, 30.0f, 10.0f, 60.0f}, {-40.0f, -7.0f, 80.0f, 14.0f}};
    for (const Case& c : cases) {
        g_ordersPanel.pending = 7;  // "Patrol Area"
        // Both times are put 1000 ms back so that the press below is not held off by the click and
        // order of the previous case.
        g_ordersPanel.clickTime = timer.now - 1000.0;
        g_ordersPanel.orderTime = timer.now - 1000.0;
        g_orderArea = OrderArea{};
        gui->m_cursorWorldPoint[0] = 10.0f;
        gui->m_cursorWorldPoint[2] = 20.0f;
        g_windowsInterface.SetCursorScreenPosition(600, 300);
        // DirectInput reports a pressed button by the high bit of its byte.
        g_directInput.m_mouse.buttons[0] = 0x80;
        // The first update with the button down starts the drag and keeps the world point under
        // the cursor. Only the next update, with the point moved, has a distance to measure.
        UpdateOrdersPanel(gui.get());
        ASSERT_EQ(g_orderArea.dragging, 1);
        EXPECT_FLOAT_EQ(g_orderArea.start[0], 10.0f);
        gui->m_cursorWorldPoint[0] = 10.0f + c.dx;
        gui->m_cursorWorldPoint[2] = 20.0f + c.dz;
        timer.now += 100.0;
        UpdateOrdersPanel(gui.get());
        EXPECT_FLOAT_EQ(g_orderArea.half[0], c.halfX);
        EXPECT_FLOAT_EQ(g_orderArea.half[1], c.halfZ);
        // Let go: the order is given once the drag is 700 ms old.
        g_directInput.m_mouse.buttons[0] = 0;
        // The drag is 200 ms old here, so letting go does not end it yet.
        timer.now += 100.0;
        UpdateOrdersPanel(gui.get());
        EXPECT_EQ(g_orderArea.dragging, 1) << "too young to end";
        // At 900 ms the drag is old enough. It ends with the button already up, and the pending
        // order goes back to -1, meaning none.
        timer.now += 700.0;
        UpdateOrdersPanel(gui.get());
        EXPECT_EQ(g_orderArea.dragging, 0);
        EXPECT_EQ(g_ordersPanel.pending, -1);
    }
}

TEST_F(GangCommand, TheOrdersPanelTooltipsSayWhatIsWaitingOrWhatAButtonDoes) {
    uint32_t colour = 0;
    char buffer[256];
    g_ordersPanel.hovered = 2;
    gui->m_selectionCount = 0;
    EXPECT_STREQ(OrdersPanelTooltip(gui.get(), &colour, buffer, sizeof(buffer)),
                 "Select some gangsters before giving an order.");
    EXPECT_EQ(colour, 0xFFFF2D2Du);
    gui->m_selectionCount = 2;
    EXPECT_STREQ(OrdersPanelTooltip(gui.get(), &colour, buffer, sizeof(buffer)),
                 "Attack (CTRL-A)\nOrder gangster(s) to attack somebody.");
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    // A pending order takes precedence over the hovered button, which is still 2.
    g_ordersPanel.pending = 4;
    EXPECT_STREQ(OrdersPanelTooltip(gui.get(), &colour, buffer, sizeof(buffer)),
                 "Extort Area\nLeft click, hold button, and drag to select area.");
    g_ordersPanel = OrdersPanelState{0, 0.0f, 0.0f, -1, -1, -1.0e9, -1.0e9};
    EXPECT_STREQ(OrdersPanelTooltip(gui.get(), &colour, buffer, sizeof(buffer)), "");

    // The panel slides out only under the cursor; the first step leaves it at 150 and 0.5.
    g_windowsInterface.SetCursorScreenPosition(700, 300);
    UpdateOrdersPanel(gui.get());
    EXPECT_EQ(g_ordersPanel.alpha, 150);
    EXPECT_FLOAT_EQ(g_ordersPanel.scale, 0.5f);
    // 512 * (600 / 768) is 400, and a quarter of that is 100, so the top lies at 200. At scale 0.5
    // the panel is 200 high and therefore centred on the window's middle at 300.
    EXPECT_FLOAT_EQ(OrdersPanelTop(600, 0.5f), 300.0f - 512.0f * (600.0f / 768.0f) * 0.25f);
}

TEST(PathRibbons, ASplineAddsFiveStepsASpanInTheGangColourAndStopsAtTheLimit) {
    // The expected channels are three quarters of the gang's colour, cut to whole numbers: 191.25
    // becomes BF and 95.6 becomes 5F. Alpha stays full.
    EXPECT_EQ(RibbonColour(std::array<float, 4>{1.0f, 0.5f, 0.0f, 1.0f}.data()), 0xFFBF5F00u);
    g_ribbons.count = 0;
    const Vec3 points[3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    // Three points make two spans. Every step adds two triangles of its own, six vertices, with
    // none shared between steps.
    EXPECT_EQ(AddSplineRibbon(points, 3, 0xFF00FF00u, RIBBON_VERTEX_LIMIT), 2 * RIBBON_STEPS_PER_SPAN);
    EXPECT_EQ(g_ribbons.count, 2 * RIBBON_STEPS_PER_SPAN * 6);
    // The last step's far edge straddles the last point.
    const LineVertex& b1 = g_ribbons.vertices[g_ribbons.count - 2];
    const LineVertex& b0 = g_ribbons.vertices[g_ribbons.count - 1];
    EXPECT_NEAR((b0.position[0] + b1.position[0]) / 2, 10.0f, 1e-4f);
    EXPECT_NEAR((b0.position[2] + b1.position[2]) / 2, 10.0f, 1e-4f);
    EXPECT_NEAR(b0.position[1], RIBBON_LIFT, 1e-4f);
    EXPECT_EQ(g_ribbons.vertices[0].colour, 0xFF00FF00u);

    // Ten free vertices hold one step of six. The four left over are too few for a second step,
    // and no part of a step is written.
    g_ribbons.count = RIBBON_VERTEX_LIMIT - 10;
    EXPECT_EQ(AddSplineRibbon(points, 3, 0xFF00FF00u, RIBBON_VERTEX_LIMIT), 1) << "one whole step fits";
    EXPECT_EQ(g_ribbons.count, RIBBON_VERTEX_LIMIT - 4);
    // The same four free vertices are too few here as well, so nothing is added.
    EXPECT_EQ(AddPointRibbon(points, 3, 0xFFFFFFFFu), 0);
    g_ribbons.count = 0;
    // The circle closes on itself, so twelve segments give twelve steps.
    EXPECT_EQ(AddCircleRibbon({0, 0, 0}, 5.0f, 12, 0xFFFFFFFFu), 12);
    g_ribbons.count = 0;
}

TEST(TerritoryBar, SharesCountTheActiveGangsBuildingTilesAndSegmentsKeepEightPixels) {
    // The test changes the global city size and a tile type, and restores them at the end. Its
    // checks are EXPECT rather than ASSERT because an early return would skip the restoring.
    const int32_t savedSize = CitySize;
    const uint8_t savedCategory = TileTypes[5].category;
    CitySize = 4;
    TileTypes[5].category = 2;
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y) {
            GetTile(&g_city, x, y)->type = (x < 2) ? 5 : 0;  // 8 building tiles
            SetTerritoryOwner(&g_city, x, y, TERRITORY_NONE);
        }
    SetTerritoryOwner(&g_city, 0, 0, 1);
    SetTerritoryOwner(&g_city, 0, 1, 1);
    SetTerritoryOwner(&g_city, 1, 0, 2);
    SetTerritoryOwner(&g_city, 3, 3, 2);  // not a building
    for (CGang& gang : g_world.m_gangs) gang.active = 0;
    g_world.m_gangs[1].active = g_world.m_gangs[2].active = g_world.m_gangs[3].active = 1;
    // A marker value, to show that the recount leaves the share of an inactive gang alone.
    territoryShares[4] = 33.0f;
    RecountTerritoryShares();
    // A share is the percentage of all building tiles, owned or not, plus one. Two of eight tiles
    // give 26 and one of eight gives 13.5. The tile at (3, 3) adds nothing to gang 2.
    EXPECT_FLOAT_EQ(territoryShares[1], 2.0f / 8.0f * 100.0f + 1.0f);
    EXPECT_FLOAT_EQ(territoryShares[2], 1.0f / 8.0f * 100.0f + 1.0f);
    EXPECT_FLOAT_EQ(territoryShares[3], 1.0f) << "a gang without buildings";
    EXPECT_FLOAT_EQ(territoryShares[4], 33.0f) << "an inactive gang keeps its share";

    struct Case {
        float share, bar, width;
    };
    // The share is taken as a percentage of the bar, with a minimum of 8 pixels: 26 of 300 gives
    // 78, while 2 of 300 gives 6 and is raised to 8.
    for (const Case& c :
         {Case{1.0f, 300.0f, 8.0f}, Case{26.0f, 300.0f, 78.0f}, Case{2.0f, 300.0f, 8.0f}, Case{50.0f, 100.0f, 50.0f}})
        EXPECT_FLOAT_EQ(TerritorySegmentWidth(c.share, c.bar), c.width) << c.share;

    // With every tile of type 0 the count of building tiles is zero, and an active gang falls back
    // to the added one.
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y) GetTile(&g_city, x, y)->type = 0;
    RecountTerritoryShares();
    EXPECT_FLOAT_EQ(territoryShares[1], 1.0f) << "no building tiles: no division by zero";
    for (CGang& gang : g_world.m_gangs) gang.active = 0;
    TileTypes[5].category = savedCategory;
    CitySize = savedSize;
    for (float& share : territoryShares) share = 1.0f;
}
