/*
 * Draws robots, and the world's other models by wrapping them in short-lived robot records, one
 * part slot at a time through a shared effect. RenderRobot is the centre: it picks a technique,
 * places the joints, chooses geometry and texture detail, and draws material by material; ragdoll
 * figures take their own path with ready bone matrices. The scene pass first smooths base light
 * and renders self-shadow maps into the robot records, because the slot drawing reads them back.
 * Effect parameters outlive a draw, so a changed light is put back afterwards and the last
 * textures are cached. The effect and device must exist, or the slot and ragdoll drawers do
 * nothing.
 */
#include "render/robot_render.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "models/model.h"
#include "physics/havok.h"
#include "physics/ragdolls.h"
#include "platform/gfx/effect.h"
#include "render/infantry_render.h"
#include "render/robot_models_gpu.h"
#include "render/robot_self_shadow.h"
#include "world/game_world.h"
#include "world/picking.h"
#include "world/robot_model_table.h"
#include "world/world_links.h"
#include "world/world_objects.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// These are indices into RobotModel, the same numbering a part slot's m_iModel uses, so they must
// stay in step with the table.
constexpr int32_t BUNKER_INTERIOR = 8, BUNKER_EXTERIOR = 14, FORCE_FIELD = 36, BASE_SPARE = 37;
constexpr int32_t MISSILE_MODEL = 38, FLAG_MODEL = 41, CRAFT_MODEL = 43, CANNON = 19;
// Indexed by team: team 1 takes the second colour and every other team value falls back to the
// first.
constexpr float TEAM_GLOW[2][4] = {{0.2f, 0.4f, 1.0f, 1.0f}, {1.0f, 0.25f, 0.2f, 1.0f}};
constexpr Vec4 INTERIOR_GLOW{0.93725497f, 0.97647065f, 0.4901961f, 1.0f};
constexpr float SHADOW_PLANE_Y = -0.199f;
// Depth bias handed to the shader in the x component of Shadow_epsilon; the menu's title text gets
// the larger one.
constexpr float SELF_SHADOW_EPSILON = 0.001f, MENU_SELF_SHADOW_EPSILON = 0.0025f;

// The title text the menus show; kept between frames for its self-shadow map.
CRobot TitleTextRecord;

// The colour, normal and specular textures last given to the effect. The cache holds only while
// SetMaterialTextures is what changes those three parameters; after a new effect or a device reset
// it must be cleared, or an equal pointer would wrongly skip a needed SetTexture.
const gfx::BaseTexture* LastTextures[3] = {nullptr, nullptr, nullptr};

// The engine core keeps the camera position negated, so each component is flipped here to get the
// world position that distances and cameraPos need.
Vec3 Camera() {
    const float* stored = g_engineCore.m_camPos;
    return Vec3{-stored[0], -stored[1], -stored[2]};
}

