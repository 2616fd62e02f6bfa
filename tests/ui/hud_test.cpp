// The HUD on the recording device: the scoreboard's layout and order, the clock,
// the fog overlays built from a small synthetic city, world-to-screen placement
// of labels at the screen's edges, the marker rules, the GUI surface's refresh
// rate, the spectator overlay and the game messages' list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "base/package.h"
#include "base/timer.h"
#include "city/city.h"
#include "devices/graphics_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"
#include "render/sky_render_groups.h"
#include "support/recording_device.h"
#include "ui/game_message_list.h"
#include "ui/gui.h"
#include "ui/hud.h"
#include "ui/hud_spectator.h"
#include "ui/menu_state.h"
#include "ui/notifications.h"
#include "ui/scoreboard.h"
#include "ui/side_panels.h"
#include "ui/sun_glare.h"
#include "ui/unit_labels.h"
#include "world/game_world.h"
#include "world/world_objects.h"

namespace {

// A clock that stands still until a test moves it, so refresh intervals can be checked to the
// millisecond.
class FixedTimer : public Win32Timer {
public:
    double GetTime() override { return now; }
    double now = 5000.0;
};

// Gives each test a recording device of 1024 x 768, a GUI and known values in the globals the HUD
// reads. Tests count recorded draw calls, often as the difference between two drawings, because a
// pass also draws things the test is not about.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rec.Create(1024, 768));
        // The sprite and the render target are global raw pointers owned by this fixture. TearDown
        // frees both before it releases the device they were made on.
        g_sprite = new gfx::Sprite(rec.device);
        rec.device->CreateTexture(2048, 2048, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default,
                                  &g_guiRenderTarget);
        g_resolutions[0] = {1024, 768};
        g_engine.m_resIndex = 0;
        g_engine.m_frameFactor = 1.0;
        g_engine.m_pTimer = &timer;
        ConsoleVariables[GV_FREELOOK].value = 0.0f;
        // The texture path is relative to the game folder, so the working directory is changed for
        // the test and put back in TearDown.
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(BX_GAME_DIR);
        CPackage::LoadTexture("data\\textures\\lod1\\reference.bmp", &g_engine.m_package[0],
                              &g_engine.m_textures[ENGINE_TEXTURE_REFERENCE], 1, 0);
        gui = std::make_unique<CGUI>();
        CreateGUI(gui.get());
        ResetGUIState(gui.get());
        for (CRobot& robot : g_world.m_robots) robot = CRobot{};
        RobotCount = 64;
        // -1 means that the player has no robot; the two row marks at -1 mean that the player's
        // scoreboard row has not been drawn yet.
        PlayerRobotIndex = -1;
        playerRowMark[0] = playerRowMark[1] = -1.0f;
        robotChoiceActive = 0;
    }
    void TearDown() override {
        DeleteGUI(gui.get());
        g_guiObject = nullptr;
        // The engine's texture slot is global and would outlive the device, so it is emptied
        // before the device is released.
        g_engine.m_textures[ENGINE_TEXTURE_REFERENCE].Clear();
        std::filesystem::current_path(previousDir);
        g_engine.m_pTimer = nullptr;
        if (g_guiRenderTarget) g_guiRenderTarget->Release();
        g_guiRenderTarget = nullptr;
        delete g_sprite;
        g_sprite = nullptr;
        rec.Release();
    }
    gfx::RecordingDevice* Rec() { return static_cast<gfx::RecordingDevice*>(rec.device); }
    // A camera at the origin looking along +z with a 90-degree view.
    void LookAlongZ() {
        rec.device->SetTransform(gfx::TransformKind::View, gfx::MatrixIdentity());
        // The angle is vertical: at depth 10 the view reaches 10 up and down and 10 * 1024 / 768 =
        // 13.33 to each side.
        rec.device->SetTransform(gfx::TransformKind::Projection,
                                 gfx::MatrixPerspectiveFovLH(1.5707964f, 1024.0f / 768.0f, 1.0f, 1000.0f));
        rec.device->SetViewport({0, 0, 1024, 768, 0.0f, 1.0f});
        // The HUD projects with the matrices captured here, so the capture has to follow the three
        // settings above.
        CaptureHudTransforms(rec.device);
    }

    RecordingEngineDevice rec;
    std::filesystem::path previousDir;
    FixedTimer timer;
    std::unique_ptr<CGUI> gui;
};

// Finds a row by robot slot. Null means that the slot is not listed, which has to be checked where
// a row may be missing.
const ScoreboardRow* RowOf(const std::vector<ScoreboardRow>& rows, int32_t slot) {
    for (const ScoreboardRow& row : rows)
        if (row.slot == slot) return &row;
    return nullptr;
}

}  // namespace

