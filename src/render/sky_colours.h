// Sky colour tables: the colours of sky, clouds, ambient light, fog and sun by
// time of day, read once from five small textures whose horizontal axis is the
// time of day (column 0 = six in the morning), and this moment's colours.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "render/texture_slot.h"

constexpr int SKY_TABLE_COLUMNS = 256;
constexpr int SKY_TABLE_ROWS = 256;
constexpr int SKY_COLOUR_TABLE_ROWS = 16;
constexpr int SKY_COLOUR_ROW = 8;  // the row the current colours come from
constexpr float SKY_WEATHER_GREY = 0.470588f;
constexpr float SKY_WEATHER_SHARE = 0.6f;

enum SkyTexture {
    SKY_TEXTURE_SKY,
    SKY_TEXTURE_CLOUD,
    SKY_TEXTURE_AMBIENT,
    SKY_TEXTURE_FOG,
    SKY_TEXTURE_SUN,
    SKY_TEXTURE_COUNT
};

struct SkyColours {
    float sky[SKY_TABLE_ROWS][SKY_TABLE_COLUMNS][4];
    float cloud[SKY_COLOUR_TABLE_ROWS][SKY_TABLE_COLUMNS][4];
    float ambient[SKY_COLOUR_TABLE_ROWS][SKY_TABLE_COLUMNS][4];
    float fog[SKY_COLOUR_TABLE_ROWS][SKY_TABLE_COLUMNS][4];
    float sun[SKY_COLOUR_TABLE_ROWS][SKY_TABLE_COLUMNS][4];
    float currentCloud[4];
    float currentAmbient[4];
    float currentFog[4];
    float currentWeatherFog[4];
    float currentSun[4];
};

// Fills the table of one texture from its 32-bit ARGB texels (`pitch` texels per
// row); rows and columns beyond the table are left out.
void FillSkyTable(SkyColours* colours, SkyTexture texture, const uint32_t* texels, int width, int height, int pitch);
// The table column for a time of day.
int SkyColumnForTime(int32_t hours, int32_t minutes);
// Picks the current colours for the time of day and the weather amount (0 clear .. 1 storm).
void PickDayNightColours(SkyColours* colours, int32_t hours, int32_t minutes, float weather);

// This moment's sky colours and their tables; the engine object refers to them.
extern SkyColours g_skyColours;
// Sky, cloud, ambient, fog and sun colour by time of day (SkyTexture order).
extern CTextureSlot g_environmentTextures[SKY_TEXTURE_COUNT];
// The sky quad: four 52-byte vertices, and its size value.
extern gfx::VertexBuffer* g_skyQuad;
extern float g_skyQuadSize;

// Picks the engine's current sky colours from the world clock and weather.
void UpdateDayNightColour();
// Makes the sky quad's buffer and reads the five loaded colour textures into
// the tables (a texture that is missing leaves its table as it was).
void BuildSkyColourTables(float size);
// Releases the sky quad's buffer.
void ReleaseSkyResources();
