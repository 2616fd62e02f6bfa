// The two floating-point shadow maps drawn from the sun: the near map, 85 units
// square around a point ahead of the camera, and the far map, 500 units square
// around the camera. Cleared to white (nothing in shadow) and drawn with the
// scene effect's "GenerateStaticShadowMap" technique; the light's matrices are
// kept for the water and the scene shaders that sample the maps.
#pragma once

#include <cstdint>

#include "platform/gfx/math.h"
#include "platform/vectors.h"

class CEngineCore;

constexpr uint32_t STATIC_SHADOW_CLEAR = 0xFFFFFFFF;
constexpr float NEAR_SHADOW_SPAN = 85.0f, NEAR_SHADOW_DISTANCE = 450.0f, NEAR_SHADOW_FAR = 1500.0f;
constexpr float FAR_SHADOW_SPAN = 500.0f, FAR_SHADOW_DISTANCE = 500.0f, FAR_SHADOW_FAR = 500.0f;
constexpr float SHADOW_NEAR_PLANE = 0.0001f;

// The near map's focus on the ground (x, z): ahead of the camera along its
// horizontal view, farther the higher the camera stands (zoomed out).
Vec2 NearShadowFocus(const float cameraValue[3], float zoomOffset, const gfx::Matrix& view);
// The light's view x projection for a map centred on `focus` (x, z): the eye
// `distance` along the unit light direction, orthographic `span` square.
gfx::Matrix ShadowLightViewProjection(Vec2 focus, const Vec3& towardsLight, float distance, float span, float farPlane);
// The shadow-map bias: texture space with y down, offset by half a texel.
gfx::Matrix ShadowTextureBias(int size);

// Draws both maps (the near one only when gv_shadow_quality is above 0) and puts
// back the target, depth surface, viewport and vertex format.
void GenerateStaticShadowMap(CEngineCore* engine);