TEST_F(Hud, ScoreboardListsEverySlotInOrderInItsTeamsColumn) {
    int32_t x0 = 0, y0 = 0;
    ScoreboardOrigin(1024, 768, &x0, &y0);
    EXPECT_EQ(x0, 162);
    EXPECT_EQ(y0, 126);
    for (int i = 0; i < 64; ++i) {
        g_world.m_robots[i].m_iTeam = int8_t(i % 2);
        g_world.m_robots[i].m_bInUse = 1;
    }
    // Slot 4 changes to the odd team and is out of use. It must still be listed, marked as dead,
    // and it moves later rows of team 1 down by one.
    g_world.m_robots[4].m_iTeam = 1;
    g_world.m_robots[4].m_bInUse = 0;
    PlayerRobotIndex = 9;
    std::vector<ScoreboardRow> rows(64);
    ASSERT_EQ(LayOutScoreboard(x0, y0, rows.data(), 64), 64);
    struct Case {
        int32_t slot;
        int32_t column;
        int32_t y;
        const char* name;
    };
    // A row's y is the origin plus 35 plus 15 for each earlier slot of the same team. Slot 63
    // follows the 31 odd slots from 1 to 61 and slot 4, which makes 32 rows. The columns start 5
    // and 355 right of the origin: 162 + 5 = 167 and 162 + 355 = 517.
    const Case cases[] = {
        {0, 0, 126 + 35, "CPU Bot #1"},
        {1, 1, 126 + 35, "CPU Bot #2"},
        {2, 0, 126 + 50, "CPU Bot #3"},
        {4, 1, 126 + 65, "*DEAD* CPU Bot #5"},  // after slots 1 and 3 of team 1
        {9, 1, 126 + 35 + 5 * 15, "Player 1"},  // team 1: slots 1, 3, 4, 5, 7, then 9
        {63, 1, 126 + 35 + 32 * 15, "CPU Bot #64"},
    };
    for (const Case& c : cases) {
        const ScoreboardRow* row = RowOf(rows, c.slot);
        ASSERT_NE(row, nullptr) << c.slot;
        EXPECT_EQ(row->column, c.column) << c.slot;
        EXPECT_EQ(row->x, c.column == 0 ? 167 : 517) << c.slot;
        EXPECT_EQ(row->y, c.y) << c.slot;
        EXPECT_STREQ(row->name, c.name) << c.slot;
    }
    // The rows come in slot order across both teams, not one column after the other.
    for (size_t k = 1; k < rows.size(); ++k) EXPECT_LT(rows[k - 1].slot, rows[k].slot) << "slot order";

    g_world.m_robots[9].m_bInUse = 0;
    LayOutScoreboard(x0, y0, rows.data(), 64);
    EXPECT_STREQ(RowOf(rows, 9)->name, "*DEAD* Player 1");

    // With one team, the last row has 63 above it: 126 + 35 + 945 = 1106. The layout neither wraps
    // nor drops rows that do not fit.
    for (CRobot& robot : g_world.m_robots) robot.m_iTeam = 0;
    LayOutScoreboard(x0, y0, rows.data(), 64);
    EXPECT_EQ(rows[63].y, y0 + 35 + 63 * 15) << "one team's column runs past the panel's bottom";
    EXPECT_GT(rows[63].y, y0 + SCOREBOARD_HEIGHT);

    char title[64];
    ScoreboardTitle(title, sizeof(title));
    EXPECT_STREQ(title, "OFFLINE PRACTICE (64 Players)");
    RobotCount = 500;  // a count from elsewhere never lists more than the pool
    EXPECT_EQ(LayOutScoreboard(x0, y0, rows.data(), 64), 64);
}

// The bar is drawn from the place remembered by the previous drawing. The first drawing has no
// place yet, so it draws no bar but stores x 167 and y 126 + 35 + 45 = 206, and the second one
// uses them.
TEST_F(Hud, ThePlayersRowBarShowsWhereTheRowWasLastDrawn) {
    PlayerRobotIndex = 3;
    Rec()->calls.clear();
    DrawScoreboard(gui.get());
    const int first = Rec()->CountCalls("DrawPrimitiveUP");
    EXPECT_FLOAT_EQ(playerRowMark[0], 167.0f);
    EXPECT_FLOAT_EQ(playerRowMark[1], 126.0f + 35 + 3 * 15);
    Rec()->calls.clear();
    DrawScoreboard(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), first + 1) << "the bar comes with the second drawing";
    // Without a player robot the bar goes away again, although earlier drawings have already
    // stored a place.
    PlayerRobotIndex = -1;
    Rec()->calls.clear();
    DrawScoreboard(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), first);
}

