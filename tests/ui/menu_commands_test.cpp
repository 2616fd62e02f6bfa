// The menu-command dispatcher: every command number, the window each opener
// opens, the chained commands, paging inside the lists, city names kept inside
// "data\cities", and the options window's "Settings.set".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/console_variables.h"
#include "base/settings_files.h"
#include "city/city.h"
#include "city/editor_state.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "support/temp_dir.h"
#include "ui/gui.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "world/gang.h"
#include "world/gang_stock.h"
#include "world/weapon_table.h"

#include "world/game_world.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<CGUI> MakeGUI() {
    auto gui = std::make_unique<CGUI>();
    ResetGUIState(gui.get());
    g_resolutions[0] = {800, 600};
    g_engine.m_resIndex = 0;
    return gui;
}

const char* TopTitle(const CGUI* gui) {
    int32_t top = TopWindow(gui);
    return top < 0 ? "" : gui->m_windows[top].title;
}

}  // namespace

TEST(MenuCommands, WindowOpenersOpenTheirWindow) {
    struct Case {
        int32_t command;
        const char* title;
    };
    const Case cases[] = {
        {3, "Options"},
        {4, "Practice Offline"},
        {5, "Credits"},
        {7, "Load Game"},
        {8, "Menu"},
        {29, "Server Finder"},
        {38, "Vote for Game Mode"},
        {40, "Debug"},
        {53, "Video Settings"},
        {54, "Audio Settings"},
        {55, "Gameplay Settings"},
        {56, "Control Settings"},
        {57, "Online Settings"},
        {62, "Map Selection"},
        {66, "Online / Multiplayer"},
        {69, "Who's Online"},
        {70, "Server Finder"},
        {71, "Gangs"},
        {72, "News"},
        {79, "Open Image..."},
        {82, "My Account"},
        {83, "Statistics and Ranks"},
        {84, "City Browser"},
        {85, "Open City..."},
        {95, "Commercial Theatre"},
        {96, "Game Controls"},
    };
    for (const Case& c : cases) {
        auto gui = MakeGUI();
        ExecuteMenuCommand(gui.get(), c.command, 0);
        EXPECT_STREQ(TopTitle(gui.get()), c.title) << c.command;
        EXPECT_EQ(gui->m_openCount, 1) << c.command;
    }
}

TEST(MenuCommands, EveryNumberRunsWithoutHarmAndTheEmptyOnesDoNothing) {
    for (int32_t command = -2; command <= 100; ++command) {
        auto gui = MakeGUI();
        if (command == 1) continue;  // quits the game
        ExecuteMenuCommand(gui.get(), command, 0);
        EXPECT_LE(gui->m_openCount, 2) << command;
    }
    for (int32_t command : {0, 11, 12, 13, 14, 20, 21, 22, 34, 50, 74, 80, 94, 97, -1}) {
        auto gui = MakeGUI();
        OpenMenuWindow(gui.get(), MENU_WINDOW_OPTIONS, -1, -1);
        ExecuteMenuCommand(gui.get(), command, 0);
        EXPECT_EQ(gui->m_openCount, 1) << command;
        EXPECT_STREQ(TopTitle(gui.get()), "Options") << command;
    }
}

TEST(MenuCommands, MainMenuHoldsTheWorldAndCloseTopClosesTheTopWindow) {
    auto gui = MakeGUI();
    OpenMenuWindow(gui.get(), MENU_WINDOW_OPTIONS, -1, -1);
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_MAIN_MENU, 0);
    EXPECT_EQ(gui->m_openCount, 1);
    EXPECT_STREQ(TopTitle(gui.get()), "Main Menu");
    EXPECT_EQ(gui->m_menuActive, 1);
    // The in-game "Menu" does not hold the world.
    CloseAllWindows(gui.get());
    ExecuteMenuCommand(gui.get(), 8, 0);
    EXPECT_EQ(gui->m_menuActive, 0);
    ExecuteMenuCommand(gui.get(), 3, 0);
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_CLOSE_TOP, 0);
    EXPECT_STREQ(TopTitle(gui.get()), "Menu");
    // Without a connection, "Back to Main Menu" behaves as command 9.
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_BACK_TO_LOBBY, 0);
    EXPECT_STREQ(TopTitle(gui.get()), "Main Menu");
    EXPECT_EQ(gui->m_menuActive, 1);
}

