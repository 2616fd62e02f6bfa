// Decals drawn on uneven ground: what RenderDecals hands the device must lie on
// the height grid's ground everywhere under the decal, not only at its corners,
// cover the decal's square exactly once and keep its texture mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "city/height_grid.h"
#include "city/terrain.h"
#include "game/world_host.h"
#include "render/decal_render.h"
#include "render/light_shafts_render.h"
#include "render/render_fixture.h"
#include "render/render_group_vertex.h"
#include "render/render_groups.h"
#include "render/texture_slot.h"
#include "world/decal_ring.h"
#include "world/game_world.h"

namespace {

// A recording device that keeps the vertices of every user-pointer triangle list.
class CapturingDevice : public gfx::RecordingDevice {
public:
    explicit CapturingDevice(const gfx::PresentParams& p) : gfx::RecordingDevice(p) {}
    std::vector<RenderGroupVertex> vertices;
    int draws = 0;

protected:
    void BackendDraw(const gfx::DrawCall& call) override {
        if (!call.userVertices || call.userStride != sizeof(RenderGroupVertex)) return;
        ++draws;
        const auto* v = static_cast<const RenderGroupVertex*>(call.userVertices);
        vertices.insert(vertices.end(), v, v + call.primCount * 3);
    }
};

struct Bumps {
    const char* name;
    int ridgeColumn, ridgeRow;  // grid column / row raised along its length, or -1
    int bumpColumn, bumpRow;    // a single grid point raised, or -1
    float x, z, size;
    bool asStored;  // drawn as the two stored triangles
};

class DecalFitting : public RenderFixture {
protected:
    bool MakeDevice() override {
        gfx::ResetRecordingSettings();
        gfx::PresentParams p{};
        p.backBufferWidth = 800;
        p.backBufferHeight = 600;
        capture = new CapturingDevice(p);
        device = capture;
        return true;
    }
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFailure()) return;
        InstallWorldHost(&g_engine);
        ResetDecals();
        CreateVertexDeclarations(&g_engineCore);  // the scene sets the 52-byte format before decals
        device->SetVertexDeclaration(g_renderGroups.vertDecl);
        g_effectDrawTextures = EffectDrawTextures{};
        g_effectDrawTextures.scorch = &scorch;
        effect = CreatePlainSceneEffect();
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override {
        if (effect) effect->Release();
        g_effectDrawTextures = EffectDrawTextures{};
        ResetDecals();
        RenderFixture::TearDown();
    }
    static void Ground(const Bumps& b) {
        std::memset(g_heightGrid.heights, 20, sizeof(g_heightGrid.heights));
        for (int k = 0; k < HEIGHT_GRID_SIZE; ++k) {
            if (b.ridgeColumn >= 0) g_heightGrid.heights[b.ridgeColumn * HEIGHT_GRID_SIZE + k] = 40;
            if (b.ridgeRow >= 0) g_heightGrid.heights[k * HEIGHT_GRID_SIZE + b.ridgeRow] = 40;
        }
        if (b.bumpColumn >= 0) g_heightGrid.heights[b.bumpColumn * HEIGHT_GRID_SIZE + b.bumpRow] = 40;
    }
    CTextureSlot scorch;
    CapturingDevice* capture = nullptr;
    gfx::Effect* effect = nullptr;
};

}  // namespace

// Grid point i stands at world 8i - 2052: column 257 at x = 4, row 256 at z = -4.
TEST_F(DecalFitting, AScorchFollowsTheGroundItCoversAcrossRidgesAndBumps) {
    const Bumps cases[] = {
        {"ridge across x under the middle", 257, -1, -1, -1, 4.0f, 0.0f, 16.0f, false},
        {"ridge across z off the middle", -1, 256, -1, -1, 3.0f, -1.0f, 14.0f, false},
        {"one raised grid point", -1, -1, 257, 256, 5.0f, -3.0f, 15.0f, false},
        {"flat ground", -1, -1, -1, -1, 5.0f, -3.0f, 15.0f, true},
        {"too large to cut", 257, -1, -1, -1, 4.0f, 0.0f, 400.0f, true},
        {"far off the map", 257, -1, -1, -1, 1e30f, 0.0f, 14.0f, true},
    };
    for (const Bumps& c : cases) {
        SCOPED_TRACE(c.name);
        Ground(c);
        ResetDecals();
        const float y = GetTerrainHeight(c.x, c.z);
        AddDecal(c.x, y, c.z, c.size, c.size, 1);
        ASSERT_EQ(g_world.m_decals[0].active, 1);
        capture->vertices.clear();
        capture->draws = 0;
        const int32_t triangles = RenderDecals(effect);
        EXPECT_EQ(capture->draws, 1);
        ASSERT_EQ(capture->vertices.size(), size_t(triangles) * 3);
        if (c.asStored) {
            EXPECT_EQ(triangles, 2);
            continue;
        }
        EXPECT_GT(triangles, 2);
        const float a = c.size * 0.5f;
        double area = 0.0;
        for (int t = 0; t < triangles; ++t) {
            const RenderGroupVertex* v = &capture->vertices[size_t(t) * 3];
            for (int k = 0; k < 3; ++k) {
                // Inside the square, on the ground, and mapped as the corners map it.
                EXPECT_GE(v[k].x, c.x - a - 1e-3f);
                EXPECT_LE(v[k].x, c.x + a + 1e-3f);
                EXPECT_NEAR(v[k].y, GetTerrainHeight(v[k].x, v[k].z) + DECAL_LIFT, 2e-3f);
                EXPECT_NEAR(v[k].u0, (v[k].z - (c.z - a)) / c.size, 1e-4f);
                EXPECT_NEAR(v[k].v0, ((c.x + a) - v[k].x) / c.size, 1e-4f);
            }
            // The middle of every triangle is on the ground too, not under it.
            const float mx = (v[0].x + v[1].x + v[2].x) / 3.0f, mz = (v[0].z + v[1].z + v[2].z) / 3.0f;
            EXPECT_NEAR((v[0].y + v[1].y + v[2].y) / 3.0f, GetTerrainHeight(mx, mz) + DECAL_LIFT, 2e-3f)
                << "triangle " << t << " at " << mx << ", " << mz;
            area += std::fabs((v[1].x - v[0].x) * (v[2].z - v[0].z) - (v[2].x - v[0].x) * (v[1].z - v[0].z)) * 0.5;
        }
        EXPECT_NEAR(area, double(c.size) * c.size, 0.01);
    }
}
