// Scorch decals and shots in flight in the game's scene through the OpenGL
// backend offscreen: the generated content entered as the game enters it, an
// offline map started, and the frame drawn from a fixed camera with and without
// a scorch on the sloped ground and tracers, a laser and a flare crossing the
// view. Each changes the picture where it lies, against the ground or sky drawn
// there before, and the sky's far corner stays as it was.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "city/height_grid.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "engine/offscreen_match_fixture.h"
#include "game/cameras.h"
#include "game/engine_frame.h"
#include "game/loading_screen.h"
#include "game/scene_host.h"
#include "game/world_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "physics/havok.h"
#include "render/render_groups.h"
#include "render/scene_state.h"
#include "render/tile_mesh_lookup.h"
#include "support/offscreen_device.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/debris.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/projectiles.h"
#include "world/robot_life.h"

namespace {

class EffectsOffscreenDecals : public OffscreenMatchFixture {
protected:
    void SetUp() override {
        setenv("BX_SEED", "5", 1);  // the same map, and so the same spots, on every run
        OffscreenMatchFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Nothing of the started game in view: only what the test places.
        EmptyTheWorld();
        ResetDecals();
        LookAcrossTheMiddle(-18.0f);
    }

    void TearDown() override {
        unsetenv("BX_SEED");
        ClearProjectiles(&g_world);
        ResetDecals();
        OffscreenMatchFixture::TearDown();
    }

    // Moves the camera so that `spot` lies 18 units ahead along the same view
    // (the view of a first picture drawn from the start).
    void LookAt(const Vec3& spot) {
        Draw();
        const gfx::Matrix& v = g_scene.view;
        const float fx = v.m[0][2], fz = v.m[2][2];
        const float flat = std::sqrt(fx * fx + fz * fz);
        eye[0] = spot.x - fx / flat * 18.0f;
        eye[2] = spot.z - fz / flat * 18.0f;
        eye[1] = std::max(GetTerrainHeight(eye[0], eye[2]), spot.y) + 8.0f;
        for (int k = 0; k < 3; ++k) g_engine.m_camPos[k] = -eye[k];
        UpdateCameraView(&g_engine);
    }

    // The spot within 400 units of the camera's start that scores highest.
    template <class Score>
    Vec3 Best(Score score) const {
        Vec3 best{eye[0], 0.0f, eye[2]};
        float top = -1e9f;
        for (float x = eye[0] - 400.0f; x <= eye[0] + 400.0f; x += 8.0f)
            for (float z = eye[2] - 400.0f; z <= eye[2] + 400.0f; z += 8.0f) {
                const Vec3 p{x + 3.0f, GetTerrainHeight(x + 3.0f, z + 3.0f), z + 3.0f};
                const float s = score(p);
                if (s > top) top = s, best = p;
            }
        return best;
    }

    // How far the ground rises above a flat square's two corner triangles at
    // its worst point inside: a decal fitted only at its corners sinks that deep.
    static float RiseInside(const Vec3& c, float size) {
        const float a = size * 0.5f;
        const float h0 = GetTerrainHeight(c.x - a, c.z - a), h1 = GetTerrainHeight(c.x + a, c.z - a);
        const float h2 = GetTerrainHeight(c.x + a, c.z + a), h3 = GetTerrainHeight(c.x - a, c.z + a);
        float worst = 0.0f;
        for (int i = 1; i < 16; ++i)
            for (int j = 1; j < 16; ++j) {
                const float s = float(i) / 16.0f, t = float(j) / 16.0f;
                // Triangles (0, 1, 2) below the diagonal s = t and (2, 3, 0) above it.
                const float plane = s >= t ? h0 + s * (h1 - h0) + t * (h2 - h1) : h0 + t * (h3 - h0) + s * (h2 - h3);
                worst = std::max(worst, GetTerrainHeight(c.x - a + s * size, c.z - a + t * size) - plane);
            }
        return worst;
    }
};

}  // namespace

