/*
 * Picks the first available position of vehicle, gangster and negated camera, then forces it
 * finite and into the city.
 */
#include "world/point_of_view.h"

#include <cmath>
#include <initializer_list>

#include "city/city.h"

void ClampIntoCity(float* x, float* z) {
    const float half = float(CitySize / 2) * TILE_WORLD_SIZE;
    const float low = -half, high = float(CitySize - 1 - CitySize / 2) * TILE_WORLD_SIZE;
    for (float* v : {x, z}) {
        // Tested first, since NaN passes both comparisons below. With CitySize 512 the limits are
        // -256 and 255 tiles.
        if (!std::isfinite(*v)) *v = 0.0f;
        if (*v < low) *v = low;
        if (*v > high) *v = high;
    }
}

void PlayerPointOfView(const float* gangster, const float* vehicle, const float camera[3], float out[3]) {
    const float* from = vehicle ? vehicle : gangster;
    for (int k = 0; k < 3; ++k) out[k] = from ? from[k] : -camera[k];
    if (!std::isfinite(out[1])) out[1] = 0.0f;
    ClampIntoCity(&out[0], &out[2]);
}