float DistanceToCamera(const Vec3& p) {
    const Vec3 c = Camera();
    const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Copies the elements unchanged, which relies on both types having the same layout: translation in
// row 3, vectors multiplied from the left.
gfx::Matrix ToGfx(const Matrix4x4& m) {
    gfx::Matrix out;
    std::memcpy(out.m, m.m, sizeof(out.m));
    return out;
}

// Adds to the translation row, so the move comes after whatever rotation the matrix already holds.
// The matrix is taken by value and the caller's copy is unchanged.
gfx::Matrix Translated(gfx::Matrix m, const Vec3& p) {
    m.m[3][0] += p.x;
    m.m[3][1] += p.y;
    m.m[3][2] += p.z;
    return m;
}

// Flattens onto the plane y = SHADOW_PLANE_Y along the light travelling along
// `light` (a planar projection with the light at infinity). A light that grazes
// the ground or comes from below falls straight down instead.
gfx::Matrix PlanarShadow(const Vec3& light) {
    // The light's travel direction is reversed to point towards the light. The 0.05 floor matters
    // because this y becomes the projection's divisor: near zero, shadows would stretch without
    // limit.
    Vec3 towards{-light.x, -light.y, -light.z};
    if (towards.y < 0.05f) towards = Vec3{0.0f, 1.0f, 0.0f};
    const float plane[4] = {0.0f, 1.0f, 0.0f, -SHADOW_PLANE_Y};
    const float l[4] = {towards.x, towards.y, towards.z, 0.0f};
    const float dot = plane[0] * l[0] + plane[1] * l[1] + plane[2] * l[2] + plane[3] * l[3];
    gfx::Matrix m;
    for (int r = 0; r < 4; ++r) {
        // Each element is dot on the diagonal minus plane[r] * l[c]. With towards (0.6, 0.8, 0),
        // dot is 0.8; the point (0, 1.801, 0) lies 2 above the plane and becomes (-1.2, -0.1592,
        // 0) with w 0.8. After the divide by w it is (-1.5, -0.199, 0), on the plane and away from
        // the light.
        for (int c = 0; c < 4; ++c) m.m[r][c] = (r == c ? dot : 0.0f) - plane[r] * l[c];
    }
    return m;
}

// The light the shared effect holds between robot draws: towards the light (as
// the ground reads it), from the origin.
void RestoreSceneLight(gfx::Effect* effect) {
    const Vec3& d = g_terrain.lighting.direction;
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction would divide by zero; with length 1 it simply stays zero.
    if (length <= 0.0f) length = 1.0f;
    effect->SetVector("light.dir", {-d.x / length, -d.y / length, -d.z / length, 0.0f});
    effect->SetVector("light.pos", {0.0f, 0.0f, 0.0f, 0.0f});
}

// Reads a joint's absolute position in model space. A missing model or joint gives the origin, so
// a part whose mount is not found sits at the chassis origin instead of failing.
Vec3 JointPosition(const CModel* model, const char* name) {
    if (!model) return Vec3{};
    const int joint = model->FindJointIndex(name);
    if (joint < 0 || joint >= model->m_NumJoints) return Vec3{};
    const Matrix4x4& m = model->m_pJoints[joint].m_Absolute;
    return Vec3{m.m[3][0], m.m[3][1], m.m[3][2]};
}

// The placement of each joint of a slot's model by the joint's name.
int JointMatrices(const CRobot& robot, int32_t slot, const CModel& model, gfx::Matrix* out) {
    // The caller's array has ROBOT_MODEL_JOINTS entries, so joints beyond that are dropped and the
    // returned count is the number written to `out`.
    const int count = model.m_NumJoints < ROBOT_MODEL_JOINTS ? model.m_NumJoints : ROBOT_MODEL_JOINTS;
    const Vec3& at = robot.m_vPosition;
    // Without a physics pose the body is the identity, so the model stands unrotated at the
    // robot's position.
    const gfx::Matrix body = robot.m_bPhysicsPosed ? ToGfx(robot.m_mBody) : gfx::MatrixIdentity();
    const CModel* chassis = RobotModelAt(robot.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel);
    int wheel = 0;
    for (int j = 0; j < count; ++j) {
        const char* name = model.m_pJoints[j].m_Name;
        gfx::Matrix m = gfx::MatrixIdentity();
        // The tests run in order and the first match wins: a name that starts with '*' or contains
        // "turret" is handled here even if it also contains "wheel" or "body".
        if (name[0] == '*' || std::strstr(name, "turret")) {
            if (slot >= 1) {
                char mount[16];
                // Part slots start at 1 and mounts at 0, so slot 1 hangs on the chassis joint
                // "slot0". The mount point is carried through the body matrix, then the robot's
                // position is added, which keeps the weapon on a tilted chassis.
                std::snprintf(mount, sizeof(mount), "slot%d", slot - 1);
                const Vec3 p = JointPosition(chassis, mount);
                const Vec4 placed = gfx::Vec3Transform(p, body);
                m = body;
                m.m[3][0] = placed.x + at.x;
                m.m[3][1] = placed.y + at.y;
                m.m[3][2] = placed.z + at.z;
            }
        } else if (std::strstr(name, "wheel")) {
            if (robot.m_bPhysicsPosed && wheel < ROBOT_WHEELS) {
                // Wheel matrices are handed out in the order the wheel joints appear in the model,
                // and used as they are, without adding the robot's position as the body branch
                // does. Wheels beyond ROBOT_WHEELS fall back to plain placement.
                m = ToGfx(robot.m_mWheels[wheel++]);
            } else {
                m = Translated(m, at);
            }
        } else if (std::strstr(name, "body") || std::strstr(name, "tnk_bdy")) {
            m = Translated(body, at);
        } else if (std::strstr(name, "icbm")) {
            m = Translated(gfx::MatrixRotationZ(robot.m_vRotation.x * DEGREES_TO_RADIANS), at);
        } else if (std::strstr(name, "turbine")) {
            // The spin about X comes first, in the turbine's own space, and the body's tilt
            // follows; reversing the product would spin it about a world axis.
            m = Translated(
                gfx::MatrixMultiply(gfx::MatrixRotationX(robot.m_fTrackScroll[0] * DEGREES_TO_RADIANS), body), at);
        } else {
            m = Translated(m, at);
        }
        out[j] = m;
    }
    return count;
}

// The first test keeps a record with a negative index from matching a negative PlayerRobotIndex.
bool IsPlayer(const CRobot& robot) { return robot.m_iIndex >= 0 && robot.m_iIndex == PlayerRobotIndex; }

// Draws a temporary record of one model at a point.
void DrawModelAt(int32_t model, const Vec3& at, float pitch, uint8_t shadow, uint8_t post, uint8_t building) {
    // The record lives only for this call. Its pitch, in degrees, has an effect only on joints
    // whose name contains "icbm", since JointMatrices reads the rotation nowhere else.
    CRobot record;
    record.m_Parts[0].m_iModel = model;
    record.m_bInUse = 1;
    record.m_vPosition = at;
    record.m_vRotation.x = pitch;
    RenderRobot(&record, 0, shadow, post, 0, building);
}

}  // namespace

