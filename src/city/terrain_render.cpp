// The terrain's draws: the chunks and the roads each frame, and the minimap
// picture rendered once after every rebuild.
#include <cmath>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/map_script.h"
#include "city/road_map.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "platform/gfx/math.h"

namespace {

constexpr float CHUNK_VIEW_RANGE = 5500.0f;
// Side of the minimap quad and also the width and height of its orthographic view; the two have to
// stay equal for the quad to fill the picture exactly.
constexpr float MINIMAP_SPAN = 512.0f;

Vec4 Four(const float v[4]) { return {v[0], v[1], v[2], v[3]}; }

// Copies g_terrain.lighting into the effect's parameters. RenderTerrain calls it before
// DrawChunks, and DrawRoads then relies on the same values, since it sets none of them itself.
void SetLightAndShadows(gfx::Effect* effect) {
    const TerrainLighting& light = g_terrain.lighting;
    // Negated, so the shader receives the direction towards the light: the default 0, -1, 0
    // becomes 0, 1, 0. A zero direction stays zero, as the length test below avoids dividing by
    // it.
    Vec3 dir{-light.direction.x, -light.direction.y, -light.direction.z};
    float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (length > 0.0f) dir = {dir.x / length, dir.y / length, dir.z / length};
    effect->SetValue("light.dir", &dir, sizeof dir);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    effect->SetValue("light.pos", origin, sizeof origin);
    effect->SetVector("light.ambient", Four(light.ambient));
    effect->SetVector("light.diffuse", Four(light.diffuse));
    effect->SetVector("light.specular", Four(light.specular));
    effect->SetFloat("light.spotInnerCone", light.spotInnerCone);
    effect->SetFloat("light.spotOuterCone", light.spotOuterCone);
    effect->SetFloat("light.radius", light.radius);
    const float* e = light.cameraRegion;
    const float* f = light.worldRegion;
    // A region of no size has no scale to project with.
    float sx = e[2] != 0.0f ? 1.0f / e[2] : 0.0f;
    float sz = e[3] != 0.0f ? -1.0f / e[3] : 0.0f;
    // An offset and a scale that turn world x and z into fractions of the camera's region. With
    // centre 0, 0 and size 512 x 512 the values are 256, 256, 1/512 and -1/512, so x = -256 gives
    // 0, x = 0 gives 0.5 and x = 256 gives 1. The negative scale turns z the other way round.
    Vec4 constants{e[2] / 2.0f - e[0], e[3] / 2.0f - e[1], sx, sz};
    effect->SetVector("gProjectedShadowLightingConstants", constants);
    effect->SetVector("gProjectedShadowLightingConstants2", constants);
    // The regions are stored as centre x, centre z, width, depth, but these parameters take centre
    // x, width, centre z, depth; hence the index order 0, 2, 1, 3.
    effect->SetVector("gShadowFocusPoint", {e[0], e[2], e[1], e[3]});
    effect->SetVector("gShadowFocusPoint2", {f[0], f[2], f[1], f[3]});
}

// Chunks in the camera's row or column, or one beside either, are accepted without a view test,
// which forms a cross over the whole map. With the camera in chunk (8, 8), chunk (9, 0) is drawn
// at once, while (6, 6) is left to the isPointInView hook.
bool ChunkVisible(int cx, int cz, int cameraX, int cameraZ) {
    if (std::abs(cx - cameraX) <= 1 || std::abs(cz - cameraZ) <= 1) return true;
    if (!g_terrain.isPointInView) return true;
    // A chunk is 32 cells of 8 units, so centres lie 256 apart: chunk 0 is tested at -1924 and
    // chunk 15 at 1916. The height is taken as 0 whatever the ground does there.
    Vec3 centre{float(cx) * 256.0f - 1924.0f, 0.0f, float(cz) * 256.0f - 1924.0f};
    return g_terrain.isPointInView(centre, -1.0f, CHUNK_VIEW_RANGE);
}

// Draws the chunks in view once per pass of the technique already set on the effect. The caller
// must have set the vertex declaration, matrices, textures and light first, because only the
// buffers change from chunk to chunk.
void DrawChunks(gfx::Device* device, gfx::Effect* effect) {
    // The camera position is negated before it is looked up as a cell; dividing by 32 then gives
    // the chunk, so cell 300 lies in chunk 9.
    const int cameraX = TerrainCellIndex(-g_engineCore.m_camPos[0]) / TERRAIN_CHUNK_CELLS;
    const int cameraZ = TerrainCellIndex(-g_engineCore.m_camPos[2]) / TERRAIN_CHUNK_CELLS;
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        for (int index = 0; index < TERRAIN_CHUNK_COUNT; ++index) {
            const TerrainChunk& chunk = g_terrain.chunks[index];
            if (chunk.triangleCount <= 0) continue;
            // Chunks are stored as cx * 16 + cz, the order RefillChunks uses too: index 37 is
            // chunk (2, 5).
            if (!ChunkVisible(index / TERRAIN_CHUNKS_PER_SIDE, index % TERRAIN_CHUNKS_PER_SIDE, cameraX, cameraZ))
                continue;
            device->SetIndices(chunk.indexBuffer);
            device->SetStreamSource(0, chunk.vertexBuffer, 0, sizeof(TerrainVertex));
            device->DrawIndexedPrimitive(gfx::Primitive::TriangleList, 0, 0, TERRAIN_CHUNK_VERTICES, 0,
                                         chunk.triangleCount);
        }
        effect->EndPass();
    }
    effect->End();
}

