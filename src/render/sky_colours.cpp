/*
 * Turns small sky textures into float colour tables and picks the current colours from them by the
 * game clock. BuildSkyColourTables reads the textures in g_environmentTextures, so these have to
 * be loaded before it runs; UpdateDayNightColour then copies one column per table into the current
 * colours and mixes the storm into the fog. The sky table is filled here too but takes no part in
 * that pick.
 */
#include "render/sky_colours.h"

#include <cstring>

#include "base/log.h"
#include "devices/graphics_device.h"
#include "world/game_world.h"

SkyColours g_skyColours{};
CTextureSlot g_environmentTextures[SKY_TEXTURE_COUNT];
gfx::VertexBuffer* g_skyQuad = nullptr;
float g_skyQuadSize = 0;

namespace {

// Returns the table a texture fills and its row count; a texture without a table gives null and 0
// rows, which makes FillSkyTable do nothing.
float (*TableRows(SkyColours* colours, SkyTexture texture, int* rows))[SKY_TABLE_COLUMNS][4] {
    *rows = SKY_COLOUR_TABLE_ROWS;
    switch (texture) {
        case SKY_TEXTURE_SKY:
            *rows = SKY_TABLE_ROWS;
            return colours->sky;
        case SKY_TEXTURE_CLOUD:
            return colours->cloud;
        case SKY_TEXTURE_AMBIENT:
            return colours->ambient;
        case SKY_TEXTURE_FOG:
            return colours->fog;
        case SKY_TEXTURE_SUN:
            return colours->sun;
        default:
            *rows = 0;
            return nullptr;
    }
}

}  // namespace

// The pitch counts texels, not bytes. Only the part shared by texture and table is written: a
// larger texture is cropped, and a smaller one leaves the remaining entries as they were.
void FillSkyTable(SkyColours* colours, SkyTexture texture, const uint32_t* texels, int width, int height, int pitch) {
    int tableRows = 0;
    float(*table)[SKY_TABLE_COLUMNS][4] = TableRows(colours, texture, &tableRows);
    if (!table || !texels || width <= 0 || height <= 0 || pitch < width) return;
    int rows = height < tableRows ? height : tableRows;
    int columns = width < SKY_TABLE_COLUMNS ? width : SKY_TABLE_COLUMNS;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            uint32_t texel = texels[static_cast<size_t>(r) * pitch + c];
            // Texels are packed ARGB and stored as R, G, B, A: 0x80FF4000 becomes 1.0, 0.251, 0.0,
            // 0.502.
            table[r][c][0] = static_cast<float>((texel >> 16) & 0xFF) / 255.0f;
            table[r][c][1] = static_cast<float>((texel >> 8) & 0xFF) / 255.0f;
            table[r][c][2] = static_cast<float>(texel & 0xFF) / 255.0f;
            table[r][c][3] = static_cast<float>((texel >> 24) & 0xFF) / 255.0f;
        }
    }
}

// The day starts at column 0 at 06:00, and earlier hours wrap to the end. 12:00 gives 0.25 * 255 =
// 63, 18:00 gives 127, and 00:00 gives -0.25 + 1 = 0.75, so 191. The clamps keep the result within
// 0..255 even for an odd clock value.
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
        // Moves each channel from the fog colour towards the grey by weather * SKY_WEATHER_SHARE;
        // weather 0 leaves the fog unchanged. Alpha below moves towards 1 instead, so a storm also
        // raises it.
        colours->currentWeatherFog[i] = fog[i] + weather * SKY_WEATHER_SHARE * (SKY_WEATHER_GREY - fog[i]);
    }
    colours->currentWeatherFog[3] = fog[3] + weather * SKY_WEATHER_SHARE * (1.0f - fog[3]);
}

void UpdateDayNightColour() {
    PickDayNightColours(&g_skyColours, g_world.m_clock.gameHour, g_world.m_clock.gameMinute, g_world.m_stormIntensity);
}

namespace {

// Four vertices of 52 bytes, matching the format below: position 12, normal 12, diffuse 4 and
// three texture coordinate pairs 24. The two constants must change together.
constexpr uint32_t kSkyQuadBytes = 4 * 52;
constexpr uint32_t kSkyQuadFvf = gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfDiffuse | gfx::kFvfTex3;

void ReadSkyTexture(SkyTexture which) {
    gfx::Texture* texture = g_environmentTextures[which].GetFlat();
    gfx::SurfaceDesc desc{};
    if (!texture || gfx::Failed(texture->GetLevelDesc(0, &desc))) return;
    // FillSkyTable reads four bytes per texel, so other formats are turned away and their table
    // keeps what it held.
    if (desc.format != gfx::Format::A8R8G8B8 && desc.format != gfx::Format::X8R8G8B8) {
        WriteLog("CGameEngine::[Sky colour texture %d is not 32-bit; its table stays empty]", which);
        return;
    }
    gfx::LockedRect locked{};
    if (gfx::Failed(texture->LockRect(0, &locked, nullptr, 0)) || !locked.bits) return;
    // The lock reports its pitch in bytes, and dividing by 4 gives the texels FillSkyTable
    // expects. Rows may be padded, so the width can't stand in for it.
    FillSkyTable(&g_skyColours, which, static_cast<const uint32_t*>(locked.bits), desc.width, desc.height,
                 locked.pitch / 4);
    texture->UnlockRect(0);
}

}  // namespace

void BuildSkyColourTables(float size) {
    // Lets go of an earlier quad before its pointer is overwritten, so the tables can be built
    // again. Without a device the quad stays null, but the textures are still read.
    ReleaseSkyResources();
    if (gfx::Device* device = g_direct3d.m_device) {
        if (gfx::Failed(device->CreateVertexBuffer(kSkyQuadBytes, gfx::kUsageWriteOnly, kSkyQuadFvf, gfx::Pool::Managed,
                                                   &g_skyQuad)))
            g_skyQuad = nullptr;
    }
    g_skyQuadSize = size;
    for (SkyTexture which : {SKY_TEXTURE_SKY, SKY_TEXTURE_CLOUD, SKY_TEXTURE_SUN, SKY_TEXTURE_AMBIENT, SKY_TEXTURE_FOG})
        ReadSkyTexture(which);
}

void ReleaseSkyResources() {
    if (g_skyQuad) g_skyQuad->Release();
    // Cleared so that a second release does nothing.
    g_skyQuad = nullptr;
}