TEST(HudClock, TwelveHourTextWithLeadingZeros) {
    // Hours come in as 0 to 23: 13 is shown as 01 PM and 0 as 12 AM. Hours and minutes below ten
    // get a leading zero, so 13 and 5 give 01:05.
    const struct {
        int32_t hour, minute;
        const char* text;
    } cases[] = {
        {12, 30, "( 12:30 AM )"}, {13, 5, "( 01:05 PM )"}, {0, 0, "( 12:00 AM )"},
        {9, 59, "( 09:59 AM )"},  {23, 7, "( 11:07 PM )"},
    };
    for (const auto& c : cases) {
        char text[32];
        FormatHudClock(c.hour, c.minute, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.hour << ":" << c.minute;
    }
}

namespace {
// Visibility is a plain function with no captures, so the test hands it the grid size and reads
// back the last tile it was asked for through these two variables.
int32_t gridSize = 0;
int32_t asked[2] = {};
// Stands in for the city's visibility map and checks every tile it is asked for. Column 0 is fully
// seen, column 1 almost unseen at 10 of 255, and the rest half seen.
uint8_t Visibility(int32_t x, int32_t y) {
    EXPECT_GE(x, 0);
    EXPECT_LT(x, gridSize);
    EXPECT_GE(y, 0);
    EXPECT_LT(y, gridSize) << "a row past the grid";
    asked[0] = x;
    asked[1] = y;
    return uint8_t(x == 0 ? 255 : x == 1 ? 10 : 128);
}
}  // namespace

TEST(FogOverlay, PixelsStayInsideTheGridAndKeepALeastVisibility) {
    // The sizes include a single tile, one that does not divide the overlay evenly, and one tile
    // per pixel. Stepping j by 17 saves time and still visits columns 0 and 255, as 17 * 15 = 255.
    for (int32_t size : {1, 64, 100, 256}) {
        gridSize = size;
        for (int32_t i = 0; i < FOG_OVERLAY_SIZE; ++i)
            for (int32_t j = 0; j < FOG_OVERLAY_SIZE; j += 17) FogOverlayPixel(i, j, size, Visibility);
    }
    // On a grid of 64, four pixels share a tile, so pixel column 4 is tile x 1. Rows run the other
    // way: row 0 reads tile y 63 and row 255 reads tile y 0.
    gridSize = 64;
    FogOverlayPixel(0, 0, 64, Visibility);
    EXPECT_EQ(asked[1], 63) << "the top row reads the far edge";
    FogOverlayPixel(255, 0, 64, Visibility);
    EXPECT_EQ(asked[1], 0);
    const FogPixel seen = FogOverlayPixel(10, 0, 64, Visibility);
    EXPECT_EQ(seen.grey, 255);
    EXPECT_EQ(seen.alpha, 0);
    const FogPixel dark = FogOverlayPixel(10, 4, 64, Visibility);  // tile x 1: 10 / 255 is below 0.12
    // The least visibility of 0.12 replaces 10 / 255 = 0.04, which gives a grey of 30 and an alpha
    // of 224 after cutting to whole numbers.
    EXPECT_EQ(dark.grey, int(0.12f * 255.0f));
    EXPECT_EQ(dark.alpha, int((1.0f - 0.12f) * 255.0f));
}

TEST_F(Hud, GenerateOverlaysRebuildsOneOverlayInTurnFromTheCitysVisibility) {
    ASSERT_NE(fogOverlays[0], nullptr);
    const int32_t savedSize = CitySize;
    CitySize = 64;
    std::memset(g_world.m_city.visibilityMap, 0, sizeof(g_world.m_city.visibilityMap));
    // The map is indexed x * size + y, so this run of 64 bytes is one column of the city.
    for (int y = 0; y < 64; ++y) g_world.m_city.visibilityMap[0 * 64 + y] = 255;  // column 0 seen
    // Reads one pixel at row i and column j of an overlay. Rows are stepped by the pitch the lock
    // returns, since a texture row may be longer than its visible pixels.
    auto pixel = [](int32_t overlay, int i, int j) {
        gfx::LockedRect locked{};
        EXPECT_EQ(fogOverlays[overlay]->LockRect(0, &locked, nullptr, 0), gfx::kOk);
        uint32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(locked.bits) + i * locked.pitch + j * 4, 4);
        fogOverlays[overlay]->UnlockRect(0);
        return value;
    };
    fogOverlayIndex = 1;
    g_engine.m_animTime = 5.0f;
    GenerateOverlays(gui.get(), 0);
    EXPECT_EQ(fogOverlayIndex, 1) << "only in four units of every 32 of the clock";
    // 20.5 falls into the part of the 32-unit cycle in which overlays are rebuilt, and 5.0 did
    // not. The index moves on first and names the overlay that was rebuilt, so overlay 2 is the
    // one to read.
    g_engine.m_animTime = 20.5f;
    GenerateOverlays(gui.get(), 0);
    EXPECT_EQ(fogOverlayIndex, 2);
    EXPECT_EQ(pixel(2, 0, 0), 0x00FFFFFFu) << "seen: no fog";
    // Pixel column 128 is tile x 32, which is unseen. Visibility 0 is raised to 0.12, so alpha is
    // 0xE0 = 224 and each colour 0x1E = 30.
    EXPECT_EQ(pixel(2, 0, 128), 0xE01E1E1Eu) << "unseen: dark";
    // The second argument hides the fog, so even unseen tiles come out with alpha 0. The index
    // wraps from 2 to 0.
    GenerateOverlays(gui.get(), 1);
    EXPECT_EQ(fogOverlayIndex, 0);
    EXPECT_EQ(pixel(0, 0, 128), 0x00FFFFFFu) << "hidden fog";
    EXPECT_EQ(CurrentFogOverlay(), fogOverlays[0]);
    // The city size is global, so it is put back for the tests that follow.
    CitySize = savedSize;
}

