// Drawing of the windows on the recording device: the frame pieces, the fade of
// top and back windows, open drop-down lists drawn last; the robot-choice screen
// and the HUD panels' hit tests; the map picker and the game-over panels; the
// online pages' pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/console_variables.h"
#include "base/package.h"
#include "base/timer.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "devices/input_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"
#include "platform/input/key_codes.h"
#include "render/texture_font.h"
#include "support/recording_device.h"
#include "support/temp_dir.h"
#include "ui/game_panels.h"
#include "ui/gui.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "ui/side_panels.h"
#include "ui/utility_panels.h"
#include "world/game_world.h"

namespace {

class FixedTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 5000.0;
};

class WindowDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rec.Create(800, 600));
        g_sprite = new gfx::Sprite(rec.device);
        g_resolutions[0] = {800, 600};
        g_engine.m_resIndex = 0;
        g_engine.m_frameFactor = 1.0;
        g_engine.m_pTimer = &timer;
        // The built game folder holds the skin and the reference texture.
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(BX_GAME_DIR);
        CPackage::LoadTexture("data\\textures\\lod1\\reference.bmp", &g_engine.m_package[0],
                              &g_engine.m_textures[ENGINE_TEXTURE_REFERENCE], 1, 0);
        gui = std::make_unique<CGUI>();
        CreateGUI(gui.get());
        ResetGUIState(gui.get());
    }
    void TearDown() override {
        DeleteGUI(gui.get());
        g_guiObject = nullptr;
        g_engine.m_textures[ENGINE_TEXTURE_REFERENCE].Clear();
        std::filesystem::current_path(previousDir);
        g_engine.m_pTimer = nullptr;
        delete g_sprite;
        g_sprite = nullptr;
        rec.Release();
    }
    gfx::RecordingDevice* Rec() { return static_cast<gfx::RecordingDevice*>(rec.device); }

    RecordingEngineDevice rec;
    std::filesystem::path previousDir;
    FixedTimer timer;
    std::unique_ptr<CGUI> gui;
};

}  // namespace

// The body, then the title bar's two ends and middle, two side edges, two bottom
// corners and the bottom edge; the title is text.
TEST_F(WindowDrawing, AFrameIsTheBodyAndEightSkinPieces) {
    OpenWindowByTitle(gui.get(), 200, 100, "Plain", FRAME_CLOSABLE);
    Rec()->calls.clear();
    DrawWindowFrames(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 9);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList"), 2);  // the title's shadow and text
}

TEST_F(WindowDrawing, TopWindowFadesInAndTheOthersOut) {
    const int32_t back = OpenWindowByTitle(gui.get(), 100, 100, "Back", FRAME_CLOSABLE);
    const int32_t top = OpenWindowByTitle(gui.get(), 100, 100, "Top", FRAME_CLOSABLE);
    gui->m_windows[back].fadeAlpha = 230;
    for (int i = 0; i < 30; ++i) DrawWindowFrames(gui.get());
    EXPECT_EQ(gui->m_windows[top].fadeAlpha, 235);
    EXPECT_EQ(gui->m_windows[back].fadeAlpha, 190);
}

TEST_F(WindowDrawing, OpenListsAreDrawnAfterTheOtherControls) {
    const int32_t slot = OpenWindowByTitle(gui.get(), 300, 300, "Lists", FRAME_CLOSABLE);
    AddControl(gui.get(), slot, 0, "First", 10, 40, 150, CONTROL_DROPDOWN, 0, 3, 0);
    AddListItem(gui.get(), slot, 0, "a");
    AddListItem(gui.get(), slot, 1, "b");
    AddControl(gui.get(), slot, 0, "Button", 10, 100, 150, CONTROL_BUTTON, 0, 0, 0);
    Rec()->calls.clear();
    DrawWindowFrames(gui.get());
    const int closed = Rec()->CountCalls("DrawPrimitiveUP");
    gui->m_windows[slot].controls[0].state = 1;
    Rec()->calls.clear();
    DrawWindowFrames(gui.get());
    // The open list adds its dark backing rectangle.
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), closed + 1);
}

