#include "render/gpu_particles.h"

#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "render/device_objects.h"

GpuParticles g_gpuParticles{};

namespace {

bool CreateBuffer(gfx::Device* device, int vertices, gfx::VertexBuffer** out, int number) {
    uint32_t bytes = static_cast<uint32_t>(vertices) * GPU_PARTICLE_VERTEX_BYTES;
    if (gfx::Failed(device->CreateVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, out)) || !*out) {
        *out = nullptr;
        WriteLog("CGameEngine::[Failed to create gpu particle vertex buffer #%d.]", number);
        return false;
    }
    return true;
}

}  // namespace

void ReleaseSharedTextures() {
    GpuParticles& g = g_gpuParticles;
    ReleaseAndClear(g.declaration);
    for (gfx::Texture*& t : g.textures) ReleaseAndClear(t);
    ReleaseAndClear(g.dataBuffer);
    ReleaseAndClear(g.renderBuffer);
    g.noise.Clear();
    g.particle.Clear();
}

void InitGPUParticles() {
    ReleaseSharedTextures();
    GpuParticles& g = g_gpuParticles;
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float4, gfx::DeclUsage::TexCoord, 0},
    };
    if (gfx::Failed(device->CreateVertexDeclaration(elements, 2, &g.declaration))) g.declaration = nullptr;

    for (int i = 0; i < GPU_PARTICLE_TEXTURE_COUNT; ++i) {
        gfx::Texture*& texture = g.textures[i];
        if (!CreateTargetTexture(device, GPU_PARTICLE_TEXTURE_SIZE, GPU_PARTICLE_TEXTURE_SIZE, 1, 0,
                                 gfx::Format::A16B16G16R16F, &texture)) {
            WriteLog("CGameEngine::[Failed to create gpu particle texture #%d.]", i + 1);
            continue;
        }
        gfx::Surface* surface = nullptr;
        if (!gfx::Failed(texture->GetSurfaceLevel(0, &surface)) && surface) {
            device->ColorFill(surface, nullptr, 0);
            surface->Release();
        }
    }

    if (CreateBuffer(device, GPU_PARTICLE_RENDER_VERTICES, &g.renderBuffer, 1))
        WriteLog("CGameEngine::[Created GPU Particle Render Vertex Buffer [%ld verts / %ld KB]",
                 static_cast<long>(GPU_PARTICLE_RENDER_VERTICES),
                 static_cast<long>(GPU_PARTICLE_RENDER_VERTICES) * GPU_PARTICLE_VERTEX_BYTES / 1024);
    if (CreateBuffer(device, GPU_PARTICLE_OBJECT_COUNT, &g.dataBuffer, 2))
        WriteLog("CGameEngine::[Created GPU Particle Data Vertex Buffer [%ld verts / %ld KB]",
                 static_cast<long>(GPU_PARTICLE_OBJECT_COUNT),
                 static_cast<long>(GPU_PARTICLE_OBJECT_COUNT) * GPU_PARTICLE_VERTEX_BYTES / 1024);

    CPackage::LoadTexture("data\\textures\\lod1\\noise.tga", &g_engineCore.m_package[0], &g.noise,
                          TEXTURE_FULL_MIP_CHAIN, 0);
    CPackage::LoadTexture("data\\textures\\lod1\\particletexture.tga", &g_engineCore.m_package[0], &g.particle,
                          TEXTURE_FULL_MIP_CHAIN, 0);
}

void RegisterGpuParticleDeviceSteps() {
    g_shutdownReleaseSteps[SHUTDOWN_SHARED_TEXTURES] = ReleaseSharedTextures;
    g_resetReleaseSteps[RESET_SHARED_TEXTURES] = ReleaseSharedTextures;
    g_restoreSteps[RESTORE_GPU_PARTICLES] = [] {
        InitGPUParticles();
        return 1;
    };
}
