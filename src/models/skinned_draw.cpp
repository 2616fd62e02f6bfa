// Drawing a character instance: its skinned meshes with the character
// skinning effect, the bone palette from the frames' combined matrices, once
// or five times (the instanced character table). The meshes' buffers are made
// at the first draw after loading or after a device reset; the head re-binding
// runs once per loaded mesh, before its first buffer is filled.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "models/anim_instance.h"
#include "models/animated_actor.h"
#include "models/multi_anim.h"
#include "models/skinned_draw.h"
#include "render/effects.h"
#include "render/hdr.h"
#include "render/sky_colours.h"

// Null means not made yet: Render creates both on demand, and ReleaseCharacterDrawing sets them
// back to null so that the next draw makes them again.
gfx::Effect* g_characterEffect = nullptr;
gfx::VertexDeclaration* g_characterVertexDecl = nullptr;

namespace {

// Compared with a vertex's own y in mesh units, before any scale or world matrix. At
// INSTANCE_SCALE a height of 155 becomes about 2.25.
constexpr float HEAD_HEIGHT = 155.0f;
constexpr float INSTANCE_SCALE = 0.0145f;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Creates the shared declaration once. A failed creation leaves the pointer null, so the next draw
// tries again.
bool EnsureDeclaration(gfx::Device* device) {
    if (g_characterVertexDecl) return true;
    using gfx::DeclType;
    using gfx::DeclUsage;
    // The offsets must follow SkinnedVertex, whose size is the stride in RunTechnique: the last
    // element starts at 48 and takes 16 bytes, which ends the vertex at 64. Only three blend
    // weights are stored, while the indices are four packed bytes. The count of 6 passed below has
    // to change with this list.
    static const gfx::VertexElement elements[] = {
        {0, 0, DeclType::Float3, DeclUsage::Position, 0},     {0, 12, DeclType::Float3, DeclUsage::BlendWeight, 0},
        {0, 24, DeclType::Color, DeclUsage::BlendIndices, 0}, {0, 28, DeclType::Float3, DeclUsage::Normal, 0},
        {0, 40, DeclType::Float2, DeclUsage::TexCoord, 0},    {0, 48, DeclType::Float4, DeclUsage::Tangent, 0},
    };
    if (gfx::Failed(device->CreateVertexDeclaration(elements, 6, &g_characterVertexDecl))) {
        g_characterVertexDecl = nullptr;
        return false;
    }
    return true;
}

// Returns false when the mesh has nothing to draw or a buffer could not be created, and Render
// then skips that mesh.
bool EnsureBuffers(gfx::Device* device, SkinnedMesh* mesh) {
    if (mesh->vertexBuffer && mesh->indexBuffer) return true;
    if (!mesh->headBound) {
        // Changes mesh->vertices in place, so it has to come before the copy into the vertex
        // buffer. The flag belongs to the mesh and not to the buffers, so buffers remade after a
        // reset are filled from the vertices already changed.
        RebindHeadVertices(mesh);
        mesh->headBound = true;
    }
    const uint32_t vbBytes = static_cast<uint32_t>(mesh->vertices.size() * sizeof(SkinnedVertex));
    const uint32_t ibBytes = static_cast<uint32_t>(mesh->indices.size() * sizeof(uint32_t));
    if (vbBytes == 0 || ibBytes == 0) return false;
    if (gfx::Failed(device->CreateVertexBuffer(vbBytes, 0, 0, gfx::Pool::Managed, &mesh->vertexBuffer)) ||
        gfx::Failed(
            device->CreateIndexBuffer(ibBytes, 0, gfx::Format::Index32, gfx::Pool::Managed, &mesh->indexBuffer))) {
        // The index buffer is tried only after the vertex buffer succeeded, so a vertex buffer may
        // exist here without its partner. Releasing it and clearing both pointers lets the next
        // draw start over.
        if (mesh->vertexBuffer) mesh->vertexBuffer->Release();
        mesh->vertexBuffer = nullptr;
        mesh->indexBuffer = nullptr;
        return false;
    }
    mesh->vertexBuffer->SetDebugName("character vertices");
    mesh->indexBuffer->SetDebugName("character indices");
    void* data = nullptr;
    if (!gfx::Failed(mesh->vertexBuffer->Lock(0, 0, &data, 0)) && data) {
        std::memcpy(data, mesh->vertices.data(), vbBytes);
        mesh->vertexBuffer->Unlock();
    }
    data = nullptr;
    if (!gfx::Failed(mesh->indexBuffer->Lock(0, 0, &data, 0)) && data) {
        std::memcpy(data, mesh->indices.data(), ibBytes);
        mesh->indexBuffer->Unlock();
    }
    return true;
}

// View comes first in the product because vectors are multiplied as rows here, the same order as
// offset times combined in the palette.
gfx::Matrix ViewProjection(gfx::Device* device) {
    gfx::Matrix view = gfx::MatrixIdentity(), projection = gfx::MatrixIdentity();
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    return gfx::MatrixMultiply(view, projection);
}

void SetWorld(gfx::Effect* effect, const gfx::Matrix& world) {
    effect->SetMatrix("g_mModelWorld", world);
    gfx::Matrix inverse = gfx::MatrixIdentity();
    // Normals need the inverse transpose of the world matrix, otherwise an uneven scale would tilt
    // them off the surface. Inverting the transpose gives the same matrix as transposing the
    // inverse.
    gfx::MatrixInverse(gfx::MatrixTranspose(world), &inverse);
    effect->SetMatrix("g_mworldInverseTranspose", inverse);
    effect->SetVector("LightPosition1",
                      Vec4{g_hdr.lightPosition[0], g_hdr.lightPosition[1], g_hdr.lightPosition[2], 1.0f});
}

// Draws one mesh with the technique and parameters already set on the effect, so SetWorld and
// SetTechnique must run first. Returns -1 when the effect cannot begin, in which case End is not
// called either.
int32_t RunTechnique(gfx::Device* device, gfx::Effect* effect, const SkinnedMesh& mesh) {
    uint32_t passes = 0;
    if (gfx::Failed(effect->Begin(&passes, 0))) return -1;
    for (uint32_t p = 0; p < passes; ++p) {
        effect->BeginPass(p);
        effect->CommitChanges();
        device->SetVertexDeclaration(g_characterVertexDecl);
        device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(SkinnedVertex));
        device->SetIndices(mesh.indexBuffer);
        // Every triangle of the mesh: one bone combination holds the whole palette.
        device->DrawIndexedPrimitive(gfx::Primitive::TriangleList, 0, 0, static_cast<int>(mesh.vertices.size()), 0,
                                     static_cast<int>(mesh.indices.size() / 3));
        effect->EndPass();
    }
    effect->End();
    return 0;
}

}  // namespace

