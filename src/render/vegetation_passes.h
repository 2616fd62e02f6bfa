// The scene's passes for the billboards of the environment objects, the near
// environment objects and the grass: each takes what it needs of the camera
// from the device's view, so every pass (scene, shadow, early depth, cube map)
// draws from the camera it is set up with.
#pragma once

#include "platform/gfx/device.h"
#include "render/gpu_particles.h"
#include "render/grass_render.h"

// Pass numbers of the scene's hooks.
constexpr int VEGETATION_PASS_SCENE = 0;
constexpr int VEGETATION_PASS_SHADOW = 1;
constexpr int VEGETATION_PASS_DEPTH = 2;

// The eye, its grid cell, the ground under it and the plane 5 units ahead of it
// along the view, from the device's view transform. False when the view has no
// inverse (nothing is drawn then).
bool SceneInstanceView(gfx::Device* device, InstanceView* view);
// The billboards' view: the eye, the light, the scene's fog and ambient colours,
// the fog vector of the weather and the terrain's heightmap picture, which the
// billboards stand on.
void SceneGpuParticleView(const InstanceView& instance, GpuParticleView* view);

void RenderGpuParticlePass(int pass);
// Returns the instances drawn.
int32_t RenderInstancedTreePass(int pass);
void RenderInstancedGrassPass();