void SetDeviceTransforms(gfx::Effect* effect, gfx::Device* device) {
    gfx::Matrix view = gfx::MatrixIdentity(), projection = gfx::MatrixIdentity();
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    const gfx::Matrix identity = gfx::MatrixIdentity();
    // World stays the identity because the joint matrices already carry vertices into world space;
    // so view times projection serves as the full world-view-projection matrix.
    effect->SetMatrix("worldMatrix", identity);
    effect->SetMatrix("worldInverseTransposeMatrix", identity);
    effect->SetMatrix("worldViewProjectionMatrix", gfx::MatrixMultiply(view, projection));
    effect->SetMatrix("viewMatrix", view);
}

void ReleaseTitleTextShadowMap() { ReleaseRobotShadowMap(&TitleTextRecord); }

void ForgetMaterialTextures() {
    for (const gfx::BaseTexture*& t : LastTextures) t = nullptr;
}

// Call this after the effect exists. A set of 0 selects the near textures and any other value the
// far ones; a material index out of range changes nothing.
void SetMaterialTextures(int32_t set, int32_t material, const RobotModelRecord* record) {
    if (!g_robotEffect || !record || material < 0 || material >= ROBOT_MODEL_MATERIALS) return;
    const RobotTexturePair* pairs[3] = {&record->m_Textures[material], &record->m_Normals[material],
                                        &record->m_Speculars[material]};
    static const char* const names[3] = {"colorMapTexture", "normalMapTexture", "specularMapTexture"};
    for (int k = 0; k < 3; ++k) {
        gfx::Texture* texture = set == 0 ? pairs[k]->nearLevel : pairs[k]->farLevel;
        if (texture == LastTextures[k]) continue;
        g_robotEffect->SetTexture(names[k], texture);
        LastTextures[k] = texture;
    }
}

