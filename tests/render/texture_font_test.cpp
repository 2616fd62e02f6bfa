// The texture font on the fixed-metrics face: atlas layout and growth, text
// measuring, batching and the agreement of drawing and measuring.
#include <cstdlib>
#include <string>
#include <vector>

#include "render/texture_font.h"
#include "render_fixture.h"

namespace {

// Height 12 points is 16 pixels: cells of 8 x 16, a margin of 5 on each side
// (0.3 of the height of "x", rounded up), so each character advances 8.
constexpr int kPoints = 12;
constexpr int kAdvance = 8;
constexpr int kLine = 16;

}  // namespace

class TextureFontTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        setenv("BX_FONT", "fixed", 1);
        g_direct3d.m_caps.maxTextureWidth = 4096;
    }
    void TearDown() override {
        unsetenv("BX_FONT");
        g_direct3d.m_caps = gfx::Caps{};
        RenderFixture::TearDown();
    }
    std::unique_ptr<CTextureFont> Make(int points) {
        auto font = std::make_unique<CTextureFont>("Arial", points, 0);
        EXPECT_EQ(font->InitDeviceObjects(device), gfx::kOk);
        EXPECT_EQ(font->RestoreDeviceObjects(), gfx::kOk);
        return font;
    }
    // The x of the left edge of every quad in the last batch drawn.
    std::vector<float> QuadLefts(CTextureFont* font, int quads) {
        std::vector<float> lefts;
        void* data = nullptr;
        font->m_vertexBuffer->Lock(0, 0, &data, gfx::kLockReadOnly);
        const float* v = static_cast<const float*>(data);
        for (int q = 0; q < quads; q++) lefts.push_back(v[q * 6 * 7 + 7]);  // second vertex: top-left
        font->m_vertexBuffer->Unlock();
        return lefts;
    }
};

TEST_F(TextureFontTest, AtlasLaysOutTheAlphabetAndGrows) {
    auto font = Make(kPoints);
    EXPECT_EQ(font->m_spacing, 5);
    EXPECT_EQ(font->m_texWidth, 256u);  // 14 rows at 128 would not fit; 7 rows at 256 do
    EXPECT_EQ(font->m_textScale, 1.0f);
    const float* a = font->m_texCoords['!' - 32];
    EXPECT_FLOAT_EQ(a[0] * 256, 18);
    EXPECT_FLOAT_EQ(a[2] * 256, 36);
    EXPECT_FLOAT_EQ(a[3] * 256, 16);
    // The fifteenth character starts the second row.
    EXPECT_FLOAT_EQ(font->m_texCoords[14][1] * 256, 17);
    for (float c : font->m_texCoords[127 - 32]) EXPECT_EQ(c, 0.0f);

    auto big = Make(48);
    EXPECT_EQ(big->m_texWidth, 1024u);
}