void RebindHeadVertices(SkinnedMesh* mesh) {
    int32_t head = 0;
    // The search is case-sensitive, and the last matching bone wins when several names contain the
    // text.
    for (size_t b = 0; b < mesh->boneNames.size(); ++b)
        if (mesh->boneNames[b].find("Bip01_Head") != std::string::npos) head = static_cast<int32_t>(b);
    std::vector<bool> movable(mesh->boneNames.size());
    for (size_t b = 0; b < mesh->boneNames.size(); ++b) {
        const std::string name = Lower(mesh->boneNames[b]);
        // "Bone_Jaw" counts as movable, "Bone_Cloth_01" does not, and neither does "Bip01_Head",
        // which has no "bone" in it.
        movable[b] = name.find("bone") != std::string::npos && name.find("bone_cloth") == std::string::npos;
    }
    for (SkinnedVertex& v : mesh->vertices) {
        if (v.position[1] < HEAD_HEIGHT) continue;
        // The fourth weight is not stored; it is what the other three leave of 1. Weights 0.5, 0.3
        // and 0.1 give 0.1 for the fourth.
        const float w[4] = {v.weights[0], v.weights[1], v.weights[2],
                            1.0f - v.weights[0] - v.weights[1] - v.weights[2]};
        // The small threshold ignores rounding residue in the derived weight. Only the bone index
        // changes: the weights stay, so the vertex still sums to 1 and that share simply follows
        // the head.
        for (int k = 0; k < 4; ++k)
            if (w[k] > 0.0001f && v.indices[k] < movable.size() && movable[v.indices[k]])
                v.indices[k] = static_cast<uint8_t>(head);
    }
}

int32_t LoadCharacterEffect() {
    if (g_characterEffect) return 1;
    CEffectFile target(&g_characterEffect);
    CPackage::LoadEffect(CHARACTER_EFFECT_PATH, &g_engineCore.m_package[0], &target);
    // Success is judged by whether the global pointer was filled, not by what the package call
    // returns.
    return g_characterEffect ? 1 : 0;
}