TEST_F(Hud, LabelsProjectToTheScreenEdgesAndFadeTowardsTheSides) {
    LookAlongZ();
    const float centre[3] = {0, 0, 10};
    // At depth 10 the view is 13.33 wide to each side, so this point projects exactly to screen x
    // 0.
    const float leftEdge[3] = {-10.0f * 1024.0f / 768.0f, 0, 10};
    const float behind[3] = {0, 0, -10};
    float sx = 0, sy = 0;
    ASSERT_TRUE(HudInFront(centre));
    HudProject(centre, &sx, &sy);
    EXPECT_NEAR(sx, 512.0f, 0.5f);
    EXPECT_NEAR(sy, 384.0f, 0.5f);
    // HudProject also leaves its result in HudScreenPoint. It is checked here because the next
    // projection overwrites it.
    EXPECT_NEAR(HudScreenPoint[0], 512.0f, 0.5f);
    HudProject(leftEdge, &sx, &sy);
    EXPECT_NEAR(sx, 0.0f, 0.5f);
    EXPECT_FALSE(HudInFront(behind)) << "points behind the camera are not projected";

    const struct {
        float sx;
        int32_t width;
        float fade;
    } fades[] = {{512, 0, 1.0f}, {562, 100, 1.0f}, {512 - 1024.0f / 3.0f, 0, 0.0f}, {0, 0, 0.0f}, {1024, 0, 0.0f}};
    // The fade is taken at sx less half the width, so 562 with a width of 100 counts as 512, the
    // centre, and gives 1. It reaches 0 a third of the screen width from the centre, 341.3 pixels
    // on 1024.
    for (const auto& f : fades) EXPECT_NEAR(HudSideFade(f.sx, f.width, 1024), f.fade, 1e-4f) << f.sx;

    // The image depends on where the damage came from: 1 ahead, 2 right, 3 behind, 4 left. An x of
    // 768, three quarters across, still counts as ahead, and for a point behind the camera sx does
    // not matter.
    const struct {
        bool inFront;
        float sx;
        int32_t image;
    } hits[] = {{true, 512, 1}, {true, 768, 1}, {true, 800, 2}, {true, 200, 4}, {false, 512, 3}};
    for (const auto& h : hits) EXPECT_EQ(DamageOverlayImage(h.inFront, h.sx, 1024), h.image) << h.sx;
}

