/*
 * Loads character models and turns them into data ready for palette skinning. A file is read
 * through the package, its frames are copied and its skins converted, then the controller gets its
 * animation sets and each bone is tied to a frame by name. Slot 0 is the master: a later model
 * whose file has a single set borrows the master's sets, so slot 0 must load first. Cleanup
 * empties a model but leaves its instances, which pick up the new sets at the next successful
 * load.
 */
#include "models/multi_anim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/engine_core.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "models/anim_compression.h"
#include "models/anim_instance.h"

CMultiAnim CharacterModels[CHARACTER_MODEL_COUNT];

const char* const CharacterModelFiles[CHARACTER_MODEL_COUNT] = {"RussianA_All_Anims.x",
                                                                "BlackA.x",
                                                                "LatinA.x",
                                                                "ItalianA.x",
                                                                "ItalianB.x",
                                                                "ItalianC.x",
                                                                "BlackB.x",
                                                                "IrishA.x",
                                                                "LatinB.x",
                                                                "CubanA.x",
                                                                "BikerA.x",
                                                                "SWAT.x",
                                                                "YakuzaA.x",
                                                                "JapaneseA.x",
                                                                "CubanB.x",
                                                                "Civ1.x",
                                                                "Civ2.x",
                                                                "Civ3.x",
                                                                "Civ1.x",
                                                                "Civ1.x",
                                                                "Civ1.x",
                                                                "Policeman1.x",
                                                                "RussianB.x",
                                                                "RussianC.x",
                                                                "IrishB.x",
                                                                "IrishC.x",
                                                                "JapaneseB.x",
                                                                "JapaneseC.x",
                                                                "YakuzaB.x",
                                                                "YakuzaC.x",
                                                                "CubanC.x",
                                                                "BikerB.x",
                                                                "BikerC.x",
                                                                "BlackC.x",
                                                                "LatinC.x"};

// Runs parallel to CharacterModelFiles, so both tables must change together: slot 1 (BlackA.x) has
// 1.0375 and slot 30 (CubanC.x) has 1.11.
const float CharacterSizeFactors[CHARACTER_MODEL_COUNT] = {
    1.0f,   1.0375f, 1.027f, 1.053f, 1.04f, 1.075f, 1.04f, 1.0365f, 1.0225f, 1.065f, 0.96f,  0.955f,
    0.975f, 1.0f,    0.98f,  1.0f,   1.0f,  1.0f,   1.0f,  1.0f,    1.0f,    0.975f, 1.035f, 1.0f,
    1.05f,  1.01f,   1.0f,   1.0f,   1.0f,  1.0f,   1.11f, 1.0f,    0.99f,   1.05f,  1.0f};

