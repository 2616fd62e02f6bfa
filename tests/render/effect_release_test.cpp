// The post-processing set and the engine's effects and shadow maps: each made
// object is released once and its pointer emptied, a second release finds
// nothing, and the device release and reset sequences reach both releases.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "city/terrain_build.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/engine_effects.h"
#include "render/hdr.h"
#include "render/post_processing_targets.h"
#include "render/scene_services.h"
#include "render/shadow_maps.h"
#include "render_fixture.h"

namespace {

// Fills the game's global effect, texture and shadow map pointers with real device objects, runs
// the release code on them and checks that no reference is left behind. Each object starts with
// the reference from its creation, which the global pointer owns, and gains a second one kept in
// held. The release code should drop the first and empty the pointer, after which
// AllReleasedByTheGame drops the second and expects it to be the last. The sets are globals shared
// between tests, so teardown releases them again. The final test instead follows the scene effect
// through two reloads and a release.
class EffectRelease : public RenderFixture {
protected:
    // A made object with one extra reference of the test's own, so the test can
    // see afterwards whether the game released its reference.
    template <class T>
    T* Held(T* object) {
        object->AddRef();
        held.push_back(object);
        return object;
    }
    gfx::Texture* Texture() {
        gfx::Texture* t = nullptr;
        EXPECT_TRUE(CreateTargetTexture(device, 16, 16, 1, 0, gfx::Format::A8R8G8B8, &t));
        return Held(t);
    }
    gfx::Surface* Surface(gfx::Texture* t) {
        // Surfaces are not added to held, so the counts the tests expect cover textures and
        // effects only.
        gfx::Surface* s = nullptr;
        EXPECT_EQ(t->GetSurfaceLevel(0, &s), gfx::kOk);
        return s;  // its texture's count covers it
    }
    gfx::Effect* Effect() {
        static const char text[] =
            "technique T\n  pass P\n    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n    >>>\n"
            "    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n  end\nend\n";
        gfx::Effect* fx = nullptr;
        char* errors = nullptr;
        // The length leaves out the string's terminating zero.
        EXPECT_EQ(device->CreateEffect(text, sizeof text - 1, "test", &fx, &errors), gfx::kOk)
            << (errors ? errors : "");
        if (errors) gfx::FreeEffectErrors(errors);
        if (!fx) ADD_FAILURE() << "no effect";
        // Held calls AddRef on its argument, so a null effect must not reach it.
        return fx ? Held(fx) : nullptr;
    }
    void MakePostProcessingSet() {
        PostProcessingTargets& t = g_postProcessingTargets;
        t.effect = Effect();
        for (int i = 0; i < POST_INFORMATION_TARGETS; ++i) {
            t.informationTextures[i] = Texture();
            t.informationSurfaces[i] = Surface(t.informationTextures[i]);
        }
        t.blurredInformationTexture = Texture();
        t.blurredInformationSurface = Surface(t.blurredInformationTexture);
        for (int i = 0; i < POST_BLURRED_SCENE_TARGETS; ++i) {
            t.blurredSceneTextures[i] = Texture();
            t.blurredSceneSurfaces[i] = Surface(t.blurredSceneTextures[i]);
        }
    }
    void MakeEngineEffects() {
        // The loop variable is a reference to the pointer, so the assignment fills the array
        // itself and not a copy.
        for (gfx::Effect*& e : g_engineEffects.levelEffects) e = Effect();
        g_engineEffects.vehicleEffect = Effect();
        g_engineEffects.weaponViewEffect = Effect();
        g_engineEffects.furtherEffect = Effect();
        for (gfx::Texture*& map : g_shadowMaps.maps) map = Texture();
        g_shadowMaps.gpuParticleEffect = Effect();
    }
    // True when the game let go of every held object: the test's reference is the last.
    bool AllReleasedByTheGame() {
        bool all = true;
        // Release stands before the && so that it runs for every object; the other way round, the
        // first failure would skip the rest and leak them.
        for (gfx::Resource* r : held) all = r->Release() == 0 && all;
        // Emptied so that TearDown does not release these again and the next set's count starts
        // from zero.
        held.clear();
        return all;
    }
    static bool PostProcessingSetEmpty() {
        const PostProcessingTargets empty{};
        // Comparing the whole struct also covers the surfaces and any pointer added to it later.
        return std::memcmp(&g_postProcessingTargets, &empty, sizeof empty) == 0;
    }
    static bool EngineEffectsEmpty() {
        for (gfx::Effect* e : g_engineEffects.levelEffects)
            if (e) return false;
        return !g_engineEffects.vehicleEffect && !g_engineEffects.weaponViewEffect && !g_engineEffects.furtherEffect &&
               !g_shadowMaps.maps[0] && !g_shadowMaps.maps[1] && !g_shadowMaps.gpuParticleEffect;
    }
    void TearDown() override {
        ReleasePostProcessingTargets();
        ReleaseEngineEffects(&g_engineCore);
        // Objects are still held here when a failed assertion ended the test early.
        for (gfx::Resource* r : held) r->Release();
        RenderFixture::TearDown();
    }
    std::vector<gfx::Resource*> held;
};

TEST_F(EffectRelease, EachReleaseEmptiesItsWholeSetOnceAndAgainFindsNothing) {
    if (!device) return;
    MakePostProcessingSet();
    ASSERT_EQ(held.size(), 7u);  // the surfaces are checked by their emptied pointers
    ReleasePostProcessingTargets();
    EXPECT_TRUE(PostProcessingSetEmpty());
    // The test's own references are still alive here. Had a pointer stayed set, this call would
    // take the test's reference and destroy the object.
    ReleasePostProcessingTargets();
    EXPECT_TRUE(AllReleasedByTheGame());

    MakeEngineEffects();
    ASSERT_EQ(held.size(), 10u);
    ReleaseEngineEffects(&g_engineCore);
    EXPECT_TRUE(EngineEffectsEmpty());
    ReleaseEngineEffects(&g_engineCore);
    EXPECT_TRUE(AllReleasedByTheGame());
}

TEST_F(EffectRelease, APartlyMadeSetReleasesWhatWasMade) {
    if (!device) return;
    // Index 1 is filled while index 0 stays null, and the texture has no surface, so a release
    // that stopped at the first empty entry would miss it.
    g_postProcessingTargets.informationTextures[1] = Texture();
    g_postProcessingTargets.effect = Effect();
    g_engineEffects.levelEffects[2] = Effect();
    g_shadowMaps.maps[0] = Texture();
    ReleasePostProcessingTargets();
    ReleaseEngineEffects(&g_engineCore);
    EXPECT_TRUE(PostProcessingSetEmpty());
    EXPECT_TRUE(EngineEffectsEmpty());
    EXPECT_TRUE(AllReleasedByTheGame());
}

TEST_F(EffectRelease, TheDeviceReleaseAndResetRowsHoldBothReleases) {
    if (!device) return;
    // Both registrations must come before the table below, which copies the function pointers as
    // they are at that moment.
    RegisterShadowMapDeviceSteps();
    RegisterPostProcessingDeviceSteps();
    const DeviceReleaseFn rows[2][2] = {
        {g_shutdownReleaseSteps[SHUTDOWN_PROJECTILE_RESOURCES], g_shutdownReleaseSteps[SHUTDOWN_INFANTRY_TEXTURES]},
        {g_resetReleaseSteps[RESET_PROJECTILE_RESOURCES], g_resetReleaseSteps[RESET_INFANTRY_TEXTURES]},
    };
    for (const auto& pair : rows) {
        // The sets are made anew for each pair, as the previous pair's steps have emptied them.
        // The checks follow both steps, so they do not depend on which step releases which set.
        MakePostProcessingSet();
        MakeEngineEffects();
        for (DeviceReleaseFn step : pair) {
            ASSERT_NE(step, nullptr);
            step();
        }
        EXPECT_TRUE(PostProcessingSetEmpty());
        EXPECT_TRUE(EngineEffectsEmpty());
        EXPECT_TRUE(AllReleasedByTheGame());
    }
}

}  // namespace

