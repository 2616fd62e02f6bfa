/*
 * Turns the sky textures into colour tables and picks the current colours from them by time of
 * day. BuildSkyColourTables has to run first: it makes the sky quad's buffer and copies five
 * textures into engine->m_sky. UpdateDayNightColour then maps the game clock to a table column,
 * copies that column's colours and blends the fog with the storm. A texture that can't be read
 * leaves its table as it was.
 */
#include "engine/sky_colours.h"

#include <cstring>

#include "engine/direct3d.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "world/game_world.h"

namespace {

// Gives the table's first row and, through rows, its row count. An unknown texture gives null and
// 0, which FillSkyTable refuses.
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

// The pitch is counted in texels, not bytes. A texture smaller than the table leaves the remaining
// entries untouched.
void FillSkyTable(SkyColours* colours, SkyTexture texture, const uint32_t* texels, int width, int height,
                  int pitch) {
    int tableRows = 0;
    float(*table)[SKY_TABLE_COLUMNS][4] = TableRows(colours, texture, &tableRows);
    if (!table || !texels || width <= 0 || height <= 0 || pitch < width) return;
    int rows = height < tableRows ? height : tableRows;
    int columns = width < SKY_TABLE_COLUMNS ? width : SKY_TABLE_COLUMNS;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Steps by pitch because rows may be padded. Alpha is in the top byte: 0xFF804000 is
            // stored as red 0.502, green 0.251, blue 0 and alpha 1.
            uint32_t texel = texels[static_cast<size_t>(r) * pitch + c];
            table[r][c][0] = static_cast<float>((texel >> 16) & 0xFF) / 255.0f;
            table[r][c][1] = static_cast<float>((texel >> 8) & 0xFF) / 255.0f;
            table[r][c][2] = static_cast<float>(texel & 0xFF) / 255.0f;
            table[r][c][3] = static_cast<float>((texel >> 24) & 0xFF) / 255.0f;
        }
    }
}

// The columns start at 6:00, a quarter of a day in. 18:00 gives 0.5 and column 127; 3:00 gives
// -0.125, wraps to 0.875 and gives column 223.
int SkyColumnForTime(int32_t hours, int32_t minutes) {
    float t = (static_cast<float>(minutes) / 60.0f + static_cast<float>(hours)) / 24.0f - 0.25f;
    if (t < 0.0f) t += 1.0f;
    // Clamping keeps the column within 0 to 255 for odd times too: hour 31 gives about 1.04 and so
    // column 255.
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
        // Weather 0 keeps the plain fog, and weather 1 moves it by SKY_WEATHER_SHARE of the way to
        // grey. Alpha, below, moves towards 1 instead.
        colours->currentWeatherFog[i] = fog[i] + weather * SKY_WEATHER_SHARE * (SKY_WEATHER_GREY - fog[i]);
    }
    colours->currentWeatherFog[3] = fog[3] + weather * SKY_WEATHER_SHARE * (1.0f - fog[3]);
}

void UpdateDayNightColour(CGameEngine* engine) {
    PickDayNightColours(&engine->m_sky, g_world.m_clock.gameHour, g_world.m_clock.gameMinute, g_world.m_stormIntensity);
}

namespace {

// Four vertices of 52 bytes: position 12, normal 12, colour 4 and three coordinate pairs 24.
constexpr uint32_t kSkyQuadBytes = 4 * 52;
constexpr uint32_t kSkyQuadFvf = gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfDiffuse | gfx::kFvfTex3;

void ReadSkyTexture(CGameEngine* engine, SkyTexture which) {
    gfx::Texture* texture = engine->m_environmentTextures[which].GetFlat();
    gfx::SurfaceDesc desc{};
    if (!texture || gfx::Failed(texture->GetLevelDesc(0, &desc))) return;
    // Both formats keep red, green and blue in the same bits, so FillSkyTable can decode either.
    if (desc.format != gfx::Format::A8R8G8B8 && desc.format != gfx::Format::X8R8G8B8) {
        WriteLog("CGameEngine::[Sky colour texture %d is not 32-bit; its table stays empty]", which);
        return;
    }
    gfx::LockedRect locked{};
    if (gfx::Failed(texture->LockRect(0, &locked, nullptr, 0)) || !locked.bits) return;
    // The lock reports its pitch in bytes; dividing by 4 gives 32-bit texels.
    FillSkyTable(&engine->m_sky, which, static_cast<const uint32_t*>(locked.bits), desc.width, desc.height,
                 locked.pitch / 4);
    texture->UnlockRect(0);
}

}  // namespace

void BuildSkyColourTables(CGameEngine* engine, float size) {
    // Frees the previous buffer, so the tables can be built again without leaking it.
    ReleaseSkyResources(engine);
    if (gfx::Device* device = g_direct3d.m_device) {
        if (gfx::Failed(device->CreateVertexBuffer(kSkyQuadBytes, gfx::kUsageWriteOnly, kSkyQuadFvf, gfx::Pool::Managed,
                                                   &engine->m_skyQuad)))
            engine->m_skyQuad = nullptr;
    }
    engine->m_skyQuadSize = size;
    for (SkyTexture which : {SKY_TEXTURE_SKY, SKY_TEXTURE_CLOUD, SKY_TEXTURE_SUN, SKY_TEXTURE_AMBIENT, SKY_TEXTURE_FOG})
        ReadSkyTexture(engine, which);
}

void ReleaseSkyResources(CGameEngine* engine) {
    if (engine->m_skyQuad) engine->m_skyQuad->Release();
    engine->m_skyQuad = nullptr;
}