// Draws the roads over chunks that are already in the depth buffer, with the matrices and light
// RenderTerrain set for them.
void DrawRoads(gfx::Device* device, gfx::Effect* effect, float quality) {
    // A road pixel passes only where its depth equals the stored one, so the road geometry must
    // lie exactly on the ground drawn before it. This is why RebuildTerrainRegion makes the roads
    // again when heights near them change.
    device->SetRenderState(gfx::RenderState::ZFunc, gfx::kCmpEqual);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    effect->SetTexture("colorMapTexture", g_terrain.textures[TERRAIN_ROAD_COLOUR].Get());
    effect->SetTexture("normalMapTexture", g_terrain.textures[TERRAIN_ROAD_NORMAL].Get());
    effect->SetTexture("specularMapTexture", g_terrain.textures[TERRAIN_ROAD_SPECULAR].Get());
    effect->SetTechnique(quality == 0.0f ? "RoadNormalMappingDirectionalLightingLow"
                                         : "RoadNormalMappingDirectionalLighting");
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        effect->CommitChanges();
        DrawRoadGeometry(device);
        effect->EndPass();
    }
    effect->End();
    // Set back to a fixed less-or-equal, not to a value read beforehand, so the code around this
    // draw has to work with that comparison.
    device->SetRenderState(gfx::RenderState::ZFunc, gfx::kCmpLessEqual);
}

}  // namespace

// Brings the ground up to date and then draws it in one of three ways: main pass, reflection or
// post. Only the main pass sets the terrain textures, runs the environment hook and draws roads;
// the other two leave those texture parameters as they are.
void RenderTerrain(bool reflection, bool post, const gfx::Matrix& world) {
    // Comes before anything is read from g_terrain, because a rebuild may replace the buffers,
    // textures and declaration used below.
    BuildTerrain();
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_terrain.effect;
    if (!device || !effect) return;
    const bool mainPass = !reflection && !post;
    const float quality = ConsoleVariables[GV_O_TERRAIN_QUALITY].value;
    device->SetVertexDeclaration(g_terrain.declaration);

    if (mainPass) {
        effect->SetTexture("ambientApetureLightingTexture", g_terrain.ambientOcclusion.Get());
        effect->SetTexture("cubeMapTexture", g_terrain.cubeMap);
        effect->SetTexture("DynamicLightingTexture", g_terrain.dynamicLighting);
        if (g_terrain.drawEnvironment) {
            g_terrain.drawEnvironment();
            // The hook may have bound a declaration of its own, so the terrain's is bound again
            // before the chunks are drawn.
            device->SetVertexDeclaration(g_terrain.declaration);
        }
    }
    effect->SetVector("gWorldPos", {0.0f, 0.0f, 0.0f, 0.0f});
    gfx::Matrix view{}, projection{};
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    gfx::Matrix inverse = gfx::MatrixIdentity();
    gfx::MatrixInverse(world, &inverse);
    effect->SetMatrix("worldMatrix", world);
    // Normals need the inverse transpose: under a world matrix with uneven scale, the plain matrix
    // would tilt them away from the surface.
    effect->SetMatrix("worldInverseTransposeMatrix", gfx::MatrixTranspose(inverse));
    effect->SetMatrix("worldViewProjectionMatrix", gfx::MatrixMultiply(gfx::MatrixMultiply(world, view), projection));
    effect->SetMatrix("viewMatrix", view);

    if (mainPass) {
        effect->SetTexture("colorMapTexture", g_terrain.textures[TERRAIN_GROUND_COLOUR].Get());
        effect->SetTexture("colorMapTexture2", g_terrain.textures[TERRAIN_SECOND_COLOUR].Get());
        effect->SetTexture("colorMapTexture3", g_terrain.textures[TERRAIN_THIRD_COLOUR].Get());
        if (quality >= 1.0f) {
            static const char* const names[6] = {"normalMapTexture",   "normalMapTexture2",   "normalMapTexture3",
                                                 "specularMapTexture", "specularMapTexture2", "specularMapTexture3"};
            // Relies on the slot order of TerrainTextureSlot, where three specular slots follow
            // three normal slots. For k = 4 the slot is TERRAIN_SECOND_SPECULAR, which matches
            // specularMapTexture2; reordering the enum would mix up the maps.
            for (int k = 0; k < 6; ++k)
                effect->SetTexture(names[k], g_terrain.textures[TERRAIN_GROUND_NORMAL + k].Get());
        }
        effect->SetFloat("gTerrainTextureModifier", MapSettings.terrainTextureModifier);
    }
    SetLightAndShadows(effect);

    // The post technique is the same at each quality setting; otherwise a quality of exactly 0
    // picks the low variant.
    if (post) {
        effect->SetTechnique("TerrainNormalMappingDirectionalLighting_Post");
    } else {
        effect->SetTechnique(quality != 0.0f ? "TerrainNormalMappingDirectionalLighting"
                                             : "TerrainNormalMappingDirectionalLightingLow");
    }
    DrawChunks(device, effect);
    // Must follow DrawChunks, whose depth values the roads are compared with.
    if (mainPass) DrawRoads(device, effect, quality);
    device->SetVertexDeclaration(nullptr);
    device->SetIndices(nullptr);
}

