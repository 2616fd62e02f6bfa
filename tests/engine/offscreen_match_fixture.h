// The game entered on an offscreen OpenGL device at 800 x 600, with the sky's
// model, the city's and terrain's links and the scene host set up as start-up
// sets them, and an offline map started with no fade, robot choice or spectator
// overlay over the scene: the base of the tests that look at the real scene's
// pixels. Skips where this machine has no offscreen OpenGL.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "city/terrain.h"
#include "city/terrain_build.h"
#include "engine/enter_game_fixture.h"
#include "game/cameras.h"
#include "game/engine_frame.h"
#include "game/loading_screen.h"
#include "game/scene_host.h"
#include "game/world_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "physics/havok.h"
#include "platform/gfx/math.h"
#include "render/render_groups.h"
#include "render/scene_state.h"
#include "render/sky_colours.h"
#include "render/tile_mesh_lookup.h"
#include "support/offscreen_device.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "world/debris.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/projectiles.h"

class OffscreenMatchFixture : public EnterGameFixture {
protected:
    void SetUp() override {
        EnterGameFixture::SetUp();
        if (HasFatalFailure()) return;
        setenv("BX_DISPLAY", "offscreen", 1);
        gfx::Driver* probe = nullptr;
        gfx::Device* device = CreateOffscreenDevice(&probe, 64, 64);
        if (!device) GTEST_SKIP() << "no offscreen OpenGL here";
        device->Release();
        probe->Release();
        g_engine.m_resIndex = 1;  // 800 x 600
        MakeGameFolder();
        if (!g_engine.m_models[MODEL_SKY_DOME]) g_engine.m_models[MODEL_SKY_DOME] = new CModel();
        LoadPackageModel("data\\models\\skydome.ms3d", g_engine.m_models[MODEL_SKY_DOME]);
        LinkCityToRenderGroups();
        InstallSceneHost(&g_engine);
        InstallTerrainServices();
        Enter();
        ASSERT_NE(g_direct3d.m_device, nullptr);
        StartOfflinePractice(&g_engine.m_gui);
        ScreenFade = 0.0f;
        robotChoiceActive = 0;
        g_engine.m_gui.m_spectatorOverlay = 0;
    }

    // Takes every robot, soldier, shot and debris piece of the started game out,
    // so only what a test places is drawn; physics bodies draw from the first frame.
    void EmptyTheWorld() {
        for (CRobot& robot : g_world.m_robots) robot.m_bInUse = 0;
        for (InfantryRecord& soldier : g_world.m_infantry) soldier = InfantryRecord{};
        InfantryCount = 0;
        InfantryPlaced = 1;
        ClearProjectiles(&g_world);
        ClearAllDebris();
        PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    }

    // A pixel of the picture.
    struct Point {
        int x, y;
    };

    // The camera a few units above the ground near the middle of the map,
    // looking across it, `pitch` degrees down; the world sees it.
    void LookAcrossTheMiddle(float pitch) {
        eye[0] = 40.0f;
        eye[2] = -200.0f;
        eye[1] = GetTerrainHeight(eye[0], eye[2]) + 8.0f;
        for (int k = 0; k < 3; ++k) g_engine.m_camPos[k] = -eye[k];
        g_engine.m_camAngles[0] = pitch;
        g_engine.m_camAngles[1] = 30.0f;
        g_engine.m_camAngles[2] = 0.0f;
        InstallWorldHost(&g_engine);  // the world's view of the camera
        UpdateCameraView(&g_engine);  // the view planes that say what lies in front
        // Ahead reads the view before any picture is drawn: the one the frame sets.
        g_scene.view = CameraViewMatrix(g_engine.m_camPos, g_engine.m_camAngles);
    }

    // A few frames at noon, `beforeFrame` run before each; the last picture is
    // kept, and its size.
    std::vector<uint32_t> Draw(const std::function<void()>& beforeFrame = nullptr) {
        for (int frame = 0; frame < 3; ++frame) {
            g_world.m_clock.gameHour = 12;
            g_world.m_clock.gameMinute = 0;
            UpdateDayNight();
            UpdateDayNightColour();
            UpdateRenderGroups(&g_engineCore);
            clock.Advance(40.0);
            if (beforeFrame) beforeFrame();
            FrameRender(&g_engine);
        }
        width = g_direct3d.m_backBufferWidth;
        height = g_direct3d.m_backBufferHeight;
        return ReadBackBuffer(g_direct3d.m_device, width, height);
    }

    // A world point `ahead` units along the view from `eye`, `right` across it,
    // `up` above the ground there.
    Vec3 Ahead(float ahead, float right, float up) const {
        const gfx::Matrix& v = g_scene.view;
        const float fx = v.m[0][2], fz = v.m[2][2];
        const float flat = std::sqrt(fx * fx + fz * fz);
        const float x = eye[0] + (fx * ahead + fz * right) / flat;
        const float z = eye[2] + (fz * ahead - fx * right) / flat;
        return Vec3{x, GetTerrainHeight(x, z) + up, z};
    }

    // Where a world point lands in the last picture.
    Point Project(const Vec3& p) const {
        const Vec4 c = gfx::Vec3Transform(p, gfx::MatrixMultiply(g_scene.view, g_scene.projection));
        return Point{int((c.x / c.w * 0.5f + 0.5f) * float(width)), int((0.5f - c.y / c.w * 0.5f) * float(height))};
    }

    // Pixels within `r` of a point that differ from the earlier picture by more
    // than 24 in some channel.
    int Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, Point at, int r) const {
        int n = 0;
        for (int y = std::max(0, at.y - r); y < std::min(height, at.y + r); ++y)
            for (int x = std::max(0, at.x - r); x < std::min(width, at.x + r); ++x) {
                const uint32_t a = before[size_t(y) * width + x], b = after[size_t(y) * width + x];
                for (int shift : {0, 8, 16}) {
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) {
                        ++n;
                        break;
                    }
                }
            }
        return n;
    }

    void TearDown() override {
        unsetenv("BX_DISPLAY");
        delete g_engine.m_models[MODEL_SKY_DOME];
        g_engine.m_models[MODEL_SKY_DOME] = nullptr;
        EnterGameFixture::TearDown();
    }

    float eye[3] = {0.0f, 0.0f, 0.0f};  // the camera of Ahead
    int width = 0, height = 0;          // the last picture's size
};
