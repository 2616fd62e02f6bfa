/*
 * Owns the objects behind water and environment mapping, and renders the surroundings into a cube
 * texture. SetupEnvironmentMap releases what g_environmentMap holds and fills it again: the cube
 * map and its depth, the water effect and textures, the reflection and refraction targets, then
 * the ocean and skybox buffers. RenderToEnvMap draws the scene once per cube face, puts the old
 * targets and matrices back, and writes the cube to a file. The registered steps release the set
 * at shutdown and for a device reset, and set it up again afterwards.
 */
#include "render/environment_map.h"

#include <cstring>
#include <new>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/math.h"
#include "render/device_objects.h"
#include "render/effects.h"
#include "render/scene_render.h"
#include "render/scene_state.h"
#include "render/water_surface.h"

EnvironmentMap g_environmentMap{};

namespace {

constexpr float kPi = 3.14159265358979f;

// Takes the pointer by reference so that it ends up null. The depth surface goes first, as it
// can't be reached once the struct is deleted.
void ReleaseRenderToEnvMap(EnvMapRenderTarget*& target) {
    if (!target) return;
    ReleaseAndClear(target->depth);
    delete target;
    target = nullptr;
}

// *out is set only when both the struct and its depth surface exist; on any failure it stays null
// and the half-made struct is deleted.
int CreateRenderToEnvMap(gfx::Device* device, EnvMapRenderTarget** out) {
    *out = nullptr;
    EnvMapRenderTarget* target =
        new (std::nothrow) EnvMapRenderTarget{ENVIRONMENT_MAP_SIZE, gfx::Format::A8R8G8B8, nullptr};
    if (!target) return gfx::kOutOfMemory;
    int result = device->CreateDepthStencilSurface(target->size, target->size, gfx::Format::D16, &target->depth);
    if (gfx::Failed(result) || !target->depth) {
        delete target;
        return gfx::Failed(result) ? result : gfx::kFail;
    }
    *out = target;
    return gfx::kOk;
}

// The log lines of one buffer's steps: creation, lock, unlock.
struct BufferMessages {
    const char* create;
    const char* lock;
    const char* unlock;
};

// Copies `bytes` of `data` into a buffer just made by `create` (a managed,
// write-only buffer); logs the step that failed and returns its result.
template <class Buffer, class Create>
int MakeFilledBuffer(Create create, Buffer** out, const void* data, uint32_t bytes, const BufferMessages& messages) {
    // The create callback hides whether this is an index or a vertex buffer. If the lock or unlock
    // fails, the buffer stays in *out, and ReleaseWater frees it.
    int result = create(bytes, out);
    if (gfx::Failed(result) || !*out) {
        *out = nullptr;
        WriteLog("%s", messages.create);
        return gfx::Failed(result) ? result : gfx::kFail;
    }
    void* bits = nullptr;
    if (gfx::Failed((*out)->Lock(0, bytes, &bits, 0)) || !bits) {
        WriteLog("%s", messages.lock);
        return gfx::kFail;
    }
    std::memcpy(bits, data, bytes);
    if (gfx::Failed((*out)->Unlock())) {
        WriteLog("%s", messages.unlock);
        return gfx::kFail;
    }
    return gfx::kOk;
}

// The ocean grid (41 x 121 vertices from -16 to 16, facing up) and the skybox cube.
int CreateOceanBuffers(gfx::Device* device) {
    EnvironmentMap& e = g_environmentMap;
    // 4.712389 is 3/2 pi, a turn of 270 degrees about x. The turn is the left factor, so with
    // Direct3D's row vectors it comes before the move.
    gfx::Matrix rotate = gfx::MatrixRotationX(4.712389f);
    gfx::Matrix translate = gfx::MatrixTranslation(0.0f, -1.5f, -10.0f);
    e.oceanTransform = gfx::MatrixMultiply(rotate, translate);
    auto indexBuffer = [device](uint32_t bytes, gfx::IndexBuffer** out) {
        return device->CreateIndexBuffer(bytes, gfx::kUsageWriteOnly, gfx::Format::Index16, gfx::Pool::Managed, out);
    };
    auto vertexBuffer = [device](uint32_t bytes, gfx::VertexBuffer** out) {
        return device->CreateVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, out);
    };

