// The built terrain drawn through the OpenGL backend offscreen (EGL with Mesa's
// software renderer), seen by the engine's projection from above the ground,
// and checked coarsely: ground below the horizon, the cleared sky above it.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/image_file.h"
#include "support/offscreen_device.h"
#include "terrain/terrain_device_fixture.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr uint32_t kSky = 0xFF3060C0u;

class TerrainScreenshot : public TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        g_engine.m_console.Reset();
        ResetConsoleVariables();
        ConsoleVariables[GV_USE_LOGFILE].value = 0;
        ConsoleVariables[GV_O_TERRAIN_QUALITY].value = 1.0f;
        MapSettings = MapScriptSettings{};
        device = CreateOffscreenDevice(&driver, kWidth, kHeight);
        if (!device) GTEST_SKIP() << "no offscreen OpenGL here (EGL surfaceless with Mesa is needed)";
        g_direct3d.m_device = device;
        g_direct3d.m_backBufferWidth = kWidth;
        g_direct3d.m_backBufferHeight = kHeight;
    }

    void TearDown() override {
        if (device) {
            ReleaseTerrainForTest();
            g_direct3d.m_device = nullptr;
            device->Release();
        }
        if (driver) driver->Release();
        TerrainFixture::TearDown();
    }

    gfx::Driver* driver = nullptr;
    gfx::Device* device = nullptr;
};

bool Greenish(uint32_t argb) {
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return g > r && g > b && g > 40;
}

TEST_F(TerrainScreenshot, GroundFillsTheViewBelowTheHorizon) {
    // Gentle hills around a height of 80.
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) Height(i, j) = uint8_t(80 + (i * 7 + j * 3) % 20);
    char* errors = nullptr;
    const std::string text = TerrainTestEffect();
    ASSERT_EQ(device->CreateEffect(text.c_str(), text.size(), "terrain", &g_terrain.effect, &errors), gfx::kOk)
        << (errors ? errors : "");
    g_direct3d.SetProjection();
    // The camera stands 300 above the middle of the world and looks ahead and down.
    device->SetTransform(gfx::TransformKind::View,
                         gfx::MatrixLookAtLH({0.0f, 300.0f, -1500.0f}, {0.0f, 200.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
    device->BeginScene();
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, kSky, 1.0f, 0);
    RenderTerrain(false, false, gfx::MatrixIdentity());
    device->EndScene();
    std::vector<uint32_t> pixels = ReadBackBuffer(device, kWidth, kHeight);
    gfx::WriteBmp("terrain.bmp", kWidth, kHeight, reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4);

    int groundBelow = 0, skyAbove = 0;
    for (int x = 0; x < kWidth; ++x) {
        groundBelow += Greenish(pixels[size_t(kHeight - 5) * kWidth + x]);
        skyAbove += (pixels[size_t(2) * kWidth + x] & 0xFFFFFFu) == (kSky & 0xFFFFFFu);
    }
    EXPECT_GT(groundBelow, kWidth * 9 / 10);
    EXPECT_GT(skyAbove, kWidth * 9 / 10);
}

}  // namespace