TEST(UnitLabels, SiteMarkersBubblesAndSymbols) {
    // The marker stands at (100, 50). Its alpha drops from 150 to 90 once the distance reaches
    // 301, while 300.9 still counts as near. Hovering includes a distance of 8 pixels, so cursor x
    // 108 enlarges the marker and 109 does not.
    const struct {
        float distance;
        int32_t cursorX;
        SiteMarkerLook look;
    } sites[] = {
        {300.9f, 0, {16, 150, false}},
        {301.0f, 0, {16, 90, false}},
        {10.0f, 108, {32, 220, true}},  // exactly 8 pixels right of the centre
        {10.0f, 109, {16, 150, false}},
    };
    for (const auto& s : sites) {
        const SiteMarkerLook look = SiteMarker(s.distance, 100, 50, s.cursorX, 50);
        EXPECT_EQ(look.size, s.look.size) << s.distance << " " << s.cursorX;
        EXPECT_EQ(look.alpha, s.look.alpha) << s.distance << " " << s.cursorX;
        EXPECT_EQ(look.hovered, s.look.hovered) << s.distance << " " << s.cursorX;
    }
    // The scale steps down at distance 25 and does not run on smoothly: 0.6 just below it, 0.225
    // at it. Just before 100 it is still 0.02, and from 100 the bubble has no size.
    EXPECT_FLOAT_EQ(SpeechBubbleScale(24.9f), 0.6000000238418579f);
    EXPECT_NEAR(SpeechBubbleScale(25.0f), 0.225f, 1e-6f);
    EXPECT_NEAR(SpeechBubbleScale(99.9f), 0.02f, 1e-6f);
    EXPECT_EQ(SpeechBubbleScale(100.0f), 0.0f);
    EXPECT_EQ(GangSymbolTexture(3), LABEL_TEXTURE_SYMBOL_FIRST + 3);
    // A symbol number outside the table falls back to the first symbol, so no texture index beyond
    // the symbols is formed.
    EXPECT_EQ(GangSymbolTexture(GANG_SYMBOL_COUNT), LABEL_TEXTURE_SYMBOL_FIRST) << "out of range: symbol 0";
    EXPECT_EQ(GangSymbolTexture(-1), LABEL_TEXTURE_SYMBOL_FIRST);
}

TEST_F(Hud, TheGuiSurfaceRefreshesEvery33MsWithNoGangsterSteered) {
    ASSERT_EQ(ControlledActor, nullptr);
    EXPECT_EQ(GuiRefreshInterval(gui.get()), HUD_FAST_REFRESH_MS);
    // A long step makes the surface due, so the first pass redraws it and gives the count of
    // target changes that a refresh takes.
    timer.now += 1000;
    Rec()->calls.clear();
    RenderHUD(gui.get());
    const int once = Rec()->CountCalls("SetRenderTarget");
    ASSERT_GT(once, 0);
    timer.now += 20;
    Rec()->calls.clear();
    RenderHUD(gui.get());
    EXPECT_EQ(Rec()->CountCalls("SetRenderTarget"), 0) << "within 33 ms the surface is only composited";
    EXPECT_GT(Rec()->CountCalls("DrawPrimitiveUP"), 0);
    // 20 + 14 = 34 ms have passed since the last redraw. The pass in between did not restart the
    // interval, because it left the surface as it was.
    timer.now += 14;
    Rec()->calls.clear();
    RenderHUD(gui.get());
    EXPECT_EQ(Rec()->CountCalls("SetRenderTarget"), once);
}

// A command point's flag turns only once its meter is past 100 either way; its
// label takes the colour of the team that leads by more than 10.
TEST(HudCommandPoints, FlagAndLabelColourFollowTheMeter) {
    // Both limits are exclusive: a meter of 10 stays white and 10.5 takes a colour; 100 keeps flag
    // 0 and 100.5 turns it to 1. Negative meters mirror this with the other colour and flag 2.
    const struct {
        float meter;
        int32_t flag;
        uint32_t colour;
    } cases[] = {
        {0.0f, 0, 0xFFFFFFFFu},    {10.0f, 0, 0xFFFFFFFFu},  {10.5f, 0, 0xFF7CFFFFu},   {-10.0f, 0, 0xFFFFFFFFu},
        {-10.5f, 0, 0xFFFF3232u},  {100.0f, 0, 0xFF7CFFFFu}, {100.5f, 1, 0xFF7CFFFFu},  {-100.0f, 0, 0xFFFF3232u},
        {-100.5f, 2, 0xFFFF3232u}, {110.0f, 1, 0xFF7CFFFFu}, {-110.0f, 2, 0xFFFF3232u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandPointFlagState(c.meter), c.flag) << c.meter;
        EXPECT_EQ(CommandPointLabelColour(c.meter, 255), c.colour) << c.meter;
    }
}