const char* RobotTechnique(const CRobot& robot, int32_t slot, uint8_t shadow, uint8_t post, uint8_t selfShadow,
                           uint8_t building, float cameraDistance) {
    // The slot is used unchecked, so callers must pass a valid one. Order decides when several
    // flags are set: post beats self-shadow, then shadow, then building. A bunker drawn with both
    // post and building set therefore gets a _Post technique.
    const int32_t model = robot.m_Parts[slot].m_iModel;
    const int32_t kind = RobotModelKind(model);
    const bool animated = kind == ROBOT_KIND_WEAPON;
    if (post) return animated ? "SimpleDirLightingAnimated_Post" : "SimpleDirLighting_Post";
    if (selfShadow) return animated ? "SelfShadowMapAnimated" : "SelfShadowMap";
    if (shadow) return "ShadowMap";
    if (building) return model == BUNKER_INTERIOR ? "BuildingInterior" : "BuildingExterior";
    if (kind == ROBOT_KIND_FLAG) return "AnimatedFlag";
    if (cameraDistance >= ROBOT_SIMPLE_RANGE || ConsoleVariables[GV_O_SHADER_QUALITY].value == 0.0f)
        return "SimpleDirLighting";
    // Indexed by luminous, self-shadowed, animated. A luminous weapon with a self-shadow map reads
    // names[1][1][1], the longest name; a plain chassis without a map reads names[0][0][0].
    static const char* const names[2][2][2] = {
        {{"NormalMappingDirectionalLighting", "NormalMappingDirectionalLightingAnimated"},
         {"NormalMappingDirectionalLightingSelfShadow", "NormalMappingDirectionalLightingSelfShadowAnimated"}},
        {{"NormalMappingDirectionalLightingLuminosity", "NormalMappingDirectionalLightingLuminosityAnimated"},
         {"NormalMappingDirectionalLightingLuminositySelfShadow",
          "NormalMappingDirectionalLightingLuminositySelfShadowAnimated"}}};
    const uint8_t luminous = model >= 0 && model < WORLD_ROBOT_MODEL_COUNT ? RobotModel[model].m_bLuminous : 0;
    return names[luminous ? 1 : 0][robot.m_pSelfShadowTexture ? 1 : 0][animated ? 1 : 0];
}

RobotDrawCounts RobotDrawCount;

