#include "render/scene_services.h"

#include "city/city_links.h"
#include "city/terrain_build.h"
#include "render/hdr.h"
#include "render/scene_light_map.h"
#include "render/sky_render_groups.h"
#include "render/water_surface.h"
#include "world/game_world.h"

namespace {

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

void UseSceneEffectForMinimap() { g_terrain.minimapEffect = g_hdr.effect; }

void ReleaseSceneResources() {
    if (g_terrain.minimapEffect == g_hdr.effect) g_terrain.minimapEffect = nullptr;
    ReleaseLightMapDeclaration();
}
