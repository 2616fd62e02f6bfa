// Shared set-up of the 2D-layer tests: the recording device of RenderFixture with
// the fixed-metrics font, the engine's small font, and helpers that find texts
// and rectangles in the screen list.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "game/overlay.h"
#include "platform/gfx/image_file.h"
#include "render/screen_list.h"
#include "render/texture_font.h"
#include "render_fixture.h"

struct ListedText {
    std::string text;
    float x, y;
    uint32_t colour;
    CTextureFont* font;
};

class ScreenFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setenv("BX_FONT", "fixed", 1);
        g_direct3d.m_caps.maxTextureWidth = 4096;
        g_direct3d.RecreateSmallFont();
        ClearScreenList(&list);
    }
    void TearDown() override {
        ReleaseOverlayFonts();
        DestroyTextureFont(g_engine.m_pFont);
        g_engine.m_pFont = nullptr;
        ConsoleBackdrop.Clear();
        LoadingLogo.Clear();
        unsetenv("BX_FONT");
        g_direct3d.m_caps = gfx::Caps{};
        RenderFixture::TearDown();
    }

    // A 24-bit BMP of one colour (ARGB) at a path inside the game folder.
    void WriteBmp(const std::string& relative, int width, int height, uint32_t argb) {
        std::filesystem::path path = std::filesystem::path(dir) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::vector<uint32_t> pixels(size_t(width) * height, argb);
        ASSERT_TRUE(
            gfx::WriteBmp(path.c_str(), width, height, reinterpret_cast<const uint8_t*>(pixels.data()), width * 4));
    }

    static std::vector<ListedText> Texts(const ScreenList& l) {
        std::vector<ListedText> out;
        for (int i = 0; i < l.count; i++)
            if (l.items[i].kind == SCREEN_ITEM_TEXT)
                out.push_back(
                    {ScreenItemText(&l, l.items[i]), l.items[i].x, l.items[i].y, l.items[i].colour, l.items[i].font});
        return out;
    }
    static std::vector<ScreenItem> Sprites(const ScreenList& l) {
        std::vector<ScreenItem> out;
        for (int i = 0; i < l.count; i++)
            if (l.items[i].kind == SCREEN_ITEM_SPRITE) out.push_back(l.items[i]);
        return out;
    }
    // The first listed text equal to text; fails the test when there is none.
    static ListedText Find(const ScreenList& l, const std::string& text) {
        for (const ListedText& t : Texts(l))
            if (t.text == text) return t;
        ADD_FAILURE() << "no text \"" << text << "\" listed";
        return ListedText{};
    }
    static int Width(CTextureFont* font, const char* text) {
        int32_t w = 0, h = 0;
        MeasureText(font, text, &w, &h);
        return w;
    }
    static int Height(CTextureFont* font, const char* text) {
        int32_t w = 0, h = 0;
        MeasureText(font, text, &w, &h);
        return h;
    }

    ScreenList list{};
};