int RenderRobot(const CRobot* robot, int32_t slot, uint8_t shadow, uint8_t post, uint8_t selfShadow, uint8_t building) {
    if (!robot || slot < 0 || slot >= ROBOT_PART_SLOTS) return 0;
    const int32_t model = robot->m_Parts[slot].m_iModel;
    // An empty slot is normal here: a negative model index draws nothing and returns 0, which lets
    // callers loop over every slot without testing it.
    if (model < 0 || model >= WORLD_ROBOT_MODEL_COUNT) return 0;
    const RobotModelRecord& record = RobotModel[model];
    gfx::Effect* effect = g_robotEffect;
    gfx::Device* device = g_direct3d.m_device;
    if (!record.m_pModel || !effect || !device) return 0;
    const float distance = DistanceToCamera(robot->m_vPosition);
    effect->SetTechnique(RobotTechnique(*robot, slot, shadow, post, selfShadow, building, distance));
    SetDeviceTransforms(effect, device);
    // The cannon model ignores its part's yaw and turns with the animation clock, 12 degrees per
    // unit of time: at 10 it stands at 120 degrees.
    const float yaw = model == CANNON ? g_engineCore.m_animTime * 12.0f : robot->m_Parts[slot].m_fYaw;
    effect->SetMatrix("rotationWorldMatrix", gfx::MatrixRotationY(yaw * DEGREES_TO_RADIANS));
    const bool titleText = robot == &TitleTextRecord;
    const bool inBase = !titleText && GetBaseAtPoint(robot->m_vPosition.x, robot->m_vPosition.z) >= 0;
    bool lightChanged = false;
    if (shadow) {
        // Inside a base the shadow falls away from the base's interior light.
        const bool baseLight = inBase && model != BUNKER_INTERIOR;
        effect->SetMatrix("shadowMatrix", PlanarShadow(baseLight ? robot->m_vLightDir : RobotLightDirection()));
    } else if (!post && !selfShadow && !building && distance < ROBOT_SIMPLE_RANGE &&
               ConsoleVariables[GV_O_SHADER_QUALITY].value != 0.0f && inBase) {
        // Lit by the base's interior light the robot's pass smoothed into the record.
        const Vec3& d = robot->m_vLightDir;
        // The direction is negated to point towards the light, and w is 1 here where
        // RestoreSceneLight writes 0. The flag makes sure the scene light is put back after the
        // draw.
        const Vec3& p = robot->m_vLightPos;
        effect->SetVector("light.dir", {-d.x, -d.y, -d.z, 0.0f});
        effect->SetVector("light.pos", {p.x, p.y, p.z, 1.0f});
        lightChanged = true;
    }
    // While the world is paused the effect keeps its last gTime, so flags freeze in mid-wave
    // instead of jumping.
    if (record.m_iKind == ROBOT_KIND_FLAG && !WorldPaused()) effect->SetFloat("gTime", float(WorldNow()));
    if (model == BUNKER_INTERIOR) effect->SetFloat("gShadowPlaneHeight", robot->m_vPosition.y + 0.5f);
    gfx::Matrix joints[ROBOT_MODEL_JOINTS];
    const int count = JointMatrices(*robot, slot, *record.m_pModel, joints);
    if (count > 0) effect->SetMatrixArray("worldAnimationMatrices", joints, count);
    effect->SetVector("gWorldPos", {robot->m_vPosition.x, robot->m_vPosition.y, robot->m_vPosition.z, 1.0f});
    device->SetRenderState(gfx::RenderState::AlphaRef, record.m_fAlphaMode == 1.0f ? 255u : 1u);
    device->SetRenderState(gfx::RenderState::CullMode, uint32_t(gfx::kCullCCW));
    device->SetVertexDeclaration(g_robotDeclaration);

    // Beyond this distance the simpler model is drawn, if the record has one. A building at 400
    // still uses its full model, a robot chassis at 60 does not. Shadow and post draws take the
    // simple model at any distance.
    float threshold = 55.0f;
    if (record.m_iKind == ROBOT_KIND_MISSILE) threshold = 250.0f;
    if (record.m_iKind == ROBOT_KIND_BUILDING) threshold = 500.0f;
    bool low = record.m_pModelLod && (distance > threshold || shadow || post);
    // The player's own robot keeps its full model in the visible pass however far the camera is,
    // but not in shadow and post draws.
    if (low && IsPlayer(*robot) && !shadow && !post) low = false;
    const bool menu = WorldMenuHold() != 0;
    // Texture detail is chosen apart from the geometry. Models use the near set below 25, except
    // weapons, which need the menu or the player's own robot within 10. The bunker test comes last
    // so that it overrides even the menu.
    bool nearSet = distance < 25.0f || menu;
    if (record.m_iKind == ROBOT_KIND_WEAPON) nearSet = menu || (IsPlayer(*robot) && distance < 10.0f);
    if (model == BUNKER_INTERIOR || model == BUNKER_EXTERIOR) nearSet = false;
    const int team = robot->m_iTeam == 1 ? 1 : 0;
    const float* glow = TEAM_GLOW[team];
    if (model == BUNKER_INTERIOR && !shadow) {
        // The bunker glows in its lamps' colour and is lit from above and by its ten lamps.
        effect->SetVector("gLuminosityColor", INTERIOR_GLOW);
        effect->SetVector("light.dir", {0.0f, 1.0f, 0.0f, 0.0f});
        lightChanged = true;
        const int base = GetBaseAtPoint(robot->m_vPosition.x, robot->m_vPosition.z);
        Vec3 lamps[BASE_LIGHT_COUNT];
        const int32_t lampCount = base >= 0 ? BaseLightPositions(base, lamps) : 0;
        // Zero-filled and uploaded at full length, so a bunker outside any base, or with fewer
        // lamps, does not inherit lamps from an earlier draw.
        Vec4 placed[BASE_LIGHT_COUNT] = {};
        for (int32_t k = 0; k < lampCount; ++k) placed[k] = Vec4{lamps[k].x, lamps[k].y, lamps[k].z, 1.0f};
        effect->SetVectorArray("interiorLights", placed, BASE_LIGHT_COUNT);
    } else {
        effect->SetVector("gLuminosityColor",
                          menu ? Vec4{0.0f, 1.0f, 0.9490197f, 1.0f} : Vec4{glow[0], glow[1], glow[2], glow[3]});
    }
    // These conditions keep the map out of the passes that do not sample it, including the one
    // that renders the map itself. RobotTechnique tests the same texture pointer, so shader and
    // parameters agree.
    const bool selfShadowed = robot->m_pSelfShadowTexture && !shadow && !post && !selfShadow;
    if (selfShadowed) {
        gfx::Matrix view = gfx::MatrixIdentity();
        device->GetTransform(gfx::TransformKind::View, &view);
        const gfx::Matrix fromView = ToGfx(robot->m_mSelfShadow);
        effect->SetTexture("selfShadowMapTexture", robot->m_pSelfShadowTexture);
        effect->SetMatrix("selfShadowViewProjectionMatrix", fromView);
        effect->SetMatrix("g_mViewToLightProj", fromView);
        effect->SetMatrix("g_mWorldView", view);
        effect->SetVector("Shadow_epsilon", {menu ? MENU_SELF_SHADOW_EPSILON : SELF_SHADOW_EPSILON, 0.0f, 0.0f, 0.0f});
    }
    int result = 0;
    for (int m = 0; m < ROBOT_MODEL_MATERIALS; ++m) {
        const int32_t triangles = low ? record.m_iTrianglesLod[m] : record.m_iTriangles[m];
        gfx::VertexBuffer* buffer = low ? record.m_pVBLod[m] : record.m_pVB[m];
        // Materials without triangles or without a buffer are skipped; that is how a buffer that
        // could not be built ends up simply not drawn.
        if (triangles <= 0 || !buffer) continue;
        device->SetStreamSource(0, buffer, 0, ROBOT_VERTEX_BYTES);
        if (!shadow) SetMaterialTextures(nearSet ? 0 : 1, m, &record);
        uint32_t passes = 0;
        result = effect->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p) {
            effect->BeginPass(p);
            result = device->DrawPrimitive(gfx::Primitive::TriangleList, 0, triangles);
            ++RobotDrawCount.drawCalls;
            effect->EndPass();
        }
        effect->End();
    }
    // The effect would otherwise carry the base or bunker light into the next draw.
    if (lightChanged) RestoreSceneLight(effect);
    return result;
}

