// The resolution row the game starts at, and the default material.
#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "game/engine_startup.h"
#include "engine_fixture.h"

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
        {1024, 768, 0, 2},    // the configured size
        {1920, 1080, 0, 3},   // not in the table: the last 800 x 600 row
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