    // Static to keep a large array off the stack: 40 by 120 cells of two triangles make 28800
    // indices. OCEAN_TRIANGLES has to be 9600 to match the loops.
    static uint16_t oceanIndices[OCEAN_TRIANGLES * 3];
    int n = 0;
    for (int r = 0; r + 1 < OCEAN_ROWS; ++r)
        for (int c = 0; c + 1 < OCEAN_COLUMNS; ++c) {
            // a and b are the cell's corners in this row and the next. The grid's 4961 vertices
            // fit a 16-bit index.
            uint16_t a = static_cast<uint16_t>(r * OCEAN_COLUMNS + c), b = static_cast<uint16_t>(a + OCEAN_COLUMNS);
            const uint16_t quad[6] = {
                a, b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)};
            for (uint16_t i : quad) oceanIndices[n++] = i;
        }
    int result =
        MakeFilledBuffer(indexBuffer, &e.oceanIndices, oceanIndices, sizeof(oceanIndices),
                         {"ERROR: failed to create ocean index buffer!", "ERROR: failed to lock ocean index buffer!",
                          "ERROR: failed to lock ocean index buffer!"});
    if (result != gfx::kOk) return result;

    // Floats 0 to 2 are the position, 3 to 5 the normal, 6 and 7 the texture coordinates; the rest
    // of each vertex stays zero.
    static float oceanVertices[OCEAN_COLUMNS * OCEAN_ROWS][OCEAN_VERTEX_BYTES / 4];
    std::memset(oceanVertices, 0, sizeof(oceanVertices));
    for (int r = 0; r < OCEAN_ROWS; ++r)
        for (int c = 0; c < OCEAN_COLUMNS; ++c) {
            float* v = oceanVertices[r * OCEAN_COLUMNS + c];
            // Divides by one less than the count, as n vertices have n - 1 gaps: the first column
            // lies at -16 and the last at exactly 16.
            v[0] = -16.0f + 32.0f * c / (OCEAN_COLUMNS - 1);
            v[2] = -16.0f + 32.0f * r / (OCEAN_ROWS - 1);
            v[4] = 1.0f;  // normal (0, 1, 0)
            v[6] = static_cast<float>(c) / (OCEAN_COLUMNS - 1);
            v[7] = static_cast<float>(r) / (OCEAN_ROWS - 1);
        }
    result = MakeFilledBuffer(
        vertexBuffer, &e.oceanVertices, oceanVertices, sizeof(oceanVertices),
        {"ERROR: failed to create ocean vertex buffer!", "ERROR: failed to unlock ocean vertex buffer!",
         "ERROR: failed to unlock ocean vertex buffer!"});
    if (result != gfx::kOk) return result;

    // Corner numbers are bit sets: 1 for +x, 2 for +y, 4 for +z. The first six indices use corners
    // 0 to 3 and so make the side at z = -1. The numbering must match the corner loop below.
    static const uint16_t skyboxIndices[SKYBOX_INDEX_COUNT] = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                                               2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 1, 5, 3, 3, 5, 7};
    result =
        MakeFilledBuffer(indexBuffer, &e.skyboxIndices, skyboxIndices, sizeof(skyboxIndices),
                         {"ERROR: failed to create skybox index buffer!", "ERROR: failed to lock skybox index buffer!",
                          "ERROR: failed to unlock skybox index buffer!"});
    if (result != gfx::kOk) return result;

    // Eight corners of 60 bytes each: position, then nothing the passes read.
    float skybox[SKYBOX_VERTEX_BYTES / 4] = {};
    for (int corner = 0; corner < 8; ++corner) {
        // Skybox corners use the ocean's vertex stride of 60 bytes, or 15 floats, so corner 7
        // starts at float 105.
        float* v = skybox + corner * (OCEAN_VERTEX_BYTES / 4);
        v[0] = corner & 1 ? 1.0f : -1.0f;
        v[1] = corner & 2 ? 1.0f : -1.0f;
        v[2] = corner & 4 ? 1.0f : -1.0f;
    }
    return MakeFilledBuffer(
        vertexBuffer, &e.skyboxVertices, skybox, SKYBOX_VERTEX_BYTES,
        {"ERROR: failed to create skybox vertex buffer!", "ERROR: failed to lock skybox vertex buffer!",
         "ERROR: failed to unlock skybox vertex buffer!"});
}

// Zero levels with automatic mipmaps asks for a full chain that is filled from the top level.
bool CreateWaterTarget(gfx::Device* device, gfx::Texture** out) {
    return CreateTargetTexture(device, ENVIRONMENT_MAP_SIZE, ENVIRONMENT_MAP_SIZE, 0, gfx::kUsageAutoGenMipmap,
                               gfx::Format::A8R8G8B8, out);
}

}  // namespace