namespace {

CConsole* Console() { return &g_engineCore.m_console; }

// Splits a row-vector matrix: the length of each of the first three rows is a scale, the rows
// divided by it give the rotation, and the fourth row is the position.
void Decompose(const gfx::Matrix& in, Vec3* scale, gfx::Quat* rotation, Vec3* position) {
    gfx::Matrix m = in;
    // Indexes x, y and z as an array, so Vec3 must keep its three floats side by side in that
    // order.
    float* s = &scale->x;
    for (int r = 0; r < 3; ++r) {
        s[r] = gfx::Vec3Length(Vec3{m.m[r][0], m.m[r][1], m.m[r][2]});
        // A row of length zero stays zero instead of being divided by zero.
        for (int c = 0; c < 3; ++c) m.m[r][c] = s[r] > 0.0f ? m.m[r][c] / s[r] : 0.0f;
    }
    *rotation = gfx::QuatNormalize(gfx::QuatRotationMatrix(m));
    *position = Vec3{in.m[3][0], in.m[3][1], in.m[3][2]};
}

// The frames of each set's tracks in this model, by name.
std::shared_ptr<const AnimationBinding> BindSets(const std::vector<XAnimationSet>& sets,
                                                 const std::vector<CharacterFrame>& frames) {
    auto binding = std::make_shared<AnimationBinding>(sets.size());
    for (size_t s = 0; s < sets.size(); ++s)
        for (const XAnimationTrack& track : sets[s].tracks) {
            // A track whose frame this model lacks is stored as -1, not skipped, so that entry i
            // of the binding still belongs to track i of the set. When names repeat, the first
            // frame wins.
            int32_t found = -1;
            for (size_t f = 0; f < frames.size() && found < 0; ++f)
                if (frames[f].name == track.frameName) found = static_cast<int32_t>(f);
            (*binding)[s].push_back(found);
        }
    return binding;
}

// The skin as an indexed blend: each vertex keeps its four largest influences,
// weights summing to one, indices into the palette.
bool ConvertToIndexedBlend(const XMesh& in, SkinnedMesh* out) {
    const size_t n = in.positions.size();
    // The file lists vertices per bone; this turns the lists round to bones per vertex. The bone
    // number fits a byte because CreateMeshContainer has already refused meshes with more than 55
    // bones.
    std::vector<std::vector<std::pair<float, uint8_t>>> influences(n);
    for (size_t b = 0; b < in.bones.size(); ++b)
        for (size_t i = 0; i < in.bones[b].vertices.size(); ++i)
            if (in.bones[b].weights[i] > 0.0f)
                influences[in.bones[b].vertices[i]].push_back({in.bones[b].weights[i], static_cast<uint8_t>(b)});
    out->maxInfluences = 1;
    out->vertices.resize(n);
    for (size_t v = 0; v < n; ++v) {
        auto& list = influences[v];
        // Largest weight first, so the cut below drops the weakest influences.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (list.size() > size_t(X_MAX_INFLUENCES)) list.resize(X_MAX_INFLUENCES);
        out->maxInfluences = std::max<uint32_t>(out->maxInfluences, static_cast<uint32_t>(list.size()));
        // Summed after the cut, so the kept weights are scaled back to one. Weights of 0.5, 0.3,
        // 0.1, 0.06 and 0.04 lose the last, total 0.96, and the first becomes about 0.52.
        float total = 0.0f;
        for (const auto& w : list) total += w.first;
        SkinnedVertex& sv = out->vertices[v];
        std::memset(&sv, 0, sizeof sv);
        sv.position[0] = in.positions[v].x;
        sv.position[1] = in.positions[v].y;
        sv.position[2] = in.positions[v].z;
        sv.normal[0] = in.normals[v].x;
        sv.normal[1] = in.normals[v].y;
        sv.normal[2] = in.normals[v].z;
        sv.uv[0] = in.uvs[v].x;
        sv.uv[1] = in.uvs[v].y;
        if (list.empty()) list.push_back({1.0f, 0});  // a vertex no bone moves follows the first
        // Up to four indices are stored but only three weights, since the fourth is what remains
        // to one. Unused slots keep the zeros from the memset.
        for (size_t k = 0; k < list.size(); ++k) {
            sv.indices[k] = list[k].second;
            if (k < 3) sv.weights[k] = total > 0.0f ? list[k].first / total : 0.0f;
        }
        if (list.size() == 1) sv.weights[0] = 1.0f;
    }
    return true;
}

// Adds up one tangent per triangle on each of its corners, then normalises the sums, so vertices
// shared by triangles get a blended direction. It needs the positions and texture coordinates that
// ConvertToIndexedBlend has filled in.
void ComputeTangents(SkinnedMesh* mesh) {
    std::vector<Vec3> tangents(mesh->vertices.size(), Vec3{0, 0, 0});
    // Written as i + 2 < size so that an empty list or a trailing partial triangle is passed over.
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const SkinnedVertex& a = mesh->vertices[mesh->indices[i]];
        const SkinnedVertex& b = mesh->vertices[mesh->indices[i + 1]];
        const SkinnedVertex& c = mesh->vertices[mesh->indices[i + 2]];
        const Vec3 e1{b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]};
        const Vec3 e2{c.position[0] - a.position[0], c.position[1] - a.position[1], c.position[2] - a.position[2]};
        const float du1 = b.uv[0] - a.uv[0], dv1 = b.uv[1] - a.uv[1], du2 = c.uv[0] - a.uv[0], dv2 = c.uv[1] - a.uv[1];
        const float det = du1 * dv2 - du2 * dv1;
        // Solves for the direction in which u grows. Edges (2,0,0) and (0,2,0) with uv steps (1,0)
        // and (0,1) give a determinant of 1 and the tangent (2,0,0). If the uv triangle has almost
        // no area, the first edge is used, which avoids dividing by nearly zero.
        const Vec3 t = std::fabs(det) > 1e-12f ? (e1 * dv2 - e2 * dv1) * (1.0f / det) : e1;
        for (int k = 0; k < 3; ++k) tangents[mesh->indices[i + size_t(k)]] = tangents[mesh->indices[i + size_t(k)]] + t;
    }
    for (size_t v = 0; v < mesh->vertices.size(); ++v) {
        // A vertex in no triangle, or one whose tangents cancel out, gets the x axis, because a
        // zero vector cannot be normalised.
        const Vec3 t = gfx::Vec3Length(tangents[v]) > 0.0f ? gfx::Vec3Normalize(tangents[v]) : Vec3{1, 0, 0};
        float* out = mesh->vertices[v].tangent;
        out[0] = t.x;
        out[1] = t.y;
        out[2] = t.z;
        out[3] = 1.0f;
    }
}

