// The sky dome's drawing inside a pass of the scene effect (straight, and
// mirrored for the water's reflection), the fog vector by weather, and the
// engine's fixed-function dynamic lights.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"

constexpr int DYNAMIC_LIGHT_LIMIT = 7;
constexpr float SKY_REFLECTION_PLANE = -2.4f;

// Fog start, fog end, 1 / (end - start), 1: clear weather blended towards thick
// fog by the weather amount (0 clear .. 1 storm).
Vec4 SceneFogVector(float weather);

// The sky and cloud groups, then the lightning group. `reflected` mirrors them
// for the water's reflection. The caller has begun a pass of `effect`.
void RenderSkydome(gfx::Device* device, gfx::Effect* effect, bool reflected);
// The world matrix of the mirrored sky for a camera value (the camera position negated).
gfx::Matrix SkyReflectionMatrix(const float cameraValue[3]);

struct DynamicLights {
    gfx::Light lights[DYNAMIC_LIGHT_LIMIT + 1];  // record 0 is the engine's base light
    int32_t count;
};
extern DynamicLights g_dynamicLights;

// Adds one light as device light count + 1; the eighth is refused with a log line.
void AddDynamicLight(float x, float y, float z, float dx, float dy, float dz, float range, gfx::LightType type, float r,
                     float g, float b);
// Disables device lights 1..7 and empties the list.
void ClearDynamicLights();