TEST_F(TextureFontTest, AtlasTexelsAreWhiteWithCoverageInAlpha) {
    auto font = Make(kPoints);
    gfx::LockedRect locked{};
    ASSERT_EQ(font->m_texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    const uint32_t* row = static_cast<const uint32_t*>(locked.bits);
    EXPECT_EQ(row[0], 0u);            // the space's cell stays empty
    EXPECT_EQ(row[23], 0xFFFFFFFFu);  // inside "!"
    font->m_texture->UnlockRect(0);
}

TEST_F(TextureFontTest, MeasuresLinesAndSkipsWhatItCannotDraw) {
    auto font = Make(kPoints);
    struct Case {
        const char* text;
        int width, height;
    } cases[] = {
        {"", 0, kLine},
        {"A", kAdvance, kLine},
        {"Hello", 5 * kAdvance, kLine},
        {"A\nB", kAdvance, 2 * kLine},
        {"AB\nC\n", 2 * kAdvance, 3 * kLine},
        {"A\tB\x01", 2 * kAdvance, kLine},
        {"\x80\xff"
         "A\xe9",
         kAdvance, kLine},
        {"a b", 3 * kAdvance, kLine},
    };
    for (const Case& c : cases) {
        FontTextSize size{-1, -1};
        ASSERT_EQ(font->GetTextExtent(c.text, &size), gfx::kOk) << c.text;
        EXPECT_EQ(size.cx, c.width) << c.text;
        EXPECT_EQ(size.cy, c.height) << c.text;
    }
    FontTextSize size{};
    EXPECT_EQ(font->GetTextExtent(nullptr, &size), gfx::kFail);
    EXPECT_EQ(font->GetTextExtent("A", nullptr), gfx::kFail);
}

TEST_F(TextureFontTest, LongTextIsCutAtTheConversionBuffer) {
    auto font = Make(kPoints);
    std::string text(5000, 'W');
    FontTextSize size{};
    ASSERT_EQ(font->GetTextExtent(text.c_str(), &size), gfx::kOk);
    EXPECT_EQ(size.cx, (FONT_TEXT_BUFFER_LENGTH - 1) * kAdvance);
    EXPECT_EQ(font->DrawText(0, 0, 0xFFFFFFFF, text.c_str()), gfx::kOk);
}

TEST_F(TextureFontTest, DrawsInBatchesOfAHundredTriangles) {
    auto font = Make(kPoints);
    struct Case {
        std::string text;
        std::vector<std::string> draws;
    } cases[] = {
        {"", {}},
        {"A A", {"DrawPrimitive TriangleList 0 4"}},
        {"   ", {}},
        {std::string(50, 'M'), {"DrawPrimitive TriangleList 0 100"}},
        {std::string(51, 'M'), {"DrawPrimitive TriangleList 0 100", "DrawPrimitive TriangleList 0 2"}},
        {std::string(120, 'M'),
         {"DrawPrimitive TriangleList 0 100", "DrawPrimitive TriangleList 0 100", "DrawPrimitive TriangleList 0 40"}},
    };
    for (const Case& c : cases) {
        Rec()->calls.clear();
        ASSERT_EQ(font->DrawText(10, 20, 0xFFFF0000, c.text.c_str()), gfx::kOk);
        std::vector<std::string> draws;
        for (const std::string& call : Rec()->calls)
            if (call.rfind("DrawPrimitive", 0) == 0) draws.push_back(call);
        EXPECT_EQ(draws, c.draws) << c.text.size();
    }
}

TEST_F(TextureFontTest, DrawingLeavesTheDeviceStateAsItWas) {
    auto font = Make(kPoints);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    ASSERT_EQ(font->DrawText(0, 0, 0xFFFFFFFF, "Text"), gfx::kOk);
    uint32_t z = 0, alphaTest = 1;
    device->GetRenderState(gfx::RenderState::ZEnable, &z);
    device->GetRenderState(gfx::RenderState::AlphaTestEnable, &alphaTest);
    EXPECT_EQ(z, 1u);
    EXPECT_EQ(alphaTest, 0u);
}

// Lone texts (no batch open) of one font in a row send the drawing states once;
// the state before comes back when the device is next used for anything else,
// and before another font's text.
TEST_F(TextureFontTest, LoneTextsInARowSaveAndRestoreTheStateOnce) {
    auto plain = Make(kPoints);
    auto deep = std::make_unique<CTextureFont>("Arial", kPoints, FONT_ZENABLE);
    ASSERT_EQ(deep->InitDeviceObjects(device), gfx::kOk);
    ASSERT_EQ(deep->RestoreDeviceObjects(), gfx::kOk);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    device->SetFvf(0x112);

    Rec()->calls.clear();
    ASSERT_EQ(plain->DrawText(0, 0, 0xFFFFFFFF, "One"), gfx::kOk);
    const size_t first = Rec()->calls.size();
    ASSERT_EQ(plain->DrawText(0, 20, 0xFFFFFFFF, "Two"), gfx::kOk);
    EXPECT_EQ(Rec()->calls.size() - first, 2u);  // its vertices and the draw

    // Another font's text restores the state before capturing it.
    ASSERT_EQ(deep->DrawText(0, 40, 0xFFFFFFFF, "Three"), gfx::kOk);
    uint32_t z = 0, alphaTest = 1, fvf = 0;
    device->GetRenderState(gfx::RenderState::ZEnable, &z);
    device->GetRenderState(gfx::RenderState::AlphaTestEnable, &alphaTest);
    device->GetFvf(&fvf);
    EXPECT_EQ(z, 1u);
    EXPECT_EQ(alphaTest, 0u);
    EXPECT_EQ(fvf, 0x112u);

    // Drawing something else between two texts restores the state before it.
    ASSERT_EQ(plain->DrawText(0, 60, 0xFFFFFFFF, "Four"), gfx::kOk);
    Rec()->calls.clear();
    const float quad[12] = {};
    device->DrawPrimitiveUP(gfx::Primitive::TriangleList, 1, quad, 12);
    EXPECT_EQ(Rec()->calls.front(), "SetRenderState ZEnable 1");
    EXPECT_GT(Rec()->FindCall("DrawPrimitiveUP"), Rec()->FindCall("SetFvf 0x112"));
    device->GetFvf(&fvf);
    EXPECT_EQ(fvf, 0x112u);

    // A font invalidated while its restore waits leaves the state as before.
    ASSERT_EQ(plain->DrawText(0, 80, 0xFFFFFFFF, "Five"), gfx::kOk);
    plain->InvalidateDeviceObjects();
    device->GetRenderState(gfx::RenderState::AlphaTestEnable, &alphaTest);
    EXPECT_EQ(alphaTest, 0u);
    deep->DeleteDeviceObjects();
}

// A state set between two lone texts neither restores the state the first text
// found nor stays in the way of the second: the second text draws with its own
// value and then leaves the value that was set.
TEST_F(TextureFontTest, StateSetBetweenLoneTextsIsKeptAndTheTextsDrawWithTheirOwn) {
    auto font = Make(kPoints);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    ASSERT_EQ(font->DrawText(0, 0, 0xFFFFFFFF, "One"), gfx::kOk);
    Rec()->calls.clear();
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    ASSERT_EQ(font->DrawText(0, 20, 0xFFFFFFFF, "Two"), gfx::kOk);
    // Only the state set between is sent again, before the draw.
    const int blendOn = Rec()->FindCall("SetRenderState AlphaBlendEnable 1");
    ASSERT_GE(blendOn, 0);
    EXPECT_LT(blendOn, Rec()->FindCall("DrawPrimitive"));
    EXPECT_EQ(Rec()->calls.size(), 4u);  // the set between, its value again, the vertices, the draw

    uint32_t blend = 1, alphaTest = 1;
    device->GetRenderState(gfx::RenderState::AlphaBlendEnable, &blend);
    device->GetRenderState(gfx::RenderState::AlphaTestEnable, &alphaTest);
    EXPECT_EQ(blend, 0u);
    EXPECT_EQ(alphaTest, 0u);
}

TEST_F(TextureFontTest, TextsInABatchSaveAndRestoreTheStateOnce) {
    auto plain = Make(kPoints);
    auto deep = std::make_unique<CTextureFont>("Arial", kPoints, FONT_ZENABLE);
    ASSERT_EQ(deep->InitDeviceObjects(device), gfx::kOk);
    ASSERT_EQ(deep->RestoreDeviceObjects(), gfx::kOk);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    device->SetFvf(0x112);

    Rec()->calls.clear();
    BeginTextBatch();
    ASSERT_EQ(plain->DrawText(0, 0, 0xFFFFFFFF, "One"), gfx::kOk);
    size_t first = Rec()->calls.size();
    ASSERT_EQ(plain->DrawText(0, 20, 0xFFFFFFFF, "Two"), gfx::kOk);
    // The second text of the same font sends only its vertices and the draw.
    EXPECT_EQ(Rec()->calls.size() - first, 2u);
    uint32_t z = 1;
    device->GetRenderState(gfx::RenderState::ZEnable, &z);
    EXPECT_EQ(z, 0u);
    ASSERT_EQ(deep->DrawText(0, 40, 0xFFFFFFFF, "Three"), gfx::kOk);
    device->GetRenderState(gfx::RenderState::ZEnable, &z);
    EXPECT_EQ(z, 1u);  // the second font's own depth flag
    EndTextBatch();

    uint32_t alphaTest = 1, fvf = 0;
    device->GetRenderState(gfx::RenderState::ZEnable, &z);
    device->GetRenderState(gfx::RenderState::AlphaTestEnable, &alphaTest);
    device->GetFvf(&fvf);
    EXPECT_EQ(z, 1u);
    EXPECT_EQ(alphaTest, 0u);
    EXPECT_EQ(fvf, 0x112u);
    EXPECT_LE(Rec()->calls.size(), 3u * 20u);
    deep->DeleteDeviceObjects();
}

TEST_F(TextureFontTest, FontFreedInsideABatchRestoresTheStateFirst) {
    auto font = Make(kPoints);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    BeginTextBatch();
    ASSERT_EQ(font->DrawText(0, 0, 0xFFFFFFFF, "Gone"), gfx::kOk);
    font->DeleteDeviceObjects();
    uint32_t blend = 1;
    device->GetRenderState(gfx::RenderState::AlphaBlendEnable, &blend);
    EXPECT_EQ(blend, 0u);
    EndTextBatch();
    device->GetRenderState(gfx::RenderState::AlphaBlendEnable, &blend);
    EXPECT_EQ(blend, 0u);
}

TEST_F(TextureFontTest, ShrunkAtlasDrawsWhatItMeasures) {
    g_direct3d.m_caps.maxTextureWidth = 128;
    auto font = Make(kPoints);
    EXPECT_EQ(font->m_texWidth, 128u);
    EXPECT_LT(font->m_textScale, 1.0f);
    FontTextSize size{};
    ASSERT_EQ(font->GetTextExtent("MMMM", &size), gfx::kOk);
    ASSERT_EQ(font->DrawText(0, 0, 0xFFFFFFFF, "MMMMM"), gfx::kOk);
    std::vector<float> lefts = QuadLefts(font.get(), 5);
    // The fifth glyph starts where the measured width of four ends.
    EXPECT_NEAR(lefts[4] - lefts[0], float(size.cx), 1.0f);
}

TEST_F(TextureFontTest, FontWithoutDeviceObjectsRefusesToDraw) {
    CTextureFont font("Arial", kPoints, 0);
    EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "A"), gfx::kFail);
    auto made = Make(kPoints);
    EXPECT_EQ(made->DrawText(0, 0, 0xFFFFFFFF, nullptr), gfx::kFail);
    made->InvalidateDeviceObjects();
    EXPECT_EQ(made->DrawText(0, 0, 0xFFFFFFFF, "A"), gfx::kFail);
    ASSERT_EQ(made->RestoreDeviceObjects(), gfx::kOk);
    EXPECT_EQ(made->DrawText(0, 0, 0xFFFFFFFF, "A"), gfx::kOk);
}

TEST_F(TextureFontTest, InstalledFaceRasterisesTheSmallFont) {
    unsetenv("BX_FONT");
    g_direct3d.RecreateSmallFont();
    ASSERT_NE(g_engine.m_pFont, nullptr);
    FontTextSize narrow{}, wide{};
    ASSERT_EQ(g_engine.m_pFont->GetTextExtent("iiii", &narrow), gfx::kOk);
    ASSERT_EQ(g_engine.m_pFont->GetTextExtent("WWWW", &wide), gfx::kOk);
    EXPECT_GT(narrow.cy, 0);
    EXPECT_LT(narrow.cx, wide.cx);  // a proportional face
    EXPECT_EQ(g_engine.m_pFont->DrawText(0, 0, 0xFFFFFFFF, "Arial"), gfx::kOk);
    DestroyTextureFont(g_engine.m_pFont);
    g_engine.m_pFont = nullptr;
}
