/*
 * Gathers what the vegetation renderers need from the device's current view and the scene's shared
 * sky, weather and terrain state, then calls them. Each pass builds its view afresh, so the view
 * transform must be set on the device beforehand. When that matrix cannot be inverted the pass
 * ends before it draws anything.
 */
#include "render/vegetation_passes.h"

#include "city/terrain.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "platform/gfx/math.h"
#include "render/robot_models_gpu.h"
#include "render/shadow_maps.h"
#include "render/sky_colours.h"
#include "render/sky_dome.h"
#include "render/sky_render_groups.h"
#include "world/game_world.h"

namespace {

constexpr int GRID_CELLS = 512;
constexpr float CELL_SIZE = 8.0f;
constexpr float VIEW_PLANE_AHEAD = 5.0f;

int32_t CellOf(float coordinate) {
    const int32_t cell = static_cast<int32_t>(256.0f + coordinate / CELL_SIZE + 0.5f);
    if (cell < 1) return 0;
    if (cell > GRID_CELLS - 2) return GRID_CELLS - 1;
    return cell;
}

}  // namespace

bool SceneInstanceView(gfx::Device* device, InstanceView* view) {
    if (!device || !view) return false;
    gfx::Matrix viewMatrix{}, inverse{};
    device->GetTransform(gfx::TransformKind::View, &viewMatrix);
    if (!gfx::MatrixInverse(viewMatrix, &inverse)) return false;
    // The inverse of a view matrix carries the camera's position in its fourth row.
    const float eye[3] = {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
    // The view's third column is the direction the camera looks along.
    gfx::Vec3 forward = gfx::Vec3Normalize(gfx::Vec3{viewMatrix.m[0][2], viewMatrix.m[1][2], viewMatrix.m[2][2]});
    for (int i = 0; i < 3; ++i) view->eye[i] = eye[i];
    view->camCell[0] = CellOf(eye[0]);
    view->camCell[1] = CellOf(eye[2]);
    view->groundUnderCamera = GetTerrainHeight(eye[0], eye[2]);
    // The choice tests a * -x + b * -y + c * -z + d < 0: in front of the plane
    // 5 units ahead of the eye.
    view->viewPlane[0] = forward.x;
    view->viewPlane[1] = forward.y;
    view->viewPlane[2] = forward.z;
    // With the eye at the origin looking along +z, d is 5: a point at z = 6 gives -6 + 5 = -1 and
    // is chosen, one at z = 4 gives 1 and is not.
    view->viewPlane[3] = forward.x * eye[0] + forward.y * eye[1] + forward.z * eye[2] + VIEW_PLANE_AHEAD;
    return true;
}

void SceneGpuParticleView(const InstanceView& instance, GpuParticleView* view) {
    for (int i = 0; i < 3; ++i) {
        view->eye[i] = instance.eye[i];
        view->lightDirection[i] = g_sky.lightDirection[i];
    }
    for (int i = 0; i < 4; ++i) {
        view->fogColour[i] = g_skyColours.currentFog[i];
        view->ambientColour[i] = g_skyColours.currentAmbient[i];
    }
    const gfx::Vec4 fog = SceneFogVector(g_world.m_stormIntensity);
    view->fog[0] = fog.x;
    view->fog[1] = fog.y;
    view->fog[2] = fog.z;
    view->fog[3] = fog.w;
    view->terrainTexture = g_terrain.heightmapTexture.Get();
}

void RenderGpuParticlePass(int pass) {
    InstanceView instance{};
    if (!SceneInstanceView(g_direct3d.m_device, &instance)) return;
    GpuParticleView view{};
    SceneGpuParticleView(instance, &view);
    // The shadow flag comes before the depth flag here, while RenderInstancedTrees below takes
    // them the other way round. The scene pass leaves both false.
    RenderGPUParticles(g_shadowMaps.gpuParticleEffect, view, pass == VEGETATION_PASS_SHADOW,
                       pass == VEGETATION_PASS_DEPTH);
}

int32_t RenderInstancedTreePass(int pass) {
    InstanceView view{};
    if (!SceneInstanceView(g_direct3d.m_device, &view)) return 0;
    // Set only once the view is known to be usable, so a pass that gives up leaves the device's
    // declaration as it was.
    g_direct3d.m_device->SetVertexDeclaration(g_robotDeclaration);
    return RenderInstancedTrees(g_robotEffect, view, pass == VEGETATION_PASS_DEPTH, pass == VEGETATION_PASS_SHADOW);
}

void RenderInstancedGrassPass() {
    InstanceView view{};
    if (!SceneInstanceView(g_direct3d.m_device, &view)) return;
    g_direct3d.m_device->SetVertexDeclaration(g_robotDeclaration);
    RenderInstancedGrass(g_robotEffect, view);
}