// Flags are drawn for the command points in front of the camera, none for those behind.
TEST_F(Hud, CommandPointFlagsAreDrawnForThePointsInFront) {
    LookAlongZ();
    // With every point behind the camera, the pass gives the count of what else the panels draw,
    // and the flags are measured against it.
    for (CommandPoint& point : CommandPoints) point = CommandPoint{Vec3{0.0f, 0.0f, -50.0f}, 0.0f};
    Rec()->calls.clear();
    DrawGUIPanels(gui.get());
    const int behind = Rec()->CountCalls("DrawPrimitiveUP");
    CommandPoints[2] = CommandPoint{Vec3{5.0f, 0.0f, 50.0f}, 105.0f};
    CommandPoints[4] = CommandPoint{Vec3{-5.0f, 2.0f, 80.0f}, -105.0f};
    Rec()->calls.clear();
    DrawGUIPanels(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), behind + 2);
    for (CommandPoint& point : CommandPoints) point = CommandPoint{};
}

TEST_F(Hud, TheDamageFlashFadesInFourteenFrames) {
    damageFlash = 200;
    // Each HUD pass takes 15 off the flash, whatever the clock says: 200 - 13 * 15 = 5. The next
    // pass would reach -10 and stops at 0.
    for (int frame = 0; frame < 13; ++frame) RenderHUD(gui.get());
    EXPECT_EQ(damageFlash, 5);
    RenderHUD(gui.get());
    EXPECT_EQ(damageFlash, 0);
}

TEST_F(Hud, TheScoreboardIsDrawnIntoTheSurfaceWhileTabIsHeld) {
    timer.now += 1000;
    Rec()->calls.clear();
    RenderHUD(gui.get());
    const int without = Rec()->CountCalls("DrawPrimitiveUP");
    gui->m_scoreboard = 1;
    // The scoreboard goes into the cached surface, so the clock has to pass the refresh interval
    // before the new flag can show.
    timer.now += 100;
    Rec()->calls.clear();
    RenderHUD(gui.get());
    EXPECT_GE(Rec()->CountCalls("DrawPrimitiveUP"), without + 7) << "panel, band, frame and divider";
}

TEST_F(Hud, TheSpectatorOverlayDrawsTheHelpOfItsSubModeOnce) {
    // The caller provides the buffer for the line that contains a number, so it must live as long
    // as the lines are read.
    char follow[48];
    SpectatorHelpLine lines[5];
    ASSERT_EQ(SpectatorHelpLines(SPECTATOR_FREE_LOOK, 0, follow, sizeof(follow), lines, 5), 4);
    EXPECT_STREQ(lines[2].text, "Freelook");
    EXPECT_EQ(lines[2].textUp, 100);
    // The followed robot is given by its index and shown counted from 1, so 7 reads as # 8. This
    // sub-mode has one line more than free look.
    ASSERT_EQ(SpectatorHelpLines(SPECTATOR_FOLLOW, 7, follow, sizeof(follow), lines, 5), 5);
    EXPECT_STREQ(lines[2].text, "Follow");
    EXPECT_EQ(lines[2].shadowColour, 0xFF000000u);
    EXPECT_STREQ(lines[4].text, "Currently following # 8");
    EXPECT_EQ(SpectatorHelpLines(9, 0, follow, sizeof(follow), lines, 5), 2) << "other sub-modes: the two common lines";

    // Through the HUD pass: while watching, the overlay is drawn into the surface.
    SpectatorMode = 1;
    g_spectator.subMode = SPECTATOR_FREE_LOOK;
    timer.now += 1000;
    Rec()->calls.clear();
    RenderHUD(gui.get());
    const int watching = Rec()->CountCalls("DrawPrimitive TriangleList");
    SpectatorMode = 0;
    timer.now += 100;
    Rec()->calls.clear();
    RenderHUD(gui.get());
    // Each help line is a shadow and a text; the offline chat notice one more.
    EXPECT_EQ(watching - Rec()->CountCalls("DrawPrimitive TriangleList"), 4 * 2 + 1);
}