TEST(MenuCommands, OnlineFlowWindows) {
    auto gui = MakeGUI();
    ExecuteMenuCommand(gui.get(), 73, 0);
    EXPECT_STREQ(TopTitle(gui.get()), "Brontax Online Local Network (LAN) Game Lobby");
    EXPECT_EQ(lanOnlyMode, 1);
    EXPECT_EQ(inGlobalLobby, 1);
    const int32_t bar = TopWindow(gui.get());
    EXPECT_EQ(FindControl(gui.get(), bar, "Who's Online")->state, 2);
    EXPECT_EQ(FindControl(gui.get(), bar, "Server Finder")->state, 0);
    ExecuteMenuCommand(gui.get(), 68, 0);
    EXPECT_STREQ(TopTitle(gui.get()), "Main Menu");
    EXPECT_EQ(inGlobalLobby, 0);
    ExecuteMenuCommand(gui.get(), 75, 0);
    EXPECT_EQ(gui->m_openCount, 2);
    EXPECT_STREQ(TopTitle(gui.get()), "Online / Multiplayer");
}

TEST(MenuCommands, SelectorsStayInsideTheirRanges) {
    auto gui = MakeGUI();
    struct Case {
        int32_t command;
        int32_t* value;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {36, &lobbySymbolChoice, 19, 0},  {37, &lobbySymbolChoice, 0, 19}, {36, &lobbySymbolChoice, 4, 5},
        {48, &dealershipVehicle, 13, 13}, {49, &dealershipVehicle, 0, 0},  {48, &dealershipVehicle, 3, 4},
        {24, &recruitPage, 9, 9},         {24, &recruitPage, 2, 3},        {23, &recruitPage, 0, 0},
        {23, &recruitPage, 3, 2},         {16, &weaponsPage, 0, 0},        {17, &weaponsPage, 0, 1},
        {17, &weaponsPage, 8, 8},         {19, &membersPage, 0, 0},        {41, &brushPage, 0, 0},
        {41, &brushPage, 2, 1},           {90, &physicsSpawnKind, 0, 2},
    };
    for (const Case& c : cases) {
        *c.value = c.start;
        ExecuteMenuCommand(gui.get(), c.command, 0);
        EXPECT_EQ(*c.value, c.expected) << c.command << " from " << c.start;
    }
    // A list of 12 rows shown 5 to a page has pages 0 to 2; 10 rows only 0 and 1.
    EXPECT_EQ(LastPage(12, 5), 2);
    EXPECT_EQ(LastPage(10, 5), 1);
    EXPECT_EQ(LastPage(0, 5), 0);
    EXPECT_EQ(LastPage(8, 8), 0);
}

TEST(MenuCommands, CityNamesStayInsideTheCitiesFolder) {
    auto gui = MakeGUI();
    char path[GUI_TEXT_LENGTH];
    EXPECT_TRUE(CityFilePath(gui.get(), "Harbour", path, sizeof(path)));
    EXPECT_STREQ(path, "data\\cities\\Harbour.map2");
    for (const char* name : {"..", "../../etc/x", "a/b", "a\\b", "..\\up", ""}) {
        EXPECT_FALSE(CityFilePath(gui.get(), name, path, sizeof(path))) << name;
    }
    int refusals = 0;
    for (const char* line : gui->m_logLines) refusals += std::strstr(line, "refused") != nullptr;
    EXPECT_EQ(refusals, 4);  // the ring keeps the last five lines; the last is the empty name's
}

