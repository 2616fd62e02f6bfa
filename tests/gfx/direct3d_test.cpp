// The game's device object against the recording backend.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "render/effects.h"
#include "support/temp_dir.h"

using namespace gfx;

namespace {

// Records which release and restore steps ran, in order. The steps are plain functions with no
// argument to carry a log, so it has to be a global; SetUp empties it, and a test clears it again
// between two resets it wants to compare.
std::vector<std::string> g_order;
// One owned reference to the texture RestoreTerrain creates, or null when nothing is held. A
// device reset is refused while such a default-pool texture is alive, so ReleaseTerrain must drop
// it first.
Texture* g_heldTarget = nullptr;

// The tests share the global device object, engine and console variables, so the fixture puts the
// settings they depend on back before each one. It creates no device itself, because several tests
// change the driver settings before calling Create.
class Direct3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before Create. Setting it for each test also undoes the "offscreen" value
        // that one test puts here.
        setenv("BX_DISPLAY", "headless", 1);
        ResetRecordingSettings();
        // Logged reads the log from standard output, so logging is switched on and the log file
        // option off.
        g_engine.m_logging = 1;
        ConsoleVariables[GV_USE_LOGFILE].value = 0;
        g_engine.m_windowed = 1;
        g_engine.m_resIndex = 0;
        g_order.clear();
    }
    // Runs even when an ASSERT ends a test early, so the next test does not inherit a device.
    // Shutdown must accept a second call, since the card test has already shut down by the time
    // this runs.
    void TearDown() override { g_direct3d.Shutdown(); }

    // Runs f and returns what it wrote to the log.
    template <class F>
    std::string Logged(F f) {
        // Captures cannot be nested, so f must not call Logged itself. A failed ASSERT inside f
        // leaves only f, and the capture is still closed below.
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    // The cast is unchecked: it holds only for the headless backend and only once ChangeResolution
    // has made a device.
    RecordingDevice* Rec() { return static_cast<RecordingDevice*>(g_direct3d.m_device); }
};

// Compares the first occurrence of each text. A missing text gives false instead of letting npos
// take part in the comparison, so a message that was not logged fails the check.
bool Before(const std::string& log, const char* a, const char* b) {
    size_t x = log.find(a), y = log.find(b);
    return x != std::string::npos && y != std::string::npos && x < y;
}

}  // namespace

TEST(ResolutionTable, KeepsTheTableRules) {
    std::vector<DisplayMode> many;
    // Widths run 800, 808, 816 and so on, all of them qualifying, so row 6 of the result must be
    // 800 + 6 * 8 = 848.
    for (int i = 0; i < 40; ++i) many.push_back({800 + i * 8, 600, 60, Format::X8R8G8B8});
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        int rows;
        // Row 6 is the first one after the six defaults, so it stays 0 unless the mode list is
        // long enough to reach it.
        ResolutionRow row0, row6;
    } cases[] = {
        {"nothing qualifies: defaults stay",
         {{640, 480, 60, Format::X8R8G8B8},
          {1024, 768, 75, Format::X8R8G8B8},
          {1024, 768, 60, Format::R5G6B5},
          {800, 599, 60, Format::X8R8G8B8}},
         0,
         {640, 480},
         {0, 0}},
        {"two modes overwrite the first two rows",
         {{1280, 720, 60, Format::X8R8G8B8}, {799, 600, 60, Format::X8R8G8B8}, {800, 600, 60, Format::X8R8G8B8}},
         2,
         {1280, 720},
         {0, 0}},
        {"more than 32 fill exactly 32", many, 32, {800, 600}, {848, 600}},
        {"duplicates stay",
         {{800, 600, 60, Format::X8R8G8B8}, {800, 600, 60, Format::X8R8G8B8}},
         2,
         {800, 600},
         {0, 0}},
    };
    for (const Case& c : cases) {
        // Built afresh for each case because the function writes into it. The rows after the six
        // listed start as zeros.
        ResolutionRow table[RESOLUTION_ROW_COUNT] = {{640, 480},  {800, 600},   {1024, 768},
                                                     {1280, 960}, {1280, 1024}, {1600, 1200}};
        // A mode counts when it is at least 800 x 600, at 60 Hz and X8R8G8B8. Each mode in the
        // first case breaks one of these, so the count is 0. In the second, 799 x 600 is dropped
        // and 800 x 600 moves up to row 1, which gives 2.
        EXPECT_EQ(BuildResolutionTable(c.modes.data(), int(c.modes.size()), table), c.rows) << c.what;
        EXPECT_EQ(table[0].width, c.row0.width) << c.what;
        EXPECT_EQ(table[0].height, c.row0.height) << c.what;
        EXPECT_EQ(table[6].width, c.row6.width) << c.what;
        if (c.rows == 2) {
            EXPECT_EQ(table[2].width, 1024) << c.what;  // rows not reached keep their values
        }
    }
}

