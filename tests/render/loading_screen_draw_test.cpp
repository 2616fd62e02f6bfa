// What a loading frame shows: logo, status and progress lines, the load figures
// or the centred "Loading...", and the memory graph.
#include <cstring>

#include "game/loading_screen.h"
#include "screen_fixture.h"

// Builds single loading frames and checks what ends up in them. The first three tests fill a
// screen list with LayoutLoadingScreen and read it back through Sprites, Texts and Find, which
// gives exact positions and colours. The last two run ShowLoadingScreen whole and look at the
// calls recorded on the device. The logo state, status text and load start time are globals, so
// SetUp resets them after the base fixture has run.
class LoadingScreenDraw : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        LoadingLogoIndex = 0;
        LoadingLogoTime = 0;
        LastLoadingFrameTime = 0;
        std::strcpy(LoadingStatusText, "Entering game...");
        // With a start of 0 the time passed to the layout is the elapsed time itself: 7999.0 is
        // 7999 ms and shows as 7 secs, cut down and not rounded.
        g_engine.m_loadStartTime = 0;
    }
    const ScreenSize screen{800, 600};
};

TEST_F(LoadingScreenDraw, FiguresStatusAndProgressArePlaced) {
    WriteBmp("data/textures/menu/corvenal.bmp", 16, 16, 0xFF2040C0);
    // The path chosen for index 0 has to name the bitmap written just above, or the logo stays
    // null and the assertion below ends the test.
    LoadLoadingLogo(&g_engine, LoadingLogoPath(0, "[25%] Loading robots..."));
    ASSERT_NE(LoadingLogo.GetFlat(), nullptr);
    g_engine.m_memoryLoad = 42;
    g_engine.m_ramUsed = 3ull << 29;  // 1.5 GB
    std::strcpy(LoadingStatusText, "[25%] Loading robots...");
    LayoutLoadingScreen(&list, &g_engine, "[25%] Loading robots...", screen, 7999.0);

    std::vector<ScreenItem> sprites = Sprites(list);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].texture, LoadingLogo.GetFlat());
    EXPECT_EQ(sprites[0].x, 800 / 2 - 256);
    EXPECT_EQ(sprites[0].y, 600 / 2 - 256);
    EXPECT_EQ(sprites[0].width, 0.0f);  // unscaled

    CTextureFont* font = g_engine.m_pFont;
    const char* progress = "[25%] Loading robots...";
    float centredX = float((800 - Width(font, progress)) / 2);
    int h = Height(font, progress);
    std::vector<ListedText> texts = Texts(list);
    // Must be fatal, because the loop below indexes the five cases by the number of texts.
    ASSERT_EQ(texts.size(), 5u);
    struct Case {
        const char* text;
        float x, y;
        uint32_t colour;
    } cases[] = {
        {progress, centredX, float(600 - h - 3), 0xFFFFFFFF},
        {progress, centredX, float(600 - h - 16), 0xFFB9B9B9},
        {"[LOAD TIME: 7 secs]", 2, 2, 0xFF808080},
        {"[SYSTEM MEMORY USAGE: 42%]", 2, 15, 0xFF808080},
        {"[1.50GB RAM Used]", 2, 28, 0xFF808080},
    };
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_EQ(texts[i].text, cases[i].text);
        EXPECT_EQ(texts[i].x, cases[i].x) << cases[i].text;
        EXPECT_EQ(texts[i].y, cases[i].y) << cases[i].text;
        EXPECT_EQ(texts[i].colour, cases[i].colour) << cases[i].text;
    }
}

TEST_F(LoadingScreenDraw, MultiplayerScreenShowsLoadingInTheCentreAndNoFigures) {
    LayoutLoadingScreen(&list, &g_engine, "Starting multiplayer game...", screen, 5000.0);
    CTextureFont* title = OverlayFont(OVERLAY_FONT_TITLE);
    ASSERT_NE(title, nullptr);
    ListedText centred = Find(list, "Loading...");
    EXPECT_EQ(centred.font, title);
    EXPECT_EQ(centred.colour, 0xFFC8C8C8u);
    EXPECT_EQ(centred.x, float((800 - Width(title, "Loading...")) / 2));
    EXPECT_EQ(centred.y, float((600 - Height(title, "Loading...")) / 2));
    // Each load figure begins with a bracket, and neither the status text nor the progress text
    // used here does, so a leading bracket can only come from a figure.
    for (const ListedText& t : Texts(list)) EXPECT_NE(t.text[0], '[') << t.text;
    EXPECT_EQ(Sprites(list).size(), 0u);  // no logo was loaded
}

TEST_F(LoadingScreenDraw, MemoryGraphIsAddedWhenAskedFor) {
    WriteBmp("data/textures/lod1/reference.bmp", 4, 4, 0xFFFFFFFF);
    LoadConsoleBackdrop(&g_engine);
    LayoutLoadingScreen(&list, &g_engine, nullptr, screen, 0.0);
    EXPECT_EQ(Sprites(list).size(), 0u);
    ConsoleVariables[GV_DRAW_MEMORY_GRAPH].value = 1;
    // Layout appends to the list, so it is emptied before the second pass is counted.
    ClearScreenList(&list);
    LayoutLoadingScreen(&list, &g_engine, nullptr, screen, 0.0);
    std::vector<ScreenItem> sprites = Sprites(list);
    ASSERT_EQ(sprites.size(), size_t(MEMORY_HISTORY_LENGTH + 2));
    // The graph starts 225 above the bottom edge, at 600 - 225 = 375, and its first sprite, the
    // upper border line, lies 2 higher at 373.
    EXPECT_EQ(sprites[0].y, 600 - 225 - 2);
}

TEST_F(LoadingScreenDraw, FrameLoadsTheLogoDrawsAndPresents) {
    WriteBmp("data/textures/menu/corvenal.bmp", 16, 16, 0xFF2040C0);
    // Sprite and font are removed and their pointers nulled, so the frame has to create both by
    // itself.
    delete g_sprite;
    g_sprite = nullptr;
    DestroyTextureFont(g_engine.m_pFont);
    g_engine.m_pFont = nullptr;
    Rec()->calls.clear();
    ShowLoadingScreen(&g_engine, "[50%] Loading city...", 0);

    EXPECT_NE(g_sprite, nullptr);
    EXPECT_NE(g_engine.m_pFont, nullptr);
    EXPECT_NE(LoadingLogo.GetFlat(), nullptr);
    int begin = Rec()->FindCall("BeginScene");
    // Each search starts at the previous hit, which ties the calls to one order: scene begun,
    // logo, text over it, scene ended, then presented.
    int logo = Rec()->FindCall("DrawPrimitiveUP", begin);
    int text = Rec()->FindCall("DrawPrimitive TriangleList", logo);
    int end = Rec()->FindCall("EndScene", text);
    ASSERT_GE(begin, 0);
    EXPECT_GT(logo, begin);
    EXPECT_GT(text, logo);
    EXPECT_GT(end, text);
    EXPECT_GT(Rec()->FindCall("Present", end), end);
    // Status, progress and three figures.
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList"), 5);
}

TEST_F(LoadingScreenDraw, MissingLogoIsLeftOut) {
    std::string log = Logged([] { ShowLoadingScreen(&g_engine, "[50%] Loading city...", 0); });
    EXPECT_NE(log.find("corvenal.bmp"), std::string::npos);
    EXPECT_EQ(LoadingLogo.GetFlat(), nullptr);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 0);
    EXPECT_EQ(Rec()->CountCalls("Present"), 1);
}