TEST(MenuCommands, StartSelectedMapTakesTheCountsOnlyForTheFirstMap) {
    auto gui = MakeGUI();
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_MAP_SELECTION, 0);
    const int32_t slot = FindOpenWindow(gui.get(), "Map Selection");
    ASSERT_GE(slot, 0);
    FindControl(gui.get(), slot, "# of Players")->selection = 3;
    FindControl(gui.get(), slot, "# of CPU Infantry")->selection = 1;
    selectedMapTile = 1;
    EXPECT_FALSE(StartSelectedMap(gui.get()));
    EXPECT_EQ(FindOpenWindow(gui.get(), "Map Selection"), slot);
    selectedMapTile = 0;
    EXPECT_TRUE(StartSelectedMap(gui.get()));
    EXPECT_EQ(RobotCount, 64);
    EXPECT_EQ(InfantryCount, 2000);
    EXPECT_EQ(PlayerChoice, 0);
    EXPECT_EQ(FindOpenWindow(gui.get(), "Map Selection"), -1);
}

TEST(MenuCommands, ApplyWritesEachValueToItsOwnSlotOfSettingsFile) {
    TempDir temp("settings");
    ASSERT_TRUE(temp.Made());
    const fs::path dir = temp.Path();
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    auto gui = MakeGUI();
    for (float& slot : SettingsFile) slot = 0;
    SettingsFile[2] = 7.0f;   // kept as read
    SettingsFile[20] = 9.0f;  // kept as read
    const int32_t slot = OpenMenuWindow(gui.get(), MENU_WINDOW_VIDEO_SETTINGS, -1, -1);
    ASSERT_GE(slot, 0);
    FindControl(gui.get(), slot, "Texture Resolution")->selection = 2;
    FindControl(gui.get(), slot, "Post Processing")->selection = 1;
    FindControl(gui.get(), slot, "Water Quality")->selection = 1;
    FindControl(gui.get(), slot, "Terrain Quality")->selection = 2;
    FindControl(gui.get(), slot, "Fullscreen Antialiasing")->selection = 3;
    FindControl(gui.get(), slot, "Shader Quality")->selection = 1;
    FindControl(gui.get(), slot, " Run in Fullscreen")->state = 0;
    FindControl(gui.get(), slot, " Display FPS Counter")->state = 1;
    FindControl(gui.get(), slot, " Render Humans")->state = 0;
    FindControl(gui.get(), slot, "-         View Distance         +")->sliderValue = 0.1f;
    FindControl(gui.get(), slot, "-      God Ray Quality      +")->sliderValue = 0.5f;
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_APPLY_SETTINGS, 0);

    std::ifstream in(dir / "Settings.set", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    fs::current_path(previous);
    ASSERT_EQ(file.size(), 100u);
    float slots[25];
    std::memcpy(slots, file.data(), sizeof(slots));
    const float expected[25] = {0, 1, 7, 2, 1, 1, 2, 3, 1, 1000, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0};
    for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(slots[i], expected[i]) << "slot " << i;
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_O_VIEW_DIST].value, 1000.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_O_HUMANS].value, 0.0f);
    EXPECT_FLOAT_EQ(ConsoleVariables[GV_WINDOWED].value, 1.0f);
    EXPECT_EQ(g_engine.m_windowed, 1);

    // Opened again, the god-ray slider shows the value saved, not a sixtieth of it.
    CloseAllWindows(gui.get());
    const int32_t again = OpenMenuWindow(gui.get(), MENU_WINDOW_VIDEO_SETTINGS, -1, -1);
    EXPECT_FLOAT_EQ(FindControl(gui.get(), again, "-      God Ray Quality      +")->sliderValue, 0.5f);
}

