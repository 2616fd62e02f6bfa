/*
 * Lays the water sheet when the terrain is built and draws it each frame. BuildWaterVB fills the
 * water group's buffer through FillWaterVertices and records the vertex count that the later draw
 * relies on. In a frame, RenderWaterPass leads to RenderPlanarWater, which sets up the scene
 * effect, has DrawReflection paint the reflection texture, and then draws the sheet sampling it.
 * Both drawings share one effect whose parameters stay as last set, so the view, lighting and
 * coefficients must be set again between them.
 */
#include "render/water_surface.h"

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "render/environment_map.h"
#include "render/hdr.h"
#include "render/render_groups.h"
#include "render/scene_render.h"
#include "render/scene_saved_targets.h"
#include "render/scene_state.h"
#include "render/shadow_maps.h"
#include "render/sky_colours.h"
#include "render/sky_dome.h"
#include "render/static_shadow_map.h"
#include "world/game_world.h"

namespace {

constexpr int WATER_REFLECTION_ALPHA_REF = 136;
constexpr uint32_t REFLECTION_CLEAR = 0xFF00FFFF;

// One low sample among the cell's 8 x 8 is enough. Cell i = 2, k = 3 covers rows 16 to 23 and
// columns 24 to 31, and 64 cells a side need 512 samples a side. A height of 45 counts as under
// water, 46 does not.
bool CellUnderWater(const HeightGrid& grid, int i, int k) {
    for (int row = i * 8; row < i * 8 + 8; ++row)
        for (int column = k * 8; column < k * 8 + 8; ++column)
            if (grid.heights[row * HEIGHT_GRID_SIZE + column] < WATER_UNDER_LEVEL) return true;
    return false;
}

// Looked up afresh on each call and null when the index is outside the table, so callers must test
// the result.
RenderGroup* WaterGroup() {
    int32_t index = g_renderGroups.waterGroup;
    return index >= 0 && index < g_renderGroupCount ? &g_renderGroupTable[index] : nullptr;
}

// Mirrors about the water plane: y becomes 90 - y, so 50 goes to 40 while 45 stays where it is.
gfx::Matrix WaterReflection() {
    gfx::Matrix r = gfx::MatrixIdentity();
    r.m[1][1] = -1.0f;
    r.m[3][1] = 2.0f * WATER_HEIGHT;
    return r;
}

// The shadow maps' matrices (the light's view x projection, then the texture
// bias) and texel sizes, as the scene hands them on.
void SetShadowParameters(gfx::Effect* effect) {
    const ShadowMaps& s = g_shadowMaps;
    const char* const matrices[SHADOW_MAP_COUNT] = {"gNearShadowMat", "gFarShadowMat"};
    const char* const texels[SHADOW_MAP_COUNT] = {"gTexelSizeNear", "gTexelSizeFar"};
    for (int map = 0; map < SHADOW_MAP_COUNT; ++map) {
        // A map with no size yet takes its configured size, which keeps the texel size from
        // dividing by zero.
        const int size = s.sizes[map] > 0 ? s.sizes[map] : ShadowMapSizes[map];
        effect->SetMatrix(matrices[map], gfx::MatrixMultiply(s.lightViewProjection[map], ShadowTextureBias(size)));
        effect->SetFloat(texels[map], 1.0f / float(size));
    }
}

void SetLighting(gfx::Effect* effect) {
    const float* ambient = g_skyColours.currentAmbient;
    effect->SetVector("g_AmbientColor", {ambient[0], ambient[1], ambient[2], 1.0f});
    const float* cam = g_engineCore.m_camPos;
    effect->SetVector("gEyePosition", {cam[0], cam[1], cam[2], 0.0f});
    // The sky passes in DrawReflection raise this to one; calling SetLighting again afterwards
    // puts it back to zero for the water.
    effect->SetVector("g_vEmissive", {0.0f, 0.0f, 0.0f, 0.0f});
}

// The body runs after BeginPass, so a body that sets parameters and issues its own draw must call
// CommitChanges in between, as the night sky and the water do. A return inside a body leaves only
// that body, and EndPass still follows. When Begin fails, End must not be called.
template <class Body>
void EachPass(gfx::Effect* effect, const char* technique, Body body) {
    effect->SetTechnique(technique);
    uint32_t passes = 0;
    if (gfx::Failed(effect->Begin(&passes, 0))) return;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        body();
        effect->EndPass();
    }
    effect->End();
}