TEST_F(Direct3DTest, CardLogAtiRuleAndMinimumHardware) {
    // The first two cards share the shader level and differ in name: the lower-case "ati3d" gets
    // the shadow bias, "ATI Radeon" does not. The third falls short of the minimum, yet Create
    // still returns 1, so that rule only logs.
    struct Case {
        const char* driver;
        uint32_t pixelShader;
        bool bias;
        bool belowMinimum;
    } cases[] = {
        {"radeon ati3d", 0x300, true, false},
        {"ATI Radeon", 0x300, false, false},
        {"llvmpipe", 0x200, false, true},
    };
    for (const Case& c : cases) {
        ResetRecordingSettings();
        snprintf(RecordingDriverSettings().adapter.driver, sizeof RecordingDriverSettings().adapter.driver, "%s",
                 c.driver);
        RecordingDriverSettings().caps.pixelShaderVersion = c.pixelShader;
        // Create may write 5 into this shared variable. Without putting 1 back, the second card
        // would see the value left by the first.
        ConsoleVariables[GV_SHADOW_BIAS_SCALE].value = 1.0f;
        std::string log = Logged([] { EXPECT_EQ(g_direct3d.Create(), 1); });
        // Comparing two booleans checks both directions: the bias must be changed for the one card
        // and left alone for the others.
        EXPECT_EQ(ConsoleVariables[GV_SHADOW_BIAS_SCALE].value == 5.0f, c.bias) << c.driver;
        EXPECT_EQ(log.find("Graphics Hardware does not meet the minimum") != std::string::npos, c.belowMinimum) << log;
        EXPECT_NE(log.find(std::string("CDirect3D::[  Driver: ") + c.driver + "]"), std::string::npos);
        EXPECT_NE(log.find("CDirect3D::[Number of adapter modes found: 6\n"), std::string::npos);
        g_direct3d.Shutdown();
    }
}

