#include "render/scene_services.h"

#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "city/city_links.h"
#include "city/terrain_build.h"
#include "render/effects.h"
#include "render/scene_light_map.h"
#include "render/sky_render_groups.h"
#include "render/water_surface.h"
#include "world/game_world.h"

namespace {

gfx::Effect* TerrainEffect = nullptr;
// The water cells of the current terrain are written: set when written after a
// rebuild, cleared once the scene has drawn the rebuilt terrain's minimap.
uint8_t WaterWritten = 0;

void AddSky(const float cameraValue[3], float scale) { AddSkyToRenderGroupsNow(cameraValue, scale); }

}  // namespace

void RenderTerrainChunks() {
    BuildTerrain();
    // A rebuilt terrain has no minimap until the scene draws one; its water is
    // written once in that time.
    if (g_terrain.minimapReady) {
        WaterWritten = 0;
        return;
    }
    if (WaterWritten || g_terrain.chunkBuilt[0] != TERRAIN_CHUNK_CURRENT) return;
    BuildWaterVB();
    WaterWritten = 1;
}

void InstallSceneServices(const CModel* skyDome) {
    g_sky.skyDome = skyDome;
    CityServices.addSkyToRenderGroups = AddSky;
    CityServices.renderTerrainChunks = RenderTerrainChunks;
}

void LoadTerrainEffect() {
    if (g_terrain.effect && g_terrain.effect != TerrainEffect) return;
    // The minimap draws with the terrain effect unless it has one of its own: it
    // must not keep the effect released here.
    if (g_terrain.minimapEffect == TerrainEffect) g_terrain.minimapEffect = nullptr;
    if (TerrainEffect) TerrainEffect->Release();
    TerrainEffect = nullptr;
    CEffectFile effect(&TerrainEffect);
    CPackage::LoadEffect(TERRAIN_EFFECT_PATH, &g_engineCore.m_package[0], &effect);
    g_terrain.effect = TerrainEffect;
    if (!g_terrain.minimapEffect) g_terrain.minimapEffect = TerrainEffect;
    if (!TerrainEffect) WriteLog("CGameEngine::[ERROR: the terrain effect '%s' did not load]", TERRAIN_EFFECT_PATH);
}

void ReleaseSceneResources() {
    if (g_terrain.effect == TerrainEffect) g_terrain.effect = nullptr;
    if (g_terrain.minimapEffect == TerrainEffect) g_terrain.minimapEffect = nullptr;
    if (TerrainEffect) TerrainEffect->Release();
    TerrainEffect = nullptr;
    ReleaseLightMapDeclaration();
}
