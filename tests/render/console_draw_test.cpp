// The console on screen: where the backdrop, the scroll-back and the prompt go,
// how long lines are cut, and what is drawn on the device.
#include <cstring>

#include "base/console.h"
#include "screen_fixture.h"

// Tests either lay the console out into `list` and inspect the items, or draw it and inspect the
// recorded device calls.
class ConsoleDraw : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        WriteBmp("data/textures/lod1/reference.bmp", 8, 8, 0xFFC8C8C8);
        LoadConsoleBackdrop(&g_engine);
        ASSERT_NE(ConsoleBackdrop.GetFlat(), nullptr);
    }
    CConsole& Console() { return g_engine.m_console; }
};

TEST_F(ConsoleDraw, BackdropLinesAndPromptArePlacedFromTheBottom) {
    const ScreenSize screen{640, 480};
    ConsolePrint(&Console(), "oldest");
    ConsolePrint(&Console(), "middle");
    ConsolePrint(&Console(), "newest");
    std::strcpy(Console().m_input, "gv_showfps");
    LayoutConsole(&list, &Console(), g_engine.m_pFont, ConsoleBackdrop.GetFlat(), screen);

    std::vector<ScreenItem> sprites = Sprites(list);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(list.items[0].kind, SCREEN_ITEM_SPRITE);  // under everything else
    EXPECT_EQ(sprites[0].x, 0.0f);
    EXPECT_EQ(sprites[0].y, 0.0f);
    EXPECT_EQ(sprites[0].width, 640.0f);
    EXPECT_EQ(sprites[0].height, 480.0f);
    EXPECT_EQ(sprites[0].colour, 0xC8000000u);

    struct Case {
        const char* text;
        float x, y;
        uint32_t colour;
    } cases[] = {
        {"newest", 1, 480 - 30, 0xFFAC0107},
        {"middle", 1, 480 - 30 - 12, 0xFFAC0107},
        {"oldest", 1, 480 - 30 - 24, 0xFFAC0107},
        {"> gv_showfps", 4, 480 - 15, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        ListedText t = Find(list, c.text);
        EXPECT_EQ(t.x, c.x) << c.text;
        EXPECT_EQ(t.y, c.y) << c.text;
        EXPECT_EQ(t.colour, c.colour) << c.text;
        EXPECT_EQ(t.font, g_engine.m_pFont) << c.text;
    }
    EXPECT_EQ(Texts(list).size(), 4u);  // empty scroll-back lines are not drawn
}

TEST_F(ConsoleDraw, OnlyLinesThatReachTheScreenAreListed) {
    for (int i = 0; i < CONSOLE_LINE_COUNT; i++) ConsolePrint(&Console(), "line %d", i);
    struct Case {
        int height;
        size_t texts;  // lines whose row is not wholly above the top, and the prompt
    } cases[] = {{480, 39 + 1}, {600, 49 + 1}, {1600, CONSOLE_LINE_COUNT + 1}};
    for (const Case& c : cases) {
        ClearScreenList(&list);
        LayoutConsole(&list, &Console(), g_engine.m_pFont, ConsoleBackdrop.GetFlat(), ScreenSize{800, c.height});
        EXPECT_EQ(Texts(list).size(), c.texts) << c.height;
        EXPECT_EQ(list.dropped, 0);
    }
}

TEST_F(ConsoleDraw, TextsLongerThanALineAreCut) {
    // Buffers filled to their last byte, with no end of text anywhere.
    std::memset(Console().m_input, 'i', sizeof(Console().m_input));
    std::memset(Console().m_lines[0], 'l', sizeof(Console().m_lines[0]));
    LayoutConsole(&list, &Console(), g_engine.m_pFont, ConsoleBackdrop.GetFlat(), ScreenSize{640, 480});
    std::vector<ListedText> texts = Texts(list);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, std::string(CONSOLE_LINE_LENGTH - 1, 'l'));
    // The cut covers prompt and input together: the two characters of "> " leave
    // CONSOLE_LINE_LENGTH - 3 for the input, the same total as a scroll-back line.
    EXPECT_EQ(texts[1].text, "> " + std::string(CONSOLE_LINE_LENGTH - 3, 'i'));
}

TEST_F(ConsoleDraw, MissingFontOrBackdropDrawsWhatRemains) {
    ConsolePrint(&Console(), "a line");
    // With no font there is no text and with no backdrop no sprite, so the list stays empty and
    // the next layout needs no clearing.
    LayoutConsole(&list, &Console(), nullptr, nullptr, ScreenSize{640, 480});
    EXPECT_EQ(list.count, 0);
    LayoutConsole(&list, &Console(), g_engine.m_pFont, nullptr, ScreenSize{640, 480});
    EXPECT_EQ(Sprites(list).size(), 0u);
    // The printed line and the prompt, which is listed even with nothing typed.
    EXPECT_EQ(Texts(list).size(), 2u);
}

TEST_F(ConsoleDraw, DrawsOnlyWhileOpen) {
    ConsolePrint(&Console(), "hello");
    Rec()->calls.clear();
    Console().Draw();
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive"), 0);

    Console().Open();
    Console().Draw();
    // The backdrop is one sprite; "hello" and "> " are one text batch each.
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitiveUP"), 1);
    // A visible glyph is two triangles: "hello" makes 10, while "> " makes 2 because its space
    // adds none. Comparing call positions proves the order: backdrop, scroll-back, prompt.
    int hello = Rec()->FindCall("DrawPrimitive TriangleList 0 10");
    int prompt = Rec()->FindCall("DrawPrimitive TriangleList 0 2");
    EXPECT_GT(hello, Rec()->FindCall("DrawPrimitiveUP"));
    EXPECT_GT(prompt, hello);
}