// A skinned mesh for palette drawing, or false with the logged reason. Meshes
// whose bones do not fit in one palette are refused whole.
bool CreateMeshContainer(CMultiAnim* model, const XMesh& in, SkinnedMesh* out) {
    out->name = in.name;
    out->frame = in.frame;
    out->indices = in.indices;
    out->materials = in.materials;
    out->headBound = false;
    out->vertexBuffer = nullptr;
    out->indexBuffer = nullptr;
    out->paletteSize = static_cast<uint32_t>(std::min<size_t>(in.bones.size(), CHARACTER_PALETTE_SIZE));
    // Must come before the conversion, which stores bone numbers as bytes that index the palette.
    if (in.bones.size() > CHARACTER_PALETTE_SIZE) {
        WriteLog("ConvertToIndexedBlendedMesh() failed! Mesh %s needs %zu bones, the palette holds %u", in.name.c_str(),
                 in.bones.size(), CHARACTER_PALETTE_SIZE);
        return false;
    }
    // Names and offsets are pushed in the file's bone order. Position b therefore means the same
    // bone here, in the vertex indices and later in boneFrames.
    for (const XSkinBone& bone : in.bones) {
        out->boneNames.push_back(bone.name);
        out->boneOffsets.push_back(bone.offset);
    }
    ConvertToIndexedBlend(in, out);
    ConsolePrint(Console(), "Model has %d bones influencing each vertex.", static_cast<int>(out->maxInfluences));
    // One palette is shared by the model's meshes and only grows: meshes of 20, 35 and 12 bones
    // leave 35 entries.
    if (model->m_workingPalette.size() < out->paletteSize) model->m_workingPalette.resize(out->paletteSize);
    ComputeTangents(out);
    return true;
}

}  // namespace

// Matches the whole name, case included. Both thighs share one role, so the role alone does not
// tell left from right.
FrameRole FrameRoleOf(const std::string& name) {
    if (name == "Bip01_R_Hand") return FRAME_RIGHT_HAND;
    if (name == "Bip01_Head") return FRAME_HEAD;
    if (name == "Bip01_Spine2") return FRAME_SPINE2;
    if (name == "Bip01_Spine1") return FRAME_SPINE1;
    if (name == "Bip01") return FRAME_BIP01;
    if (name == "Bip01_L_Thigh" || name == "Bip01_R_Thigh") return FRAME_THIGH;
    return FRAME_PLAIN;
}

// The device buffers are released by the device's shutdown step, before the
// device goes; at exit only the memory is left to free.
CMultiAnim::~CMultiAnim() {
    for (SkinnedMesh& mesh : m_meshes) mesh.vertexBuffer = nullptr, mesh.indexBuffer = nullptr;
}

