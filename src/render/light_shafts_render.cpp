/*
 * Builds light as camera-facing quads in the shared BillboardVertexArray and draws it in batches.
 * AddLightShafts and AddHeadlightBeams only queue quads; DrawLightShaftsAndBeams selects the
 * texture, empties the batch, calls both and draws. DrawTracers does the same for projectiles, one
 * kind per pass, because a batch is drawn with a single texture and multiplier. The order that
 * must hold throughout is: draw what is queued, then change the texture, then queue more. Both
 * draw functions use the effect without a null check, so the caller must supply a valid one.
 */
#include "render/light_shafts_render.h"

#include <cmath>

#include "models/model.h"
#include "render/particle_quads.h"
#include "render/projective_textures.h"
#include "render/texture_slot.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/world_objects.h"

// Starts with null slots, which TextureOf passes on as a null texture.
EffectDrawTextures g_effectDrawTextures{};

namespace {

constexpr int LIGHT_SHAFT_TEXTURE = 2;  // of the projective set
constexpr float LIGHT_MULTIPLIER = 2.5f;
constexpr float BULLET_MULTIPLIER = 15.5f;
constexpr float LASER_MULTIPLIER = 35.5f;
constexpr float FLARE_SINKING_MULTIPLIER = 1.0f;
constexpr float BULLET_LENGTH = 30.0f;
constexpr float LASER_LENGTH = 20.0f;
constexpr float BULLET_HALF_WIDTH = 0.55f;
constexpr float LASER_HALF_WIDTH = 0.85f;
constexpr double FLARE_GROW_MS = 3000.0;
constexpr float FLARE_GROWN_SIZE = 12.0f;
// Added to the grown fraction before scaling by FLARE_GROWN_SIZE, so a new flare has size 0.1 * 12
// = 1.2 and a full-grown one 1.1 * 12 = 13.2, not 12.
constexpr float FLARE_START = 0.1f;
constexpr float FLARE_SINKING_SIZE = 150.0f;
constexpr int TRACER_FLUSH = 1000;

const uint32_t SHAFT_COLOUR = 0xFFD2D2FFu;      // alpha 255, red 210, green 210, blue 255
const uint32_t HEADLIGHT_COLOUR = 0xFFD2D2B4u;  // blue 180

gfx::BaseTexture* TextureOf(const CTextureSlot* slot) { return slot ? slot->Get() : nullptr; }

// A missing model or an index outside the joint array yields the zero vector, so callers then
// place their quad at the model's origin.
Vec3 JointPosition(const CModel* model, int joint) {
    if (!model || joint < 0 || joint >= model->m_NumJoints || !model->m_pJoints) return Vec3{0.0f, 0.0f, 0.0f};
    return model->m_pJoints[joint].m_LocalPosition;
}

// The brightness's whole part; its low byte goes into all four channels.
uint32_t TracerColour(float brightness) {
    // The first test also turns NaN into 0. The upper bound keeps the value within uint32_t, since
    // converting a float beyond that range is undefined.
    const float clamped = brightness > 0.0f ? (brightness < 1.0e9f ? brightness : 1.0e9f) : 0.0f;
    // A brightness of 200.7 becomes 200, or 0xC8, and the result is 0xC8C8C8C8.
    const uint32_t b = static_cast<uint32_t>(clamped) & 0xFFu;
    return (b << 24) | (b << 16) | (b << 8) | b;
}

// Changes made inside an open effect pass reach the device only at CommitChanges. Quads already
// queued for the previous texture must be drawn before this call.
void SetTextureAndMultiplier(gfx::Effect* effect, gfx::BaseTexture* texture, float multiplier) {
    effect->SetTexture("diffuseTexture", texture);
    effect->SetFloat("gAdditiveMultValue", multiplier);
    effect->CommitChanges();
}

}  // namespace

int32_t AddLightShafts(const float point[3], const CModel* model, const float eye[3]) {
    if (!model) return 0;
    int32_t added = 0;
    // The joint count also bounds the loop: a model with 5 joints gets shafts at joints 1 to 4.
    for (int joint = LIGHT_SHAFT_FIRST_JOINT; joint <= LIGHT_SHAFT_LAST_JOINT && joint < model->m_NumJoints; ++joint) {
        const Vec3 j = JointPosition(model, joint);
        // The joint offset is added without rotation. With point y 50 and joint y 10 the shaft
        // runs from 60 down to 25.
        const float top[3] = {point[0] + j.x, point[1] + j.y, point[2] + j.z};
        const float bottom[3] = {top[0], top[1] - LIGHT_SHAFT_LENGTH, top[2]};
        added += AddBillboardQuad(bottom, top, LIGHT_SHAFT_HALF_WIDTH, SHAFT_COLOUR, FULL_QUAD_RECT, eye) ? 1 : 0;
    }
    return added;
}