void RenderRobots(int32_t skip, int32_t pass) {
    gfx::Effect* effect = g_robotEffect;
    if (!effect) return;
    const Vec3 camera = Camera();
    effect->SetVector("cameraPos", {camera.x, camera.y, camera.z, 1.0f});
    const Vec3 light = RobotLightDirection();
    if (WorldMenuHold()) {
        // The title text is loaded on the first menu frame and then kept. The menu shows nothing
        // else from this function, hence the early return below.
        if (!RobotModel[TITLE_TEXT_MODEL].m_pModel) LoadRobotModel(TITLE_TEXT_MODEL, TitleTextModelRow);
        CRobot& title = TitleTextRecord;
        title.m_Parts[0].m_iModel = TITLE_TEXT_MODEL;
        title.m_bInUse = 1;
        title.m_bPhysicsPosed = 0;
        title.m_vPosition = Vec3{};
        title.m_vRotation = Vec3{};
        RenderSelfShadow(&title, light);
        RenderRobot(&title, 0, 0, 0, 0, 0);
        return;
    }
    for (CRobot& robot : g_world.m_robots) {
        if (!robot.m_bInUse || !robot.m_bVisible || robot.m_iIndex == skip) continue;
        const float distance = DistanceToCamera(robot.m_vPosition);
        // Done in the main pass alone, and before the slots are drawn, because RenderRobot reads
        // the smoothed light and the self-shadow map from the record. Vegetation gets neither.
        if (pass == 0 && RobotModelKind(robot.m_Parts[ROBOT_SLOT_CHASSIS].m_iModel) != ROBOT_KIND_VEGETATION) {
            const bool inBase = SmoothRobotBaseLight(&robot);
            RenderSelfShadow(&robot, inBase ? robot.m_vLightDir : light);
        }
        if (pass == 1 && distance > ROBOT_DEPTH_RANGE) continue;
        if (pass == 0) ++RobotDrawCount.robots;
        for (int32_t slot = 0; slot < ROBOT_PART_SLOTS; ++slot) {
            // The chassis is drawn at any distance the pass allows, the other parts only within
            // 150. The pass number doubles as the post flag, so pass 1 selects the _Post
            // techniques.
            if (slot == 0 || distance < ROBOT_PART_RANGE) RenderRobot(&robot, slot, 0, uint8_t(pass), 0, 0);
        }
    }
    // The warm-up count advances in the robot tick, so a headless game counts the same.
    if (PhysicsPassCount >= PHYSICS_PASSES_BEFORE_DRAWING) {
        CHavok::RenderRigidBodies(0, pass);
    } else {
        // Until enough physics passes have run, the world objects are drawn directly; afterwards
        // the physics body pass above calls their drawers, and doing both would draw them twice.
        RenderCommandPoints(0, pass);
        RenderEnvironmentObjects(0, pass, 0);
    }
    RenderCraft();
}

