// Characters drawn through the OpenGL backend offscreen (EGL on Mesa), loaded
// the way entering the game loads them (the generated files under data/,
// read through the package loader), checked coarsely by region; then a device
// reset through the device's own steps, after which they draw again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/loading_progress.h"
#include "contentgen/character_models.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "game/game_engine.h"
#include "game/scene_host.h"
#include "render/scene_state.h"
#include "support/offscreen_device.h"
#include "x_fixture.h"

namespace {

constexpr int kSize = 128;
constexpr uint32_t kClear = 0xFF0000FF;  // blue

class CharacterDrawing : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        char pattern[] = "/tmp/bx_characters_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousDir = cwd;
        std::filesystem::create_directories(dir + "/data/models");
        std::filesystem::create_directories(dir + "/data/shaders");
        std::filesystem::copy_file(std::string(BX_SOURCE_DIR) + "/data/shaders/MultiAnimation.fx",
                                   dir + "/data/shaders/MultiAnimation.fx");
        std::vector<content::GeneratedFile> files;
        content::AddCharacterModels(files);
        for (const content::GeneratedFile& file : files) {
            std::ofstream out(dir + "/data/" + file.path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        }
        ASSERT_EQ(chdir(dir.c_str()), 0);
        device = CreateOffscreenDevice(&driver, kSize, kSize);
        if (!device) GTEST_SKIP() << "no offscreen OpenGL here";
        g_direct3d.m_device = device;
        // The loading lines are only logged here: the loading screen has tests of its own.
        SetLoadingScreenHook(nullptr);
        RegisterCharacterDeviceSteps();
    }
    void TearDown() override {
        ResetAnimatedActors();
        if (g_shutdownReleaseSteps[SHUTDOWN_CHARACTER_MODELS]) g_shutdownReleaseSteps[SHUTDOWN_CHARACTER_MODELS]();
        g_direct3d.m_device = nullptr;
        if (device) device->Release();
        if (driver) driver->Release();
        if (!previousDir.empty()) (void)chdir(previousDir.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        CharacterFixture::TearDown();
    }

    // One frame: a camera 3 units in front of the character's middle.
    std::vector<uint32_t> DrawFrame(CAnimatedActor& character, bool throughScene = false) {
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, kClear, 1.0f, 0);
        device->BeginScene();
        device->SetTransform(gfx::TransformKind::View,
                             gfx::MatrixLookAtLH(gfx::Vec3{0, 0.9f, -3}, gfx::Vec3{0, 0.9f, 0}, gfx::Vec3{0, 1, 0}));
        device->SetTransform(gfx::TransformKind::Projection, gfx::MatrixPerspectiveFovLH(1.0472f, 1.0f, 0.1f, 100.0f));
        // Centimetres with z up in the file: a 1.8-unit figure standing on y = 0.
        character.m_instance->m_world =
            gfx::MatrixMultiply(gfx::MatrixScaling(0.01f, 0.01f, 0.01f), gfx::MatrixRotationX(-1.5707963f));
        const float camera[3] = {0, 0.9f, -3};
        if (throughScene)
            g_scenePasses.renderCharacters(0, 0);
        else
            EXPECT_EQ(RenderAnimatedActors(false, false, camera), 0);
        device->EndScene();
        return ReadBackBuffer(device, kSize, kSize);
    }
    // Pixels of the region [x0, x1) x [y0, y1) not of the clear colour.
    static int Covered(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((pixels[size_t(y) * kSize + size_t(x)] & 0xFFFFFF) != (kClear & 0xFFFFFF)) ++n;
        return n;
    }
    void ExpectAFigure(const std::vector<uint32_t>& pixels) {
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        // The body covers the middle of the picture; the sides beside it stay clear.
        EXPECT_GT(Covered(pixels, 56, 40, 72, 90), 16 * 50 / 2);
        EXPECT_EQ(Covered(pixels, 0, 0, 16, kSize), 0);
        EXPECT_EQ(Covered(pixels, kSize - 16, 0, kSize, kSize), 0);
    }

    // The keys of every channel of every set.
    static size_t KeyCount(const std::vector<XAnimationSet>& sets) {
        size_t n = 0;
        for (const XAnimationSet& s : sets)
            for (const XAnimationTrack& t : s.tracks) n += t.rotations.size() + t.scales.size() + t.positions.size();
        return n;
    }

