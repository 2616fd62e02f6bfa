// The game entered on an offscreen OpenGL device at 800 x 600, with the sky's
// model, the city's and terrain's links and the scene host set up as start-up
// sets them, and an offline map started with no fade, robot choice or spectator
// overlay over the scene: the base of the tests that look at the real scene's
// pixels. Skips where this machine has no offscreen OpenGL.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "city/terrain_build.h"
#include "engine/enter_game_fixture.h"
#include "game/loading_screen.h"
#include "game/scene_host.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "physics/havok.h"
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

    void TearDown() override {
        unsetenv("BX_DISPLAY");
        delete g_engine.m_models[MODEL_SKY_DOME];
        g_engine.m_models[MODEL_SKY_DOME] = nullptr;
        EnterGameFixture::TearDown();
    }
};