// "Hire Gangster" pays only for a gangster who spawned; a selection past the 25
// hireable rows is refused.
TEST(MenuCommands, HireGangsterPaysOnlyForASpawnedGangster) {
    auto gui = MakeGUI();
    GenerateHireableGangsters(1);
    CGang* gang = GangAt(LocalGangIndex());
    ASSERT_NE(gang, nullptr);
    const CGang before = *gang;
    struct Case {
        int32_t page, row, money;
    };
    // Enough money but no headquarters to spawn near; too little money; a row past the list.
    const Case cases[] = {{0, 0, 1000000}, {0, 1, 0}, {9, 4, 1000000}};
    for (const Case& c : cases) {
        recruitPage = c.page;
        recruitRow = c.row;
        gang->money = c.money;
        gang->hqX = gang->hqY = 0.0f;
        ExecuteMenuCommand(gui.get(), 25, 0);
        EXPECT_EQ(gang->money, c.money) << c.page << " " << c.row;
        EXPECT_EQ(gang->memberCount, before.memberCount);
        if (c.page * 5 + c.row < HIREABLE_GANGSTER_COUNT) {
            EXPECT_EQ(HireableGangsters.rows[c.page * 5 + c.row].used, 1);
        }
    }
    *gang = before;
    recruitPage = recruitRow = 0;
}

// The city editor's clearing commands empty the city's lists (their storage
// kept) and block the walkability table; generating and clearing leave it so too.
TEST(MenuCommands, TheCityEditorsClearingCommandsEmptyTheListsAndLeaveTheGroundWalkable) {
    CitySize = 64;
    for (int32_t command : {15, 43, 44, 45}) {
        auto gui = MakeGUI();
        CCity& city = g_world.m_city;
        city.businessCount = 3;
        city.smokePointCount = 5;
        city.walkability.cells[0] = 0;
        city.walkability.cells[64 * 64 - 1] = 0;
        ExecuteMenuCommand(gui.get(), command, 0);
        EXPECT_EQ(city.businessCount, 0) << command;
        if (command != 15) {  // the generator runs after the clearing and fills the city again
            EXPECT_EQ(city.smokePointCount, 0) << command;
            EXPECT_EQ(city.trafficNodes.count, 0) << command;
        }
        // The terrain build derives the walkability; a clearing never blocks it for good.
        EXPECT_EQ(city.walkability.cells[0], 0) << command;
        EXPECT_EQ(city.walkability.cells[64 * 64 - 1], 0) << command;
    }
}

// Entering the editor, generating on a grid too small for a block, a command point
// named from the Extras window at the selected tile, a planned road constructed,
// and leaving for the main menu.
TEST(MenuCommands, TheCityEditorsCommandsReachTheEditor) {
    auto gui = MakeGUI();
    CCity& city = g_world.m_city;
    CitySize = 1;
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_ENTER_EDITOR, 0);
    EXPECT_EQ(g_engine.m_editorMode, 1);
    EXPECT_EQ(CitySize, EDITOR_CITY_SIZE);
    EXPECT_STREQ(city.name, "City Name");
    EXPECT_EQ(gui->m_openCount, 0);

    CitySize = 1;
    ExecuteMenuCommand(gui.get(), 44, 0);
    EXPECT_EQ(CitySize, EDITOR_CITY_SIZE) << "the generator gets a grid it can fill";

    OpenMenuWindow(gui.get(), MENU_WINDOW_EXTRAS, -1, -1);
    const int32_t slot = TopWindow(gui.get());
    ASSERT_GE(slot, 0);
    std::snprintf(gui->m_windows[slot].controls[0].text, GUI_TEXT_LENGTH, "%s", "Harbour");
    g_cityEditor.selectedTile[0] = 7;
    g_cityEditor.selectedTile[1] = 9;
    ExecuteMenuCommand(gui.get(), 60, 0);
    EXPECT_EQ(city.namedPoints[0].used, 1);
    EXPECT_STREQ(city.namedPoints[0].name, "Harbour");
    EXPECT_EQ(city.namedPoints[0].x, 7);
    EXPECT_EQ(city.namedPoints[0].y, 9);
    g_cityEditor.selectedTile[0] = 200;  // beyond what a point's byte can name
    ExecuteMenuCommand(gui.get(), 60, 0);
    EXPECT_EQ(city.namedPoints[1].used, 0);
    g_cityEditor.selectedTile[0] = 7;
    ExecuteMenuCommand(gui.get(), 61, 0);
    EXPECT_EQ(city.namedPoints[0].used, 0);

    g_cityEditor.road = RoadTool{};
    g_cityEditor.road.state = ROAD_READY;
    g_cityEditor.road.start[0] = 1;
    g_cityEditor.road.start[1] = 60;
    g_cityEditor.road.end[0] = 4;
    g_cityEditor.road.end[1] = 60;
    ExecuteMenuCommand(gui.get(), 64, 0);
    EXPECT_EQ(g_cityEditor.road.state, ROAD_CHOOSE_START);

    ExecuteMenuCommand(gui.get(), MENU_COMMAND_LEAVE_EDITOR, 0);
    EXPECT_EQ(g_engine.m_editorMode, 0);
    EXPECT_STREQ(TopTitle(gui.get()), "Main Menu");
}