int32_t AddHeadlightBeams(const float position[3], const Matrix4x4& orientation, const float forward[3],
                          const CModel* model, const float eye[3]) {
    if (!model) return 0;
    static const char* const kJoints[2] = {"headlight1", "headlight2"};
    int32_t added = 0;
    for (const char* name : kJoints) {
        const Vec3 j = JointPosition(model, model->FindJoint(name));
        const float* m[4] = {orientation.m[0], orientation.m[1], orientation.m[2], orientation.m[3]};
        float h[4];
        // Multiplies the joint as a row vector, so the matrix's fourth row is the translation. The
        // robot's position is added afterwards, on top of that translation.
        for (int c = 0; c < 4; ++c) h[c] = j.x * m[0][c] + j.y * m[1][c] + j.z * m[2][c] + m[3][c];
        // A zero w is replaced by 1 to avoid dividing by zero.
        const float w = h[3] != 0.0f ? h[3] : 1.0f;
        const float start[3] = {position[0] + h[0] / w, position[1] + h[1] / w, position[2] + h[2] / w};
        // This vector points backwards and is subtracted below, so the raised y becomes a downward
        // tilt. With forward (0, 0, 1) it is (0, 0.15, -1), and the far end lies at start + (0,
        // -3, 20).
        const float n[3] = {-forward[0], -forward[1] + HEADLIGHT_DROP, -forward[2]};
        const float far[3] = {start[0] - HEADLIGHT_LENGTH * n[0], start[1] - HEADLIGHT_LENGTH * n[1],
                              start[2] - HEADLIGHT_LENGTH * n[2]};
        added += AddBillboardQuad(far, start, HEADLIGHT_HALF_WIDTH, HEADLIGHT_COLOUR, FULL_QUAD_RECT, eye) ? 1 : 0;
    }
    return added;
}

// At 1500 ms a rising flare has size (0.5 + 0.1) * 12 = 7.2. The age plays no part once it sinks.
float FlareSize(bool sinking, double ageMs) {
    if (sinking) return FLARE_SINKING_SIZE;
    double grown = ageMs / FLARE_GROW_MS;
    // Written as a negated comparison so that NaN also ends up as 1.
    if (!(grown < 1.0)) grown = 1.0;
    if (grown < 0.0) grown = 0.0;
    return static_cast<float>((grown + FLARE_START) * FLARE_GROWN_SIZE);
}