// The mirrored sky and, at full water quality, the mirrored terrain into the
// reflection texture. False when its surfaces cannot be taken.
bool DrawReflection(gfx::Device* device, gfx::Effect* effect) {
    EnvironmentMap& e = g_environmentMap;
    gfx::Surface* reflection = nullptr;
    gfx::Surface* refraction = nullptr;
    // Both surfaces have to be available, though only the reflection is drawn into. If the second
    // request fails, the first surface is already held and must be released.
    if (!e.reflection || !e.refraction || gfx::Failed(e.reflection->GetSurfaceLevel(0, &reflection)) ||
        gfx::Failed(e.refraction->GetSurfaceLevel(0, &refraction))) {
        if (reflection) reflection->Release();
        WriteLog("ERROR! - CGameEngine::[FAILED call to GetSurfaceLevel() in RenderPlanarWater()!]");
        return false;
    }
    {
        // The braces end the life of this object before the smaller mip levels are made and the
        // surfaces released.
        SavedTargets saved(device, true);
        device->SetRenderTarget(0, reflection);
        device->SetRenderTarget(1, nullptr);
        device->SetDepthStencilSurface(e.reflectionDepth);
        device->SetViewport({0, 0, ENVIRONMENT_MAP_SIZE, ENVIRONMENT_MAP_SIZE, 0.0f, 1.0f});
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, REFLECTION_CLEAR, 1.0f, 0);
        device->SetRenderState(gfx::RenderState::ColorWriteEnable, 0xF);
        const bool sky = g_scene.skyDome != 0;
        EachPass(effect, "RenderSkydome", [&] {
            device->SetFvf(RENDER_GROUP_FVF);
            effect->SetVector("g_vEmissive", {1.0f, 1.0f, 1.0f, 1.0f});
            effect->SetFloat("g_AlphaClip", 0.0f);
            if (sky) RenderSkydome(device, effect, true);
        });
        EachPass(effect, "RenderNightSkydome", [&] {
            device->SetFvf(RENDER_GROUP_FVF);
            effect->SetVector("g_vEmissive", {1.0f, 1.0f, 1.0f, 1.0f});
            effect->SetFloat("g_AlphaClip", 0.0f);
            int32_t index = g_renderGroups.nightSkyGroup;
            RenderGroup* night = index >= 0 && index < g_renderGroupCount ? &g_renderGroupTable[index] : nullptr;
            gfx::VertexBuffer* buffer = night ? night->vertexBuffers[0] : nullptr;
            // Without a sky dome, a buffer or vertices the pass draws nothing, but it is still
            // begun and ended properly.
            if (!night || !sky || !buffer || night->vertexCount < 1) return;
            effect->SetTexture("diffuseTexture", night->colourTexture.Get());
            effect->CommitChanges();
            device->SetStreamSource(0, buffer, 0, sizeof(RenderGroupVertex));
            device->DrawPrimitive(gfx::Primitive::TriangleList, 0, night->vertexCount / 3);
        });
        device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
        effect->SetFloat("g_fPhongExponent", 1.0f);
        effect->SetFloat("g_fPhongCoefficient", 1.25f);
        effect->SetFloat("g_fDiffuseCoefficient", 1.2f);
        effect->SetFloat("g_fWaterHeight", WATER_HEIGHT);
        // The terrain is mirrored only at exactly 1, while RenderPlanarWater picks the full water
        // technique for any value other than 0.
        if (ConsoleVariables[GV_O_WATER_QUALITY].value == 1.0f) {
            gfx::Matrix view{};
            device->GetTransform(gfx::TransformKind::View, &view);
            // The mirror stands first in the product, so world points are reflected at the water
            // level before the view applies.
            device->SetTransform(gfx::TransformKind::View, gfx::MatrixMultiply(WaterReflection(), view));
            RenderTerrain(true, false, gfx::MatrixIdentity());
        }
        device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    }
    // Must follow the drawing, as the smaller levels are derived from the finished top level.
    e.reflection->GenerateMipSubLevels();
    reflection->Release();
    refraction->Release();
    return true;
}

}  // namespace

