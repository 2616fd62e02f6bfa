// The diagnostic overlays: timing breakdown, memory graph, network status,
// screen fade and the frame's choice of overlays by console variable.
#include <cstring>

#include "game/loading_screen.h"
#include "screen_fixture.h"

// Checks each diagnostic overlay through the screen list it fills, then the function that picks
// overlays for a frame. Most tests call one Layout function with hand-made input and compare the
// listed texts and sprites with exact positions, colours and strings. The list is appended to, so
// a test clears it before each further layout. The engine, the console variables and the backdrop
// texture are shared globals; SetUp loads the backdrop and puts the pause, menu, basement and
// timing state back to rest.
class Overlay : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        WriteBmp("data/textures/lod1/reference.bmp", 4, 4, 0xFFFFFFFF);
        LoadConsoleBackdrop(&g_engine);
        // ListRect refuses a null texture, so without the backdrop the graph and fade tests would
        // fail for the wrong reason. A fatal failure here keeps the test body from running.
        ASSERT_NE(ConsoleBackdrop.GetFlat(), nullptr);
        g_engine.m_paused = 0;
        g_engine.m_gui.m_menuActive = 0;
        g_engine.m_gui.m_basementRequest = 0;
        g_engine.m_timing = FrameTimings{};
    }
    // Expected positions are worked out from this size: right-aligned text starts at 640 - width -
    // 3, and the frame rate line sits just above the 480 edge.
    const ScreenSize screen{640, 480};
};

