// Character models read from ".x" files: the frame hierarchy, the skinned
// meshes converted for palette skinning, the master animation controller, and
// the instances (each with its own controller) that play and draw the model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/anim_controller.h"
#include "models/x_file.h"
#include "platform/gfx/device.h"

constexpr int CHARACTER_MODEL_COUNT = 35;
constexpr uint32_t CHARACTER_PALETTE_SIZE = 55;
constexpr int32_t X_RESULT_FAIL = static_cast<int32_t>(0x80004005);
constexpr int32_t X_RESULT_OUT_OF_MEMORY = static_cast<int32_t>(0x8007000E);

// The frames the frame walk treats specially, found by name once at load.
enum FrameRole : uint8_t {
    FRAME_PLAIN,
    FRAME_RIGHT_HAND,  // "Bip01_R_Hand"
    FRAME_HEAD,        // "Bip01_Head"
    FRAME_SPINE2,      // "Bip01_Spine2"
    FRAME_SPINE1,      // "Bip01_Spine1"
    FRAME_BIP01,       // "Bip01"
    FRAME_THIGH,       // "Bip01_L_Thigh" or "Bip01_R_Thigh"
};
FrameRole FrameRoleOf(const std::string& name);

struct CharacterFrame {
    std::string name;
    FrameRole role;
    gfx::Matrix transform;  // local, written by the controller
    gfx::Matrix combined;   // local × parent, written by the frame walks
    int32_t parent, firstChild, sibling;
    int32_t extra;  // -1 once the bone set-up has met the frame
    int32_t mesh;   // the first mesh container of the frame, -1 for none
    Vec3 bindScale, bindPosition;
    gfx::Quat bindRotation;
};

// The vertex the skinning effect reads: 64 bytes.
struct SkinnedVertex {
    float position[3];
    float weights[3];    // the fourth weight is 1 - these
    uint8_t indices[4];  // palette entries, read as a colour
    float normal[3];
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(SkinnedVertex) == 64, "the skinned vertex is 64 bytes");

struct SkinnedMesh {
    std::string name;
    int32_t frame;
    std::vector<SkinnedVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<XMaterial> materials;
    std::vector<std::string> boneNames;
    std::vector<gfx::Matrix> boneOffsets;
    std::vector<int32_t> boneFrames;  // frame of each bone (the bone pointers)
    uint32_t paletteSize;
    uint32_t maxInfluences;
    bool headBound;  // the head re-binding ran (at the first draw)
    gfx::VertexBuffer* vertexBuffer;
    gfx::IndexBuffer* indexBuffer;
};

class CAnimInstance;

// Precomputed local matrices of the upper-body frames for the six use animations.
constexpr int CACHE_BLOCKS = 10;
constexpr int CACHE_FRAMES = 32;
constexpr int CACHE_BONES = 160;
struct AnimationCacheBlock {
    int32_t frameCount;
    std::vector<gfx::Matrix> matrices;  // frameCount × bones of the model (at most 160)
};

// Reads a ".x" file from disk or the first package through the package's model
// loader; returns ReadXFile's result, or -1 with the reason "file not found".
int32_t ReadPackageXFile(const char* path, XFileData* out, char* reason, size_t reasonSize);

class CMultiAnim {
public:
    CMultiAnim() = default;
    ~CMultiAnim();
    CMultiAnim(const CMultiAnim&) = delete;
    CMultiAnim& operator=(const CMultiAnim&) = delete;

    // Reads the model from a ".x" file; 0 or a failure code with its log lines.
    int32_t Setup(const char* xPath, const char* fxPath, int32_t characterIndex, int32_t extra);
    // The same from data already read (the content of one file).
    int32_t SetupFromData(const XFileData& data, int32_t characterIndex, int32_t extra);
    void Cleanup();
    int32_t CreateNewInstance(uint32_t* index);
    CAnimInstance* GetInstance(uint32_t index);
    uint32_t GetNumInstances() const { return static_cast<uint32_t>(m_instances.size()); }
    float GetBoundingRadius() const { return m_boundingRadius; }
    // Every instance's Render with the same arguments; the last failure.
    int32_t RenderAllInstances(bool shadow, bool depthPass, float distance);
    bool HasController() const { return m_controller != nullptr; }
    // Lets go of the meshes' device buffers (made again at the next draw).
    void ReleaseDeviceBuffers();

    int32_t m_owner = 0;
    std::vector<gfx::Matrix> m_workingPalette;
    int32_t m_extra = 0;
    std::vector<std::unique_ptr<CAnimInstance>> m_instances;
    std::vector<CharacterFrame> m_frames;  // frame 0 is the root
    std::vector<SkinnedMesh> m_meshes;
    std::unique_ptr<CAnimationController> m_controller;
    int32_t m_characterIndex = 0;
    float m_boundingRadius = 0.0f;
    AnimationCacheBlock m_cache[CACHE_BLOCKS];

private:
    int32_t Fail(int32_t code);
};

extern CMultiAnim CharacterModels[CHARACTER_MODEL_COUNT];
extern const char* const CharacterModelFiles[CHARACTER_MODEL_COUNT];
extern const float CharacterSizeFactors[CHARACTER_MODEL_COUNT];
#define CHARACTER_EFFECT_PATH "data\\shaders\\MultiAnimation.fx"

// Deletes the models, then loads all 35 from their files (with the loading
// screen's lines) and, once per run, fills the animation cache.
void LoadCharacterModels();
void DeleteCharacterModels();
void DestroyAllInstances(CMultiAnim* model);
// Points each bone of the mesh at its frame; 0, -1 for a mesh without skin, or
// the failure code when a bone has no frame.
int32_t SetupBonePtrs(CMultiAnim* model, SkinnedMesh* mesh);
// Fills the animation cache of every model (once per run).
void CacheAnimations();
