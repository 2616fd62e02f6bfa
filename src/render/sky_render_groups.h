// The sky and weather groups refilled around the camera every frame from the
// sky-dome model: the sky gradient by time of day, the night sky, the horizon
// backdrop, two cloud layers, and in a storm the storm clouds, lightning, the
// rain sheet and the rain drops. The same step places the sun and sets the
// light direction.
#pragma once

#include <cstdint>

class CModel;

constexpr int SKY_STORM_LAYERS = 4;
constexpr int SKY_LIGHTNING_LAYERS = 8;
constexpr int RAIN_DROP_COUNT = 2500;
constexpr float SKY_SCALE = 150.0f;
constexpr float STORM_THRESHOLD = 0.02f;
constexpr double LIGHTNING_GAP_MS = 4000.0;

// Model groups of the sky dome.
enum SkyDomeGroup {
    SKY_GROUP_GRADIENT = 0,
    SKY_GROUP_STORM_CLOUDS = 2,
    SKY_GROUP_LIT_CLOUDS = 3,
    SKY_GROUP_LIGHTNING = 4,
    SKY_GROUP_RAIN_SHEET = 5,
    SKY_GROUP_NIGHT = 6,
    SKY_GROUP_BACKDROP = 7,
    SKY_GROUP_ROTATING_CLOUDS = 8,
    SKY_GROUP_SCROLLING_SKY = 9
};

struct RainDrop {
    uint8_t active;
    float position[3];
    uint8_t kind;  // 0 .. 14
    float stopHeight;
};

// What one fill needs of the world and the engine.
struct SkyFillInputs {
    int32_t hour;
    int32_t minute;
    double fractionalMinute;
    double frameFactor;
    float cloudColour[4];
    float ambientColour[3];
    float stormIntensity;
    uint8_t paused;
    double now;  // engine milliseconds
};

struct SkyState {
    const CModel* skyDome;  // the engine's sky-dome model; nothing is filled without it
    float cloudLayerAngle;  // degrees, grows for ever
    float stormAngles[SKY_STORM_LAYERS];
    float lightningAngles[SKY_LIGHTNING_LAYERS];
    double lastFlash;  // engine ms; a flash needs LIGHTNING_GAP_MS since the last
    float sunAngle;    // radians
    float sunPosition[3];
    float lightDirection[3];
    RainDrop rain[RAIN_DROP_COUNT];
    int32_t flashes;  // lightning flashes added since start, for the record
};
extern SkyState g_sky;

// The day fraction of a clock time: (hour * 60 + minute) / 1440 - 0.25, wrapped into 0 .. 1.
float SkyDayFraction(int32_t hour, int32_t minute);
// Refills the sky groups around the camera value (the camera position negated)
// at the given scale; drawing-only randomness comes from the cosmetic generator.
void AddSkyToRenderGroups(const float cameraValue[3], float scale, const SkyFillInputs& inputs);
// The fill with the world's clock and weather and the engine's colours.
void AddSkyToRenderGroupsNow(const float cameraValue[3], float scale);
