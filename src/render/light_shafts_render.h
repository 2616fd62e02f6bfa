// The additive light drawn before the particles in the same batch: light shafts
// hanging from the command points, robot headlight beams, and the projectiles in
// flight as tracers and flares.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

class CModel;
struct Projectile;
class CTextureSlot;

constexpr int LIGHT_SHAFT_MODEL_ROW = 8;  // the command-point building, whose joints carry the shafts
constexpr int LIGHT_SHAFT_POINTS = 2;     // shafts hang over the first two command points
constexpr int LIGHT_SHAFT_FIRST_JOINT = 1;
constexpr int LIGHT_SHAFT_LAST_JOINT = 10;
constexpr float LIGHT_SHAFT_LENGTH = 35.0f;
constexpr float LIGHT_SHAFT_HALF_WIDTH = 3.25f;
constexpr float HEADLIGHT_LENGTH = 20.0f;
constexpr float HEADLIGHT_DROP = 0.15f;  // downward tilt per unit of length
constexpr float HEADLIGHT_HALF_WIDTH = 1.15f;
constexpr int TRACER_KIND_COUNT = 7;
constexpr uint8_t PROJECTILE_KIND_BULLET = 0;
constexpr uint8_t PROJECTILE_KIND_FLARE = 4;
constexpr uint8_t PROJECTILE_KIND_LASER_BLUE = 5;
constexpr uint8_t PROJECTILE_KIND_LASER_RED = 6;

// The textures the light, tracer and particle passes draw with, owned by whoever
// loads them; a missing one skips what it textures.
struct EffectDrawTextures {
    const CTextureSlot* dustCloud;
    const CTextureSlot* tracer;
    const CTextureSlot* laserBlue;
    const CTextureSlot* laserRed;
    const CTextureSlot* flareStage1;
    const CTextureSlot* flareStage2;
    const CTextureSlot* bulletHole;
    const CTextureSlot* blood;
    const CTextureSlot* scorch;
};
extern EffectDrawTextures g_effectDrawTextures;

// One shaft per joint 1 .. 10 of `model` (those it has) hanging 35 units below
// `point` plus the joint. Returns the quads added.
int32_t AddLightShafts(const float point[3], const CModel* model, const float eye[3]);
// The beams of the "headlight1" and "headlight2" joints of `model` (joint 0 for a
// missing name), placed by the robot's orientation and position and pointing 20
// units along its forward vector, tilted down. Returns the quads added.
int32_t AddHeadlightBeams(const float position[3], const Matrix4x4& orientation, const float forward[3],
                          const CModel* model, const float eye[3]);
// The size and multiplier of a flare `ageMs` old: growing from 1.2 to 13.2 over
// three seconds while it rises, 150 once it sinks.
float FlareSize(bool sinking, double ageMs);
// Draws the projectiles of kinds 0, 4, 5 and 6 kind by kind, each with its own
// texture and "gAdditiveMultValue". Returns the quads added.
int32_t DrawTracers(gfx::Effect* effect, gfx::Device* device, const Projectile* projectiles, int count, double now,
                    const float eye[3]);
// Shafts over the first two command points, then the beams of every robot in
// the world with its lights on, drawn with the light-shaft texture. Returns the
// quads added.
int32_t DrawLightShaftsAndBeams(gfx::Effect* effect, gfx::Device* device, const float eye[3]);
