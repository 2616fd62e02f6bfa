// CMilkshapeModel: the skinned model of the instanced infantry. A complete
// reader of MilkShape 3D version 4 files that keeps every section (comments,
// vertex, joint and model extras), animates joints with Hermite-interpolated
// positions and spherically interpolated rotations, and blends up to four
// joints per vertex.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/milkshape_math.h"

constexpr int MILKSHAPE_NAME_LENGTH = 32;
constexpr int MILKSHAPE_PATH_LENGTH = 128;

struct MilkshapeVertex {
    uint8_t flags;
    float position[3];
    int8_t boneIndex;  // -1 none
    uint8_t referenceCount;
    int8_t boneIndices[3];  // three more joints
    uint8_t weights[3];     // percent; the fourth joint gets what is left of 100
    uint32_t extra;
};

struct MilkshapeTriangle {
    uint16_t flags;
    uint16_t vertexIndices[3];
    float vertexNormals[3][3];
    float s[3];
    float t[3];
    uint8_t smoothingGroup;
    uint8_t groupIndex;
};

struct MilkshapeGroup {
    uint8_t flags;
    char name[MILKSHAPE_NAME_LENGTH + 1];
    std::vector<uint16_t> triangleIndices;
    int8_t materialIndex;
    std::vector<char> comment;
};

struct MilkshapeMaterial {
    char name[MILKSHAPE_NAME_LENGTH + 1];
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
    float transparency;
    uint8_t mode;
    char texture[MILKSHAPE_PATH_LENGTH + 1];
    char alphaMap[MILKSHAPE_PATH_LENGTH + 1];
    std::vector<char> comment;
};

struct MilkshapeKeyframe {
    float time;  // frames, after loading
    float value[3];
};

struct MilkshapeTangent {
    float incoming[3];
    float outgoing[3];
};

struct MilkshapeJoint {
    uint8_t flags;
    char name[MILKSHAPE_NAME_LENGTH + 1];
    char parentName[MILKSHAPE_NAME_LENGTH + 1];
    float rotation[3];
    float position[3];
    std::vector<MilkshapeKeyframe> rotationKeys;
    std::vector<MilkshapeKeyframe> positionKeys;
    std::vector<MilkshapeTangent> tangents;  // one per position key
    std::vector<char> comment;
    float colour[3];
    int32_t parentIndex;       // -1 for a root
    Matrix3x4 localSkeleton;   // bind pose relative to the parent
    Matrix3x4 globalSkeleton;  // bind pose in model space
    Matrix3x4 local;           // current frame
    Matrix3x4 global;
};

class CMilkshapeModel {
public:
    CMilkshapeModel();
    virtual ~CMilkshapeModel();

    // Reads the file into the object and closes it in every case. A foreign,
    // older or damaged file is refused with a log line and leaves the object cleared.
    bool Load(FILE* file);
    void Clear();
    // Parent indices, skeleton matrices and position tangents; once after a load.
    void SetupJoints();
    // Poses every joint at a time in frames; a negative time gives the bind pose.
    void SetFrame(float frame);
    void GetSkinnedVertex(const MilkshapeVertex& vertex, float* out) const;
    void GetSkinnedNormal(const MilkshapeVertex& vertex, const float* normal, float* out) const;

    int GetTriangleCount() const { return static_cast<int>(m_triangles.size()); }
    int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    int GetMaterialCount() const { return static_cast<int>(m_materials.size()); }
    int GetJointCount() const { return static_cast<int>(m_joints.size()); }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    float GetCurrentTime() const { return m_currentTime; }
    int GetTotalFrames() const { return m_totalFrames; }
    float GetJointSize() const { return m_jointSize; }
    int GetTransparencyMode() const { return m_transparencyMode; }
    float GetAlphaRef() const { return m_alphaRef; }
    const std::vector<char>& GetComment() const { return m_comment; }

    // Records by index; the index must lie inside the counts above.
    const MilkshapeVertex& GetVertex(int index) const { return m_vertices[index]; }
    const MilkshapeTriangle& GetTriangle(int index) const { return m_triangles[index]; }
    const MilkshapeGroup& GetGroup(int index) const { return m_groups[index]; }
    const MilkshapeMaterial& GetMaterial(int index) const { return m_materials[index]; }
    const MilkshapeJoint& GetJoint(int index) const { return m_joints[index]; }
    // Index of the first joint whose name equals `name` exactly; -1 when none does.
    int FindJointIndex(const char* name) const;

private:
    // The joints and weights (summing to 1) that move a vertex; 0 when it stays as stored.
    int SkinningBones(const MilkshapeVertex& vertex, int* bones, float* weights) const;
    void EvaluateJoint(MilkshapeJoint& joint, float frame);

    std::vector<MilkshapeVertex> m_vertices;
    std::vector<MilkshapeTriangle> m_triangles;
    std::vector<MilkshapeGroup> m_groups;
    std::vector<MilkshapeMaterial> m_materials;
    float m_framesPerSecond;
    float m_currentTime;
    int32_t m_totalFrames;
    std::vector<MilkshapeJoint> m_joints;
    std::vector<char> m_comment;
    float m_jointSize;
    int32_t m_transparencyMode;
    float m_alphaRef;

    friend class MilkshapeReader;
};

// The one infantry model of the run ("data\models\MarineAnimated.ms3d"), loaded by the infantry code.
extern CMilkshapeModel InfantryModel;
