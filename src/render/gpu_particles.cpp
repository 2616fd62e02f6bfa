/*
 * Draws the placed vegetation rows as two-triangle billboards in a single call. InitGPUParticles
 * makes the vertex declaration, textures and empty buffers in g_gpuParticles;
 * BuildTerrainParticleVB then fills the buffers from the vegetation table and a small model.
 * RenderGPUParticles draws as many rows as PlacedObjects says, so nothing appears until a build
 * has succeeded. Releasing sets that count back to 0, which is why the restore step runs the
 * creation and the build in that order.
 */
#include "render/gpu_particles.h"

#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "platform/gfx/math.h"
#include "render/device_objects.h"
#include "world/vegetation_table.h"

GpuParticles g_gpuParticles{};

namespace {

// The buffer is write-only, so it is filled through a lock and not read back. On failure the slot
// is null, which FillBuffer and RenderGPUParticles both test for. `number` serves only the log
// line.
bool CreateBuffer(gfx::Device* device, int vertices, gfx::VertexBuffer** out, int number) {
    uint32_t bytes = static_cast<uint32_t>(vertices) * GPU_PARTICLE_VERTEX_BYTES;
    if (gfx::Failed(device->CreateVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, out)) || !*out) {
        *out = nullptr;
        WriteLog("CGameEngine::[Failed to create gpu particle vertex buffer #%d.]", number);
        return false;
    }
    return true;
}

// One layout for both buffers, matching the declaration in InitGPUParticles: three floats at byte
// 0, four at byte 12. The last two texCoord values hold the row's place on the ground in either
// buffer.
struct BillboardVertex {
    float position[3];
    float texCoord[4];
};
static_assert(sizeof(BillboardVertex) == GPU_PARTICLE_VERTEX_BYTES, "billboard vertices are 28 bytes");

// Limits the count to the table's range, so the loops that index VegetationRows cannot run past
// its end.
int32_t PlacedRows() {
    int32_t rows = VegetationRowCount;
    if (rows < 0) rows = 0;
    if (rows > VEGETATION_ROW_LIMIT) rows = VEGETATION_ROW_LIMIT;
    return rows;
}

// Locks just the bytes that `vertices` needs, for example 10 rows of 6 vertices at 28 bytes =
// 1680. `fill` runs before this returns, so it may capture the caller's locals by reference, and
// it has to write each vertex it asked for.
template <class F>
bool FillBuffer(gfx::VertexBuffer* buffer, uint32_t vertices, F fill) {
    void* data = nullptr;
    if (!buffer || gfx::Failed(buffer->Lock(0, vertices * GPU_PARTICLE_VERTEX_BYTES, &data, 0)) || !data) {
        WriteLog("CGameEngine::[Failed to lock gpu particle vertex buffer.]");
        return false;
    }
    fill(static_cast<BillboardVertex*>(data));
    buffer->Unlock();
    return true;
}

int32_t PlacedObjects = 0;  // rows the buffers hold

}  // namespace

int32_t BuildTerrainParticleVB() {
    GpuParticles& g = g_gpuParticles;
    // Cleared before the first early return, so a failed rebuild leaves nothing to draw instead of
    // an outdated count.
    PlacedObjects = 0;
    const int32_t rows = PlacedRows();
    if (rows < 1) return 0;
    const bool data = FillBuffer(g.dataBuffer, uint32_t(rows), [rows](BillboardVertex* v) {
        for (int32_t n = 0; n < rows; ++n) {
            v[n] = BillboardVertex{{0.0f, 0.0f, 0.0f},
                                   {float(n % GPU_PARTICLE_TEXTURE_SIZE) / GPU_PARTICLE_TEXTURE_SIZE,
                                    float(n / GPU_PARTICLE_TEXTURE_SIZE) / GPU_PARTICLE_TEXTURE_SIZE,
                                    VegetationRows[n][0], VegetationRows[n][2]}};
        }
    });
    if (!data) return 0;
    CModel model;
    LoadPackageModel("data\\models\\particle.ms3d", &model);
    // Each billboard takes exactly the model's first two triangles, so a model with fewer cannot
    // be used.
    if (model.m_NumTriangles < 2) {
        WriteLog("CGameEngine::[The billboard model 'data\\models\\particle.ms3d' has no two triangles]");
        return 0;
    }
    const bool render = FillBuffer(g.renderBuffer, uint32_t(rows) * 6, [rows, &model](BillboardVertex* v) {
        for (int32_t n = 0; n < rows; ++n) {
            const float* row = VegetationRows[n];
            for (int t = 0; t < 2; ++t) {
                const ModelTriangle& tri = model.m_pTriangles[t];
                for (int c = 0; c < 3; ++c) {
                    const int index = tri.m_VertexIndices[c];
                    // An index outside the model yields a corner at the origin. The vertex is
                    // still written, which keeps six per row as the draw call expects.
                    const float* p =
                        (index >= 0 && index < model.m_NumVertices) ? model.m_pVertices[index].m_Position : nullptr;
                    BillboardVertex& out = *v++;
                    for (int k = 0; k < 3; ++k) out.position[k] = p ? p[k] * GPU_PARTICLE_MODEL_SCALE : 0.0f;
                    // Selects one strip of the texture by row[3]: with s 0.5 and row[3] 2, u is
                    // 2.5 strip widths.
                    out.texCoord[0] = tri.m_S[c] * GPU_PARTICLE_TYPE_WIDTH + row[3] * GPU_PARTICLE_TYPE_WIDTH;
                    out.texCoord[1] = tri.m_T[c];
                    // The place goes into the texture coordinates while the position keeps only
                    // the corner's offset, so the shader receives the two separately.
                    out.texCoord[2] = row[0];
                    out.texCoord[3] = row[2];
                }
            }
        }
    });
    if (!render) return 0;
    // Set only when both buffers were filled, as RenderGPUParticles relies on this count.
    PlacedObjects = rows;
    return rows;
}