void RenderCommandPoints(int32_t shadowFlag, int32_t postFlag) {
    if (!shadowFlag) {
        // Missiles are left out of the shadow pass because RenderIcbmShadows draws the flying
        // ones.
        for (const IcbmRecord& missile : IcbmRecords)
            DrawModelAt(MISSILE_MODEL, missile.position, missile.pitch, 0, uint8_t(postFlag), 0);
    }
    for (const EnvironmentBuilding& building : EnvironmentBuildings) {
        if (building.kind == ENVIRONMENT_KIND_NONE) continue;
        if (shadowFlag && (building.kind == 34 || building.kind == 35 || building.kind == 36)) continue;
        const Vec3 at{building.position[0], building.position[1], building.position[2]};
        const float distance = DistanceToCamera(at);
        if (distance >= 2000.0f) continue;
        // The view test takes a ground range: in front of the camera within the
        // band's outer edge.
        if (distance >= 100.0f && distance < 500.0f && !IsPointInView(at.x, at.y, at.z, -1.0f, 500.0f)) continue;
        // An environment building's kind is itself the model index, and it is drawn without the
        // building flag, so it takes the ordinary techniques.
        DrawModelAt(building.kind, at, 0.0f, uint8_t(shadowFlag), uint8_t(postFlag), 0);
    }
}

void RenderWorldObjectsShadowPass() {
    for (const Vec3& marker : CommandPointMarkers) {
        if (DistanceToCamera(marker) <= 300.0f) DrawModelAt(FLAG_MODEL, marker, 0.0f, 1, 0, 0);
    }
}

void RenderEnvironmentObjects(int32_t shadowFlag, int32_t postFlag, int32_t nearOnly) {
    // A base needs two calls to appear whole: with nearOnly set, only the interior is drawn,
    // within 500; without it, the exterior and force field, within 2000. The force field casts no
    // shadow. The loop index serves as the team, which picks the glow colour.
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        CRobot base;
        base.m_bInUse = 1;
        base.m_iTeam = int8_t(b);
        base.m_vPosition = Vec3{TeamBasePositions[b][0], TeamBasePositions[b][1], TeamBasePositions[b][2]};
        base.m_Parts[0].m_iModel = BUNKER_INTERIOR;
        base.m_Parts[1].m_iModel = BUNKER_EXTERIOR;
        base.m_Parts[2].m_iModel = FORCE_FIELD;
        base.m_Parts[3].m_iModel = BASE_SPARE;
        const float distance = DistanceToCamera(base.m_vPosition);
        if (nearOnly) {
            if (distance < 500.0f) RenderRobot(&base, 0, uint8_t(shadowFlag), uint8_t(postFlag), 0, 1);
            continue;
        }
        if (distance >= 2000.0f) continue;
        RenderRobot(&base, 1, uint8_t(shadowFlag), uint8_t(postFlag), 0, 1);
        if (!shadowFlag) RenderRobot(&base, 2, 0, uint8_t(postFlag), 0, 1);
    }
}

