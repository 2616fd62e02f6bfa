/*
 * Builds and frees the device resources of the robot models and connects them to the engine. For
 * each material BuildRobotModelGpu counts the triangles, has FillBuffer write them as unindexed
 * vertices in model space, and loads colour, normal and specular maps at a near and a far level;
 * ReleaseRobotModelGpu gives all of this back. One effect and one vertex declaration serve all the
 * models. The terrain and infantry code borrow the effect, and infantry also borrows team colour
 * maps, as bare pointers, so these must be cleared or replaced whenever their owner releases them.
 * InstallRobotRenderer registers the functions in the engine's hook tables.
 */
#include "render/robot_models_gpu.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/geometry_triangles.h"
#include "base/log.h"
#include "base/package.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "models/model.h"
#include "physics/havok.h"
#include "physics/ragdolls.h"
#include "render/effects.h"
#include "render/infantry_render.h"
#include "render/robot_render.h"
#include "render/texture_slot.h"
#include "world/robot_model_table.h"

gfx::Effect* g_robotEffect = nullptr;
gfx::VertexDeclaration* g_robotDeclaration = nullptr;

namespace {

// Keeps the result within the folders LOD1 to LOD5.
int Clamp(int level) { return level < 1 ? 1 : (level > 5 ? 5 : level); }

// A higher level number means a smaller texture, so lower quality adds more: 0 adds 2, 1 adds 1,
// and other values add nothing.
int QualityShift() {
    const float quality = ConsoleVariables[GV_O_TEX_QUALITY].value;
    return quality == 0.0f ? 2 : (quality == 1.0f ? 1 : 0);
}

// Takes the pointer by reference so that the owner's own copy becomes null and a second call does
// nothing.
template <typename T>
void ReleaseAndNull(T*& resource) {
    if (resource) resource->Release();
    resource = nullptr;
}

// Groups whose name starts with '*' are left out. Counting and filling must share this test, or
// the buffer size would not match the triangles written.
bool Drawn(const ModelGroup& group) { return group.m_Name[0] != '*'; }

// The result sizes the buffer that FillBuffer fills. A null model counts as 0, which is how a
// robot without an LOD model gets no LOD buffers.
int32_t TrianglesOf(const CModel* model, int32_t material) {
    if (!model) return 0;
    int32_t count = 0;
    for (int g = 0; g < model->m_NumGroups; ++g) {
        const ModelGroup& group = model->GetGroup(g);
        if (group.m_MaterialIndex == material && Drawn(group)) count += group.m_NumTriangles;
    }
    return count;
}

// Multiplies a row vector by the joint's absolute matrix, whose row 3 holds the translation.
// Normals pass false for point, since a direction must not be moved. A bone index out of range,
// such as -1, returns the input unchanged.
Vec3 ToModel(const CModel& model, int bone, const float p[3], bool point) {
    if (bone < 0 || bone >= model.m_NumJoints) return Vec3{p[0], p[1], p[2]};
    const Matrix4x4& m = model.m_pJoints[bone].m_Absolute;
    Vec3 out{p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0],
             p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1],
             p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2]};
    if (point) {
        out.x += m.m[3][0];
        out.y += m.m[3][1];
        out.z += m.m[3][2];
    }
    return out;
}