TEST_F(Direct3DTest, CreationFallsBackThroughTheVertexProcessingModes) {
    // Create tries no device, as the attempts list below shows, so refusals set here take effect
    // in ChangeResolution.
    RecordingDriverSettings().refused = {{DeviceKind::Hardware, VertexProcessing::Hardware},
                                         {DeviceKind::Hardware, VertexProcessing::Mixed}};
    ASSERT_EQ(g_direct3d.Create(), 1);
    std::string log = Logged([] { EXPECT_EQ(g_direct3d.ChangeResolution(), 1); });
    // Each refused pair leads to the next one, and the search stops at the first pair accepted,
    // here the third.
    const std::vector<std::string> expected = {"Hardware/Hardware", "Hardware/Mixed", "Hardware/Software"};
    EXPECT_EQ(RecordingDriverSettings().attempts, expected);
    EXPECT_NE(log.find("CDirect3D::[  Vertex Processing Mode: Software Vertex Processing ]"), std::string::npos);
    EXPECT_NE(log.find("CDirect3D::[  Using HAL?: YES ]"), std::string::npos);
    EXPECT_NE(log.find("CDirect3D::[  Windowed: YES]"), std::string::npos);

    // All four refused: reported, and no device.
    RecordingDriverSettings().attempts.clear();
    // The two earlier refusals are still in the list, so with these every combination is refused.
    // Attempts was cleared above so that the count of 4 belongs to this call alone.
    RecordingDriverSettings().refused.push_back({DeviceKind::Hardware, VertexProcessing::Software});
    RecordingDriverSettings().refused.push_back({DeviceKind::Software, VertexProcessing::Software});
    log = Logged([] { EXPECT_EQ(g_direct3d.ChangeResolution(), 0); });
    EXPECT_EQ(RecordingDriverSettings().attempts.size(), 4u);
    EXPECT_EQ(RecordingDriverSettings().attempts.back(), "Software/Software");
    EXPECT_NE(log.find("ERROR! Unable to setup Direct3D9 Device!"), std::string::npos);
    // The device made by the earlier successful call is gone as well: a failed change leaves null,
    // not the old device.
    EXPECT_EQ(g_direct3d.m_device, nullptr);
}

TEST_F(Direct3DTest, PostResetSetsTheFixedState) {
    // Becomes the far plane of the projection checked below, so it has to be set before
    // ChangeResolution.
    ConsoleVariables[GV_O_VIEW_DIST].value = 1000.0f;
    ASSERT_EQ(g_direct3d.Create(), 1);
    g_engine.m_resIndex = 0;  // 800 x 600, the first qualifying mode of the recording adapter
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    Device* d = g_direct3d.m_device;
    EXPECT_EQ(g_direct3d.m_backBufferWidth, 800);
    EXPECT_EQ(g_direct3d.m_backBufferHeight, 600);
    // Render states are 32-bit integers, so a float such as the fog density is stored as its raw
    // bits and compared through FloatBits.
    struct Case {
        RenderState state;
        uint32_t value;
    } cases[] = {
        {RenderState::Lighting, 0},
        {RenderState::CullMode, kCullCW},
        {RenderState::Ambient, 0xFFAAAAAA},
        {RenderState::AlphaRef, 0x88},
        {RenderState::AlphaFunc, kCmpGreaterEqual},
        {RenderState::AlphaTestEnable, 1},
        {RenderState::SrcBlend, kBlendSrcAlpha},
        {RenderState::FogEnable, 1},
        {RenderState::FogColor, 0xC0C0C0},
        {RenderState::FogVertexMode, kFogLinear},
        {RenderState::FogDensity, FloatBits(0.0055f)},
        {RenderState::ZWriteEnable, 1},
    };
    for (const Case& c : cases) {
        uint32_t v = 0;
        d->GetRenderState(c.state, &v);
        EXPECT_EQ(v, c.value) << RenderStateName(c.state);
    }
    uint32_t fvf = 0, bias = 0;
    d->GetFvf(&fvf);
    EXPECT_EQ(fvf, 0x352u);
    d->GetSamplerState(4, SamplerState::MipLodBias, &bias);
    EXPECT_EQ(BitsFloat(bias), -1.0f);
    Matrix proj;
    d->GetTransform(TransformKind::Projection, &proj);
    // With a 60 degree vertical angle, m[1][1] is 1 / tan(30°) = 1.732, and m[0][0] is that
    // divided by the aspect 1.333, about 1.299. So m[0][0] checks angle and aspect, while m[2][2]
    // checks the near and far planes.
    Matrix expected = MatrixPerspectiveFovLH(float(60.0 * 3.141592653589 / 180.0), 800.0f / 600.0f, 0.065f, 1000.0f);
    EXPECT_FLOAT_EQ(proj.m[0][0], expected.m[0][0]);
    EXPECT_FLOAT_EQ(proj.m[2][2], expected.m[2][2]);
    g_zoom = 1;
    // The zoom flag shows in the matrix once the projection is set again. The angle narrows to 15
    // degrees, so m[1][1] grows to 1 / tan(7.5°), about 7.6.
    g_direct3d.SetProjection();
    d->GetTransform(TransformKind::Projection, &proj);
    EXPECT_NEAR(proj.m[1][1], 1.0f / std::tan(float(7.5 * 3.141592653589 / 180.0)), 1e-3f);
    // SetUp does not reset the zoom, so it is put back here for the tests that follow.
    g_zoom = 0;
    EXPECT_NE(g_sprite, nullptr);
    EXPECT_NE(g_direct3d.m_stateBlock2, nullptr);
    // The small font is made again with the device state, so text survives a reset.
    ASSERT_NE(g_engine.m_pFont, nullptr);
    ASSERT_EQ(PostReset(), 1);
    EXPECT_NE(g_engine.m_pFont, nullptr);
}

