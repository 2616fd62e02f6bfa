#include "engine/sky_colours.h"

#include <cstring>

#include "engine/game_engine.h"
#include "world/game_world.h"

namespace {

float (*TableRows(SkyColours* colours, SkyTexture texture, int* rows))[SKY_TABLE_COLUMNS][4] {
    *rows = SKY_COLOUR_TABLE_ROWS;
    switch (texture) {
        case SKY_TEXTURE_SKY: *rows = SKY_TABLE_ROWS; return colours->sky;
        case SKY_TEXTURE_CLOUD: return colours->cloud;
        case SKY_TEXTURE_AMBIENT: return colours->ambient;
        case SKY_TEXTURE_FOG: return colours->fog;
        case SKY_TEXTURE_SUN: return colours->sun;
        default: *rows = 0; return nullptr;
    }
}

}  // namespace

void FillSkyTable(SkyColours* colours, SkyTexture texture, const uint32_t* texels, int width, int height,
                  int pitch) {
    int tableRows = 0;
    float(*table)[SKY_TABLE_COLUMNS][4] = TableRows(colours, texture, &tableRows);
    if (!table || !texels || width <= 0 || height <= 0 || pitch < width) return;
    int rows = height < tableRows ? height : tableRows;
    int columns = width < SKY_TABLE_COLUMNS ? width : SKY_TABLE_COLUMNS;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            uint32_t texel = texels[static_cast<size_t>(r) * pitch + c];
            table[r][c][0] = static_cast<float>((texel >> 16) & 0xFF) / 255.0f;
            table[r][c][1] = static_cast<float>((texel >> 8) & 0xFF) / 255.0f;
            table[r][c][2] = static_cast<float>(texel & 0xFF) / 255.0f;
            table[r][c][3] = static_cast<float>((texel >> 24) & 0xFF) / 255.0f;
        }
    }
}

int SkyColumnForTime(int32_t hours, int32_t minutes) {
    float t = (static_cast<float>(minutes) / 60.0f + static_cast<float>(hours)) / 24.0f - 0.25f;
    if (t < 0.0f) t += 1.0f;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return static_cast<int>(t * 255.0f);
}

void PickDayNightColours(SkyColours* colours, int32_t hours, int32_t minutes, float weather) {
    int k = SkyColumnForTime(hours, minutes);
    std::memcpy(colours->currentCloud, colours->cloud[SKY_COLOUR_ROW][k], sizeof(colours->currentCloud));
    std::memcpy(colours->currentAmbient, colours->ambient[SKY_COLOUR_ROW][k], sizeof(colours->currentAmbient));
    std::memcpy(colours->currentFog, colours->fog[SKY_COLOUR_ROW][k], sizeof(colours->currentFog));
    std::memcpy(colours->currentSun, colours->sun[SKY_COLOUR_ROW][k], sizeof(colours->currentSun));
    const float* fog = colours->currentFog;
    for (int i = 0; i < 3; ++i) {
        colours->currentWeatherFog[i] = fog[i] + weather * SKY_WEATHER_SHARE * (SKY_WEATHER_GREY - fog[i]);
    }
    colours->currentWeatherFog[3] = fog[3] + weather * SKY_WEATHER_SHARE * (1.0f - fog[3]);
}

void UpdateDayNightColour(CGameEngine* engine) {
    PickDayNightColours(&engine->m_sky, g_world.m_clock.hour, g_world.m_clock.minute, g_world.m_stormIntensity);
}
