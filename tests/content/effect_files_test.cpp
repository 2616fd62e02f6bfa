// The hand-written effect files the game loads: each one parses, names the
// parameters the game sets on it, and compiles on a real OpenGL device where
// one can be made offscreen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/effect_file.h"
#include "support/offscreen_device.h"

namespace {

// One effect and the names that must be found in it. The file is a path relative to data/shaders,
// and a parameter may be dotted, as in light.dir, to reach a member of a struct.
struct EffectFile {
    const char* file;
    std::vector<const char*> params;
    std::vector<const char*> techniques;
};

// Built on the first call and shared by both tests. A new .fx file placed directly in data/shaders
// needs an entry here, or the count check in the parsing test fails; entries with a slash in their
// path are left out of that count.
const std::vector<EffectFile>& EffectFiles() {
    static const std::vector<EffectFile> files = {
        {"HDRLighting.fx",
         {"g_mProjection", "g_fBloomScale", "g_fStarScale", "gWVP"},
         {"DownScale2x2", "GaussBlur5x5", "RenderTerrainMinimap"}},
        {"planarreflectivewater.fx", {"worldViewProjectionMatrix"}, {"RenderWaterLow"}},
        {"gpuparticles.fx",
         {"gWVP", "gInverseViewMatrix", "gSystemScale"},
         {"RenderParticle", "RenderParticle_Post", "RenderParticleShadow"}},
        {"MultiAnimation.fx",
         {"amPalette", "CurNumBones", "g_mModelWorld", "g_mworldInverseTranspose", "g_mViewProj", "LightPosition1",
          "AmbientColor", "g_InstanceColor"},
         {"Skinning20", "Skinning30", "Skinning20_Shadow", "Skinning20_SSAO", "Skinning20_Instance"}},
        {"robots.fx",
         {"light.dir", "material.diffuse", "worldAnimationMatrices", "gWorldPos", "gLuminosityColor", "shadowMatrix",
          "gInstancedPositions", "gShadowFocusPoint2"},
         {"NormalMappingDirectionalLightingLuminosityAnimated", "ShadowMap", "BuildingInterior", "SimpleDirLighting",
          "TerrainNormalMappingDirectionalLighting", "TerrainNormalMappingDirectionalLighting_Post",
          "RoadNormalMappingDirectionalLighting", "RoadNormalMappingDirectionalLightingLow", "HumanRagdollLighting",
          "InstancedHumans", "InstancedHumansLow", "InstancedGrass", "InstancedShadowing", "InstancedDirLighting",
          "InstancedDirLightingLow", "InstancedDirLighting_Post"}},
        {"PostProcessing.fx",
         {"WindowSize", "downsampleScale", "SceneIntensity", "GlowIntensity", "HighlightIntensity",
          "HighlightThreshold", "BlurWidth"},
         {"Bloom"}},
        {"weapons.fx",
         {"WorldVP", "World", "WorldIT", "OffsetMatrix", "OffsetMatrixIT", "gLVP", "gNearShadowMat", "g_AOTransMat",
          "ViewI", "LightPosition1", "LightColour1"},
         {"Weapon_1_Light", "Weapon_Shadow", "Weapon_SSAO", "WeaponView_Background"}},
        // Outside data/shaders: the heat haze's and the test-asset viewer's.
        {"heatblur/heatblur.fx",
         {"gWVP", "gDistortionTextureScrollX", "gDistortionTextureScrollY", "gDistortionScale"},
         {"HeatBlur_Tech"}},
        {"../KV_TestAssets/krovane.fx",
         {"light.dir", "material.shininess", "worldMatrix", "worldViewProjectionMatrix",
          "selfShadowViewProjectionMatrix", "cameraPos", "Shadow_epsilon"},
         {"NormalMappingDirectionalLightingEnv", "NormalMappingDirectionalLightingObj", "Skydome", "SelfShadowMap",
          "SelfShadowMapAlpha"}},
    };
    return files;
}

// Reads in binary so that the parser gets the file's bytes unchanged. A file that cannot be opened
// gives an empty string and no error, which is why the parsing test asserts that the text is not
// empty.
std::string ReadEffect(const char* file) {
    std::ifstream in(std::filesystem::path(BX_SOURCE_DIR) / "data" / "shaders" / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EffectFiles, EveryShippedEffectParsesWithItsParametersAndTechniques) {
    int shipped = 0;
    // The iterator does not descend into subfolders, which matches the slash test used for the
    // listed entries below.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(BX_SOURCE_DIR) / "data" / "shaders"))
        if (entry.path().extension() == ".fx") ++shipped;
    int listed = 0;
    for (const EffectFile& effect : EffectFiles()) listed += std::string(effect.file).find('/') == std::string::npos;
    // Compares numbers, not names. A renamed file keeps the counts equal and is caught later, when
    // its old name reads as empty text.
    EXPECT_EQ(shipped, listed) << "every effect file in data/shaders is listed here";
    for (const EffectFile& effect : EffectFiles()) {
        // Adds the file name to failures in this pass, since messages such as a missing parameter
        // do not carry it.
        SCOPED_TRACE(effect.file);
        const std::string text = ReadEffect(effect.file);
        ASSERT_FALSE(text.empty());
        gfx::EffectDesc desc;
        std::string errors;
        // Stops the test on failure, because the lookups below need a filled description.
        ASSERT_TRUE(gfx::ParseEffect(text.data(), text.size(), effect.file, &desc, &errors)) << errors;
        for (const char* name : effect.params) {
            gfx::ParamSlot slot;
            EXPECT_TRUE(gfx::FindParamSlot(desc, name, &slot)) << name;
        }
        // The result is an index, so 0 is a valid find and a negative value means the technique is
        // absent.
        for (const char* name : effect.techniques) EXPECT_GE(gfx::FindTechnique(desc, name), 0) << name;
    }
}

// Goes further than parsing by creating each effect on a device, and is skipped where no offscreen
// device can be made.
TEST(EffectFiles, EveryShippedEffectCompilesOnOpenGl) {
    gfx::Driver* driver = nullptr;
    gfx::Device* device = CreateOffscreenDevice(&driver, 64, 64);
    if (!device) GTEST_SKIP() << "no offscreen OpenGL here";
    for (const EffectFile& effect : EffectFiles()) {
        const std::string text = ReadEffect(effect.file);
        gfx::Effect* fx = nullptr;
        char* errors = nullptr;
        // A failed compile is recorded without leaving the test, so the remaining effects are
        // still tried and the releases at the end are reached. The message reads the error text
        // here, before it is freed.
        EXPECT_EQ(device->CreateEffect(text.data(), text.size(), effect.file, &fx, &errors), gfx::kOk)
            << effect.file << ": " << (errors ? errors : "");
        // Text and effect are checked separately, so whichever was returned is released whatever
        // the result code says.
        if (errors) gfx::FreeEffectErrors(errors);
        if (fx) fx->Release();
    }
    // The device goes before the driver that was handed out with it.
    device->Release();
    driver->Release();
}

}  // namespace
