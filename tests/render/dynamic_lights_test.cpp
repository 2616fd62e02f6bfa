// The dynamic lights (no caller in the game): each one the next device light
// after the engine's base light, seven at most; clearing turns them off again.
#include "render/sky_dome.h"
#include "render_fixture.h"

namespace {

using DynamicLightsTest = RenderFixture;

TEST_F(DynamicLightsTest, SevenLightsFollowTheBaseLightAndAnEighthIsRefused) {
    ClearDynamicLights();
    g_dynamicLights.lights[0].diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
    for (int i = 0; i < DYNAMIC_LIGHT_LIMIT + 1; ++i) {
        AddDynamicLight(float(i), 2.0f, 3.0f, 0.0f, -1.0f, 0.0f, 25.0f, gfx::LightType::Point, 1.0f, 0.5f, 0.25f);
    }
    EXPECT_EQ(g_dynamicLights.count, DYNAMIC_LIGHT_LIMIT);
    for (int i = 1; i <= DYNAMIC_LIGHT_LIMIT; ++i) {
        gfx::Light light{};
        ASSERT_EQ(device->GetLight(i, &light), gfx::kOk);
        EXPECT_FLOAT_EQ(light.position.x, float(i - 1)) << i;
        EXPECT_FLOAT_EQ(light.range, 25.0f);
        EXPECT_FLOAT_EQ(light.diffuse.g, 0.5f);
        EXPECT_FLOAT_EQ(light.specular.r, 0.9f) << "the base light's colour";
    }
    gfx::Light past{};
    device->GetLight(DYNAMIC_LIGHT_LIMIT + 1, &past);
    EXPECT_FLOAT_EQ(past.range, 0.0f) << "the eighth left no light";
    ClearDynamicLights();
    EXPECT_EQ(g_dynamicLights.count, 0);
    AddDynamicLight(5.0f, 0, 0, 0, -1, 0, 10.0f, gfx::LightType::Spot, 1, 1, 1);
    gfx::Light again{};
    device->GetLight(1, &again);
    EXPECT_FLOAT_EQ(again.position.x, 5.0f) << "after a clear the first slot is used again";
    ClearDynamicLights();
}

}  // namespace
