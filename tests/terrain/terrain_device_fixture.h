// The terrain tests that need a drawing device: the terrain fixture's private
// folder plus a recording device as the engine's device, a virtual clock behind
// the engine timer, a clean console, and an effect with the terrain and road
// techniques.
#pragma once

#include <string>

#include "base/console_variables.h"
#include "base/map_script.h"
#include "city/lightmap.h"
#include "city/road_map.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "models/model.h"
#include "platform/gfx/recording_device.h"
#include "platform/os/clock.h"
#include "platform/os/virtual_clock.h"
#include "render/render_groups.h"
#include "support/recording_device.h"
#include "terrain/terrain_fixture.h"

// One technique that draws every pixel in a single colour.
inline std::string FlatTechnique(const char* name, const char* colour) {
    return std::string("technique ") + name + R"(
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    void main() { gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0); }
    >>>
    fragment
    <<<
    void main() { outColor = vec4()" +
           colour + R"(); }
    >>>
    state CullMode none
  end
end
)";
}

// Techniques and parameters of the terrain pass; the GLSL draws the ground
// shaded by its normal and height, everything else flat.
inline std::string TerrainTestEffect() {
    return R"(
param float4x4 worldViewProjectionMatrix

technique TerrainNormalMappingDirectionalLighting
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    in vec3 inNormal;
    out vec3 normal;
    out float height;
    void main() {
      gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0);
      normal = inNormal;
      height = inPosition.y;
    }
    >>>
    fragment
    <<<
    in vec3 normal;
    in float height;
    void main() {
      float light = max(dot(normalize(normal), normalize(vec3(0.3, 1.0, 0.2))), 0.0);
      outColor = vec4(0.2 * light, (0.3 + height / 400.0) * light, 0.1, 1.0);
    }
    >>>
    state CullMode none
  end
end
)" + FlatTechnique("TerrainNormalMappingDirectionalLightingLow", "0.0, 0.5, 0.0, 1.0") +
           FlatTechnique("TerrainNormalMappingDirectionalLighting_Post", "0.0, 0.5, 0.0, 1.0") +
           FlatTechnique("RoadNormalMappingDirectionalLighting", "0.1, 0.1, 0.1, 1.0") +
           FlatTechnique("RoadNormalMappingDirectionalLightingLow", "0.1, 0.1, 0.1, 1.0");
}

// Lets go of everything a terrain build made on the device, the test effect included.
inline void ReleaseTerrainForTest() {
    ShutdownTerrain();
    if (g_terrain.effect) g_terrain.effect->Release();
    g_terrain.effect = nullptr;
    ReleaseTerrainChunkTextures(&g_engineCore);
}

class TerrainDeviceFixture : public TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        os::SetClock(&clock);
        g_engine.m_pTimer = new Win32Timer();
        ResetConsoleVariables();
        g_engine.m_console.Reset();
        ConsoleVariables[GV_USE_LOGFILE].value = 0;
        MapSettings = MapScriptSettings{};
        ASSERT_TRUE(recording.Create(320, 240));
        device = recording.device;
    }

    void TearDown() override {
        ReleaseTerrainForTest();
        recording.Release();
        device = nullptr;
        delete g_engine.m_pTimer;
        g_engine.m_pTimer = nullptr;
        os::SetClock(nullptr);
        TerrainFixture::TearDown();
    }

    gfx::RecordingDevice* Rec() { return static_cast<gfx::RecordingDevice*>(device); }

    void LoadTestEffect() {
        char* errors = nullptr;
        const std::string text = TerrainTestEffect();
        ASSERT_EQ(device->CreateEffect(text.c_str(), text.size(), "terrain", &g_terrain.effect, &errors), gfx::kOk)
            << (errors ? errors : "");
    }

    os::VirtualClock clock;
    RecordingEngineDevice recording;
    gfx::Device* device = nullptr;
};
