/*
 * Draws a textured model into a screen rectangle through a gliding camera, then lays glowing
 * squares over it. Everything lives in g_preview: RenderPreviewModel loads it on demand, sets the
 * device up and asks GlideView for the camera. That call also advances the glide, so its speed
 * follows the number of draws, not the clock. DrawMaterials then rebuilds the triangles one
 * material at a time, and DrawStandMarkers uses the same view to turn its squares.
 * RestartPreviewGlide only resets the blend; the draws after it do the moving.
 */
#include "render/preview_model.h"

#include <cstdio>
#include <vector>

#include "base/file_routines.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "base/scene_vertex.h"
#include "devices/graphics_device.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "platform/gfx/math.h"
#include "render/render_group.h"
#include "render/saved_render_states.h"
#include "render/texture_font.h"
#include "render/texture_slot.h"

namespace {

constexpr const char* kModelPath = "data\\models\\cardealership.ms3d";
constexpr const char* kMarkerTexture = "data\\textures\\LOD1\\lightflare.tga";
constexpr int kMultiplyingMaterial = 7;
// In radians, equal to 65 degrees.
constexpr float kFieldOfView = 1.134464f;
constexpr float kAspect = 1.3333f;
constexpr float kNear = 0.9f;
constexpr float kFar = 150.0f;
constexpr float kLookHeight = 0.5f;
constexpr float kMarkerHalfSize = 30.0f;
constexpr uint32_t kMarkerColour = 0xFFFFFFBEu;
constexpr uint32_t kMarkerAlphaReference = 136;

struct PreviewState {
    CModel model;
    CTextureSlot textures[PREVIEW_TEXTURE_COUNT];
    CTextureSlot marker;
    uint8_t loaded = 0;
    // Starting at 1 makes the first draw place the camera straight at its stand instead of gliding
    // there.
    float blend = 1.0f;
    // The orientation a glide turns away from. GlideView writes it only when the blend has reached
    // 1, so it stays fixed while the camera is moving.
    gfx::Matrix start = gfx::MatrixIdentity();
    // The view matrix's translation row as last drawn, not the eye position; it is carried over
    // from frame to frame.
    gfx::Vec3 translation{0, 0, 0};
    std::vector<RenderGroupVertex> vertices;
};
PreviewState g_preview;

// Takes the translation row of the joint's absolute matrix. An index outside the model gives the
// origin instead of a read past the joint array.
gfx::Vec3 JointPosition(int joint) {
    const CModel& m = g_preview.model;
    if (joint < 0 || joint >= m.m_NumJoints) return {0, 0, 0};
    const float* t = m.m_pJoints[joint].m_Absolute.m[3];
    return {t[0], t[1], t[2]};
}

gfx::Vec3 TranslationOf(const gfx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The view of this frame: the rotation slerped from the start orientation to
// the stand's look-at by the advanced blend, the translation moved part of the
// way from where it was.
gfx::Matrix GlideView(int32_t selection) {
    const gfx::Vec3 eye = JointPosition(selection + PREVIEW_CAMERA_JOINT_BASE);
    const gfx::Vec3 look = JointPosition(selection + PREVIEW_LOOK_JOINT_BASE);
    // Only x and z of the look joint count; the height looked at is fixed at kLookHeight.
    const gfx::Matrix target = gfx::MatrixLookAtLH(eye, {look.x, kLookHeight, look.z}, {0, 1, 0});
    if (g_preview.blend < 1.0f) {
        // From 0, fourteen steps reach 0.98 and the fifteenth 1.05. The draw after that takes the
        // other branch, which settles the camera exactly on the target and sets the blend back to
        // 1.
        g_preview.blend += PREVIEW_GLIDE_STEP;
    } else {
        g_preview.start = target;
        g_preview.translation = TranslationOf(target);
        g_preview.blend = 1.0f;
    }
    const float t = g_preview.blend;
    // The turn is measured from the fixed start, so at a blend of 0.21 it is 21 percent done.
    const gfx::Quat rotation =
        gfx::QuatSlerp(gfx::QuatRotationMatrix(g_preview.start), gfx::QuatRotationMatrix(target), t);
    const gfx::Vec3 goal = TranslationOf(target);
    gfx::Vec3& now = g_preview.translation;
    // The move is measured from the last position, not from the start, so the steps compound.
    // After three frames 0.93 x 0.86 x 0.79, about 0.63 of the way, is left, and the translation
    // runs ahead of the rotation.
    now = {now.x + t * (goal.x - now.x), now.y + t * (goal.y - now.y), now.z + t * (goal.z - now.z)};
    gfx::Matrix view = gfx::MatrixRotationQuaternion(rotation);
    view.m[3][0] = now.x;
    view.m[3][1] = now.y;
    view.m[3][2] = now.z;
    return view;
}

// Every triangle of every group that uses the material, three vertices each.
void GatherMaterial(int material) {
    const CModel& m = g_preview.model;
    // Clearing keeps the vector's capacity, so rebuilding the list for each material in each frame
    // soon stops allocating.
    g_preview.vertices.clear();
    for (int g = 0; g < m.m_NumGroups; ++g) {
        const ModelGroup& group = m.m_pGroups[g];
        if (group.m_MaterialIndex != material) continue;
        for (int k = 0; k < group.m_NumTriangles; ++k) {
            const int32_t index = group.m_pTriangleIndices[k];
            if (index < 0 || index >= m.m_NumTriangles) continue;
            const ModelTriangle& tri = m.m_pTriangles[index];
            for (int c = 0; c < 3; ++c) {
                const int32_t v = tri.m_VertexIndices[c];
                if (v < 0 || v >= m.m_NumVertices) continue;
                const float* p = m.m_pVertices[v].m_Position;
                const float* n = tri.m_VertexNormals[c];
                // Normals and texture coordinates belong to the triangle's corner, not to the
                // shared vertex, so vertices are written out without indices. White diffuse leaves
                // the texture colour unchanged under the modulate stage.
                g_preview.vertices.push_back(
                    {p[0], p[1], p[2], n[0], n[1], n[2], 0xFFFFFFFFu, tri.m_S[c], tri.m_T[c], 0, 0, 0, 0});
            }
        }
    }
}

void DrawMaterials(gfx::Device* device) {
    const CModel& m = g_preview.model;
    for (int material = 0; material < m.m_NumMaterials; ++material) {
        // Materials past the last texture slot are still drawn, with no texture bound.
        device->SetTexture(0, material < PREVIEW_TEXTURE_COUNT ? g_preview.textures[material].Get() : nullptr);
        device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::kOpModulate);
        device->SetTextureStageState(0, gfx::StageState::ColorArg1, gfx::kArgTexture);
        device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgDiffuse);
        const bool multiply = material == kMultiplyingMaterial;
        // The multiplying material passes only where its depth equals what is already stored, so
        // it must lie exactly on surfaces drawn by materials with lower numbers.
        device->SetRenderState(gfx::RenderState::ZFunc, multiply ? gfx::kCmpEqual : gfx::kCmpLessEqual);
        if (multiply) {
            // Zero and source colour multiply the picture by the texel: 0.5 over a stored 0.8
            // leaves 0.4.
            device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendZero);
            device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendSrcColor);
        }
        GatherMaterial(material);
        if (g_preview.vertices.size() >= 3)
            device->DrawPrimitiveUP(gfx::Primitive::TriangleList, int(g_preview.vertices.size() / 3),
                                    g_preview.vertices.data(), sizeof(RenderGroupVertex));
        // Puts ordinary alpha blending back for the next material; the depth comparison is chosen
        // anew at the top of the loop.
        device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
        device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    }
}

