// The billboard resources of the environment objects: a declaration, four
// 128 x 128 float textures, the data and render vertex buffers and two
// textures. Made when the game is entered and after a device reset; the
// terrain build fills the buffers.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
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

constexpr float GPU_PARTICLE_MODEL_SCALE = 30.0f;
constexpr float GPU_PARTICLE_TYPE_WIDTH = 0.25f;  // each object type takes a quarter of the texture

void InitGPUParticles();
// Fills the data and render buffers from the placed vegetation rows (the
// billboard model "particle.ms3d" at x30, one copy per row). Returns the objects
// written, 0 when the buffers, the model or the lock fail (logged).
int32_t BuildTerrainParticleVB();
// What the billboard pass reads from the scene.
struct GpuParticleView {
    float eye[3];
    float lightDirection[3];  // toward the ground, not normalised
    float fogColour[4];
    float ambientColour[4];
    float fog[4];
    gfx::BaseTexture* terrainTexture;  // the heightmap picture: ground height in red
};
// Draws every placed object as a billboard with "gpuparticles.fx": "RenderParticle"
// in the main pass, "RenderParticleShadow" in the shadow pass, "RenderParticle_Post"
// with the post flag. Returns the triangles drawn.
int32_t RenderGPUParticles(gfx::Effect* effect, const GpuParticleView& view, bool shadow, bool post);
// Releases every billboard resource that is present.
void ReleaseSharedTextures();
// Registers the release and re-make steps of the device reset and shutdown.
void RegisterGpuParticleDeviceSteps();