    gfx::Driver* driver = nullptr;
    gfx::Device* device = nullptr;
    std::string dir, previousDir;
};

TEST_F(CharacterDrawing, LoadedCharactersDrawSkinnedAndSurviveADeviceReset) {
    LoadCharacterModels();
    for (int slot = 0; slot < CHARACTER_MODEL_COUNT; ++slot) EXPECT_TRUE(CharacterModels[slot].HasController()) << slot;
    EXPECT_EQ(CharacterModels[7].m_cache[0].frameCount, CACHE_FRAMES);

    CAnimatedActor& character = AnimatedActors[0];
    ASSERT_EQ(character.Setup(&CharacterModels[7], 0.0, 7), 0);
    character.AdvanceTime(0.3);
    ExpectAFigure(DrawFrame(character));
    ASSERT_NE(g_characterEffect, nullptr);

    // The device's reset steps: the buffers and the effect go, the models are read again,
    // and the gangster keeps its instance, its animation and its compressed sets.
    const int32_t set = character.m_currentSet;
    const size_t playedKeys = KeyCount(*character.m_instance->m_controller.m_sets);
    ASSERT_LT(playedKeys, KeyCount(*CharacterModels[7].m_controller->m_sets));
    g_resetReleaseSteps[RESET_CHARACTER_MODELS]();
    EXPECT_EQ(g_characterEffect, nullptr);
    EXPECT_EQ(CharacterModels[7].m_meshes.empty() ? nullptr : CharacterModels[7].m_meshes[0].vertexBuffer, nullptr);
    ASSERT_EQ(g_restoreSteps[RESTORE_CHARACTER_MODELS](), 1);
    EXPECT_EQ(CharacterModels[7].GetNumInstances(), 1u);
    EXPECT_EQ(character.m_instance, CharacterModels[7].GetInstance(0));
    EXPECT_EQ(character.m_currentSet, set);
    EXPECT_EQ(KeyCount(*character.m_instance->m_controller.m_sets), playedKeys);
    character.AdvanceTime(0.1);
    ExpectAFigure(DrawFrame(character));
}

// The scene's character pass draws the gang characters; after the device's reset
// steps the same pass draws them again.
TEST_F(CharacterDrawing, TheScenesCharacterPassDrawsThemBeforeAndAfterAReset) {
    ScenePassHooks saved = g_scenePasses;
    InstallEffectAndCharacterPasses();
    ASSERT_NE(g_scenePasses.renderCharacters, nullptr);
    g_engine.m_camPos[0] = 0.0f;
    g_engine.m_camPos[1] = -0.9f;
    g_engine.m_camPos[2] = 3.0f;
    LoadCharacterModels();
    CAnimatedActor& character = AnimatedActors[0];
    ASSERT_EQ(character.Setup(&CharacterModels[4], 0.0, 4), 0);
    character.AdvanceTime(0.2);
    ExpectAFigure(DrawFrame(character, true));

    g_resetReleaseSteps[RESET_CHARACTER_MODELS]();
    ASSERT_EQ(g_restoreSteps[RESTORE_CHARACTER_MODELS](), 1);
    character.AdvanceTime(0.1);
    ExpectAFigure(DrawFrame(character, true));
    g_scenePasses = saved;
}

TEST_F(CharacterDrawing, TheWalkMovesTheLegsOnScreen) {
    LoadCharacterModels();
    CAnimatedActor& character = AnimatedActors[0];
    ASSERT_EQ(character.Setup(&CharacterModels[2], 0.0, 2), 0);
    character.m_speed = character.m_walkSpeed;
    character.PlayMove(0);
    character.AdvanceTime(0.0);
    character.AdvanceTime(0.5);  // the cross-fade is over
    character.AdvanceTime(0.25);
    const std::vector<uint32_t> first = DrawFrame(character);
    character.AdvanceTime(0.5);  // half a step later the legs have swapped
    const std::vector<uint32_t> second = DrawFrame(character);
    ExpectAFigure(first);
    ExpectAFigure(second);
    // The legs (the lower part of the picture) differ between the two frames.
    int differing = 0;
    for (int y = 90; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            differing += first[size_t(y) * kSize + size_t(x)] != second[size_t(y) * kSize + size_t(x)];
    EXPECT_GT(differing, 20);
}

}  // namespace