// Pointers are emptied as they are released and empty ones are skipped, so set-up, reset and
// shutdown can all call this on a partly made set.
int ReleaseWater(CEngineCore*) {
    EnvironmentMap& e = g_environmentMap;
    ReleaseRenderToEnvMap(e.renderToEnvMap);
    ReleaseAndClear(e.cubeTexture);
    ReleaseAndClear(e.waterEffect);
    e.waterNormal.Clear();
    e.seaFoam.Clear();
    ReleaseAndClear(e.reflection);
    ReleaseAndClear(e.refraction);
    ReleaseAndClear(e.reflectionDepth);
    ReleaseAndClear(e.oceanIndices);
    ReleaseAndClear(e.oceanVertices);
    ReleaseAndClear(e.skyboxIndices);
    ReleaseAndClear(e.skyboxVertices);
    return 0;
}

// Failures weigh differently here. Without the env-map helper or the cube texture the set-up goes
// on, and RenderToEnvMap returns early later. Without a reflection target, refraction target or
// reflection depth it stops before the ocean buffers are made.
int SetupEnvironmentMap(CEngineCore* engine) {
    EnvironmentMap& e = g_environmentMap;
    gfx::Device* device = g_direct3d.m_device;
    WriteLog("CGameEngine::[Setting up render to environment map interface...]");
    if (!device) return gfx::kFail;
    // A second set-up (after a reset) replaces whatever is still there.
    ReleaseWater(engine);
    if (gfx::Failed(CreateRenderToEnvMap(device, &e.renderToEnvMap)))
        WriteLog("ERROR: Failed to create ID3DXRenderToEnvMap interface!");
    int cubeResult = device->CreateCubeTexture(ENVIRONMENT_MAP_SIZE, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8,
                                               gfx::Pool::Default, &e.cubeTexture);
    if (gfx::Failed(cubeResult) || !e.cubeTexture) {
        e.cubeTexture = nullptr;
        WriteLog("ERROR: Failed to create dynamic cube texture!");
    }
    CEffectFile effect(&e.waterEffect);
    CPackage::LoadEffect(WATER_EFFECT_PATH, &engine->m_package[0], &effect);
    CPackage::LoadTexture("data\\textures\\lod1\\WaterNormal.tga", &engine->m_package[0], &e.waterNormal, 1,
                          TEXTURE_COLOUR_KEY_MAGENTA);
    CPackage::LoadTexture("data\\textures\\lod1\\SeaFoam.tga", &engine->m_package[0], &e.seaFoam, 1,
                          TEXTURE_COLOUR_KEY_MAGENTA);

    // A target that cannot be made is reported as the failure it is, whatever the
    // cube texture's result was.
    if (!CreateWaterTarget(device, &e.reflection) || !CreateWaterTarget(device, &e.refraction)) {
        WriteLog("ERROR! - CGameEngine::[FAILED to create planar reflection texture!]");
        return gfx::Failed(cubeResult) ? cubeResult : gfx::kFail;
    }
    if (gfx::Failed(device->CreateDepthStencilSurface(ENVIRONMENT_MAP_SIZE, ENVIRONMENT_MAP_SIZE, gfx::Format::D16,
                                                      &e.reflectionDepth)) ||
        !e.reflectionDepth) {
        e.reflectionDepth = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to create reflection depth buffer!]");
        return gfx::Failed(cubeResult) ? cubeResult : gfx::kFail;
    }
    WriteLog("CGameEngine::[Setting up ocean water...]");
    CreateOceanBuffers(device);
    WriteLog("CGameEngine::[Ocean water setup successful!]");
    return 0;
}