// 12.7 gives frame 12. Times past the end hold the last frame, so 40 gives 31, and negative times
// give 0; the result can therefore index the frames directly.
int CausticFrame(float animTime) {
    const int frame = animTime > 0.0f ? int(animTime) : 0;
    return frame < CAUSTIC_FRAMES ? frame : CAUSTIC_FRAMES - 1;
}

int FillWaterVertices(const HeightGrid& grid, RenderGroupVertex* out, int maxVertices) {
    int count = 0;
    for (int i = 0; i < WATER_CELLS; ++i)
        for (int k = 0; k < WATER_CELLS; ++k) {
            // A quad is written whole or not at all, so the count stays a multiple of six and the
            // buffer never ends in part of a triangle.
            if (!CellUnderWater(grid, i, k) || count + 6 > maxVertices) continue;
            // The quads reach from 4 below to 60 above this corner, still 64 wide, so neighbours
            // meet exactly: cell 0 spans -2052 to -1988 and cell 1 begins at -1988.
            const float x0 = WATER_CELL_SIZE * float(i) - 2048.0f, z0 = WATER_CELL_SIZE * float(k) - 2048.0f;
            // Two triangles sharing a diagonal. Their winding goes with the cull mode
            // RenderPlanarWater sets for the sheet, so neither can be changed alone.
            const float corners[6][2] = {{x0 - 4, z0 - 4}, {x0 + 60, z0 - 4},  {x0 + 60, z0 + 60},
                                         {x0 - 4, z0 - 4}, {x0 + 60, z0 + 60}, {x0 - 4, z0 + 60}};
            for (const float* c : corners) {
                RenderGroupVertex v{};
                v.x = c[0];
                v.y = WATER_HEIGHT;
                v.z = c[1];
                v.ny = 1.0f;
                v.colour = 0xFFFFFFFF;
                // All six corners carry the cell's own indices, so these coordinates are constant
                // across a quad.
                v.u0 = float(i);
                v.v0 = float(k);
                out[count++] = v;
            }
        }
    return count;
}

// Without a group, a buffer or a successful lock it returns early and the previous vertex count
// stays.
void BuildWaterVB() {
    RenderGroup* group = WaterGroup();
    gfx::VertexBuffer* buffer = group ? group->vertexBuffers[0] : nullptr;
    if (!buffer) return;
    void* data = nullptr;
    if (gfx::Failed(buffer->Lock(0, 0, &data, 0)) || !data) return;
    // The buffer's real length limits the writing too, so a buffer smaller than 64 * 64 * 6 =
    // 24576 vertices is not overrun.
    const int limit = static_cast<int>(buffer->GetLength() / sizeof(RenderGroupVertex));
    int count = FillWaterVertices(g_heightGrid, static_cast<RenderGroupVertex*>(data),
                                  limit < WATER_MAX_VERTICES ? limit : WATER_MAX_VERTICES);
    group->vertexCount = count;
    ConsolePrint(&g_engineCore.m_console, "Water Vertex Buffer Size - %d / %d [ %d triangles ]", count, count,
                 count / 3);
    buffer->Unlock();
}

void RenderWaterPass() {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    // The vertices are already written in world coordinates, so the sheet needs no transform of
    // its own.
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetRenderState(gfx::RenderState::AlphaRef, WATER_REFLECTION_ALPHA_REF);
    if (ConsoleVariables[GV_WATER_QUALITY].value == 1.0f) RenderPlanarWater();
    // Done whether or not the water was drawn, so that no texture stays bound on these stages for
    // later draws.
    for (int stage = 0; stage < 4; ++stage) device->SetTexture(stage, nullptr);
}

