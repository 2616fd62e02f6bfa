#include "city/city_update.h"

#include <cstdlib>

#include "city/city.h"
#include "city/city_generator.h"
#include "city/city_links.h"

namespace {

constexpr float SMOKE_COLOUR[4] = {0.51f, 0.51f, 0.51f, 0.31f};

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
        float position[3] = {point.x, point.y - 5.0f, point.z};
        position[0] += float(CityRandom() % 100 - 50) * 0.08f;
        position[1] += float(CityRandom() % 100 - 50) * 0.08f;
        position[2] += float(CityRandom() % 100 - 50) * 0.12f;
        float size = 25.0f + float(CityRandom() % 5);
        if (CityServices.emitSmoke) {
            CityServices.emitSmoke(position, SMOKE_COLOUR, size);
        }
    }
}

}  // namespace

void UpdateCityAtCamera(CCity* city) {
    SmokeStep(city);
}