namespace {

// Does nothing but record its name when no texture is held, and clears the pointer after
// releasing, so repeated calls cannot release twice.
void ReleaseTerrain() {
    g_order.push_back("release terrain");
    if (g_heldTarget) g_heldTarget->Release();
    g_heldTarget = nullptr;
}
void ReleaseWater() { g_order.push_back("release water"); }
void ReleaseFonts() { g_order.push_back("release fonts"); }
int RestoreGui() {
    g_order.push_back("restore gui");
    return 1;
}
// Returns 1 on success and 0 on failure, as the restore steps must. It overwrites the held
// pointer, so ReleaseTerrain has to run between two calls or the first texture would leak and
// block the next reset.
int RestoreTerrain() {
    g_order.push_back("restore terrain");
    return g_direct3d.m_device->CreateTexture(64, 64, 1, kUsageRenderTarget, Format::R32F, Pool::Default,
                                              &g_heldTarget) == kOk;
}
// Reports failure, yet the sequence is expected to go on: a missing cube map is logged and the
// environment step still runs.
int FailCubeMap() {
    g_order.push_back("cube map");
    return 0;
}
int RestoreEnvironment() {
    g_order.push_back("restore environment");
    return 1;
}
// Reports failure as well, but at a step whose failure stops the rest of the sequence.
int FailRobots() {
    g_order.push_back("robots fail");
    return 0;
}

}  // namespace