void RenderPlanarWater() {
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return;
    EnvironmentMap& e = g_environmentMap;
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressWrap);
    device->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::kAddressWrap);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    gfx::Matrix projection{};
    // Read before DrawReflection changes the targets and transforms, and given to the effect again
    // for the sheet.
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    effect->SetMatrix("g_mObjectToView", gfx::MatrixMultiply(g_scene.view, WaterReflection()));
    effect->SetMatrix("g_mProjection", projection);
    effect->SetFloat("g_DaySkyFade", DayLightFactor);
    effect->SetVector("gFog", SceneFogVector(g_world.m_stormIntensity));
    SetShadowParameters(effect);
    SetLighting(effect);
    effect->SetFloat("g_AlphaClip", 0.25f);
    effect->SetFloat("g_fPhongExponent", 28.0f);
    effect->SetFloat("g_fPhongCoefficient", 3.25f);
    effect->SetFloat("g_fDiffuseCoefficient", 1.0f);
    effect->SetFloat("gReflectionAmount", 3.85f);
    effect->SetTexture("SkyColorTexture", g_environmentTextures[SKY_TEXTURE_SKY].Get());
    // The source of caustic textures is an optional callback; without one the effect gets no
    // texture.
    effect->SetTexture("causticTexture", g_scenePasses.causticTexture
                                             ? g_scenePasses.causticTexture(CausticFrame(g_engineCore.m_animTime))
                                             : nullptr);
    const WorldClock& clock = g_world.m_clock;
    effect->SetFloat("gSkyTextureXPosition", SkyTextureXPosition(clock.gameHour, clock.gameMinute));
    effect->SetFloat("gLightmapLerp", DayLightFactor);
    effect->SetTexture("cubeMapTexture", e.cubeTexture);
    effect->SetTexture("shadowMapTexture", g_shadowMaps.maps[0]);
    effect->SetTexture("shadowMapTexturefar", g_shadowMaps.maps[1]);
    effect->SetFloat("g_fPhongExponent", 1.0f);
    effect->SetFloat("g_fPhongCoefficient", 1.25f);
    effect->SetFloat("g_fDiffuseCoefficient", 1.2f);

    // Without a reflection the sheet is not drawn at all this frame.
    if (!DrawReflection(device, effect)) return;

    const bool high = ConsoleVariables[GV_O_WATER_QUALITY].value != 0.0f;
    // Replaces the matrix used for the reflection with the plain scene view.
    effect->SetMatrix("g_mObjectToView", g_scene.view);
    effect->SetMatrix("g_mProjection", projection);
    SetShadowParameters(effect);
    SetLighting(effect);
    // DrawReflection leaves 1.0, 1.25 and 1.2 in these three, so the water's own values are set
    // after it.
    effect->SetFloat("g_fPhongExponent", 28.0f);
    effect->SetFloat("g_fPhongCoefficient", 3.25f);
    effect->SetFloat("g_fDiffuseCoefficient", 1.0f);
    effect->SetFloat("g_fWaterHeight", WATER_HEIGHT);
    // The scaling is done in double and only the result narrowed, which keeps more of a large
    // time's precision.
    effect->SetFloat("gTime", static_cast<float>(SceneNow() * 0.001));
    RenderGroup* water = WaterGroup();
    EachPass(effect, high ? "RenderWater" : "RenderWaterLow", [&] {
        // Set inside the pass, so it overrides any cull mode the pass itself applied at its start.
        device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCW);
        gfx::VertexBuffer* buffer = water ? water->vertexBuffers[0] : nullptr;
        if (!water || !buffer || water->vertexCount < 1) return;
        effect->SetTexture("diffuseTexture", water->colourTexture.Get());
        effect->SetTexture("seaFoamTexture", e.seaFoam.Get());
        effect->SetTexture("normalTexture", e.waterNormal.Get());
        effect->SetTexture("reflectionMap", e.reflection);
        effect->SetTexture("refractionMap", e.refraction);
        device->SetVertexDeclaration(g_renderGroups.vertDecl);
        device->SetStreamSource(0, buffer, 0, sizeof(RenderGroupVertex));
        effect->CommitChanges();
        device->DrawPrimitive(gfx::Primitive::TriangleList, 0, water->vertexCount / 3);
    });
    // The states changed for the sheet go back to fixed values, not to those found on entry; a
    // caller that had others must set them again.
    device->SetVertexDeclaration(nullptr);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCCW);
    device->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::kFilterLinear);
    device->SetSamplerState(2, gfx::SamplerState::MinFilter, gfx::kFilterLinear);
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
}
