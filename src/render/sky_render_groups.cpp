/*
 * Rebuilds the sky around the camera on each call: it places the sun and the light, then appends
 * layers of the dome model to their render groups, and in a storm adds clouds, lightning, a rain
 * sheet and moving drops. Angles, the last flash and the drops persist in g_sky, while scrolled
 * texture coordinates persist in the model itself. A layer's coordinates must be changed before
 * that layer is appended. Storm clouds go into the row after the sky group, which RenderSkydome
 * draws second.
 */
#include "render/sky_render_groups.h"

#include <cmath>

#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/random_seed.h"
#include "city/terrain_build.h"
#include "models/model.h"
#include "models/model_render_group.h"
#include "render/render_groups.h"
#include "render/scene_state.h"
#include "render/sky_colours.h"
#include "world/game_world.h"

SkyState g_sky{};

namespace {

constexpr float kPiF = 3.14159265f;

// Sets u (or v) of every corner of one model group, or moves it by `delta`.
void SetGroupCoordinate(const CModel* model, int groupIndex, bool u, float value, bool add) {
    // Though the model is const, its triangles are changed in place, so added steps build up from
    // call to call.
    const ModelGroup& group = model->GetGroup(groupIndex);
    for (int i = 0; i < group.m_NumTriangles; ++i) {
        int t = group.m_pTriangleIndices[i];
        if (t < 0 || t >= model->m_NumTriangles) continue;
        float* coords = u ? model->m_pTriangles[t].m_S : model->m_pTriangles[t].m_T;
        for (int c = 0; c < 3; ++c) coords[c] = add ? coords[c] + value : value;
    }
}

void AddGroup(int renderGroup, const CModel* model, const float camera[3], float scale, int modelGroup,
              const Matrix4x4* rotation, float r, float g, float b, float a) {
    // A negative group number means the layer has no group and is left out.
    if (renderGroup < 0) return;
    Matrix4x4 identity{};
    if (!rotation) MatrixIdentity(&identity);
    AddToRenderGroup(renderGroup, model, camera[0], camera[1], camera[2], scale, scale, scale, modelGroup,
                     rotation ? rotation : &identity, r, g, b, a);
}

Matrix4x4 RotationY(float degrees) {
    Matrix4x4 m{};
    Vec3 angles{0.0f, degrees * kPiF / 180.0f, 0.0f};
    MatrixRotationEuler(&m, &angles);
    return m;
}

// Colours are made as 8-bit ARGB and split back into floats.
void ArgbFloats(int r, int g, int b, int a, float out[4]) {
    // Only the low eight bits count, so inputs should stay within 0 to 255; 256 would turn into 0.
    out[0] = float(r & 0xFF) / 255.0f;
    out[1] = float(g & 0xFF) / 255.0f;
    out[2] = float(b & 0xFF) / 255.0f;
    out[3] = float(a & 0xFF) / 255.0f;
}

// The unsigned cast keeps the result in 0 .. n - 1 even for a negative random number; n must not
// be 0.
int CosmeticMod(int n) { return static_cast<int>(static_cast<uint32_t>(CosmeticRandom()) % uint32_t(n)); }

}  // namespace

float SkyDayFraction(int32_t hour, int32_t minute) {
    // 06:00 gives 0 and 18:00 gives 0.5; 03:00 gives -0.125, which wraps to 0.875.
    float t = float(hour * 60 + minute) / 1440.0f - 0.25f;
    return t < 0.0f ? t + 1.0f : t;
}

