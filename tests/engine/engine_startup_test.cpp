// The resolution row the game starts at, and the default material.
#include "game/engine_startup.h"
#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "engine_fixture.h"
#include "platform/gfx/recording_device.h"

#include <cstdlib>
#include <vector>

class ResolutionChoiceTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const ResolutionRow rows[] = {{640, 480}, {800, 600}, {1024, 768}, {800, 600}, {1280, 720}};
        for (int i = 0; i < 5; ++i) g_resolutions[i] = rows[i];
        g_direct3d.m_modeCount = 5;
    }
};

TEST_F(ResolutionChoiceTest, ConfiguredSizeWinsElseTheLast800By600Row) {
    struct Case {
        float width, height;
        int32_t current, row;
    };
    const Case cases[] = {
        {1024, 768, 0, 2},   // the configured size
        {1920, 1080, 0, 3},  // not in the table: the last 800 x 600 row
        {1280, 720, 4, 4},
        {1024.9f, 768.2f, 0, 2},  // sizes are truncated
    };
    for (const Case& c : cases) {
        ConsoleVariables[GV_SCREENWIDTH].value = c.width;
        ConsoleVariables[GV_SCREENHEIGHT].value = c.height;
        EXPECT_EQ(ChooseResolutionRow(c.current), c.row) << c.width << "x" << c.height;
    }
    g_resolutions[1] = g_resolutions[3] = {1600, 900};
    ConsoleVariables[GV_SCREENWIDTH].value = 1920;
    EXPECT_EQ(ChooseResolutionRow(4), 4);  // neither matches: the row stays
}

// The rows the display's modes did not overwrite keep their built-in sizes and
// count as much as the enumerated ones.
TEST_F(EngineFixture, TheWholeResolutionTableIsScannedAfterTheDisplaysModes) {
    setenv("BX_DISPLAY", "headless", 1);
    using gfx::Format;
    struct Case {
        std::vector<gfx::DisplayMode> modes;
        float width, height;
        int32_t row;
        ResolutionRow size;
    } cases[] = {
        // No 60 Hz mode: nothing is enumerated, the built-in 800 x 600 row is chosen.
        {{{800, 600, 75, Format::X8R8G8B8}, {1024, 768, 75, Format::X8R8G8B8}}, 800, 600, 1, {800, 600}},
        // Two modes overwrite rows 0 and 1; the asked-for size stands in row 2.
        {{{1920, 1080, 60, Format::X8R8G8B8}, {1280, 720, 60, Format::X8R8G8B8}}, 1024, 768, 2, {1024, 768}},
    };
    for (const Case& c : cases) {
        const ResolutionRow builtIn[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}};
        for (int i = 0; i < RESOLUTION_ROW_COUNT; ++i) g_resolutions[i] = i < 6 ? builtIn[i] : ResolutionRow{0, 0};
        gfx::RecordingDriverSettings().modes = c.modes;
        ASSERT_TRUE(g_direct3d.Create());
        ConsoleVariables[GV_SCREENWIDTH].value = c.width;
        ConsoleVariables[GV_SCREENHEIGHT].value = c.height;
        const int32_t row = ChooseResolutionRow(0);
        EXPECT_EQ(row, c.row) << c.width << "x" << c.height;
        EXPECT_EQ(g_resolutions[row].width, c.size.width);
        EXPECT_EQ(g_resolutions[row].height, c.size.height);
        g_direct3d.Shutdown();
    }
}

TEST(DefaultMaterial, HoldsTheEngineMaterialValues) {
    gfx::Material material{};
    FillDefaultMaterial(&material);
    EXPECT_FLOAT_EQ(material.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(material.ambient.r, 0.7f);
    EXPECT_FLOAT_EQ(material.specular.g, 0.18f);
    EXPECT_FLOAT_EQ(material.emissive.b, 0.05f);
    EXPECT_FLOAT_EQ(material.emissive.a, 0.0f);
    EXPECT_FLOAT_EQ(material.power, 20.0f);
}
