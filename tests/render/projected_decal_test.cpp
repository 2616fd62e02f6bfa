// The projected decal's preparation on the recording device: it leaves the
// effect on "ProjTex_Tech" with the second (narrow) decal texture and the fog of
// war, alpha blending set and nothing drawn; the headlight point and its cell
// are worked out at night with a followed vehicle only.
#include <gtest/gtest.h>

#include "render/projected_decal.h"
#include "render/projective_textures.h"
#include "render/render_fixture.h"
#include "render/scene_state.h"

namespace {

gfx::Texture* g_fog = nullptr;

class ProjectedDecalTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        static const char text[] =
            "texture gDecalTexture\ntexture gFOWTexture\n"
            "technique Other\n  pass P\n    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n    >>>\n"
            "    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n  end\nend\n"
            "technique ProjTex_Tech\n  pass P\n    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n"
            "    >>>\n    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n  end\nend\n";
        char* errors = nullptr;
        ASSERT_EQ(device->CreateEffect(text, sizeof text - 1, "decal", &effect, &errors), gfx::kOk);
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &g_fog), gfx::kOk);
        g_scenePasses.fogOfWarTexture = []() -> gfx::BaseTexture* { return g_fog; };
    }
    void TearDown() override {
        g_scenePasses.fogOfWarTexture = nullptr;
        if (g_fog) g_fog->Release();
        g_fog = nullptr;
        if (effect) effect->Release();
        RenderFixture::TearDown();
    }
    gfx::Effect* effect = nullptr;
};

TEST_F(ProjectedDecalTest, LeavesTheEffectReadyAndWorksOutTheHeadlightsOnlyAtNightBehindAVehicle) {
    const struct {
        uint8_t night, vehicle;
        bool headlights;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.night) * 2 + c.vehicle);
        g_projectedDecal = ProjectedDecal{};
        const ProjectedDecalInputs inputs{c.night, c.vehicle, {3.0f, 1.0f, -2.0f}, {0.0f, -1.0f}};
        const int draws = Rec()->CountCalls("Draw");
        RenderProjectiveTextures(effect, inputs);
        EXPECT_EQ(Rec()->CountCalls("Draw"), draws);
        EXPECT_STREQ(effect->GetCurrentTechnique(), "ProjTex_Tech");
        uint32_t value = 0;
        device->GetRenderState(gfx::RenderState::SrcBlend, &value);
        EXPECT_EQ(value, uint32_t(gfx::kBlendSrcAlpha));
        device->GetRenderState(gfx::RenderState::DestBlend, &value);
        EXPECT_EQ(value, uint32_t(gfx::kBlendInvSrcAlpha));
        // 20 and 10 units across: the orthographic x scale is 2 / size.
        EXPECT_FLOAT_EQ(g_projectedDecal.wideProjection.m[0][0], 2.0f / DECAL_WIDE_SIZE);
        EXPECT_FLOAT_EQ(g_projectedDecal.narrowProjection.m[0][0], 2.0f / DECAL_NARROW_SIZE);
        EXPECT_EQ(g_projectedDecal.headlights != 0, c.headlights);
        if (c.headlights) {
            // 9.3 ahead along -z from (3, 1, -2): (3, 1, -11.3), cell (0, -2) of the 8-unit grid.
            EXPECT_FLOAT_EQ(g_projectedDecal.headlightPoint[2], -11.3f);
            EXPECT_EQ(g_projectedDecal.headlightCell[0], 0);
            EXPECT_EQ(g_projectedDecal.headlightCell[1], -2);
        }
    }
}

}  // namespace
