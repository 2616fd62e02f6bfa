// The billboard resources of the environment objects: a declaration, four
// 128 x 128 float textures, the data and render vertex buffers and two
// textures. Made when the game is entered and after a device reset; the
// terrain build fills the buffers.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "render/texture_slot.h"

constexpr int GPU_PARTICLE_TEXTURE_COUNT = 4;
constexpr int GPU_PARTICLE_TEXTURE_SIZE = 128;
constexpr int GPU_PARTICLE_OBJECT_COUNT = 16384;
constexpr int GPU_PARTICLE_RENDER_VERTICES = GPU_PARTICLE_OBJECT_COUNT * 6;
constexpr int GPU_PARTICLE_VERTEX_BYTES = 28;

struct GpuParticles {
    gfx::VertexDeclaration* declaration;
    gfx::Texture* textures[GPU_PARTICLE_TEXTURE_COUNT];  // 0 positions, 2 velocities
    gfx::VertexBuffer* dataBuffer;
    gfx::VertexBuffer* renderBuffer;
    CTextureSlot noise;
    CTextureSlot particle;
};
extern GpuParticles g_gpuParticles;

void InitGPUParticles();
// Releases every billboard resource that is present.
void ReleaseSharedTextures();
// Registers the release and re-make steps of the device reset and shutdown.
void RegisterGpuParticleDeviceSteps();
