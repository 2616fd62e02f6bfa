// The follow camera: every frame before the scene it turns the camera fields
// into the device's view transform, behind or over the shoulder of the
// followed animated character when there is one, blending from a stored
// position after a jump.
#include <cmath>

#include "devices/graphics_device.h"
#include "game/cameras.h"
#include "game/cameras_vehicle.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "models/animated_actor.h"

float FollowDistance = 5.0f;
float FollowYawOffset = 0.0f;
float FollowPitchOffset = 0.0f;
float FollowDirection[3] = {0.0f, 0.0f, 1.0f};
// Set to 0 by StartCameraTransition and raised to 1 by UpdateFollowCamera, which leaves the
// position alone once it is there.
float FollowBlend = 1.0f;
float FollowBlendStart[3] = {};
float StoredCameraPosition[3] = {};
float StoredCameraAngles[3] = {};
// Written at the end of UpdateFollowCamera, after any blend, so it is the position the view was
// really built from.
float LastCameraPosition[3] = {};

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

// The followed character, when the index names an active slot.
const CAnimatedActor* FollowedCharacter() {
    if (CameraFollowIndex < 0 || CameraFollowIndex >= ANIMATED_ACTOR_SLOTS) return nullptr;
    const CAnimatedActor& actor = AnimatedActors[CameraFollowIndex];
    return actor.m_active ? &actor : nullptr;
}

}  // namespace

// The smoothed facing advances on each call without the shoulder camera, so calling this twice in
// a frame would make the camera swing round twice as fast. The shoulder branch leaves it
// untouched.
void PlaceFollowCamera(const CAnimatedActor& character, float outPosition[3], float outAngles[3]) {
    const float* p = character.m_position;
    if (character.m_shoulderCamera) {
        const float turned = character.m_heading - character.m_headingOffset;
        const float facing[3] = {std::sin(turned), 0.0f, std::cos(turned)};
        // At a turned heading of 0 the facing is (0, 0, 1) and this is (1, 0, 0).
        const float side[3] = {facing[2], 0.0f, -facing[0]};  // to its right
        const float height = SHOULDER_EYE_HEIGHT - SHOULDER_CROUCH_DROP * float(character.m_crouching ? 1 : 0);
        for (int i = 0; i < 3; ++i) outPosition[i] = -(p[i] - SHOULDER_BACK * facing[i] + SHOULDER_SIDE * side[i]);
        // Replaces the y from the loop, which held only the character's own height. The eye is
        // 2.65 above it, or 1.90 while crouching.
        outPosition[1] = -(p[1] + height);
        outAngles[0] = character.m_look * SHOULDER_LOOK_SCALE;
        // The view's yaw runs opposite to the world heading: facing along +x gives -90, and the 10
        // degree turn makes it -100.
        outAngles[1] = std::atan2(-facing[0], facing[2]) / kDegrees - SHOULDER_TURN_DEGREES;
        outAngles[2] = 0.0f;
        return;
    }
    const float turned = character.m_heading + character.m_headingOffset + FollowYawOffset;
    const float facing[3] = {std::sin(turned), 0.0f, std::cos(turned)};
    // A twentieth of the new facing is taken per call, so about half of a turn is caught up after
    // 14 calls. The result is not brought back to length 1, so the camera draws nearer during a
    // sharp turn and moves out again as it settles.
    for (int i = 0; i < 3; ++i) FollowDirection[i] = 0.95f * FollowDirection[i] + 0.05f * facing[i];
    const float target[3] = {p[0], p[1] + FOLLOW_EYE_HEIGHT - (character.m_crouching ? 1.0f : 0.0f), p[2]};
    float eye[3];
    for (int i = 0; i < 3; ++i) eye[i] = target[i] - FollowDirection[i] * FollowDistance;
    // A positive offset lowers the eye: at distance 5 an offset of 0.5 takes off about 2.4. The
    // limit below then keeps it at least 0.1 above the character's position, and the angles are
    // computed last so that the view still meets the target.
    eye[1] -= std::sin(FollowPitchOffset) * FollowDistance;
    if (eye[1] < p[1] + 0.1f) eye[1] = p[1] + 0.1f;
    // Angles of the view matrix that look from the eye at the target.
    const float dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
    outAngles[0] = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) / kDegrees;
    outAngles[1] = std::atan2(-dx, dz) / kDegrees;
    outAngles[2] = 0.0f;
    for (int i = 0; i < 3; ++i) outPosition[i] = -eye[i];
}

