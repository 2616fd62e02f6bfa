#include "city/city_update.h"

#include <cstdlib>

#include "base/engine_core.h"
#include "city/city.h"
#include "city/city_generator.h"
#include "city/city_links.h"
#include "render/render_groups.h"

namespace {

constexpr float SMOKE_COLOUR[4] = {0.51f, 0.51f, 0.51f, 0.31f};
constexpr uint8_t RENDER_GROUP_LEVEL_UNCACHED = 4;

// Each smoke point puffs about once in a hundred frames, a little below and
// around the point.
void SmokeStep(CCity* city) {
    int32_t count = city->smokePointCount;
    if (count > CITY_SMOKE_POINT_LIMIT) {
        count = CITY_SMOKE_POINT_LIMIT;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (CityRandom() % 100 != 0) {
            continue;
        }
        const CityPoint& point = city->smokePoints[i];
        float position[3] = {point.x, point.y - SKY_SMOKE_DOWN, point.z};
        position[0] += float(CityRandom() % 100 - 50) * 0.08f;
        position[1] += float(CityRandom() % 100 - 50) * 0.08f;
        position[2] += float(CityRandom() % 100 - 50) * 0.12f;
        float size = 25.0f + float(CityRandom() % 5);
        if (CityServices.emitSmoke) {
            CityServices.emitSmoke(position, SMOKE_COLOUR, size);
        }
    }
}

// After a refill for a camera move with the view zoomed, every group's texture
// level reads as uncached; a group that was not already loses its state flags.
void MarkGroupsUncached() {
    if (!g_renderGroups.staticRefill || !(g_renderGroups.zoomValue > 0.0f)) return;
    int count = g_renderGroupCount;
    if (count > RENDER_GROUP_COUNT) count = RENDER_GROUP_COUNT;
    for (int i = 0; i < count; ++i) {
        RenderGroup& group = g_renderGroupTable[i];
        if (group.level != RENDER_GROUP_LEVEL_UNCACHED) {
            group.loaded = 0;
            group.secondState = 0;
        }
        group.level = RENDER_GROUP_LEVEL_UNCACHED;
    }
}

}  // namespace

void UpdateCityAtCamera(CCity* city) {
    const float camera[3] = {g_engineCore.m_camPos[0], g_engineCore.m_camPos[1], g_engineCore.m_camPos[2]};
    if (CityServices.addSkyToRenderGroups) {
        CityServices.addSkyToRenderGroups(camera, CITY_SKY_RADIUS);
    }
    SmokeStep(city);
    if (CityServices.renderTerrainChunks) {
        CityServices.renderTerrainChunks();
    }
    MarkGroupsUncached();
}