// Every other robot in front of the camera gets a 3 x 3 marker, fading to the
// screen's sides; the player's own robot, robots behind and a held menu get none.
TEST_F(Hud, RobotMarkersShowTheOtherRobotsInFront) {
    // On a width of 1200 the marker fades over 400 pixels to each side of 600. At 800 it is half
    // way, and 127.5 becomes 128; from 1000 on it is 0.
    const struct {
        float left;
        int32_t alpha;
    } fades[] = {{600, 255}, {800, 128}, {400, 128}, {1000, 0}, {0, 0}, {1199, 0}};
    for (const auto& f : fades) EXPECT_EQ(RobotMarkerAlpha(f.left, 1200), f.alpha) << f.left;

    LookAlongZ();
    // All 64 robots start behind the camera, so the robots moved in front below account for the
    // whole count.
    for (CRobot& robot : g_world.m_robots) robot.m_vPosition = Vec3{0.0f, 0.0f, -50.0f};
    Rec()->calls.clear();
    DrawRobotMarkers(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0) << "robots behind the camera";
    g_world.m_robots[3].m_vPosition = Vec3{0.0f, 0.0f, 40.0f};
    g_world.m_robots[5].m_vPosition = Vec3{4.0f, 1.0f, 60.0f};
    g_world.m_robots[5].m_iTeam = 1;
    g_world.m_robots[7].m_vPosition = Vec3{-4.0f, 1.0f, 60.0f};
    Rec()->calls.clear();
    DrawRobotMarkers(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 3);
    PlayerRobotIndex = 7;
    Rec()->calls.clear();
    DrawRobotMarkers(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 2) << "the player's own robot has no marker";
    // Slots 0 to 3 remain, and of those just robot 3 is in front.
    RobotCount = 4;
    Rec()->calls.clear();
    DrawRobotMarkers(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 1) << "only the slots below the robot count";
    gui->m_menuActive = 1;
    Rec()->calls.clear();
    DrawRobotMarkers(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0) << "a menu holds the world";
    gui->m_menuActive = 0;

    // Through the panels pass of the HUD: the markers come first.
    RobotCount = 64;
    Rec()->calls.clear();
    DrawGUIPanels(gui.get());
    const int with = Rec()->CountCalls("DrawPrimitiveUP");
    // The player's robot 7 is still in front but has no marker. Moving 3 and 5 away must therefore
    // remove exactly two draws from the panels pass, whatever else it draws.
    g_world.m_robots[3].m_vPosition = g_world.m_robots[5].m_vPosition = Vec3{0.0f, 0.0f, -50.0f};
    Rec()->calls.clear();
    DrawGUIPanels(gui.get());
    EXPECT_EQ(with - Rec()->CountCalls("DrawPrimitiveUP"), 2);
    PlayerRobotIndex = -1;
}

// Floating texts are drawn with a shadow over anchors in front of the camera;
// the centre message only while its fade lasts, in the labels' text pass.
TEST_F(Hud, NotificationsAndTheCentreMessageAreDrawnWhileTheyLive) {
    LookAlongZ();
    const float ahead[3] = {0.0f, 0.0f, 20.0f}, behind[3] = {0.0f, 0.0f, -20.0f};
    const float white[4] = {1, 1, 1, 1};
    Rec()->calls.clear();
    DrawFloatingNotifications(gui.get());
    // The count before any notification is added serves as the base, so what remains is the draws
    // of the new texts.
    const int none = Rec()->CountCalls("DrawPrimitive TriangleList");
    AddNotification(&gui->m_notifications, "5 dmg", ahead, white);
    AddNotification(&gui->m_notifications, "2 dmg", behind, white);
    Rec()->calls.clear();
    DrawFloatingNotifications(gui.get());
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList") - none, 2) << "shadow and text of the one in front";

    Rec()->calls.clear();
    DrawUnitLabels(gui.get(), 0);
    // The last argument of DrawUnitLabels picks the pass: 0 for sprites, 1 for texts. Both are
    // counted before the message is set, so each can be compared with itself.
    const int quietSprites = Rec()->CountCalls("DrawPrimitive TriangleList");
    Rec()->calls.clear();
    DrawUnitLabels(gui.get(), 1);
    const int quiet = Rec()->CountCalls("DrawPrimitive TriangleList");
    SetCenterMessage(&gui->m_notifications, "Order Complete!", white);
    Rec()->calls.clear();
    DrawUnitLabels(gui.get(), 0);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList"), quietSprites) << "not in the sprite pass";
    Rec()->calls.clear();
    DrawUnitLabels(gui.get(), 1);
    // The message costs two draws, one for its shadow and one for its text.
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList") - quiet, 2);
    // The fade advances in UpdateNotifications and not with the test's clock, so the test calls it
    // 40 times with a frame factor of 1.
    for (int update = 0; update < 40; ++update) UpdateNotifications(&gui->m_notifications, 1.0);
    Rec()->calls.clear();
    DrawUnitLabels(gui.get(), 1);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList"), quiet) << "faded out after 40 updates";
}