// The projectiles are scanned once for each drawn kind. `now` must be on the same millisecond
// clock as m_fSpawnTime, because their difference is the flare's age.
int32_t DrawTracers(gfx::Effect* effect, gfx::Device* device, const Projectile* projectiles, int count, double now,
                    const float eye[3]) {
    BillboardBatch& batch = BillboardVertexArray;
    int32_t added = 0;
    for (int kind = 0; kind < TRACER_KIND_COUNT; ++kind) {
        // Anything still queued by an earlier caller is dropped here, not drawn.
        batch.pending = 0;
        if (kind == PROJECTILE_KIND_BULLET)
            SetTextureAndMultiplier(effect, TextureOf(g_effectDrawTextures.tracer), BULLET_MULTIPLIER);
        else if (kind == PROJECTILE_KIND_LASER_BLUE)
            SetTextureAndMultiplier(effect, TextureOf(g_effectDrawTextures.laserBlue), LASER_MULTIPLIER);
        else if (kind == PROJECTILE_KIND_LASER_RED)
            SetTextureAndMultiplier(effect, TextureOf(g_effectDrawTextures.laserRed), LASER_MULTIPLIER);
        if (device) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
        // Kinds 1, 2 and 3 have no quads to draw.
        if (kind != PROJECTILE_KIND_BULLET && kind != PROJECTILE_KIND_FLARE && kind != PROJECTILE_KIND_LASER_BLUE &&
            kind != PROJECTILE_KIND_LASER_RED)
            continue;
        // The flare texture depends on each shot's stage, so it is chosen in the loop; the flag
        // forces a choice for the first flare.
        bool flareTextureSet = false;
        bool flareSinking = false;
        for (int i = 0; i < count; ++i) {
            const Projectile& shot = projectiles[i];
            if (shot.m_bInUse != 1 || shot.m_iKind != kind) continue;
            // Shots are passed over while ten or fewer places remain, so the array is not overrun.
            // The flush at the end of the loop empties the batch well before a long list is
            // through.
            if (batch.pending + 10 >= BILLBOARD_VERTEX_LIMIT) continue;
            const uint32_t colour = TracerColour(shot.m_fAlpha);
            if (kind == PROJECTILE_KIND_FLARE) {
                // A flare's speed turns negative once it sinks.
                const bool sinking = shot.m_fSpeed < 0.0f;
                if (!flareTextureSet || sinking != flareSinking) {
                    // Quads queued for the other stage have to go out with their own texture.
                    // Flares in the order rising, rising, sinking set the texture twice, and the
                    // first two are drawn before the second change.
                    DrawBillboardBatch(device);
                    SetTextureAndMultiplier(
                        effect,
                        TextureOf(sinking ? g_effectDrawTextures.flareStage2 : g_effectDrawTextures.flareStage1),
                        sinking ? FLARE_SINKING_MULTIPLIER : LIGHT_MULTIPLIER);
                    flareTextureSet = true;
                    flareSinking = sinking;
                }
                const float size = FlareSize(sinking, now - shot.m_fSpawnTime);
                // The height equals size and the half width is size / 2, so the flare is a square
                // centred on the shot.
                const float top[3] = {shot.m_vPosition[0], shot.m_vPosition[1] + size * 0.5f, shot.m_vPosition[2]};
                const float bottom[3] = {shot.m_vPosition[0], shot.m_vPosition[1] - size * 0.5f, shot.m_vPosition[2]};
                added += AddBillboardQuad(top, bottom, size * 0.5f, colour, FULL_QUAD_RECT, eye) ? 1 : 0;
            } else {
                const float* d = shot.m_vDirection;
                const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // A zero direction gives a zero factor instead of a division by zero, and the tail
                // then falls on the shot's own position.
                const float unit = length > 0.0f ? 1.0f / length : 0.0f;
                const bool bullet = kind == PROJECTILE_KIND_BULLET;
                // The trail shortens as the shot fades: a bullet at alpha 255 trails 30 units and
                // at 127.5 it trails 15; a laser at 255 trails 20.
                const float tail = shot.m_fAlpha / 255.0f * (bullet ? BULLET_LENGTH : LASER_LENGTH);
                const float p[3] = {shot.m_vPosition[0] - d[0] * unit * tail, shot.m_vPosition[1] - d[1] * unit * tail,
                                    shot.m_vPosition[2] - d[2] * unit * tail};
                added += AddBillboardQuad(p, shot.m_vPosition, bullet ? BULLET_HALF_WIDTH : LASER_HALF_WIDTH, colour,
                                          FULL_QUAD_RECT, eye)
                             ? 1
                             : 0;
            }
            if (batch.pending > TRACER_FLUSH) DrawBillboardBatch(device);
        }
        // Draws the remainder before the next kind replaces the texture.
        DrawBillboardBatch(device);
    }
    return added;
}

int32_t DrawLightShaftsAndBeams(gfx::Effect* effect, gfx::Device* device, const float eye[3]) {
    SetTextureAndMultiplier(effect, g_projective.textures[LIGHT_SHAFT_TEXTURE].Get(), LIGHT_MULTIPLIER);
    if (device) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    // Starts from an empty batch, so leftovers are not drawn with the shaft texture.
    BillboardVertexArray.pending = 0;
    int32_t added = 0;
    // The shafts hang from the joints of the command-point building's model (row 8)
    // over the first two command points.
    const CModel* shaftModel = RobotModel[LIGHT_SHAFT_MODEL_ROW].m_pModel;
    for (int i = 0; i < LIGHT_SHAFT_POINTS; ++i) {
        const Vec3& p = CommandPoints[i].position;
        const float point[3] = {p.x, p.y, p.z};
        added += AddLightShafts(point, shaftModel, eye);
    }
    DrawBillboardBatch(device);
    for (const CRobot& robot : g_world.m_robots) {
        if (!robot.m_bInUse || !robot.m_bLightOn) continue;
        // The first part's model supplies the headlight joints. Its row is checked because it
        // indexes RobotModel directly.
        const int32_t row = robot.m_Parts[0].m_iModel;
        if (row < 0 || row >= WORLD_ROBOT_MODEL_COUNT) continue;
        const float position[3] = {robot.m_vPosition.x, robot.m_vPosition.y, robot.m_vPosition.z};
        const float forward[3] = {robot.m_vForward.x, robot.m_vForward.y, robot.m_vForward.z};
        added += AddHeadlightBeams(position, robot.m_mBody, forward, RobotModel[row].m_pModel, eye);
        // Makes room before the next robot, which can add two more beams.
        if (BillboardVertexArray.pending + 12 >= BILLBOARD_VERTEX_LIMIT) DrawBillboardBatch(device);
    }
    DrawBillboardBatch(device);
    return added;
}