int32_t SetupBonePtrs(CMultiAnim* model, SkinnedMesh* mesh) {
    if (mesh->boneNames.empty()) {
        WriteLog("SetupBonePtrs, pSkinInfo = NULL");
        return -1;
    }
    WriteLog("SetupBonePtrs(), pSkinInfo != NULL");
    WriteLog("gcBoneName %s", mesh->boneNames[0].c_str());
    WriteLog("Num of animation bones = %d", static_cast<int>(mesh->boneNames.size()));
    // Every bone starts at -1, so after an early return the bones not reached are still marked as
    // unbound.
    mesh->boneFrames.assign(mesh->boneNames.size(), -1);
    for (size_t b = 0; b < mesh->boneNames.size(); ++b) {
        int32_t found = -1;
        for (size_t f = 0; f < model->m_frames.size() && found < 0; ++f)
            if (model->m_frames[f].name == mesh->boneNames[b]) found = static_cast<int32_t>(f);
        if (found < 0) return X_RESULT_FAIL;
        CharacterFrame& frame = model->m_frames[size_t(found)];
        // Clears the frame's local matrix. The bind pose has to be split into bindScale,
        // bindRotation and bindPosition before this runs, as SetupFromData does while it copies
        // the frames.
        frame.transform = gfx::MatrixIdentity();
        frame.extra = -1;
        mesh->boneFrames[b] = found;
    }
    return 0;
}

int32_t ReadPackageXFile(const char* path, XFileData* out, char* reason, size_t reasonSize) {
    // Adapter between the package loader, which hands a disk path to a CModelTarget, and
    // ReadXFile. The result stays -1 if the loader never calls LoadFromFile.
    struct Target : CModelTarget {
        XFileData* data;
        char* reason;
        size_t reasonSize;
        int32_t result = -1;
        Target(XFileData* d, char* r, size_t n) : data(d), reason(r), reasonSize(n) {}
        void LoadFromFile(const char* diskPath) override { result = ReadXFile(diskPath, data, reason, reasonSize); }
        void AdvanceAnimation() override {}
    } target(out, reason, reasonSize);
    // Set before the load, so the caller has a readable reason even when LoadFromFile is not
    // called.
    std::snprintf(reason, reasonSize, "file not found");
    CPackage::LoadModel(path, &g_engineCore.m_package[0], &target);
    return target.result;
}

// Ends each failed load the same way: Cleanup drops whatever was half built, and the code is
// passed back so callers can return it directly.
int32_t CMultiAnim::Fail(int32_t code) {
    WriteLog("ERROR! Failed to load character model");
    Cleanup();
    return code;
}

int32_t CMultiAnim::Setup(const char* xPath, const char* fxPath, int32_t characterIndex, int32_t extra) {
    if (!xPath || !fxPath) return X_RESULT_FAIL;
    XFileData data;
    char reason[256];
    if (ReadPackageXFile(xPath, &data, reason, sizeof reason) != 0) {
        // SetupFromData is not reached on this path, so the two fields are set here. Fail then
        // also drops whatever model this slot held before.
        m_extra = extra;
        m_characterIndex = characterIndex;
        WriteLog("ERROR! Failed to load character model, FAILED( hr ) D3DXLoadMeshHierarchyFromX()");
        WriteLog("CMultiAnim::[Refused character model '%s': %s]", xPath, reason);
        return Fail(X_RESULT_FAIL);
    }
    return SetupFromData(data, characterIndex, extra);
}