void RenderCraft() {
    for (const Vec3& craft : CraftPositions) DrawModelAt(CRAFT_MODEL, craft, 0.0f, 0, 0, 0);
}

void DrawRagdollFigure(const float bones[RAGDOLL_BODY_COUNT][16], int32_t team) {
    gfx::Effect* effect = g_robotEffect;
    gfx::Device* device = g_direct3d.m_device;
    const RobotModelRecord& figure = RobotModel[INFANTRY_TEAM_MODEL[0]];
    if (!effect || !device || !g_robotDeclaration) return;
    effect->SetTechnique("HumanRagdollLighting");
    SetDeviceTransforms(effect, device);
    // The bone matrices already hold world placement, so the world position and texture scroll are
    // cleared of what earlier draws left in the effect.
    effect->SetVector("gWorldPos", {0.0f, 0.0f, 0.0f, 0.0f});
    effect->SetVector("gTexCoordAnimation", {0.0f, 0.0f, 0.0f, 0.0f});
    gfx::Matrix matrices[RAGDOLL_BODY_COUNT];
    for (int k = 0; k < RAGDOLL_BODY_COUNT; ++k) std::memcpy(matrices[k].m, bones[k], sizeof(matrices[k].m));
    effect->SetMatrixArray("worldAnimationMatrices", matrices, RAGDOLL_BODY_COUNT);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetVertexDeclaration(g_robotDeclaration);
    // The blue figure's shape, dressed in the colours of the soldier's team.
    const RobotModelRecord& dress = RobotModel[INFANTRY_TEAM_MODEL[team == 1 ? 1 : 0]];
    for (int m = 0; m < ROBOT_MODEL_MATERIALS; ++m) {
        if (figure.m_iTriangles[m] <= 0 || !figure.m_pVB[m]) continue;
        // Geometry comes from the first figure and textures from the team's, matched by material
        // index, so both models must keep their materials in the same order.
        SetMaterialTextures(0, m, &dress);
        device->SetStreamSource(0, figure.m_pVB[m], 0, ROBOT_VERTEX_BYTES);
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t p = 0; p < passes; ++p) {
            effect->BeginPass(p);
            device->DrawPrimitive(gfx::Primitive::TriangleList, 0, figure.m_iTriangles[m]);
            effect->EndPass();
        }
        effect->End();
    }
}

void RenderRobotShadow(int32_t index) {
    // Only the index is checked. Whether the robot is in use or visible is left to the caller.
    if (index < 0 || index >= WORLD_ROBOT_COUNT) return;
    RenderRobot(&g_world.m_robots[index], ROBOT_SLOT_CHASSIS, 1, 0, 0, 0);
}

void RenderIcbmShadows() {
    // A missile on its pad stands inside its silo, which casts its own shadow.
    for (const IcbmRecord& missile : IcbmRecords) {
        if (missile.inFlight) DrawModelAt(MISSILE_MODEL, missile.position, missile.pitch, 1, 0, 0);
    }
}

int MarkerLights(float (*positions)[2], int max) {
    int count = 0;
    for (const EnvironmentBuilding& building : EnvironmentBuildings) {
        // Tested before writing, so a max of 0 returns 0 untouched. When more objects match than
        // fit, the first ones in table order are kept.
        if (count >= max) break;
        if (building.kind != MARKER_LIGHT_KIND) continue;
        positions[count][0] = building.position[0];
        positions[count][1] = building.position[2];
        ++count;
    }
    return count;
}