// Looks from the origin along the face's axis, in Direct3D's order +x, -x, +y, -y, +z, -z. Faces 2
// and 3 look along y, where an up vector of y would be parallel to the view and give no valid
// matrix, so they use z. A number outside 0 to 5 is taken as face 0.
gfx::Matrix GetCubeMapViewMatrix(int face) {
    static const Vec3 kLook[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    Vec3 up{0.0f, 1.0f, 0.0f};
    if (face == 2) up = {0.0f, 0.0f, -1.0f};
    if (face == 3) up = {0.0f, 0.0f, 1.0f};
    if (face < 0 || face > 5) face = 0;
    return gfx::MatrixLookAtLH({0.0f, 0.0f, 0.0f}, kLook[face], up);
}

void RenderToEnvMap(CEngineCore* engine) {
    EnvironmentMap& e = g_environmentMap;
    gfx::Device* device = g_direct3d.m_device;
    if (!e.renderToEnvMap) {
        ConsolePrint(&engine->m_console, "m_pRenderToEnvMapInterface == NULL");
        return;
    }
    if (!device || !e.cubeTexture) {
        WriteLog("ERROR: Failed to begin cube render in RenderToEnvMap() function!");
        return;
    }
    // Only the cube face is to be drawn into, so a second target left by another pass comes off.
    device->SetRenderTarget(1, nullptr);
    // A right angle and a square aspect make the six views meet edge to edge and cover all
    // directions.
    gfx::Matrix projection = gfx::MatrixPerspectiveFovLH(kPi / 2.0f, 1.0f, 0.5f, 1000.0f);
    gfx::Matrix position = gfx::MatrixTranslation(engine->m_camPos[0], engine->m_camPos[1], engine->m_camPos[2]);

    gfx::Surface* oldTarget = nullptr;
    gfx::Surface* oldDepth = nullptr;
    // This getter and the next each add a reference, released at the end of the function.
    device->GetRenderTarget(0, &oldTarget);
    device->GetDepthStencilSurface(&oldDepth);
    gfx::Matrix oldView{}, oldProjection{};
    device->GetTransform(gfx::TransformKind::View, &oldView);
    device->GetTransform(gfx::TransformKind::Projection, &oldProjection);

    device->SetDepthStencilSurface(e.renderToEnvMap->depth);
    for (int face = 0; face < 6; ++face) {
        gfx::Surface* surface = nullptr;
        // A face whose surface can't be had is skipped, and the others are still drawn.
        if (gfx::Failed(e.cubeTexture->GetCubeMapSurface(static_cast<gfx::CubeFace>(face), 0, &surface)) || !surface)
            continue;
        device->SetRenderTarget(0, surface);
        // All the faces share one depth surface, so it has to be cleared for each.
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
        const gfx::Matrix view = gfx::MatrixMultiply(position, GetCubeMapViewMatrix(face));
        device->SetTransform(gfx::TransformKind::View, view);
        device->SetTransform(gfx::TransformKind::Projection, projection);
        // The view and projection go to both the device and g_scene, so code that reads either one
        // draws the same face.
        g_scene.view = view;
        g_scene.projection = projection;
        RenderScene(0);
        device->SetRenderState(gfx::RenderState::AlphaRef, 0);
        // The g_scenePasses members are optional hooks that may be null, hence the tests; the
        // passes called without one are plain functions.
        if (g_scenePasses.renderGibModels) g_scenePasses.renderGibModels(-1, 0);
        RenderWaterPass();
        if (g_scenePasses.renderGpuParticles) g_scenePasses.renderGpuParticles(0);
        if (g_scenePasses.renderInstancedTrees) g_scenePasses.renderInstancedTrees(0);
        if (g_scenePasses.renderInstancedGrass) g_scenePasses.renderInstancedGrass();
        RenderSceneMeshes();
        surface->Release();
    }

    // Both copies go back, or the next passes would still use the view of the last face.
    device->SetTransform(gfx::TransformKind::View, oldView);
    device->SetTransform(gfx::TransformKind::Projection, oldProjection);
    g_scene.view = oldView;
    g_scene.projection = oldProjection;
    device->SetRenderTarget(0, oldTarget);
    device->SetDepthStencilSurface(oldDepth);
    if (oldTarget) oldTarget->Release();
    if (oldDepth) oldDepth->Release();
    if (gfx::Failed(gfx::SaveTextureToFile(device, e.cubeTexture, CUBE_MAP_OUTPUT_PATH)))
        WriteLog("Cubemap save failed!");
    else
        WriteLog("Cubemap save succesful!");
}

// The steps take no argument, so small lambdas pass the engine in. The default-pool targets have
// to be released before a Direct3D 9 reset, and the restore step makes them again after it.
void RegisterEnvironmentMapDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_WATER] = [] { ReleaseWater(&g_engineCore); };
    g_resetReleaseSteps[RESET_WATER] = [] { ReleaseWater(&g_engineCore); };
    g_restoreSteps[RESTORE_ENVIRONMENT_MAP] = [] {
        SetupEnvironmentMap(&g_engineCore);
        return 1;
    };
}