// Draws one flat quad with the minimap effect into the target's top level, borrowing the device
// from whatever was being drawn. The early returns all come before any device state is changed, so
// they only have to release what was created; after that point the code runs straight through to
// the restore at the end.
void GenerateTerrainMinimap(gfx::Texture* target) {
    gfx::Device* device = g_direct3d.m_device;
    if (!target || !device) return;
    const double start = GetEngineTime(&g_engineCore);
    struct MinimapVertex {
        float position[3];
        float rest[4];
    };
    static_assert(sizeof(MinimapVertex) == 28, "the minimap quad's vertices are 28 bytes");
    gfx::VertexBuffer* quad = nullptr;
    if (gfx::Failed(device->CreateVertexBuffer(6 * sizeof(MinimapVertex), 0, 0, gfx::Pool::Managed, &quad))) {
        WriteLog("Failed to create minimap data vertex buffer #1.");
        return;
    }
    void* data = nullptr;
    if (gfx::Failed(quad->Lock(0, 0, &data, 0))) {
        quad->Release();
        WriteLog("Failed to create minimap data vertex buffer #1.");
        return;
    }
    const float corners[6][3] = {{0, 0, 0},
                                 {MINIMAP_SPAN, 0, 0},
                                 {MINIMAP_SPAN, 0, MINIMAP_SPAN},
                                 {0, 0, 0},
                                 {MINIMAP_SPAN, 0, MINIMAP_SPAN},
                                 {0, 0, MINIMAP_SPAN}};
    MinimapVertex* vertices = static_cast<MinimapVertex*>(data);
    for (int k = 0; k < 6; ++k) {
        // Zeroes the 16 bytes after the position too, as the locked memory may hold anything.
        vertices[k] = MinimapVertex{};
        for (int c = 0; c < 3; ++c) vertices[k].position[c] = corners[k][c];
    }
    quad->Unlock();

    gfx::Surface* surface = nullptr;
    if (gfx::Failed(target->GetSurfaceLevel(0, &surface))) {
        ConsolePrint(&g_engineCore.m_console,
                     "Error - CGameEngine::[FAILED GetSurfaceLevel() in GenerateTerrainMinimap()]");
        quad->Release();
        return;
    }
    gfx::Viewport savedViewport{};
    gfx::Matrix savedView{}, savedProjection{}, savedWorld{};
    gfx::Surface* savedTarget = nullptr;
    gfx::Surface* savedDepth = nullptr;
    device->GetViewport(&savedViewport);
    device->GetTransform(gfx::TransformKind::View, &savedView);
    device->GetTransform(gfx::TransformKind::Projection, &savedProjection);
    device->GetTransform(gfx::TransformKind::World, &savedWorld);
    // In Direct3D this call and the next add a reference to the surface they return, so both are
    // released after being put back. Either may come back null, hence the tests there.
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    uint32_t savedFog = 0;
    device->GetRenderState(gfx::RenderState::FogEnable, &savedFog);

    device->SetViewport({0, 0, 512, 512, 0.0f, 1.0f});
    float savedRegion[4];
    for (int k = 0; k < 4; ++k) savedRegion[k] = g_terrain.lighting.cameraRegion[k];
    const float minimapRegion[4] = {256.0f, 256.0f, 512.0f, 512.0f};
    for (int k = 0; k < 4; ++k) g_terrain.lighting.cameraRegion[k] = minimapRegion[k];
    // Looks down from a height of 50 at the quad's middle. The target is 0.01 off in x because a
    // view exactly along the up vector has no defined sideways axis. The small tilt also fixes the
    // layout: the top of the picture faces lower x and its right side higher z, like the heightmap
    // texture, whose rows follow x and columns z.
    gfx::Matrix view = gfx::MatrixLookAtLH({256.0f, 50.0f, 256.0f}, {255.99f, 0.1f, 256.0f}, {0.0f, 1.0f, 0.0f});
    // The quad lies about 50 from the eye, well inside the 0.001 to 100 depth range.
    gfx::Matrix projection = gfx::MatrixOrthoLH(MINIMAP_SPAN, MINIMAP_SPAN, 0.001f, 100.0f);
    gfx::Matrix world = gfx::MatrixIdentity();
    device->SetTransform(gfx::TransformKind::View, view);
    device->SetTransform(gfx::TransformKind::Projection, projection);
    device->SetTransform(gfx::TransformKind::World, world);
    device->SetRenderTarget(0, surface);
    // Opaque green, which remains as the picture when there is no minimap effect to draw with.
    device->Clear(0, nullptr, gfx::kClearTarget, 0xff00ff00, 1.0f, 0);
    device->SetRenderState(gfx::RenderState::FogEnable, 0);

    if (gfx::Effect* effect = g_terrain.minimapEffect) {
        effect->SetMatrix("gWVP", gfx::MatrixMultiply(gfx::MatrixMultiply(world, view), projection));
        effect->SetTexture("terrainHeightmapTexture", g_terrain.heightmapTexture.Get());
        effect->SetTexture("grassMapTexture", g_terrain.textures[TERRAIN_GROUND_COLOUR].Get());
        effect->SetTexture("sandMapTexture", g_terrain.textures[TERRAIN_SECOND_COLOUR].Get());
        effect->SetTexture("rockMapTexture", g_terrain.textures[TERRAIN_THIRD_COLOUR].Get());
        effect->SetTexture("ambientApetureLightingTexture", g_terrain.ambientOcclusion.Get());
        effect->SetTechnique("RenderTerrainMinimap");
        device->SetRenderState(gfx::RenderState::AlphaRef, 0);
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        // Just the first pass is drawn, however many the technique reports; Begin and End stay
        // paired even when it reports none.
        if (passes > 0) {
            effect->BeginPass(0);
            device->SetFvf(gfx::kFvfXyz);
            // The format declares a position alone, so 12 bytes of each vertex are read, but the
            // stride must still be the full 28 to reach the next one.
            device->SetStreamSource(0, quad, 0, sizeof(MinimapVertex));
            device->DrawPrimitive(gfx::Primitive::TriangleList, 0, 2);
            effect->EndPass();
        }
        effect->End();
    }

    // The target goes back before the viewport, because in Direct3D setting render target 0 resets
    // the viewport to the whole surface.
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    device->SetViewport(savedViewport);
    device->SetTransform(gfx::TransformKind::View, savedView);
    device->SetTransform(gfx::TransformKind::Projection, savedProjection);
    device->SetTransform(gfx::TransformKind::World, savedWorld);
    device->SetRenderState(gfx::RenderState::FogEnable, savedFog);
    for (int k = 0; k < 4; ++k) g_terrain.lighting.cameraRegion[k] = savedRegion[k];
    if (savedTarget) savedTarget->Release();
    if (savedDepth) savedDepth->Release();
    surface->Release();
    quad->Release();
    const double now = GetEngineTime(&g_engineCore);
    ConsolePrint(&g_engineCore.m_console, "Generated Minimap Texture...total time %0.3f milliseconds!", now - start);
    // Reached only after the full run, so a failed buffer or surface leaves the flag as it was.
    // RebuildTerrainRegion clears it again when heights change.
    g_terrain.minimapReady = 1;
}