// A 60 x 60 square facing the camera on each marker joint, added on.
void DrawStandMarkers(gfx::Device* device, const gfx::Matrix& view) {
    device->SetRenderState(gfx::RenderState::AlphaRef, kMarkerAlphaReference);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetTexture(0, g_preview.marker.Get());
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    // With the depth test off the squares show through the model, which is why they are drawn
    // after it.
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    // Each texel is weighted by its own colour and added, so 0.5 adds only 0.25 and dark parts of
    // the flare fade out.
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcColor);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
    device->SetRenderState(gfx::RenderState::SpecularEnable, 0);
    // The first two columns of the view rotation are the camera's right and up axes in world
    // space. Offsetting the corners along them keeps the square parallel to the screen.
    const gfx::Vec3 right{view.m[0][0] * kMarkerHalfSize, view.m[1][0] * kMarkerHalfSize,
                          view.m[2][0] * kMarkerHalfSize};
    const gfx::Vec3 up{view.m[0][1] * kMarkerHalfSize, view.m[1][1] * kMarkerHalfSize, view.m[2][1] * kMarkerHalfSize};
    for (int joint = PREVIEW_MARKER_FIRST_JOINT; joint <= PREVIEW_MARKER_LAST_JOINT; ++joint) {
        if (joint >= g_preview.model.m_NumJoints) break;
        const gfx::Vec3 c = JointPosition(joint);
        // Each row holds the side along right, the side along up, then u and v. The order suits a
        // triangle strip, and v is 0 on the upper edge because texture rows run downward.
        const float corner[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
        RenderGroupVertex strip[4];
        for (int k = 0; k < 4; ++k) {
            const float a = corner[k][0], b = corner[k][1];
            strip[k] = {c.x + a * right.x + b * up.x,
                        c.y + a * right.y + b * up.y,
                        c.z + a * right.z + b * up.z,
                        0,
                        1,
                        0,
                        kMarkerColour,
                        corner[k][2],
                        corner[k][3],
                        0,
                        0,
                        0,
                        0};
        }
        device->DrawPrimitiveUP(gfx::Primitive::TriangleStrip, 2, strip, sizeof(RenderGroupVertex));
    }
}

}  // namespace