int32_t CMultiAnim::SetupFromData(const XFileData& data, int32_t characterIndex, int32_t extra) {
    // Frames and meshes are appended below, so a reload has to start from empty lists.
    Cleanup();
    m_extra = extra;
    m_characterIndex = characterIndex;
    if (data.frames.empty()) WriteLog("ERROR! Failed to load character model, root frame = NULL!");
    if (data.sets.empty()) WriteLog("ERROR! Failed to load character model, animation controller = NULL!");
    if (data.frames.empty()) return Fail(X_RESULT_FAIL);
    if (data.sets.empty()) {
        WriteLog("Mesh Load Error.");
        return Fail(X_RESULT_FAIL);
    }
    m_frames.reserve(data.frames.size());
    for (const XFrame& f : data.frames) {
        // The combined matrix starts as a copy of the local one, extra starts at 0, and mesh at -1
        // until a container claims the frame.
        CharacterFrame frame{
            f.name, FrameRoleOf(f.name), f.transform, f.transform, f.parent, f.firstChild, f.sibling, 0, -1, {}, {},
            {}};
        Decompose(f.transform, &frame.bindScale, &frame.bindRotation, &frame.bindPosition);
        m_frames.push_back(frame);
    }
    for (const XMesh& mesh : data.meshes) {
        if (mesh.bones.empty()) continue;  // a mesh without bones is not drawn
        SkinnedMesh container;
        if (!CreateMeshContainer(this, mesh, &container)) {
            WriteLog("ERROR! FAILED e_Exit: in CreateMeshContainer()");
            return Fail(X_RESULT_FAIL);
        }
        // The size before the push_back is the index the container is about to get. If a frame has
        // several meshes, only the first is recorded.
        if (container.frame >= 0 && m_frames[size_t(container.frame)].mesh < 0)
            m_frames[size_t(container.frame)].mesh = static_cast<int32_t>(m_meshes.size());
        m_meshes.push_back(std::move(container));
    }

    m_controller = std::make_unique<CAnimationController>();
    const CMultiAnim& master = CharacterModels[0];
    // Borrowing needs all three: a single set in the file, a model other than slot 0, and a master
    // that has loaded. Otherwise the model keeps the sets of its own file, even if that is just
    // one.
    if (data.sets.size() == 1 && this != &master && master.m_controller) {
        WriteLog("Character Model %d loaded", characterIndex);
        WriteLog("------------------------------------------");
        // The master's sets serve this model too, bound to this model's frames.
        m_controller->m_sets = master.m_controller->m_sets;
        WriteLog("Model now contains %d animations", m_controller->GetNumAnimationSets());
    } else {
        // Copies the sets into shared storage, so the caller's data may go away after the load.
        m_controller->m_sets = std::make_shared<const std::vector<XAnimationSet>>(data.sets);
        WriteLog("Master character model loaded with %d animation sets", m_controller->GetNumAnimationSets());
        WriteLog("------------------------------------------");
        for (size_t i = 0; i < data.sets.size(); ++i)
            WriteLog("     %d : %s - %f Seconds", static_cast<int>(i + 1), data.sets[i].name.c_str(),
                     data.sets[i].PeriodSeconds());
    }
    // Bound per model even when the sets are shared, because the same frame name can sit at a
    // different index in each model. Both the sets and the frames must be complete by now.
    m_controller->m_binding = BindSets(*m_controller->m_sets, m_frames);

    ConsolePrint(Console(), "Setting up bone ptrs %x | Root:%s", static_cast<unsigned>(m_frames.size()),
                 m_frames[0].name.c_str());
    for (SkinnedMesh& mesh : m_meshes)
        if (SetupBonePtrs(this, &mesh) != 0) {
            WriteLog("ERROR! FAILED( hr ) SetupBonePtrs()");
            return Fail(X_RESULT_FAIL);
        }

    // The bounding sphere of the meshes' vertices in the bind pose.
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    // Tells a model without vertices apart: low and high would then still hold their reversed
    // start values and give a meaningless centre, so the radius stays 0.
    size_t count = 0;
    for (const SkinnedMesh& mesh : m_meshes)
        for (const SkinnedVertex& v : mesh.vertices) {
            low = Vec3{std::min(low.x, v.position[0]), std::min(low.y, v.position[1]), std::min(low.z, v.position[2])};
            high =
                Vec3{std::max(high.x, v.position[0]), std::max(high.y, v.position[1]), std::max(high.z, v.position[2])};
            ++count;
        }
    m_boundingRadius = 0.0f;
    if (count) {
        // The centre is the middle of the bounding box, and the radius is the distance to the
        // farthest vertex. Vertices spread along x from -1 to 3 give a centre of 1 and a radius of
        // 2.
        const Vec3 centre = (low + high) * 0.5f;
        for (const SkinnedMesh& mesh : m_meshes)
            for (const SkinnedVertex& v : mesh.vertices)
                m_boundingRadius = std::max(
                    m_boundingRadius, gfx::Vec3Length(Vec3{v.position[0], v.position[1], v.position[2]} - centre));
    }
    // Instances that outlive a reload (their actors play on) keep their tracks
    // and take the reloaded sets.
    for (auto& instance : m_instances) {
        // Sets and binding are replaced together, since the binding's entries follow the order of
        // the sets and their tracks.
        instance->m_controller.m_sets = m_controller->m_sets;
        instance->m_controller.m_binding = m_controller->m_binding;
    }
    return 0;
}