void ReleaseCharacterDrawing() {
    for (CMultiAnim& model : CharacterModels) model.ReleaseDeviceBuffers();
    if (g_characterEffect) g_characterEffect->Release();
    if (g_characterVertexDecl) g_characterVertexDecl->Release();
    g_characterEffect = nullptr;
    g_characterVertexDecl = nullptr;
}

const char* CharacterTechnique(bool shadow, bool depthPass, float distance, bool instanced) {
    if (shadow) return "Skinning20_Shadow";
    if (depthPass) return "Skinning20_SSAO";
    if (instanced) return "Skinning20_Instance";
    // Only a plain draw gets this far, so instanced characters keep their own technique at any
    // distance. With the quality at exactly 1, a distance of 49.9 picks "Skinning30" and 50 picks
    // "Skinning20".
    if (distance < 50.0f && ConsoleVariables[GV_ACTOR_SHADER_QUALITY].value == 1.0f) return "Skinning30";
    return "Skinning20";
}

// Returns -1 if the device, effect or declaration is unavailable, or if any technique failed to
// begin. One failed draw does not stop the remaining meshes.
int32_t CAnimInstance::Render(bool shadow, bool depthPass, float distance) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return -1;
    if (!g_characterEffect && !LoadCharacterEffect()) return -1;
    if (!EnsureDeclaration(device)) return -1;
    gfx::Effect* effect = g_characterEffect;
    effect->SetMatrix("g_mViewProj", ViewProjection(device));
    int32_t result = 0;
    for (SkinnedMesh& mesh : m_owner->m_meshes) {
        if (mesh.boneFrames.empty() || !EnsureBuffers(device, &mesh)) continue;
        const float* a = g_skyColours.currentAmbient;
        // Each channel has a floor of 0.25, so characters never go fully dark: an ambient of 0.1,
        // 0.4, 0.2 is sent as 0.25, 0.4, 0.25.
        effect->SetVector("AmbientColor",
                          Vec4{std::max(a[0], 0.25f), std::max(a[1], 0.25f), std::max(a[2], 0.25f), 1.0f});
        // One palette is shared by the owner's meshes and only grows, which avoids an allocation
        // per draw. It has to be filled and uploaded again for each mesh, since the next one
        // overwrites it.
        std::vector<gfx::Matrix>& palette = m_owner->m_workingPalette;
        if (palette.size() < mesh.paletteSize) palette.resize(mesh.paletteSize);
        for (uint32_t b = 0; b < mesh.paletteSize && b < mesh.boneFrames.size(); ++b)
            palette[b] =
                gfx::MatrixMultiply(mesh.boneOffsets[b], m_owner->m_frames[size_t(mesh.boneFrames[b])].combined);
        effect->SetMatrixArray("amPalette", palette.data(), static_cast<int>(mesh.paletteSize));
        // The effect receives the influence count less one, so four influences are sent as 3. The
        // last weight is the one derived from the others.
        effect->SetInt("CurNumBones", static_cast<int>(mesh.maxInfluences) - 1);
        if (!m_instanced) {
            SetWorld(effect, m_world);
            effect->SetVector("g_GangColor", Vec4{m_gangColour[0], m_gangColour[1], m_gangColour[2], m_gangColour[3]});
            effect->SetTechnique(CharacterTechnique(shadow, depthPass, distance, false));
            if (RunTechnique(device, effect, mesh) != 0) result = -1;
            continue;
        }
        for (const AnimatedCharacterSlot& row : AnimatedCharacterTable) {
            if (!row.inUse || !row.visible) continue;
            // The range test has to stand before the address is formed from row.kind. Comparing
            // addresses then keeps only the rows whose walking character is the one being
            // processed.
            if (row.kind < 0 || row.kind >= WALKING_CHARACTER_SLOTS || &WalkingCharacters[row.kind] != g_processedActor)
                continue;
            // The scale is applied before the row's world matrix, so it shrinks the mesh about its
            // own origin and leaves the row's position unscaled.
            SetWorld(effect, gfx::MatrixMultiply(gfx::MatrixScaling(INSTANCE_SCALE, INSTANCE_SCALE, INSTANCE_SCALE),
                                                 row.world));
            effect->SetVector("g_InstanceColor", Vec4{row.tint[0], row.tint[1], row.tint[2], row.tint[3]});
            effect->SetTechnique(CharacterTechnique(shadow, depthPass, distance, true));
            if (RunTechnique(device, effect, mesh) != 0) result = -1;
        }
    }
    // The device keeps no hold on the meshes, so a reset or a reload can let them go.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
    return result;
}