void LoadPreviewModel() {
    // Frees the previous model and textures first, so loading twice does not mix two sets.
    ReleasePreviewModel();
    LoadPackageModel(kModelPath, &g_preview.model);
    char path[160];
    for (int material = 0; material < g_preview.model.m_NumMaterials && material < PREVIEW_TEXTURE_COUNT; ++material) {
        const char* texture = g_preview.model.m_pMaterials[material].m_pTextureFilename;
        // A material without a file name keeps its cleared slot and is drawn untextured.
        if (!texture || !texture[0]) continue;
        std::snprintf(path, sizeof(path), "data\\textures\\%s", GetFileNameFromPath(texture));
        CPackage::LoadTexture(path, nullptr, &g_preview.textures[material], TEXTURE_FULL_MIP_CHAIN,
                              TEXTURE_COLOUR_KEY_MAGENTA);
    }
    CPackage::LoadTexture(kMarkerTexture, nullptr, &g_preview.marker, 1, TEXTURE_COLOUR_KEY_MAGENTA);
    g_preview.start = gfx::MatrixIdentity();
    // Set whether or not the model was found, so a missing file is not looked for again on each
    // draw. Another try needs a call of LoadPreviewModel or ReleasePreviewModel.
    g_preview.loaded = 1;
}

void ReleasePreviewModel() {
    g_preview.model.Free();
    for (CTextureSlot& texture : g_preview.textures) texture.Clear();
    g_preview.marker.Clear();
    g_preview.loaded = 0;
}

// The next draw adds a step before using the blend, so the first frame of a glide is already at
// 0.07.
void RestartPreviewGlide() { g_preview.blend = 0.0f; }

float PreviewGlideBlend() { return g_preview.blend; }

void RenderPreviewModel(int32_t selection, int32_t x, int32_t y, int32_t width, int32_t height) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    if (!g_preview.loaded) LoadPreviewModel();
    // The camera joint has the highest index a stand uses, so this test covers the look joint too:
    // stand 0 needs at least 24 joints. It also stops an empty model, and returning here leaves
    // the glide where it was.
    if (g_preview.model.m_NumJoints <= selection + PREVIEW_CAMERA_JOINT_BASE || width <= 0 || height <= 0) return;
    // The GUI pass around this one gets its states back, the depth test among them.
    const SavedRenderStates saved(
        device,
        {gfx::RenderState::ZEnable, gfx::RenderState::ZWriteEnable, gfx::RenderState::ZFunc, gfx::RenderState::CullMode,
         gfx::RenderState::Lighting, gfx::RenderState::FogEnable, gfx::RenderState::SrcBlend,
         gfx::RenderState::DestBlend, gfx::RenderState::AlphaRef, gfx::RenderState::SpecularEnable});
    device->SetViewport({x, y, width, height, 0.0f, 1.0f});
    // Clears depth only, so what is already on the screen remains as the background. The clear is
    // limited to the current viewport and must therefore follow SetViewport.
    device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
    const gfx::Matrix view = GlideView(selection);
    device->SetTransform(gfx::TransformKind::View, view);
    // The aspect is fixed and does not follow width and height, so a rectangle that is not about
    // 4:3 stretches the picture.
    device->SetTransform(gfx::TransformKind::Projection,
                         gfx::MatrixPerspectiveFovLH(kFieldOfView, kAspect, kNear, kFar));
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetIndices(nullptr);
    device->SetFvf(RENDER_GROUP_FVF);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    device->SetRenderState(gfx::RenderState::ZWriteEnable, 1);
    device->SetRenderState(gfx::RenderState::FogEnable, 0);
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullCCW);
    device->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::kFilterLinear);
    device->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::kFilterLinear);
    device->SetSamplerState(0, gfx::SamplerState::MipFilter, gfx::kFilterLinear);
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressWrap);
    device->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::kAddressWrap);
    DrawMaterials(device);
    DrawStandMarkers(device, view);

    // Unbinds the marker texture and returns the stage argument by hand, as the saved render
    // states include neither.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgCurrent);
}

void DrawCenteredNameLabel(CTextureFont* font, const char* name, float boxX, float boxY, float boxWidth,
                           float heightOffset) {
    if (!font || !name) return;
    FontTextSize size{0, 0};
    font->GetTextExtent(name, &size);
    const int32_t w = size.cx, h = size.cy;
    // Both halves are cut to whole pixels: a box at 100 of width 50 with text 31 wide gives 125 -
    // 15 = 110.
    const float x = float(int32_t(boxX + boxWidth * 0.5f) - w / 2);
    // The black copy sits one pixel right and one lower, and goes first so that the white one
    // covers it.
    font->DrawText(x + 1, boxY + heightOffset - float(h + 44), 0xFF000000u, name);
    font->DrawText(x, boxY + heightOffset - float(h + 45), 0xFFFFFFFFu, name);
}
