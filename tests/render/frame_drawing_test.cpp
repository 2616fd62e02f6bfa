// The frame's 2D layer in order: screen fade, overlays, then the console on top,
// all inside the scene; and the frame's render-group refill step.
#include "game/engine_frame.h"
#include "game/loading_screen.h"
#include "screen_fixture.h"

class FrameDrawing : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        WriteBmp("data/textures/lod1/reference.bmp", 4, 4, 0xFFFFFFFF);
        LoadConsoleBackdrop(&g_engine);
        ConsoleVariables[GV_SHOW_NETWORK_STATUS].value = 0;
        ConsoleVariables[GV_SHOWFPS].value = 0;
        ConsoleVariables[GV_DIAG_TIMING].value = 0;
        ConsoleVariables[GV_FREELOOK].value = 1;  // no HUD
        ScreenFade = 0.0f;
    }
    void TearDown() override {
        ResetFrameServices();
        ScreenFixture::TearDown();
    }
};

TEST_F(FrameDrawing, FadeOverlaysAndConsoleAreDrawnInOrderInsideTheScene) {
    g_engine.m_paused = 1;  // "PAUSED" stands for the overlays
    ScreenFade = 1.0f;
    ConsolePrint(&g_engine.m_console, "abc");
    g_engine.m_console.Open();
    clock.Advance(100);
    Rec()->calls.clear();
    FrameRender(&g_engine);

    int begin = Rec()->FindCall("BeginScene");
    int fade = Rec()->FindCall("DrawPrimitiveUP", begin);
    int paused = Rec()->FindCall("DrawPrimitive TriangleList 0 12", fade);  // six glyphs
    int backdrop = Rec()->FindCall("DrawPrimitiveUP", paused);
    int line = Rec()->FindCall("DrawPrimitive TriangleList 0 6", backdrop);
    int end = Rec()->FindCall("EndScene", line);
    ASSERT_GE(begin, 0);
    EXPECT_GT(fade, begin);
    EXPECT_GT(paused, fade);
    EXPECT_GT(backdrop, paused);
    EXPECT_GT(line, backdrop);
    EXPECT_GT(end, line);
    EXPECT_LT(ScreenFade, 1.0f);  // the fade stepped

    // Closed console, faded-out screen and no overlays: nothing 2D is drawn.
    g_engine.m_paused = 0;
    ScreenFade = 0.0f;
    g_engine.m_console.Close();
    Rec()->calls.clear();
    FrameRender(&g_engine);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive"), 0);
    EXPECT_EQ(Rec()->CountCalls("Present"), 1);
}

TEST_F(FrameDrawing, RefillStepRefillsTheRenderGroups) {
    ResetFrameServices();
    g_renderGroups.forceRefill = 1;
    g_renderGroups.staticRefill = 0;
    clock.Advance(5000);
    g_frameServices.updateRenderGroups();
    EXPECT_EQ(g_renderGroups.staticRefill, 1);
    EXPECT_EQ(g_renderGroups.lastRefill.time, GetEngineTime(&g_engineCore));
}