// Writes the material's triangles; false (logged) when the buffer cannot be made or locked.
bool FillBuffer(const CModel& model, int32_t material, int32_t triangles, gfx::VertexBuffer** out, bool lod) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return false;
    // There is no index buffer, so each triangle takes three full vertices: 1000 triangles need
    // 3000 * ROBOT_VERTEX_BYTES. The format code is 0 because g_robotDeclaration describes the
    // layout.
    if (gfx::Failed(device->CreateVertexBuffer(uint32_t(triangles) * 3 * ROBOT_VERTEX_BYTES, gfx::kUsageWriteOnly, 0,
                                               gfx::Pool::Managed, out))) {
        *out = nullptr;
        ConsolePrint(&g_engineCore.m_console,
                     lod ? "Failed to create robot LOD vertex buffer." : "Failed to create robot vertex buffer.");
        return false;
    }
    void* data = nullptr;
    if (gfx::Failed((*out)->Lock(0, 0, &data, 0)) || !data) {
        ConsolePrint(&g_engineCore.m_console,
                     lod ? "Failed to lock robot LOD vertex buffer." : "Failed to lock robot vertex buffer.");
        // Released and nulled, so the record does not keep a buffer that was never filled.
        ReleaseAndNull(*out);
        return false;
    }
    const int turret = model.FindJointIndex("turret");
    const int barrel = model.FindJointIndex("barrel");
    RobotVertex* v = static_cast<RobotVertex*>(data);
    for (int g = 0; g < model.m_NumGroups; ++g) {
        const ModelGroup& group = model.GetGroup(g);
        if (group.m_MaterialIndex != material || !Drawn(group)) continue;
        for (int t = 0; t < group.m_NumTriangles; ++t) {
            const ModelTriangle& tri = model.m_pTriangles[group.m_pTriangleIndices[t]];
            Vec3 corners[3];
            Vec2 uvs[3];
            for (int c = 0; c < 3; ++c) {
                const ModelVertex& mv = model.m_pVertices[tri.m_VertexIndices[c]];
                corners[c] = ToModel(model, mv.m_BoneIndex, mv.m_Position, true);
                const Vec3 n = ToModel(model, mv.m_BoneIndex, tri.m_VertexNormals[c], false);
                uvs[c] = Vec2{tri.m_S[c], tri.m_T[c]};
                RobotVertex& out = v[c];
                out = RobotVertex{};
                std::memcpy(out.position, &corners[c], sizeof(out.position));
                out.uv[0] = uvs[c].x;
                out.uv[1] = uvs[c].y;
                out.normal[0] = n.x;
                out.normal[1] = n.y;
                out.normal[2] = n.z;
                out.joint[0] = float(mv.m_BoneIndex);
                // The second value names the turret, for barrel vertices only. With turret 2 and
                // barrel 3, a barrel vertex gets (3, 2) and a turret vertex (2, 0).
                out.joint[1] = mv.m_BoneIndex >= 0 && mv.m_BoneIndex == barrel && turret >= 0 ? float(turret) : 0.0f;
            }
            // The tangent needs all three corners, so it is worked out after the corner loop. It
            // uses the first corner's normal and is copied to all three vertices, which makes it
            // constant over the triangle.
            const Vec3 n{v[0].normal[0], v[0].normal[1], v[0].normal[2]};
            Vec4 tangent{1.0f, 0.0f, 0.0f, 1.0f};
            ComputeTangentBinormal(&corners[0], &corners[1], &corners[2], &uvs[0], &uvs[1], &uvs[2], &n, &tangent);
            for (int c = 0; c < 3; ++c) std::memcpy(v[c].tangent, &tangent, sizeof(v[c].tangent));
            v += 3;
        }
    }
    (*out)->Unlock();
    return true;
}

gfx::Texture* LoadTexture(int level, const char* name, const std::string& suffix) {
    char path[300];
    std::snprintf(path, sizeof(path), "data\\textures\\LOD%d\\%s%s", level, name, suffix.c_str());
    CTextureSlot slot;
    CPackage::LoadTexture(path, &g_engineCore.m_package[0], &slot, TEXTURE_FULL_MIP_CHAIN, 0);
    gfx::Texture* texture = slot.GetFlat();
    // Gives the caller a reference apart from the slot's own; ReleaseRobotModelGpu gives it back.
    // The result is null when the slot holds no texture.
    if (texture) texture->AddRef();
    return texture;
}

// The terrain's hook takes no arguments, so they are fixed here. The last one is 1, where
// RenderRigidBodies passes 0.
void DrawEnvironmentInTerrain() { RenderEnvironmentObjects(0, 0, 1); }
void DrawCommandPoints(int32_t shadow, int32_t post) { RenderCommandPoints(shadow, post); }

}  // namespace

// The kinds listed start from a fixed level and ignore the texture quality variable; the others
// start from its value. The shift is added before clamping: kind 8 at quality 0 gives 4 + 2 = 6,
// which is held to 5.
int RobotNearTextureLevel(int32_t kind) {
    int level = int(ConsoleVariables[GV_TEXTURE_QUALITY].value);
    switch (kind) {
        case 3:
        case 4:
            level = 2;
            break;
        case 5:
        case 9:
        case 12:
            level = 1;
            break;
        case 8:
        case 11:
            level = 4;
            break;
        default:
            break;
    }
    return Clamp(level + QualityShift());
}