TEST_F(Direct3DTest, LostDeviceWaitsThenReleasesAndRecreatesInOrder) {
    g_resetReleaseSteps[RESET_GUI_FONTS] = ReleaseFonts;
    g_resetReleaseSteps[RESET_TERRAIN_BUFFERS] = ReleaseTerrain;
    g_resetReleaseSteps[RESET_WATER] = ReleaseWater;
    g_restoreSteps[RESTORE_GUI] = RestoreGui;
    g_restoreSteps[RESTORE_TERRAIN] = RestoreTerrain;
    g_restoreSteps[RESTORE_CUBE_MAP] = FailCubeMap;
    g_restoreSteps[RESTORE_ENVIRONMENT_MAP] = RestoreEnvironment;
    ASSERT_EQ(g_direct3d.Create(), 1);
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    ASSERT_EQ(RestoreTerrain(), 1);  // the terrain holds a default-pool target, as it would in play
    // The direct RestoreTerrain call above recorded an entry that does not belong to the reset
    // under test.
    g_order.clear();

    Rec()->SimulateLoss();
    std::string log = Logged([] { g_direct3d.ResetDevice(0); });
    EXPECT_NE(log.find("CDirect3D::[Lost focus...waiting for reset]"), std::string::npos);
    EXPECT_TRUE(g_order.empty());  // nothing touched while lost
    EXPECT_EQ(log.find("Attempting device reset"), std::string::npos);

    // The device now reports that it can be reset, so ResetDevice does the work even without the
    // force flag.
    Rec()->AllowResetAfterLoss();
    log = Logged([] { g_direct3d.ResetDevice(0); });
    const std::vector<std::string> expected = {"release fonts",      "release terrain", "release water",
                                               "restore gui",        "restore terrain", "cube map",
                                               "restore environment"};
    EXPECT_EQ(g_order, expected);
    EXPECT_TRUE(Before(log, "Attempting device reset...", "Device reset completed succesfully."));
    EXPECT_TRUE(Before(log, "InitTerrain()...", "InitRobots()..."));
    EXPECT_TRUE(Before(log, "Creating cubemap...", "ERROR: FAILED TO LOAD CUBE MAP!"));
    EXPECT_EQ(Rec()->TestCooperativeLevel(), kOk);
    EXPECT_NE(g_miniMapRenderTexture, nullptr);
    EXPECT_NE(g_guiRenderTarget, nullptr);

    // A forced reset of a healthy device goes through everything again.
    g_order.clear();
    // Also shows that the texture created during the previous restore is released in time, since
    // otherwise this reset would be refused.
    g_direct3d.ResetDevice(1);
    EXPECT_EQ(g_order, expected);
    // Without the force flag a healthy device is left alone.
    g_order.clear();
    g_direct3d.ResetDevice(0);
    EXPECT_TRUE(g_order.empty());

    // A failing step ends the sequence there.
    g_restoreSteps[RESTORE_ROBOTS] = FailRobots;
    g_order.clear();
    log = Logged([] { g_direct3d.ResetDevice(1); });
    EXPECT_EQ(g_order.back(), "robots fail");
    EXPECT_EQ(log.find("InitParticles()"), std::string::npos);
    // Terrain is restored before robots, so the stopped sequence left a texture held. It is
    // dropped here, before TearDown shuts the device down.
    ReleaseTerrain();
}