// There is a single stored place; a second call replaces the first.
void StoreCameraDefaults(CGameEngine* engine) {
    for (int i = 0; i < 3; ++i) {
        StoredCameraPosition[i] = engine->m_camPos[i];
        StoredCameraAngles[i] = engine->m_camAngles[i];
    }
}

void RestoreCameraDefaults(CGameEngine* engine) {
    for (int i = 0; i < 3; ++i) {
        engine->m_camPos[i] = StoredCameraPosition[i];
        engine->m_camAngles[i] = StoredCameraAngles[i];
    }
}

bool StopFollowingCharacter(CGameEngine* engine) {
    if (CameraFollowIndex == -1) return false;
    // The height and the index are set after this, because restoring would otherwise overwrite the
    // height of 10.
    RestoreCameraDefaults(engine);
    ScreenFade = 1.0f;
    engine->m_camPos[1] = -10.0f;
    CameraFollowIndex = -1;
    return true;
}

// Each factor goes in front of those before it, so the code lists them in reverse of the order in
// which they apply. The stored position is already negated and can serve directly as the
// translation that brings the camera to the origin.
gfx::Matrix CameraViewMatrix(const float storedPosition[3], const float angles[3]) {
    gfx::Matrix view = gfx::MatrixIdentity();
    view = gfx::MatrixMultiply(gfx::MatrixRotationX(angles[0] * kDegrees), view);
    view = gfx::MatrixMultiply(gfx::MatrixRotationZ(angles[2] * kDegrees), view);
    view = gfx::MatrixMultiply(gfx::MatrixRotationY(angles[1] * kDegrees), view);
    view = gfx::MatrixMultiply(gfx::MatrixTranslation(storedPosition[0], storedPosition[1], storedPosition[2]), view);
    return view;
}

// The vehicle camera comes after the character's and so replaces it when both apply. It must also
// precede the blend, since getting into a vehicle starts one that should show in this same frame.
void UpdateFollowCamera(CGameEngine* engine) {
    if (const CAnimatedActor* character = FollowedCharacter()) {
        PlaceFollowCamera(*character, engine->m_camPos, engine->m_camAngles);
        UpdateCameraView(engine);
    }
    PlaceVehicleCamera(engine);
    if (FollowBlend < 1.0f) {
        // At a frame factor of 1 the blend takes 31 steps. With a start of 0 and a target of 10,
        // the first frame shows 0.33.
        FollowBlend += static_cast<float>(engine->m_frameFactor) * FOLLOW_BLEND_STEP;
        if (FollowBlend > 1.0f) FollowBlend = 1.0f;
        for (int i = 0; i < 3; ++i)
            engine->m_camPos[i] = FollowBlendStart[i] + (engine->m_camPos[i] - FollowBlendStart[i]) * FollowBlend;
    }
    // Only the position is blended; the angles take their new values at once.
    const gfx::Matrix view = CameraViewMatrix(engine->m_camPos, engine->m_camAngles);
    if (g_direct3d.m_device) g_direct3d.m_device->SetTransform(gfx::TransformKind::View, view);
    for (int i = 0; i < 3; ++i) LastCameraPosition[i] = engine->m_camPos[i];
}

void StartCameraTransition(CGameEngine* engine) {
    // From where the camera was last shown, whatever the caller moves next.
    (void)engine;
    // A blend still running is restarted from the position last shown, so the picture does not
    // jump.
    FollowBlend = 0.0f;
    for (int i = 0; i < 3; ++i) FollowBlendStart[i] = LastCameraPosition[i];
}

void SetMenuCameraPosition(CGameEngine* engine, float x, float y, float z) {
    engine->m_camPos[0] = -x;
    engine->m_camPos[1] = y;
    // A z of 100 is stored as -70, which is world 70: the camera stands 30 units short of the
    // point along z.
    engine->m_camPos[2] = -z + 30.0f;
    engine->m_camAngles[1] = 1.5707964f;
    UpdateCameraView(engine);
    engine->m_gui.m_cameraHeight = -80.0f;
}
