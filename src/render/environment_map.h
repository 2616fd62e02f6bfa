// The environment objects: the render-to-cube-map set-up and its dynamic cube
// texture, the water effect and textures, the planar reflection and refraction
// targets with their depth buffer, and the ocean and skybox buffers. Made when
// the game is entered and after a device reset; F6 renders into the cube and
// saves it.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "render/texture_slot.h"

constexpr int ENVIRONMENT_MAP_SIZE = 512;
constexpr int OCEAN_COLUMNS = 41;
constexpr int OCEAN_ROWS = 121;
constexpr int OCEAN_VERTEX_BYTES = 60;
constexpr int OCEAN_TRIANGLES = (OCEAN_COLUMNS - 1) * (OCEAN_ROWS - 1) * 2;
constexpr int SKYBOX_INDEX_COUNT = 36;
constexpr int SKYBOX_VERTEX_BYTES = 480;
#define WATER_EFFECT_PATH "data\\shaders\\planarreflectivewater.fx"
#define CUBE_MAP_OUTPUT_PATH "cubemap_output.dds"

// What the cube render draws into: each face of the cube texture with a depth
// buffer of the face size.
struct EnvMapRenderTarget {
    int32_t size;
    gfx::Format format;
    gfx::Surface* depth;
};

struct EnvironmentMap {
    EnvMapRenderTarget* renderToEnvMap;
    gfx::CubeTexture* cubeTexture;
    gfx::Effect* waterEffect;
    CTextureSlot waterNormal;
    CTextureSlot seaFoam;
    gfx::Texture* reflection;
    gfx::Texture* refraction;
    gfx::Surface* reflectionDepth;
    gfx::Matrix oceanTransform;
    gfx::IndexBuffer* oceanIndices;
    gfx::VertexBuffer* oceanVertices;
    gfx::IndexBuffer* skyboxIndices;
    gfx::VertexBuffer* skyboxVertices;
};
extern EnvironmentMap g_environmentMap;

class CEngineCore;

// 0, or the result of the cube-texture creation when a later step failed.
int SetupEnvironmentMap(CEngineCore* engine);
int ReleaseWater(CEngineCore* engine);
// The view of cube face 0..5 from the origin.
gfx::Matrix GetCubeMapViewMatrix(int face);
// Renders the six faces around the camera and saves the cube as "cubemap_output.dds".
void RenderToEnvMap(CEngineCore* engine);
// Registers the release and re-make steps of the device reset and shutdown.
void RegisterEnvironmentMapDeviceSteps();