TEST_F(Direct3DTest, FailedResetEndsTheRunWithAFailureCode) {
    ASSERT_EQ(g_direct3d.Create(), 1);
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    RecordingDriverSettings().failReset = true;
    // The exit happens in a child process, so the test process keeps its device and TearDown still
    // has something to shut down.
    EXPECT_EXIT(g_direct3d.ResetDevice(1), ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST_F(Direct3DTest, ResetRefusedWhileAResourceIsStillHeldAlsoEndsTheRun) {
    ASSERT_EQ(g_direct3d.Create(), 1);
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    Texture* forgotten = nullptr;
    ASSERT_EQ(
        g_direct3d.m_device->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &forgotten),
        kOk);
    // Here the refusal comes from the live default-pool texture alone, with no failure setting.
    // Only the child process exits, so the reference is still held here and must be released
    // below.
    EXPECT_EXIT(g_direct3d.ResetDevice(1), ::testing::ExitedWithCode(EXIT_FAILURE), "Reset failed");
    forgotten->Release();
}

TEST_F(Direct3DTest, DisplaySettingsApplyATableRowAndRefuseOthers) {
    ASSERT_EQ(g_direct3d.Create(), 1);
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    struct Case {
        // The value is cut to a whole row number, so 1.9 picks row 1, 1024 wide. The values
        // between 2 and 1.9 are refused: negative, past the table, or, for 10, past the six modes
        // the adapter reports. They follow an accepted row so that an unchanged 1280 proves the
        // refusal.
        float resolution;
        int width;
    } cases[] = {{2.0f, 1280}, {-1.0f, 1280}, {32.0f, 1280}, {1e9f, 1280}, {10.0f, 1280}, {1.9f, 1024}};
    for (const Case& c : cases) {
        ConsoleVariables[GV_RESOLUTION].value = c.resolution;
        g_direct3d.ApplyDisplaySettings();
        EXPECT_EQ(g_direct3d.m_backBufferWidth, c.width) << c.resolution;
    }
    EXPECT_EQ(g_engine.m_resIndex, 1);
}

TEST_F(Direct3DTest, EffectLoadingReportsAndDeletesShaderSlots) {
    ASSERT_EQ(g_direct3d.Create(), 1);
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    TempDir temp("fx");
    ASSERT_TRUE(temp.Made());
    const std::string dir = temp.Path();
    std::string good = dir + "/good.fx", bad = dir + "/bad.fx";
    FILE* f = fopen(good.c_str(), "w");
    fputs(
        "technique T\n pass P\n  vertex\n  <<<\n  void main() {}\n  >>>\n  fragment\n  <<<\n  void main() {}\n  >>>\n "
        "end\nend\n",
        f);
    fclose(f);
    f = fopen(bad.c_str(), "w");
    // The unknown word stands on the third line, which is why the error text below must contain
    // "bad.fx(3)".
    fputs("technique T\n pass P\n  bogus\n", f);
    fclose(f);

    Effect* fx = nullptr;
    std::string log = Logged([&] { EXPECT_EQ(LoadEffectFromFile(good.c_str(), &fx), 1); });
    EXPECT_NE(log.find("CGameEngine::[Loaded '" + good + "' FX file]"), std::string::npos);
    ASSERT_NE(fx, nullptr);

    Effect* none = nullptr;
    EXPECT_EQ(LoadEffectFromFile(bad.c_str(), &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(std::string(g_engine.m_console.m_lines[1]),
              "CGameEngine::[ERROR! Failed to load '" + bad + "' FX file!]");
    EXPECT_EQ(std::string(g_engine.m_console.m_lines[0]).rfind("CGameEngine::[ERRORS! '", 0), 0u);
    EXPECT_NE(std::string(g_engine.m_console.m_lines[0]).find("bad.fx(3)"), std::string::npos);
    std::string missing = dir + "\\missing.fx";
    EXPECT_EQ(LoadEffectFromFile(missing.c_str(), &none), 0);
    EXPECT_EQ(std::string(g_engine.m_console.m_lines[0]),
              "CGameEngine::[ERROR! Failed to load '" + missing + "' FX file!]");

    // Empty slots: the two lines and nothing released; a filled slot is released and emptied.
    log = Logged([] { DeleteAllShaders(&g_engineCore); });
    EXPECT_TRUE(Before(log, "CGameEngine::[Deleting all shaders...]", "CGameEngine::[Deleting all effects...]"));
    // The slot takes over the test's reference. DeleteAllShaders releases it, so fx must be
    // neither used nor released after that.
    g_engineShaders.effect = fx;
    Texture* t = nullptr;
    ASSERT_EQ(g_direct3d.m_device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOk);
    // The recording device logs the destruction under this name. A count of 1 proves the texture
    // was really freed, and once, not just that its slot was cleared.
    t->SetDebugName("slot");
    g_engineShaders.table[4][3] = t;
    DeleteAllShaders(&g_engineCore);
    EXPECT_EQ(g_engineShaders.effect, nullptr);
    EXPECT_EQ(g_engineShaders.table[4][3], nullptr);
    EXPECT_EQ(Rec()->CountCalls("Destroy slot"), 1);
}

TEST_F(Direct3DTest, OffscreenOpenGLDeviceIsMadeTwiceAndSurvivesAForcedReset) {
    setenv("BX_DISPLAY", "offscreen", 1);
    std::string log = Logged([] { ASSERT_EQ(g_direct3d.Create(), 1); });
    // A null here means the backend is not available on this machine, so the test is skipped
    // rather than failed.
    if (!g_direct3d.m_d3d) GTEST_SKIP();
    g_engine.m_resIndex = 0;
    if (!g_direct3d.ChangeResolution()) GTEST_SKIP() << "no offscreen OpenGL here";
    EXPECT_EQ(log.find("CDirect3D::[  Driver: OpenGL]"), std::string::npos) << "the renderer string is logged";
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);  // a second device after the first is gone
    log = Logged([] { g_direct3d.ResetDevice(1); });
    EXPECT_NE(log.find("CDirect3D::[Device reset completed succesfully.]"), std::string::npos);
    EXPECT_EQ(g_direct3d.m_device->TestCooperativeLevel(), kOk);
    // Clearing and presenting show that the device can still be drawn with after the reset, beyond
    // just reporting that it is well.
    EXPECT_EQ(g_direct3d.m_device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0), kOk);
    EXPECT_EQ(g_direct3d.m_device->Present(), kOk);
}

TEST_F(Direct3DTest, PackageLoaderFillsTheEffectVariableFromDisk) {
    ASSERT_EQ(g_direct3d.Create(), 1);
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    TempDir temp("fx");
    ASSERT_TRUE(temp.Made());
    const std::string dir = temp.Path();
    std::string path = dir + "/Scene.fx";
    FILE* f = fopen(path.c_str(), "w");
    fputs(
        "technique T\n pass P\n  vertex\n  <<<\n  void main() {}\n  >>>\n  fragment\n  <<<\n  void main() {}\n  >>>\n "
        "end\nend\n",
        f);
    fclose(f);
    Effect* scene = nullptr;
    // Wraps the address of scene, so the loader stores the effect straight into the local
    // variable. The test then owns it and releases it at the end.
    CEffectFile target(&scene);
    // Content paths are read relative to the game folder: the folder here is the
    // temporary one.
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    CPackage::LoadEffect("scene.FX", nullptr, &target);  // any letter case
    // Goes back before the result is checked, so a failed load does not leave later tests running
    // in the temporary folder.
    ASSERT_EQ(chdir(before), 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->HasTechnique("T"));
    scene->Release();
}

// The screenshot writes the back buffer as it was drawn: a BMP of the back
// buffer's size whose pixels carry the fill colour. A folder that does not
// exist fails the write without leaving a file.
TEST_F(Direct3DTest, ScreenshotWritesTheBackBufferAsABmp) {
    ASSERT_EQ(g_direct3d.Create(), 1);
    ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
    Surface* back = nullptr;
    ASSERT_EQ(g_direct3d.m_device->GetBackBuffer(0, &back), kOk);
    ASSERT_EQ(g_direct3d.m_device->ColorFill(back, nullptr, 0xFF2040C0), kOk);
    // GetBackBuffer hands out a reference, which is given back as soon as the fill is done.
    back->Release();

    TempDir temp("shot");
    ASSERT_TRUE(temp.Made());
    const std::string path = temp.File("shot.bmp");
    ASSERT_EQ(g_direct3d.SaveBackBuffer(path.c_str()), 1);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // 4 MiB is ample: 800 x 600 at 4 bytes a pixel is 1,920,000 bytes plus the header. The resize
    // below cuts the buffer to what was read, so the size checks see the real file length.
    std::vector<unsigned char> bytes(1 << 22);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    // 54 bytes are the 14-byte file header and the 40-byte info header. Passing this also keeps
    // the header reads below inside the buffer.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // BMP numbers are stored lowest byte first: the bytes 20 03 00 00 in hex give 0x320, which is
    // 800.
    auto le32 = [&](size_t at) {
        return int(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    EXPECT_EQ(le32(18), g_direct3d.m_backBufferWidth);
    // A BMP stores a negative height when its rows run from the top down, so only the size is
    // compared.
    EXPECT_EQ(std::abs(le32(22)), g_direct3d.m_backBufferHeight);
    // Offset 10 holds where the pixel data starts. The whole buffer has one colour, so checking
    // the first pixel works for either row order.
    const size_t pixel = size_t(le32(10));
    ASSERT_LT(pixel + 2, bytes.size());
    EXPECT_EQ(bytes[pixel], 0xC0);      // blue
    EXPECT_EQ(bytes[pixel + 1], 0x40);  // green
    EXPECT_EQ(bytes[pixel + 2], 0x20);  // red

    const std::string missing = temp.File("no_such_folder/shot.bmp");
    EXPECT_EQ(g_direct3d.SaveBackBuffer(missing.c_str()), 0);
}