TEST_F(Overlay, TimingBlocksShowSharesOfFrameAndRenderTime) {
    FrameTimings timing{};
    // Engine parts are shares of the frame: 10 of 20 ms is 50% and 5 is 25%, which leaves 20 - 10
    // - 5 = 5 ms for the system line. The finer parts are shares of the render time instead, so
    // 2.5 of 10 ms is 25% and 1 of 10 is 10%.
    timing.shownFrameDuration = 20.0;
    timing.shown[TIMING_ENGINE_RENDER] = 10.0;
    timing.shown[TIMING_ENGINE_UPDATE] = 5.0;
    timing.shown[TIMING_GUI_RENDER] = 2.5;
    timing.shown[TIMING_OBJECT_RENDER] = 1.0;
    CTextureFont* font = OverlayFont(OVERLAY_FONT_SMALL);
    LayoutTimingDiagnostics(&list, font, 5, 205, timing);

    std::vector<ListedText> texts = Texts(list);
    ASSERT_EQ(texts.size(), 7u);
    // Each block moves the next one down by 13 per line of text: two heading lines take 205 to
    // 231, four lines take 231 to 283, and the two-line blocks after that step by 26.
    const float ys[] = {205, 231, 283, 309, 335, 361, 387};
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_EQ(texts[i].x, 5.0f);
        EXPECT_EQ(texts[i].y, ys[i]) << i;
        EXPECT_EQ(texts[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(texts[i].font, font);
    }
    EXPECT_EQ(texts[0].text, "Engine Timing Diagnostics\n" + std::string(72, '-'));
    EXPECT_EQ(texts[1].text,
              "Engine Render Time 10.000ms (50.000%)\nEngine Update Time 5.000ms (25.000%)\n"
              "Operating System & Misc Time 5.0000ms (25.000%)\nTOTAL = 20.000ms");
    EXPECT_EQ(texts[2].text, "GUI Render Time 2.500ms (25.00%)\nPost-Process Render Time 0.000ms (0.00%)");
    EXPECT_EQ(texts[6].text, "Robot Render Time 0.000ms (0.00%)\nObject/Prop Render Time 1.000ms (10.00%)");

    // Nothing rendered and parts longer than the frame: no division by zero, no negative rest.
    timing = FrameTimings{};
    // The rest would be 1 - 0 - 3 = -2 ms and is held at 0. The render time is 0 too, so the
    // shares of it must come out as 0.00% and not as the result of 0 / 0.
    timing.shownFrameDuration = 1.0;
    timing.shown[TIMING_ENGINE_UPDATE] = 3.0;
    ClearScreenList(&list);
    LayoutTimingDiagnostics(&list, font, 5, 205, timing);
    texts = Texts(list);
    EXPECT_NE(texts[1].text.find("Operating System & Misc Time 0.0000ms (0.000%)"), std::string::npos);
    EXPECT_EQ(texts[2].text, "GUI Render Time 0.000ms (0.00%)\nPost-Process Render Time 0.000ms (0.00%)");
}

TEST_F(Overlay, MemoryGraphPlotsOldestLeftNewestRight) {
    // Index 0 is the newest reading and is plotted last, at the right edge. Readings left at zero
    // lie on the bottom of the graph, 200 below its top.
    double history[MEMORY_HISTORY_LENGTH] = {};
    history[0] = 1.5;  // newest: the top of the graph
    history[1] = 0.75;
    history[MEMORY_HISTORY_LENGTH - 1] = 0.375;  // oldest
    LayoutMemoryGraph(&list, ConsoleBackdrop.GetFlat(), 3, 255, history);
    std::vector<ScreenItem> s = Sprites(list);
    // One sprite for each reading, plus a border line before them and one after. With 500
    // readings, sprite 1 is the oldest, sprite 500 the newest and sprite 501 the lower line.
    ASSERT_EQ(s.size(), size_t(MEMORY_HISTORY_LENGTH + 2));
    struct Case {
        size_t index;
        float x, y, width, height;
        uint32_t colour;
    } cases[] = {
        {0, 3, 253, 500, 1, 0xC8FFFFFF},       {1, 3, 255 + 150, 1, 1, 0xFFFFFF00},
        {2, 4, 255 + 200, 1, 1, 0xFFFFFF00},   {499, 3 + 498, 255 + 100, 1, 1, 0xFFFFFF00},
        {500, 3 + 499, 255, 1, 1, 0xFFFFFF00}, {501, 3, 457, 500, 1, 0xC8FFFFFF},
    };
    // Height is a share of 200 pixels, with 1.5 at the top: 0.75 gives 255 + 200 * (1 - 0.5) =
    // 355, and 0.375 gives 255 + 200 * (1 - 0.25) = 405.
    for (const Case& c : cases) {
        EXPECT_EQ(s[c.index].x, c.x) << c.index;
        EXPECT_FLOAT_EQ(s[c.index].y, c.y) << c.index;
        EXPECT_EQ(s[c.index].width, c.width) << c.index;
        EXPECT_EQ(s[c.index].height, c.height) << c.index;
        EXPECT_EQ(s[c.index].colour, c.colour) << c.index;
    }
}

TEST_F(Overlay, NetworkStatusIsRightAlignedWithItsClock) {
    CTextureFont* font = g_engine.m_pFont;
    CTextureFont* small = OverlayFont(OVERLAY_FONT_SMALL);
    struct Case {
        uint32_t seconds;
        const char* text;
    } clocks[] = {{0, "CONNECTED [0:00]"},
                  {9, "CONNECTED [0:09]"},
                  {42, "CONNECTED [0:42]"},
                  {65, "CONNECTED [1:05]"},
                  {600, "CONNECTED [10:00]"}};
    // Minutes are not padded but seconds take two digits, so 65 reads 1:05. The text changes width
    // with the time, so its left edge is measured again for each case to keep the right edge 3
    // pixels from the screen's.
    for (const Case& c : clocks) {
        NetworkStatus status{};
        status.connected = true;
        status.connectedSeconds = c.seconds;
        ClearScreenList(&list);
        LayoutNetworkStatus(&list, font, small, status, screen);
        ListedText t = Find(list, c.text);
        EXPECT_EQ(t.x, float(640 - Width(font, c.text) - 3)) << c.text;
        EXPECT_EQ(t.y, 3.0f);
        EXPECT_EQ(t.colour, NETWORK_GOOD_COLOUR);
    }

    NetworkStatus status{};
    status.connected = true;
    // 1.25 is exact in binary and lies midway between two one-decimal values; the expected text
    // takes the even digit, 1.2.
    status.receivedKBPerSecond = 1.25;
    status.sentKBPerSecond = 0.5;
    status.hasServerRecord = true;
    status.ackPending = 2;
    status.waitingForResend = 3;
    status.serverFps = 30;
    ClearScreenList(&list);
    LayoutNetworkStatus(&list, font, small, status, screen);
    struct Line {
        const char* text;
        float y;
        uint32_t colour;
    } lines[] = {
        {"1.2 KB/Sec | 0.5 KB/Sec", 17, NETWORK_GOOD_COLOUR},
        {"AckPending = 2 ", 28, NETWORK_GOOD_COLOUR},
        {"Waiting for resend = 3 ", 40, NETWORK_BAD_COLOUR},
        {"Server-side FPS: 30", 52, NETWORK_GOOD_COLOUR},
    };
    for (const Line& l : lines) {
        ListedText t = Find(list, l.text);
        EXPECT_EQ(t.font, small) << l.text;
        EXPECT_EQ(t.x, float(640 - Width(small, l.text) - 3)) << l.text;
        EXPECT_EQ(t.y, l.y) << l.text;
        EXPECT_EQ(t.colour, l.colour) << l.text;
    }

    ClearScreenList(&list);
    // A zeroed status is a closed connection: one line is listed, with no rates or counts under
    // it.
    LayoutNetworkStatus(&list, font, small, NetworkStatus{}, screen);
    ASSERT_EQ(Texts(list).size(), 1u);
    ListedText off = Find(list, "NOT CONNECTED");
    EXPECT_EQ(off.colour, NETWORK_BAD_COLOUR);
    EXPECT_EQ(off.x, float(640 - Width(font, "NOT CONNECTED") - 3));
}

TEST_F(Overlay, ScreenFadeCoversTheScreenUntilItIsFaint) {
    struct Case {
        float fade;
        bool drawn;
        uint32_t colour;
    } cases[] = {{1.0f, true, 0xFF000000}, {0.5f, true, 0x7F000000}, {0.05f, true, 0x0C000000}, {0.04f, false, 0}};
    // Alpha is the fade times 255 with the fraction cut off: 0.5 gives 127 (0x7F) and 0.05 gives
    // 12 (0x0C). At 0.04 the layout lists nothing at all, so the loop must not go on to read item
    // 0.
    for (const Case& c : cases) {
        ClearScreenList(&list);
        LayoutScreenFade(&list, ConsoleBackdrop.GetFlat(), c.fade, screen);
        ASSERT_EQ(list.count, c.drawn ? 1 : 0) << c.fade;
        if (!c.drawn) continue;
        EXPECT_EQ(list.items[0].colour, c.colour) << c.fade;
        EXPECT_EQ(list.items[0].width, 640.0f);
        EXPECT_EQ(list.items[0].height, 480.0f);
    }
}

TEST_F(Overlay, FrameChoosesOverlaysByItsVariablesAndState) {
    CTextureFont* small = OverlayFont(OVERLAY_FONT_SMALL);
    // Defaults: network status (offline here), frame rate and timing, in that order.
    LayoutFrameOverlays(&list, &g_engine, screen);
    std::vector<ListedText> texts = Texts(list);
    // The frame rate counts twice because it is listed as a black copy and then a white one;
    // timing brings its seven blocks.
    ASSERT_EQ(texts.size(), 1u + 2u + 7u);
    EXPECT_EQ(texts[0].text, "NOT CONNECTED");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(texts[1].text.rfind("[ 0 FPS ]", 0), 0u);
    EXPECT_EQ(texts[3].text.rfind("Engine Timing Diagnostics", 0), 0u);
    EXPECT_EQ(texts[3].y, 205.0f);
    EXPECT_EQ(texts[3].x, 5.0f);
    EXPECT_EQ(Sprites(list).size(), 0u);

    ConsoleVariables[GV_DIAG_TIMING].value = 0;
    ConsoleVariables[GV_SHOW_NETWORK_STATUS].value = 0;
    g_engine.m_paused = 1;
    g_engine.m_gui.m_menuActive = 1;
    g_engine.m_fps = 60;
    g_engine.m_ramUsed = 1u << 20;
    std::memset(g_engine.m_camPos, 0, sizeof(g_engine.m_camPos));
    ClearScreenList(&list);
    LayoutFrameOverlays(&list, &g_engine, screen);
    texts = Texts(list);
    // PAUSED, then the version and frame rate lines, each as a black and a white copy. Timing and
    // network status are switched off above.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, "PAUSED");
    EXPECT_EQ(texts[0].y, 60.0f);
    EXPECT_EQ(texts[0].x, float((640 - Width(g_engine.m_pFont, "PAUSED")) / 2));
    EXPECT_EQ(texts[1].text, "BrontaxOnline.exe (v0.101)");
    EXPECT_EQ(texts[1].colour, 0xFF000000u);
    // The black copy stands one pixel right of the white one and comes earlier in the list, so it
    // forms a shadow. The frame rate's shadow is shifted one pixel down instead.
    EXPECT_EQ(texts[1].x, 3.0f);
    EXPECT_EQ(texts[2].colour, 0xFFFFFFFFu);
    EXPECT_EQ(texts[2].x, 2.0f);
    EXPECT_EQ(texts[2].font, small);

    const std::string& fps = texts[3].text;
    EXPECT_EQ(fps.rfind("[ 60 FPS ] [ 1.0000 MBytes RAM Used ] [ 0 v_Robots ]", 0), 0u) << fps;
    // Only the start of the text is fixed by this test, so its height is measured from the string
    // actually listed.
    int h = Height(g_engine.m_pFont, fps.c_str());
    EXPECT_EQ(texts[3].colour, 0xFF000000u);
    EXPECT_EQ(texts[3].y, float(480 - h + 3));
    EXPECT_EQ(texts[4].text, fps);
    EXPECT_EQ(texts[4].colour, 0xFFFFFFFFu);
    EXPECT_EQ(texts[4].y, float(480 - h + 2));

    // The basement notes show only while no menu holds the world.
    g_engine.m_paused = 0;
    // The request is set while the menu is still active, which must be enough to hold the note
    // back.
    g_engine.m_gui.m_basementRequest = 1;
    ConsoleVariables[GV_SHOWFPS].value = 0;
    ClearScreenList(&list);
    LayoutFrameOverlays(&list, &g_engine, screen);
    EXPECT_EQ(Texts(list).size(), 2u);  // the version line only
    g_engine.m_gui.m_menuActive = 0;
    struct Case {
        uint8_t loaded;
        const char* text;
    } cases[] = {{0, "LOADING SCENE..."}, {1, "VIEWING BASEMENT PRESS ENTER TO EXIT"}};
    for (const Case& c : cases) {
        g_engine.m_basementLoaded = c.loaded;
        ClearScreenList(&list);
        LayoutFrameOverlays(&list, &g_engine, screen);
        EXPECT_EQ(Find(list, c.text).y, 150.0f);
    }
    // SetUp clears the request but not the loaded flag, so both are put back here for the tests
    // that follow.
    g_engine.m_basementLoaded = 0;
    g_engine.m_gui.m_basementRequest = 0;
}

TEST_F(Overlay, ListRefusesWhatDoesNotFitAndDrawsNothingMissing) {
    // Five more rectangles than the list holds: the count stops at the limit and each refusal adds
    // one to the dropped count.
    for (int i = 0; i < SCREEN_LIST_ITEMS + 5; i++) ListRect(&list, ConsoleBackdrop.GetFlat(), 0, 0, 1, 1, 0);
    EXPECT_EQ(list.count, SCREEN_LIST_ITEMS);
    EXPECT_EQ(list.dropped, 5);
    ClearScreenList(&list);
    std::string text(SCREEN_TEXT_MAX + 100, 'x');
    int fit = 0;
    while (ListText(&list, g_engine.m_pFont, 0, 0, 0, text.c_str())) ++fit;
    // The text is 100 characters too long and is cut to SCREEN_TEXT_MAX, so each entry uses that
    // many bytes plus one for the terminator. Entries are stored whole or refused, hence the
    // whole-number division.
    EXPECT_EQ(fit, SCREEN_LIST_TEXT_BYTES / (SCREEN_TEXT_MAX + 1));
    EXPECT_EQ(std::string(ScreenItemText(&list, list.items[0])), std::string(SCREEN_TEXT_MAX, 'x'));
    EXPECT_FALSE(ListText(&list, nullptr, 0, 0, 0, "a"));
    EXPECT_FALSE(ListRect(&list, nullptr, 0, 0, 1, 1, 0));

    // The frame's overlays with no fonts and no reference texture draw nothing and do not fail.
    ConsoleBackdrop.Clear();
    DestroyTextureFont(g_engine.m_pFont);
    g_engine.m_pFont = nullptr;
    ConsoleVariables[GV_SHOWFPS].value = 1;
    ConsoleVariables[GV_DRAW_MEMORY_GRAPH].value = 1;
    // A full fade is drawn when there is a texture, so the lack of draws below comes from the
    // missing backdrop and not from a faint fade.
    ScreenFade = 1.0f;
    Rec()->calls.clear();
    DrawScreenFade(&g_engine, 1000.0);
    DrawFrameOverlays(&g_engine);
    g_engine.m_console.Open();
    g_engine.m_console.Draw();
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0);
}