TEST_F(EffectsOffscreenDecals, AScorchOnTheSlopeAndShotsInFlightShowWhereTheyAre) {
    // The camera looks at the steepest ground near its start, where the scorch
    // goes, a little to the left of the view.
    const Vec3 steep = Best([](const Vec3& p) {
        Vec3 n{0.0f, 1.0f, 0.0f};
        GetTerrainHeight(p.x, p.z, &n);
        return -n.y;
    });
    LookAt(steep);
    const std::vector<uint32_t> empty = Draw();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(empty.size(), size_t(width) * height);
    const Vec3 spot = Ahead(18.0f, 0.0f, 0.0f);
    Vec3 n{0.0f, 1.0f, 0.0f};
    GetTerrainHeight(spot.x, spot.z, &n);
    std::printf("scorch at (%.1f, %.1f, %.1f), ground normal y %.3f\n", spot.x, spot.y, spot.z, n.y);
    EXPECT_LT(n.y, 0.99f) << "the ground there is not sloped";
    AddDecal(spot.x, spot.y, spot.z, 8.0f, 8.0f, 1);
    ASSERT_EQ(g_world.m_decals[0].active, 1);
    const std::vector<uint32_t> scorched = Draw();
    const Point scorch = Project(Vec3{spot.x, spot.y + 0.5f, spot.z});
    const int scorchPixels = Changed(empty, scorched, scorch, 10);
    // Beside the scorch, on the same ground, nothing changes.
    const Point beside = Project(Ahead(18.0f, -9.0f, 0.5f));
    const int besidePixels = Changed(empty, scorched, beside, 10);
    std::printf("scorch at (%d, %d): %d changed; beside it at (%d, %d): %d\n", scorch.x, scorch.y, scorchPixels,
                beside.x, beside.y, besidePixels);
    EXPECT_GT(scorchPixels, 150);
    EXPECT_LT(besidePixels, 10);
    EXPECT_LT(Changed(empty, scorched, Point{width / 10, height / 20}, 10), 5);

    // Tracers and a laser crossing the view to the right, above the ground.
    const Vec3 across = Ahead(14.0f, 1.0f, 0.0f), here = Ahead(14.0f, 0.0f, 0.0f);
    const float dx = across.x - here.x, dz = across.z - here.z;
    const Vec3 tracer = Ahead(20.0f, 6.0f, 2.5f), laser = Ahead(20.0f, 6.0f, 5.0f);
    for (int k = 0; k < 3; ++k)
        AddProjectile(&g_world, tracer.x, tracer.y + 0.3f * float(k), tracer.z, dx, 0.0f, dz, 0.0f, PROJECTILE_BULLET,
                      0, -1);
    AddProjectile(&g_world, laser.x, laser.y, laser.z, dx, 0.0f, dz, 0.0f, PROJECTILE_LASER_TEAM0, 0, -1);
    const std::vector<uint32_t> shots = Draw();
    const Point tracers = Project(Vec3{tracer.x, tracer.y + 0.3f, tracer.z});
    const Point beam = Project(laser);
    const int tracerPixels = Changed(scorched, shots, tracers, 8);
    const int laserPixels = Changed(scorched, shots, beam, 8);
    std::printf("tracers at (%d, %d): %d changed; laser at (%d, %d): %d\n", tracers.x, tracers.y, tracerPixels, beam.x,
                beam.y, laserPixels);
    EXPECT_GT(tracerPixels, 20);
    EXPECT_GT(laserPixels, 20);
    EXPECT_LT(Changed(scorched, shots, Point{width / 10, height / 20}, 10), 5);

    // A full-grown flare up ahead glows where it hangs.
    ClearProjectiles(&g_world);
    const Vec3 flare = Ahead(24.0f, 6.0f, 6.0f);
    AddProjectile(&g_world, flare.x, flare.y, flare.z, 0.0f, 1.0f, 0.0f, 0.0f, PROJECTILE_FLARE, 0, -1);
    for (Projectile& p : g_world.m_projectiles)
        if (p.m_bInUse == 1 && p.m_iKind == PROJECTILE_FLARE) p.m_fSpawnTime -= 3000.0;
    const std::vector<uint32_t> lit = Draw();
    const Point glow = Project(flare);
    const int flarePixels = Changed(scorched, lit, glow, 10);
    std::printf("flare at (%d, %d): %d changed\n", glow.x, glow.y, flarePixels);
    EXPECT_GT(flarePixels, 200);
}

// Where the map's ground bulges between a scorch's corners, the scorch still
// shows in its middle: it lies on the ground it covers rather than on a flat
// square under the bulge.
TEST_F(EffectsOffscreenDecals, AScorchOverABulgeShowsInItsMiddle) {
    const Vec3 bulge = Best([](const Vec3& p) { return RiseInside(p, 14.0f); });
    LookAt(bulge);
    const std::vector<uint32_t> empty = Draw();
    ASSERT_FALSE(HasFatalFailure());
    const Vec3 spot = Ahead(18.0f, 0.0f, 0.0f);
    const float rise = RiseInside(spot, 14.0f);
    std::printf("bulge at (%.1f, %.1f, %.1f) rises %.2f above the corners' square\n", spot.x, spot.y, spot.z, rise);
    // Over 0.75, a scorch laid flat between its corners sinks under the ground.
    ASSERT_GT(rise, 0.75f) << "no bulge in view to test on";
    AddDecal(spot.x, spot.y, spot.z, 14.0f, 14.0f, 1);
    ASSERT_EQ(g_world.m_decals[0].active, 1);
    const std::vector<uint32_t> scorched = Draw();

    const Point middle = Project(Vec3{spot.x, spot.y + 0.5f, spot.z});
    const int changed = Changed(empty, scorched, middle, 6);
    std::printf("scorch middle at (%d, %d): %d of 144 changed\n", middle.x, middle.y, changed);
    EXPECT_GT(changed, 60);
}