// Pointers are nulled after release, so calling this again does nothing.
void CMultiAnim::ReleaseDeviceBuffers() {
    for (SkinnedMesh& mesh : m_meshes) {
        if (mesh.vertexBuffer) mesh.vertexBuffer->Release();
        if (mesh.indexBuffer) mesh.indexBuffer->Release();
        mesh.vertexBuffer = nullptr;
        mesh.indexBuffer = nullptr;
    }
}

// The instances and the animation cache are left alone on purpose of the reload path:
// SetupFromData later hands the surviving instances the new sets.
void CMultiAnim::Cleanup() {
    ReleaseDeviceBuffers();
    m_workingPalette.clear();
    // Has to run before the reset, while the controller still gives access to the sets.
    if (m_controller) ReleaseCompressedAnimationSets(m_controller->m_sets.get());
    m_controller.reset();
    m_frames.clear();
    m_meshes.clear();
    m_boundingRadius = 0.0f;
}

int32_t CMultiAnim::CreateNewInstance(uint32_t* index) {
    if (!m_controller) {
        ConsolePrint(Console(), "Error. CMultiAnim::CreateInstance() m_pAC == NULL");
        return -1;
    }
    // The number given to the instance is the list size before it is added, the same value
    // returned through index: 0 for the first, 1 for the second. On failure index is not written.
    auto instance = std::make_unique<CAnimInstance>(this, static_cast<int32_t>(m_instances.size()));
    instance->Setup(*m_controller);
    m_instances.push_back(std::move(instance));
    *index = static_cast<uint32_t>(m_instances.size() - 1);
    return 0;
}

// The model keeps ownership. The pointer is good until DestroyAllInstances clears the list.
CAnimInstance* CMultiAnim::GetInstance(uint32_t index) {
    return index < m_instances.size() ? m_instances[index].get() : nullptr;
}

int32_t CMultiAnim::RenderAllInstances(bool shadow, bool depthPass, float distance) {
    int32_t result = 0;
    for (auto& instance : m_instances) {
        const int32_t r = instance->Render(shadow, depthPass, distance);
        // A failure does not stop the loop, so the remaining instances are still drawn.
        if (r != 0) result = r;
    }
    return result;
}

// Frees the instances, so pointers from GetInstance must not be used afterwards and numbering
// starts again at 0.
void DestroyAllInstances(CMultiAnim* model) { model->m_instances.clear(); }

void DeleteCharacterModels() {
    WriteLog("Deleting Character models...");
    // Empties the models in place; the array entries and their instances live on.
    for (CMultiAnim& model : CharacterModels) model.Cleanup();
}

void LoadCharacterModels() {
    // Keeps its value between calls, so later reloads skip the cache and do not destroy instances.
    static bool cached = false;
    DeleteCharacterModels();
    ConsolePrint(Console(), "Loading Character models...");
    // Ascending order matters: every controller was just dropped, so the master in slot 0 has to
    // be back before the others can borrow its sets.
    for (int slot = 0; slot < CHARACTER_MODEL_COUNT; ++slot) {
        char text[64], path[128];
        std::snprintf(text, sizeof text, "Loading Character #%d", slot + 1);
        ShowLoadingProgress(text);
        std::snprintf(path, sizeof path, "data\\models\\%s", CharacterModelFiles[slot]);
        ConsolePrint(Console(), "-Loading character %d / %s", slot + 1, path);
        // A failed model is logged and left empty without a controller, and loading goes on with
        // the next slot.
        if (CharacterModels[slot].Setup(path, CHARACTER_EFFECT_PATH, slot, 0) != 0)
            WriteLog("ERROR! Unable to load character %d!", slot);
    }
    if (!cached) {
        cached = true;
        ShowLoadingProgress("Cache Use Animations...");
        CacheAnimations();
        // Only the cache's passing instances exist at the first load; a reload
        // after a device reset keeps the instances the actors play on.
        for (CMultiAnim& model : CharacterModels) DestroyAllInstances(&model);
    }
}