void AddSkyToRenderGroups(const float cameraValue[3], float scale, const SkyFillInputs& in) {
    const CModel* model = g_sky.skyDome;
    const RenderGroupState& rows = g_renderGroups;
    const float camera[3] = {-cameraValue[0], -cameraValue[1], -cameraValue[2]};
    const float frame = static_cast<float>(in.frameFactor);

    // The sun and the light follow the smooth minute.
    double minute = in.fractionalMinute;
    // Holds the smooth minute between the whole minute and one below it. If the hour has just
    // turned to minute 0 while the smooth value is still 59.8, 0 is used and the sun does not jump
    // ahead.
    if (minute >= double(in.minute)) minute = in.minute;
    if (minute <= double(in.minute) - 1.0) minute = double(in.minute) - 1.0;
    // Noon gives 360 degrees, so the cosine is 1 and the sun stands overhead; midnight gives 180
    // and puts it below.
    const double degrees = (double(in.hour) * 60.0 + minute) / 1440.0 * 360.0 + 180.0;
    g_sky.sunAngle = static_cast<float>(degrees * 3.14159265358979 / 180.0);
    const float s = std::sin(g_sky.sunAngle), c = std::cos(g_sky.sunAngle);
    // x and z share the sine, so the sun crosses the ground plan diagonally.
    const float direction[3] = {s, c, s};
    for (int i = 0; i < 3; ++i) {
        g_sky.sunPosition[i] = camera[i] + 125.0f * direction[i];
        g_sky.lightDirection[i] = 20025.0f * direction[i];
    }
    // lightDirection points towards the sun; the terrain takes the opposite, the way the light
    // travels.
    g_terrain.lighting.direction = {-g_sky.lightDirection[0], -g_sky.lightDirection[1], -g_sky.lightDirection[2]};
    // The sun and light are already set here, so they work without a dome model.
    if (!model) return;

    // All corners get the same u, so the whole gradient is read from one column of the texture,
    // the one for this time of day.
    SetGroupCoordinate(model, SKY_GROUP_GRADIENT, true, SkyDayFraction(in.hour, in.minute), false);
    AddGroup(rows.skyGroup, model, camera, scale, SKY_GROUP_GRADIENT, nullptr, 1, 1, 1, 1);
    AddGroup(rows.nightSkyGroup, model, camera, scale, SKY_GROUP_NIGHT, nullptr, 1, 1, 1, 1);
    AddGroup(rows.backgroundGroup, model, camera, scale, SKY_GROUP_BACKDROP, nullptr, 1, 1, 1, 1);
    const float* cloud = in.cloudColour;
    SetGroupCoordinate(model, SKY_GROUP_SCROLLING_SKY, true, -frame * 0.000035f, true);
    AddGroup(rows.scrollingSkyGroup, model, camera, scale, SKY_GROUP_SCROLLING_SKY, nullptr, cloud[0], cloud[1],
             cloud[2], cloud[3]);

    g_sky.cloudLayerAngle += frame * 0.015f;
    Matrix4x4 rotation = RotationY(g_sky.cloudLayerAngle);
    AddGroup(rows.scrollingCloudsGroup, model, camera, scale, SKY_GROUP_ROTATING_CLOUDS, &rotation, cloud[0], cloud[1],
             cloud[2], cloud[3]);

    const float w = in.stormIntensity;
    if (w < STORM_THRESHOLD) return;
    // Keeps -1 from becoming row 0, which belongs to another group.
    const int clouds = rows.skyGroup >= 0 ? rows.skyGroup + 1 : -1;
    // Storm clouds follow the ambient light: an average of 0.8 gives 176, and averages below about
    // 0.45 stay at the floor of 100.
    int grey = static_cast<int>((in.ambientColour[1] + in.ambientColour[0] + in.ambientColour[2]) / 3.0f * 220.0f);
    if (grey < 100) grey = 100;
    float colour[4];
    for (float& angle : g_sky.stormAngles) {
        // Each layer turns by a random 0.02 to 0.065 degrees per call, so the layers drift apart.
        angle += float(CosmeticMod(10)) * 0.005f + 0.02f;
        rotation = RotationY(angle);
        ArgbFloats(grey, grey, grey, static_cast<int>(w * 210.0f), colour);
        AddGroup(clouds, model, camera, scale, SKY_GROUP_STORM_CLOUDS, &rotation, colour[0], colour[1], colour[2],
                 colour[3]);
    }
    for (float& angle : g_sky.lightningAngles) {
        angle += float(CosmeticMod(10)) * 0.005f + 0.004f;
        rotation = RotationY(angle);
        // Each layer has a 1 in 330 chance per call, but all eight share lastFlash, so one flash
        // blocks the others for the whole gap. A hit inside the gap falls through to the cases
        // below.
        if (CosmeticMod(330) == 0 && in.now - g_sky.lastFlash >= LIGHTNING_GAP_MS) {
            g_sky.lastFlash = in.now;
            ++g_sky.flashes;
            ArgbFloats(190, 170, 255, static_cast<int>(w * 190.0f), colour);
            float bolt[4];
            ArgbFloats(180, 180, 180, static_cast<int>(w * 180.0f), bolt);
            // The bolt is appended twice; as lightning is blended additively, this doubles the
            // light it adds.
            for (int twice = 0; twice < 2; ++twice)
                AddGroup(rows.lightningGroup, model, camera, scale, SKY_GROUP_LIGHTNING, &rotation, bolt[0], bolt[1],
                         bolt[2], bolt[3]);
        } else if (CosmeticMod(65) == 0) {
            ArgbFloats(255, 255, 255, static_cast<int>(w * 150.0f), colour);
        } else {
            ArgbFloats(grey, grey, grey, static_cast<int>(w * 100.0f), colour);
        }
        AddGroup(clouds, model, camera, scale, SKY_GROUP_LIT_CLOUDS, &rotation, colour[0], colour[1], colour[2],
                 colour[3]);
    }

    // A pause stops the sheet's movement, but the sheet is still appended.
    if (!in.paused) SetGroupCoordinate(model, SKY_GROUP_RAIN_SHEET, false, -0.075f, true);
    ArgbFloats(255, 255, 255, static_cast<int>(w * 110.0f), colour);
    AddGroup(rows.rainSheetGroup, model, camera, scale, SKY_GROUP_RAIN_SHEET, nullptr, colour[0], colour[1], colour[2],
             colour[3]);

    if (in.paused) return;
    int spawned = 0;
    for (RainDrop& drop : g_sky.rain) {
        if (!drop.active) {
            // Limits the new drops per call by storm strength: at 0.5 the limit is redrawn for
            // each free record between 190 and 194.5.
            if (float(spawned) < float(CosmeticMod(10) + 380) * w) {
                drop.position[0] = camera[0] + float(CosmeticMod(600)) / 10.0f - 30.0f;
                drop.position[1] = camera[1] + 25.0f;
                drop.position[2] = camera[2] + float(CosmeticMod(600)) / 10.0f - 30.0f;
                drop.stopHeight = 0.0f;
                drop.kind = static_cast<uint8_t>(CosmeticMod(15));
                drop.active = 1;
                ++spawned;
            }
            continue;
        }
        // A drop starts falling on the call after its spawn. From a camera at height 0 it starts
        // at 25 and, with a frame factor of 1, reaches the ground in 14 steps.
        drop.position[1] -= frame * 1.8f;
        if (drop.stopHeight >= drop.position[1]) drop.active = 0;
    }
}

// The colours are copied as last picked, so UpdateDayNightColour should run before this for them
// to match the clock.
void AddSkyToRenderGroupsNow(const float cameraValue[3], float scale) {
    SkyFillInputs in{};
    const WorldClock& clock = g_world.m_clock;
    in.hour = clock.gameHour;
    in.minute = clock.gameMinute;
    in.fractionalMinute = clock.clockValue;
    in.frameFactor = g_sceneInputs.frameFactor;
    for (int i = 0; i < 4; ++i) in.cloudColour[i] = g_skyColours.currentCloud[i];
    for (int i = 0; i < 3; ++i) in.ambientColour[i] = g_skyColours.currentAmbient[i];
    in.stormIntensity = g_world.m_stormIntensity;
    in.paused = g_engineCore.m_paused;
    in.now = SceneNow();
    AddSkyToRenderGroups(cameraValue, scale, in);
}