TEST_F(WindowDrawing, SpaceOnTheRobotChoiceTakesARobot) {
    robotChoiceActive = 1;
    SpectatorMode = 1;
    gui->m_spectatorOverlay = 1;
    PlayerRobotIndex = -1;
    RobotCount = 8;
    g_directInput.m_keys[input::KEY_SPACE] = 0;
    timer.now += 100;
    DrawRobotChoiceScreen(gui.get(), 1);
    EXPECT_EQ(robotChoiceActive, 1);
    g_directInput.m_keys[input::KEY_SPACE] = 0x80;
    timer.now += 10;  // within the 33 ms of the last poll
    DrawRobotChoiceScreen(gui.get(), 1);
    EXPECT_EQ(robotChoiceActive, 1);
    timer.now += 40;
    Rec()->calls.clear();
    DrawRobotChoiceScreen(gui.get(), 1);
    EXPECT_EQ(robotChoiceActive, 0);
    EXPECT_EQ(SpectatorMode, 0);
    EXPECT_EQ(gui->m_spectatorOverlay, 0);
    EXPECT_GE(PlayerRobotIndex, 0);
    EXPECT_LT(PlayerRobotIndex, 8);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0);  // keys only: nothing drawn
    g_directInput.m_keys[input::KEY_SPACE] = 0;
    DrawRobotChoiceScreen(gui.get(), 0);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 1);
}

TEST(SidePanels, HitTestsOfTheBottomStripAndTheMinimapCorner) {
    struct Case {
        int w, h;
        float x, y;
        bool outsideHud, outsideOrders;
    };
    const Case cases[] = {
        {1024, 768, 500, 567, true, true},   {1024, 768, 500, 568, false, false}, {1280, 720, 500, 469, true, true},
        {1280, 720, 500, 470, false, false}, {1024, 768, 347, 131, false, true},  {1024, 768, 348, 131, true, true},
    };
    for (const Case& c : cases) {
        g_resolutions[0] = {c.w, c.h};
        g_engine.m_resIndex = 0;
        EXPECT_EQ(IsOutsideHUDPanels(c.x, c.y), c.outsideHud) << c.w << " " << c.x << "," << c.y;
        EXPECT_EQ(IsOutsideOrderPanels(c.x, c.y), c.outsideOrders) << c.w << " " << c.x << "," << c.y;
    }
}

TEST(UtilityPanels, TheTheatreWindowFitsTheVideo) {
    struct Case {
        float videoWidth, videoHeight, width, height;
    };
    const Case cases[] = {{0, 0, 336, 278}, {640, 480, 656, 518}, {9, 480, 336, 278}, {320, 240, 336, 278}};
    for (const Case& c : cases) {
        float width = 0, height = 0;
        TheatreWindowSize(c.videoWidth, c.videoHeight, &width, &height);
        EXPECT_EQ(width, c.width) << c.videoWidth << " x " << c.videoHeight;
        EXPECT_EQ(height, c.height) << c.videoWidth << " x " << c.videoHeight;
    }
}

TEST_F(WindowDrawing, DeviceResetReleasesAndRemakesFontsWhileWindowsStay) {
    const int32_t slot = OpenWindowByTitle(gui.get(), 100, 100, "Stays", FRAME_CLOSABLE);
    for (CTextureFont* font : gui->m_fonts) EXPECT_NE(font, nullptr);
    ASSERT_NE(g_resetReleaseSteps[RESET_GUI], nullptr);
    ASSERT_NE(g_restoreSteps[RESTORE_GUI], nullptr);
    ASSERT_NE(g_displayChangeSteps[DISPLAY_REPOSITION_WINDOWS], nullptr);
    g_resetReleaseSteps[RESET_GUI]();
    for (CTextureFont* font : gui->m_fonts) EXPECT_EQ(font, nullptr);
    for (const CTextureSlot& texture : gui->m_textures) EXPECT_EQ(texture.Get(), nullptr);
    EXPECT_EQ(g_restoreSteps[RESTORE_GUI](), 1);
    for (CTextureFont* font : gui->m_fonts) EXPECT_NE(font, nullptr);
    EXPECT_EQ(gui->m_windows[slot].openState, WINDOW_OPEN);
    EXPECT_EQ(gui->m_timeSpeed, 17);
}