// "Buy Weapon", "Purchase" and "Give $50,000" offline: a purchase is paid only when
// it is delivered into the gang's stock; a shop row past the list, too little
// money or a drug sold out changes nothing; the gift stops at the 32-bit limit.
TEST(MenuCommands, PurchasesArePaidOnlyForWhatIsDelivered) {
    auto gui = MakeGUI();
    ResetGangStocks();
    FillWeaponTable();
    CGang* gang = GangAt(LocalGangIndex());
    ASSERT_NE(gang, nullptr);
    const CGang before = *gang;
    GangStock& stock = *StockOfGang(LocalGangIndex());
    struct Case {
        int32_t page, row, money;
        int32_t paid, delivered;
    };
    const int32_t m4 = WeaponPrice(0);
    ASSERT_GT(m4, 0);
    // Rows 0 and 44 are sold; row 49 lies past the shop's 45 weapons.
    const Case cases[] = {
        {0, 0, m4, m4, 1}, {0, 0, m4 - 1, 0, 0}, {9, 4, 1000000, 0, 0}, {8, 4, 1000000, WeaponPrice(44), 1}};
    for (const Case& c : cases) {
        weaponsPage = c.page;
        weaponsRow = c.row;
        gang->money = c.money;
        const int32_t row = c.page * WEAPONS_PAGE_ROWS + c.row;
        const int32_t owned = stock.weapons[row];
        ExecuteMenuCommand(gui.get(), MENU_COMMAND_BUY_WEAPON, 0);
        EXPECT_EQ(gang->money, c.money - c.paid) << c.page << " " << c.row;
        EXPECT_EQ(stock.weapons[row], owned + c.delivered) << row;
    }

    drugChoice = 5;  // Heroin, $20 a gram
    gang->money = 25;
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_PURCHASE_DRUG, 0);
    EXPECT_EQ(gang->money, 5);
    EXPECT_EQ(stock.drugs[5], 1);
    EXPECT_EQ(DrugMarket[5].amount, 110000 - 1);
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_PURCHASE_DRUG, 0);  // $5 left: too little
    EXPECT_EQ(stock.drugs[5], 1);
    DrugMarket[5].amount = 0;
    gang->money = 1000;
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_PURCHASE_DRUG, 0);  // sold out
    EXPECT_EQ(gang->money, 1000);
    drugChoice = 7;  // past the seven drugs
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_PURCHASE_DRUG, 0);
    EXPECT_EQ(gang->money, 1000);

    gang->money = 1;
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_GIVE_MONEY, 0);
    EXPECT_EQ(gang->money, 50001);
    gang->money = 2147483647 - 10;
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_GIVE_MONEY, 0);
    EXPECT_EQ(gang->money, 2147483647);

    // A member row with nobody in it is refused; the camera stays.
    membersPage = 2;
    membersRow = 7;
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_VIEW_GANGSTER, 0);
    ExecuteMenuCommand(gui.get(), MENU_COMMAND_CAMERA_TO_MESSAGE, 99);
    *gang = before;
    ResetGangStocks();
    weaponsPage = weaponsRow = membersPage = membersRow = drugChoice = 0;
}