// Returns the number of triangles drawn, or 0 when something it needs is not there. If both flags
// are set, `post` decides the technique, while `shadow` still leaves out the fog and ambient
// colours.
int32_t RenderGPUParticles(gfx::Effect* effect, const GpuParticleView& view, bool shadow, bool post) {
    gfx::Device* device = g_direct3d.m_device;
    const GpuParticles& g = g_gpuParticles;
    if (PlacedObjects < 1 || !effect || !device || !g.renderBuffer || !g.declaration) return 0;
    gfx::Matrix viewMatrix{}, projection{}, inverse{};
    device->GetTransform(gfx::TransformKind::View, &viewMatrix);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    // The inverse view holds the camera's axes in world space. If the matrix has no inverse, the
    // view itself is passed, so the effect never gets an unset matrix.
    if (!gfx::MatrixInverse(viewMatrix, &inverse)) inverse = viewMatrix;
    if (!shadow && !post) {
        effect->SetTexture("ParticleTerrainTexture", view.terrainTexture);
        effect->SetTechnique("RenderParticle");
    } else {
        effect->SetTechnique(post ? "RenderParticle_Post" : "RenderParticleShadow");
    }
    effect->SetMatrix("gInverseViewMatrix", inverse);
    // No world matrix takes part, only view times projection.
    effect->SetMatrix("gWVP", gfx::MatrixMultiply(viewMatrix, projection));
    effect->SetTexture("ParticleTexture", g.particle.Get());
    effect->SetTexture("NoiseTexture", g.noise.Get());
    if (!shadow) {
        effect->SetVector("g_FogColor", Vec4{view.fogColour[0], view.fogColour[1], view.fogColour[2], 1.0f});
        effect->SetVector("g_AmbientColor",
                          Vec4{view.ambientColour[0], view.ambientColour[1], view.ambientColour[2], 1.0f});
    }
    effect->SetTexture("ParticlePositionTexture", g.textures[0]);
    effect->SetTexture("ParticleVelocityTexture", g.textures[2]);
    effect->SetFloat("gLightmapLerp", 0.5f);
    effect->SetVector("gFog", Vec4{view.fog[0], view.fog[1], view.fog[2], view.fog[3]});
    effect->SetVector("gFogOfWarConstants", Vec4{2050.0f, 2050.0f, 1.0f / 4096.0f, -1.0f / 4096.0f});
    effect->SetVector("gEyePosition", Vec4{view.eye[0], view.eye[1], view.eye[2], 1.0f});
    effect->SetFloat("gSystemScale", 4096.0f);
    effect->SetVector("Temp", Vec4{0.001f, 0.0f, 0.0f, 0.0f});
    effect->SetVector("gSystemTranslation", Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    device->SetRenderState(gfx::RenderState::AlphaRef, 128);
    device->SetVertexDeclaration(g.declaration);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    device->SetStreamSource(0, g.renderBuffer, 0, GPU_PARTICLE_VERTEX_BYTES);
    // Draws only the filled front of the buffer: 100 rows make 200 triangles from 600 vertices.
    // What lies behind them was never written.
    device->DrawPrimitive(gfx::Primitive::TriangleList, 0, 2 * PlacedObjects);
    effect->EndPass();
    effect->End();
    return 2 * PlacedObjects;
}

void ReleaseSharedTextures() {
    GpuParticles& g = g_gpuParticles;
    ReleaseAndClear(g.declaration);
    for (gfx::Texture*& t : g.textures) ReleaseAndClear(t);
    ReleaseAndClear(g.dataBuffer);
    ReleaseAndClear(g.renderBuffer);
    g.noise.Clear();
    g.particle.Clear();
    // Makes RenderGPUParticles return early until the next successful build.
    PlacedObjects = 0;
}

// Can be called again, as it releases the old set first. A failed step leaves its slot empty and
// the others still run. The buffers are new and unfilled afterwards, so BuildTerrainParticleVB has
// to follow.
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
            // A new render target has undefined contents, so it is cleared to 0 before anything
            // samples it.
            device->ColorFill(surface, nullptr, 0);
            // GetSurfaceLevel adds a reference; without this release the texture would outlive its
            // own.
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
    // Returns 1 even if a step failed; such failures show in the log and as nothing drawn.
    g_restoreSteps[RESTORE_GPU_PARTICLES] = [] {
        InitGPUParticles();
        BuildTerrainParticleVB();
        return 1;
    };
}