// Reloading the effects (a device reset, "reload_shaders") makes the scene
// effect again: the minimap, which draws with it, must follow to the new effect
// and never keep the released one.
TEST_F(EffectRelease, ReloadingTheSceneEffectMovesTheMinimapToTheNewEffect) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir) / "data" / "shaders");
    // The stream is a temporary, closed at the end of this statement, so the shader is fully on
    // disk before ReloadEffects runs.
    std::ofstream(fs::path(dir) / "data" / "shaders" / "HDRLighting.fx")
        << "technique RenderTerrainMinimap\n  pass P\n    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); "
           "}\n"
           "    >>>\n    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n  end\nend\n";
    // Cleared first, so that the match below can only come from the reload.
    g_terrain.minimapEffect = nullptr;
    ReloadEffects(&g_engineCore);
    // Without this check, two null pointers would pass the comparison that follows.
    ASSERT_NE(g_hdr.effect, nullptr);
    EXPECT_EQ(g_terrain.minimapEffect, g_hdr.effect);
    ReloadEffects(&g_engineCore);
    ASSERT_NE(g_hdr.effect, nullptr);
    // Compared with the current effect, not with a saved old address, because a new effect may be
    // given the same address as the released one.
    EXPECT_EQ(g_terrain.minimapEffect, g_hdr.effect);
    ReleaseSceneResources();
    EXPECT_EQ(g_terrain.minimapEffect, nullptr);
}
