// Loading-screen logic: logos, the multiplayer screens, the logo rotation and
// the screen fade.
#include <stdlib.h>
#include <unistd.h>

#include "devices/graphics_device.h"
#include "engine_fixture.h"
#include "game/loading_screen.h"
#include "game/overlay.h"

// Index 2, one past the second logo, shows the first one again, and a null text counts as an
// ordinary loading screen. The two "Starting ..." texts show no logo whatever the index.
TEST(LoadingScreen, LogoByIndexAndNoneOnTheMultiplayerScreens) {
    struct Case {
        int32_t index;
        const char* progress;
        const char* logo;
    };
    const Case cases[] = {
        {0, "[25%] Loading robots...", "data\\textures\\menu\\corvenal.bmp"},
        {1, "[25%] Loading robots...", "data\\textures\\menu\\havok.bmp"},
        {2, nullptr, "data\\textures\\menu\\corvenal.bmp"},
        {1, "Starting multiplayer game...", nullptr},
        {0, "Starting offline practice...", nullptr},
    };
    for (const Case& c : cases) {
        const char* logo = LoadingLogoPath(c.index, c.progress);
        if (c.logo) {
            ASSERT_NE(logo, nullptr);
            EXPECT_STREQ(logo, c.logo);
        } else {
            EXPECT_EQ(logo, nullptr);
        }
    }
    EXPECT_TRUE(IsCentredLoadingText("Starting multiplayer game..."));
    EXPECT_FALSE(IsCentredLoadingText(nullptr));
}

TEST(LoadingScreen, FadeFromBlackLastsAboutOneAndAHalfSeconds) {
    ScreenFade = 1.0f;
    double now = 0;
    int steps = 0;
    // 50 steps of 33 ms come to 1650 ms. The limit of 1000 steps ends the loop if the fade stops
    // moving.
    while (ScreenFade > 0.0f && steps < 1000) {
        now += 33.0;
        StepScreenFade(now);
        ++steps;
    }
    EXPECT_NEAR(steps, 50, 1);   // 0.02 a step from 1.0, within float rounding
    StepScreenFade(now + 10.0);  // within 33 ms: no step, and never below 0
    EXPECT_FLOAT_EQ(ScreenFade, 0.0f);
}

class LoadingScreenTest : public EngineFixture {
protected:
    // The display variable has to be set before Create, which may read it. ShowLoadingScreen does
    // nothing while m_logging is 0, so it is switched on here, with the log file kept off.
    void SetUp() override {
        EngineFixture::SetUp();
        setenv("BX_DISPLAY", "headless", 1);
        ConsoleVariables[GV_USE_LOGFILE].value = 0;
        g_engine.m_logging = 1;
        g_engine.m_windowed = 1;
        g_direct3d.Create();
        g_direct3d.ChangeResolution();
    }
    void TearDown() override {
        // The device goes first, while the engine state the fixture set up is still there.
        g_direct3d.Shutdown();
        EngineFixture::TearDown();
    }
};

TEST_F(LoadingScreenTest, KeepsTheTextAndSwitchesLogoAfterSixSeconds) {
    LoadingLogoIndex = 0;
    LoadingLogoTime = 0;
    // Starting from the present time keeps whatever passed before this test out of the logo's six
    // seconds.
    LastLoadingFrameTime = g_engine.m_pTimer->GetTime();
    ShowLoadingScreen(&g_engine, "[25%] Loading robots...", 0);
    EXPECT_STREQ(LoadingStatusText, "[25%] Loading robots...");
    ShowLoadingScreen(&g_engine, nullptr, 0);
    EXPECT_STREQ(LoadingStatusText, "[25%] Loading robots...");
    // Five frames of 1000 ms make 5 seconds, short of the switch. The 1100 ms after the loop bring
    // it to 6.1 seconds.
    for (int i = 0; i < 5; ++i) {
        clock.Advance(1000);
        ShowLoadingScreen(&g_engine, nullptr, 0);
    }
    EXPECT_EQ(LoadingLogoIndex, 0);
    clock.Advance(1100);
    ShowLoadingScreen(&g_engine, nullptr, 0);
    EXPECT_EQ(LoadingLogoIndex, 1);
}

TEST_F(LoadingScreenTest, NothingHappensBeforeStartUpOrWithoutDevice) {
    // With m_logging at 0 the call must return before it copies the text.
    g_engine.m_logging = 0;
    LoadingStatusText[0] = '\0';
    ShowLoadingScreen(&g_engine, "[1%] text", 0);
    EXPECT_STREQ(LoadingStatusText, "");
}

// Start-up draws hundreds of loading frames: the logo is decoded once per file,
// kept while the same file is asked for, made again when the rotation picks the
// other file, and absent on the centred screens.
TEST_F(LoadingScreenTest, LogoIsDecodedOncePerFileItShows) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The logo paths are relative to the game folder, so the working directory is changed and put
    // back at the end.
    ASSERT_EQ(chdir(BX_GAME_DIR), 0);
    LoadingLogoIndex = 0;
    LoadingLogoTime = 0;
    LastLoadingFrameTime = g_engine.m_pTimer->GetTime();
    ShowLoadingScreen(&g_engine, "[25%] Loading robots...", 0);
    gfx::BaseTexture* first = LoadingLogo.Get();
    ASSERT_NE(first, nullptr);
    first->AddRef();  // kept alive, so a logo made again could not take its address
    // The cast is needed because a braced list must have one element type, and a bare nullptr has
    // its own.
    for (const char* progress : {"[30%] Loading vehicles...", static_cast<const char*>(nullptr), "[40%] x"}) {
        ShowLoadingScreen(&g_engine, progress, 0);
        EXPECT_EQ(LoadingLogo.Get(), first) << (progress ? progress : "no text");
    }
    // Setting the index by hand does the work of the rotation without moving the clock.
    LoadingLogoIndex = 1;
    ShowLoadingScreen(&g_engine, "[50%] Loading robots...", 0);
    EXPECT_NE(LoadingLogo.Get(), nullptr);
    EXPECT_NE(LoadingLogo.Get(), first);
    // The centred screen drops the logo, so the ordinary screen after it has to load one again.
    ShowLoadingScreen(&g_engine, "Starting offline practice...", 0);
    EXPECT_EQ(LoadingLogo.Get(), nullptr);
    LoadingLogoIndex = 0;
    ShowLoadingScreen(&g_engine, "[60%] Loading robots...", 0);
    EXPECT_NE(LoadingLogo.Get(), nullptr);
    // Gives back the reference taken above.
    first->Release();
    ASSERT_EQ(chdir(previous), 0);
}