// Starts from 3 instead of the texture quality variable. Before the shift, kind 4 goes from 2 near
// to 4 far, while kinds 9 and 12 use 1 at both distances.
int RobotFarTextureLevel(int32_t kind) {
    int level = 3;
    switch (kind) {
        case 8:
        case 4:
            level = 4;
            break;
        case 9:
        case 12:
            level = 1;
            break;
        case 11:
            level = 5;
            break;
        default:
            break;
    }
    return Clamp(level + QualityShift());
}

int RestoreRobotModels() {
    InitRobots();
    return 1;
}

void BuildRobotModelGpu(int32_t row, const RobotModelRow& source) {
    RobotModelRecord& record = RobotModel[row];
    const CModel* full = record.m_pModel;
    const CModel* lod = record.m_pModelLod;
    if (!full) return;
    // Materials beyond ROBOT_MODEL_MATERIALS get no buffers or textures.
    const int materials = full->m_NumMaterials < ROBOT_MODEL_MATERIALS ? full->m_NumMaterials : ROBOT_MODEL_MATERIALS;
    const int nearLevel = RobotNearTextureLevel(source.kind), farLevel = RobotFarTextureLevel(source.kind);
    for (int m = 0; m < materials; ++m) {
        record.m_iTriangles[m] = TrianglesOf(full, m);
        record.m_iTrianglesLod[m] = TrianglesOf(lod, m);
        // The full model decides: a material without drawn triangles there is skipped, its LOD
        // buffer and textures included.
        if (record.m_iTriangles[m] == 0) continue;
        // After a failure the count returns to 0, so a count above 0 here means that the buffer
        // exists.
        if (!FillBuffer(*full, m, record.m_iTriangles[m], &record.m_pVB[m], false)) record.m_iTriangles[m] = 0;
        // The count is tested first, which also keeps a null lod from being dereferenced, since
        // TrianglesOf gives 0 for it.
        if (record.m_iTrianglesLod[m] > 0 && !FillBuffer(*lod, m, record.m_iTrianglesLod[m], &record.m_pVBLod[m], true))
            record.m_iTrianglesLod[m] = 0;
        const char* file = full->m_pMaterials[m].m_pTextureFilename;
        // A material without a file name keeps its buffers and has no textures.
        if (!file || !*file) continue;
        // The texture's base name: a stored extension is not part of it.
        char name[160];
        std::snprintf(name, sizeof(name), "%s", file);
        if (char* dot = std::strrchr(name, '.')) *dot = '\0';
        record.m_Textures[m] = {LoadTexture(nearLevel, name, source.colourSuffix),
                                LoadTexture(farLevel, name, source.colourSuffix)};
        // With a stored name of hull.tga and near level 2, the first path is
        // data\textures\LOD2\hull_n.tga.
        record.m_Normals[m] = {LoadTexture(nearLevel, name, "_n.tga"), LoadTexture(farLevel, name, "_n.tga")};
        record.m_Speculars[m] = {LoadTexture(nearLevel, name, "_s.tga"), LoadTexture(farLevel, name, "_s.tga")};
    }
    // The infantry code borrows the first material's near colour map without a reference of its
    // own, so the map's release has to clear this pointer.
    for (int team = 0; team < 2; ++team)
        if (row == INFANTRY_TEAM_MODEL[team]) InfantryDrawing.teamColour[team] = record.m_Textures[0].nearLevel;
}

void ReleaseRobotModelGpu(RobotModelRecord* record) {
    // Must come before the loop: once nearLevel is released and nulled, the borrowed pointers
    // could no longer be recognised.
    for (gfx::BaseTexture*& colour : InfantryDrawing.teamColour)
        if (colour && colour == record->m_Textures[0].nearLevel) colour = nullptr;
    for (int m = 0; m < ROBOT_MODEL_MATERIALS; ++m) {
        ReleaseAndNull(record->m_pVB[m]);
        ReleaseAndNull(record->m_pVBLod[m]);
        for (RobotTexturePair* pair : {&record->m_Textures[m], &record->m_Normals[m], &record->m_Speculars[m]}) {
            ReleaseAndNull(pair->nearLevel);
            ReleaseAndNull(pair->farLevel);
        }
    }
}