// The previews of "Map Selection" are read from the game folder once, until released.
TEST_F(Hud, MapPreviewsLoadOnceUntilReleased) {
    // The previews are global and may be loaded already, so the test releases them first to start
    // from an empty table.
    ReleaseMapPreviews();
    LoadMapPreviews();
    ASSERT_EQ(mapPreviewsLoaded, 1);
    for (int k = 0; k < MAP_PREVIEWS_USED; ++k) {
        ASSERT_NE(mapPreviews[k].GetFlat(), nullptr) << k + 2 << ".jpg";
        gfx::SurfaceDesc desc{};
        mapPreviews[k].GetFlat()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.width, 128);
    }
    gfx::Texture* first = mapPreviews[0].GetFlat();
    LoadMapPreviews();
    // An unchanged texture pointer shows that the second call kept the loaded preview and did not
    // make a new one.
    EXPECT_EQ(mapPreviews[0].GetFlat(), first) << "loaded once";
    ReleaseMapPreviews();
    EXPECT_EQ(mapPreviewsLoaded, 0);
    for (const CTextureSlot& preview : mapPreviews) EXPECT_EQ(preview.GetFlat(), nullptr);
}

// The game messages' column: a framed black box per used slot in the shapes
// pass, its "[hour:minute] text" line in the text pass; nothing for free slots.
TEST_F(Hud, GameMessagesAreListedInBoxesBesideTheOrdersPanel) {
    GameMessage message{};
    // The hour is written without padding and the minute with two digits, so 7 and 5 give 7:05.
    message.hour = 7;
    message.minute = 5;
    std::snprintf(message.text, sizeof(message.text), "%s", "Your gang is under attack!");
    char label[64];
    GameMessageLabel(message, label, sizeof(label));
    EXPECT_STREQ(label, "[7:05] Your gang is under attack!");
    message.minute = 10;
    GameMessageLabel(message, label, sizeof(label));
    EXPECT_STREQ(label, "[7:10] Your gang is under attack!");

    // Boxes are sprites, texts the font's triangles.
    auto count = [this](uint8_t pass) {
        Rec()->calls.clear();
        DrawGameMessageList(gui.get(), pass);
        return Rec()->CountCalls(pass == 0 ? "DrawPrimitiveUP" : "DrawPrimitive TriangleList");
    };
    EXPECT_EQ(count(0) + count(1), 0) << "no messages";
    // The context carries what the list needs to know about the game: whether it accepts messages,
    // and the clock time that goes into the label.
    GameMessageContext context{};
    context.accepting = 1;
    context.hour = 7;
    context.minute = 5;
    const float at[3] = {0, 0, 0};
    ASSERT_EQ(AddGameMessage(&gui->m_notifications, context, "Your gang is under attack!", 1, at), 1);
    context.now = 1.0;
    ASSERT_EQ(AddGameMessage(&gui->m_notifications, context, "Recruited new gang member.", 0, at), 1);
    EXPECT_EQ(count(0), 2 * 5) << "four frame lines and a fill per message";
    EXPECT_EQ(count(1), 2) << "one line of text per message";
}

// The sun's glare (no caller in the game): one additive sprite by day with the
// sun in front, the blend back to alpha blending after it; nothing at night or
// with the sun behind the camera.
TEST_F(Hud, TheSunGlareIsAddedByDayWithTheSunInFront) {
    LookAlongZ();
    auto sprites = [this] {
        Rec()->calls.clear();
        DrawSunGlare(gui.get());
        return Rec()->CountCalls("DrawPrimitiveUP");
    };
    g_world.m_clock.isNight = 0;
    g_sky.sunPosition[0] = 0.0f;
    g_sky.sunPosition[1] = 0.0f;
    // The camera looks along +z from the origin, so this puts the sun straight ahead, and the
    // negative value further down puts it straight behind.
    g_sky.sunPosition[2] = 100.0f;
    EXPECT_EQ(sprites(), 1);
    const int draw = Rec()->FindCall("DrawPrimitiveUP");
    const std::string additive = "SetRenderState DestBlend " + std::to_string(gfx::kBlendOne);
    EXPECT_GE(Rec()->FindCall(additive.c_str()), 0);
    // Finding the blend state is not enough: it has to be set before the draw call, so the
    // positions in the recording are compared.
    EXPECT_LT(Rec()->FindCall(additive.c_str()), draw) << "added to the screen";
    uint32_t blend = 0;
    rec.device->GetRenderState(gfx::RenderState::DestBlend, &blend);
    // The glare must leave alpha blending behind; otherwise sprites drawn after it would be added
    // to the screen too.
    EXPECT_EQ(blend, uint32_t(gfx::kBlendInvSrcAlpha));
    g_sky.sunPosition[2] = -100.0f;
    EXPECT_EQ(sprites(), 0) << "behind the camera";
    g_sky.sunPosition[2] = 100.0f;
    g_world.m_clock.isNight = 1;
    EXPECT_EQ(sprites(), 0) << "at night";
    // The clock belongs to the global world, so the test leaves it at day.
    g_world.m_clock.isNight = 0;
}