// The windows no path of the game opens, drawn from a test: the map picker's
// background and its icons (one for the picked point, one more for another
// hovered point, none while neither is set), and the two game-over windows'
// pictures with the game's last message, each against gv_gui_panels 0.
TEST_F(WindowDrawing, MapPickerAndGameOverPanelsDrawTheirPicturesAndIcons) {
    const auto drawCalls = [&]() {
        Rec()->calls.clear();
        DrawWindowFrames(gui.get());
        return Rec()->CountCalls("DrawPrimitiveUP") + Rec()->CountCalls("DrawPrimitive TriangleList");
    };
    const auto withoutPanels = [&]() {
        ConsoleVariables[GV_GUI_PANELS].value = 0.0f;
        const int n = drawCalls();
        ConsoleVariables[GV_GUI_PANELS].value = 1.0f;
        return n;
    };
    ASSERT_GE(OpenMenuWindow(gui.get(), MENU_WINDOW_PRACTICE_OFFLINE, -1, -1), 0);
    const int bare = withoutPanels();
    struct Case {
        uint8_t picked, hovered;
        int icons;
    };
    const Case cases[] = {{MAP_POINT_NONE, MAP_POINT_NONE, 0}, {3, 3, 1}, {3, 5, 2}, {MAP_POINT_NONE, 9, 1}};
    for (const Case& c : cases) {
        mapPointPicked = c.picked;
        mapPointHovered = c.hovered;
        EXPECT_EQ(drawCalls(), bare + 1 + c.icons) << int(c.picked) << " " << int(c.hovered);
    }
    mapPointPicked = mapPointHovered = MAP_POINT_NONE;
    CloseAllWindows(gui.get());

    SetGameOverText("The Red Gang took the city.");
    for (int32_t kind : {MENU_WINDOW_YOU_LOSE, MENU_WINDOW_YOU_WIN}) {
        ASSERT_GE(OpenMenuWindow(gui.get(), kind, -1, -1), 0);
        // The picture, and the message in the engine's small font when there is one.
        EXPECT_EQ(drawCalls(), withoutPanels() + 1 + (g_pFont ? 1 : 0)) << kind;
        CloseAllWindows(gui.get());
    }
    EXPECT_STREQ(GameOverText(), "The Red Gang took the city.");
}

// The failure note's and the gang page's pictures come from the GUI folder; menu
// command 78 converts the gang symbol, and the account page then shows it.
TEST_F(WindowDrawing, OnlinePagesShowTheirPicturesAndTheConvertedGangSymbol) {
    g_guiObject = gui.get();
    for (const auto& [window, member] : {std::pair{MENU_WINDOW_LOGIN_FAILED, GUI_TEXTURE_LOGIN_FAILED},
                                         std::pair{MENU_WINDOW_GANGS, GUI_TEXTURE_GANGS}}) {
        ASSERT_GE(OpenMenuWindow(gui.get(), window, -1, -1), 0);
        DrawWindowFrames(gui.get());
        EXPECT_NE(gui->m_textures[member].Get(), nullptr) << window;
        CloseAllWindows(gui.get());
    }

    TempDir folder;
    ASSERT_TRUE(folder.Make("online_pages"));
    std::filesystem::create_directories(folder.File("data/gangsymbols"));
    std::filesystem::copy_file(std::filesystem::path(BX_GAME_DIR) / "data/gangsymbols/dollar.tga",
                               folder.File("data/gangsymbols/dollar.tga"));
    std::filesystem::current_path(folder.Path());
    ASSERT_GE(OpenMenuWindow(gui.get(), MENU_WINDOW_MY_ACCOUNT, -1, -1), 0);
    DrawWindowFrames(gui.get());
    EXPECT_EQ(gui->m_textures[GUI_TEXTURE_ACCOUNT].Get(), nullptr) << "no symbol converted yet";
    ExecuteMenuCommand(gui.get(), 78, 0);
    ASSERT_TRUE(std::filesystem::exists(folder.File("data/cache/gangsymbols/1.jpg")));
    DrawWindowFrames(gui.get());
    gfx::Texture* symbol = gui->m_textures[GUI_TEXTURE_ACCOUNT].GetFlat();
    ASSERT_NE(symbol, nullptr);
    gfx::SurfaceDesc desc{};
    ASSERT_EQ(symbol->GetLevelDesc(0, &desc), gfx::kOk);
    EXPECT_EQ(desc.width, 128);
    EXPECT_EQ(desc.height, 128);
    CloseAllWindows(gui.get());
}