// Also serves as a reload. The terrain's pointer is dropped before the old effect is released, but
// only if it holds that effect.
void LoadRobotEffect() {
    if (g_terrain.effect == g_robotEffect) g_terrain.effect = nullptr;
    ReleaseAndNull(g_robotEffect);
    CEffectFile file(&g_robotEffect);
    CPackage::LoadEffect(ROBOT_EFFECT_PATH, &g_engineCore.m_package[0], &file);
    if (g_robotEffect) {
        g_robotEffect->SetVector("light.dir", {1.0f, 1.0f, 1.0f, 0.0f});
        g_robotEffect->SetVector("light.pos", {0.0f, 0.0f, 0.0f, 0.0f});
        for (const char* name : {"light.ambient", "light.diffuse", "light.specular"})
            g_robotEffect->SetVector(name, {1.0f, 1.0f, 1.0f, 0.0f});
        g_robotEffect->SetFloat("light.spotInnerCone", 1.5707964f);
        g_robotEffect->SetFloat("light.spotOuterCone", 2.268928f);
        g_robotEffect->SetFloat("light.radius", 30.0f);
        // An effect that other code gave the terrain stays in place; this one only fills an empty
        // pointer.
        if (!g_terrain.effect) g_terrain.effect = g_robotEffect;
    }
    // Assigned even when loading gave no effect, so that infantry gets null and not the released
    // one.
    InfantryDrawing.effect = g_robotEffect;
    gfx::Device* device = g_direct3d.m_device;
    // The declaration does not depend on the effect, so it is made once and kept across reloads.
    if (!device || g_robotDeclaration) return;
    // The offsets must follow RobotVertex as FillBuffer writes it: position, texture pair, normal,
    // tangent, joint pair. The joint pair travels as the second texture coordinate and ends at 48
    // + 8 = 56 bytes.
    static const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
        {0, 20, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
        {0, 32, gfx::DeclType::Float4, gfx::DeclUsage::Tangent, 0},
        {0, 48, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 1},
    };
    if (gfx::Failed(device->CreateVertexDeclaration(elements, 5, &g_robotDeclaration))) {
        g_robotDeclaration = nullptr;
        ConsolePrint(&g_engineCore.m_console, "Failed to create vertex declaration.");
    }
}

namespace {
void ReleaseEffect() {
    // The borrowers are compared with g_robotEffect, so this has to happen before the release
    // below nulls it.
    if (g_terrain.effect == g_robotEffect) g_terrain.effect = nullptr;
    if (InfantryDrawing.effect == g_robotEffect) InfantryDrawing.effect = nullptr;
    ReleaseAndNull(g_robotEffect);
    ReleaseAndNull(g_robotDeclaration);
    // The pool robots' maps are released with the model table; the title text's here.
    ReleaseTitleTextShadowMap();
}
}  // namespace

// Only fills tables and loads nothing itself, so the hooks must be in place before the model table
// or a device reset calls them.
void InstallRobotRenderer() {
    // The model table's device resources go with the device and come back with it.
    g_resetReleaseSteps[RESET_ROBOT_RESOURCES] = ReleaseRobotResources;
    g_shutdownReleaseSteps[SHUTDOWN_ROBOT_RESOURCES] = ReleaseRobotResources;
    g_restoreSteps[RESTORE_ROBOTS] = RestoreRobotModels;
    // The hooks are given by position: build, release, load effect, release effect. The order must
    // follow the struct's fields.
    RobotModelGpu = RobotModelGpuHooks{BuildRobotModelGpu, ReleaseRobotModelGpu, LoadRobotEffect, ReleaseEffect};
    PhysicsDrawers.environmentObjects = RenderEnvironmentObjects;
    PhysicsDrawers.commandPoints = DrawCommandPoints;
    g_terrain.drawEnvironment = DrawEnvironmentInTerrain;
    PhysicsRagdollDrawer = DrawRagdollFigure;
}
