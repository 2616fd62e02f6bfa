// CModel: the one class for static and jointed meshes. Every robot part,
// vehicle, prop, city tile, particle mesh and preview model is a CModel read
// from a MilkShape 3D file. The joint pose is driven by the model's own timer.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

class Win32Timer;

constexpr int MODEL_NAME_LENGTH = 32;  // name fields of the file; the arrays below keep a terminator

struct ModelVertex {
    int8_t m_BoneIndex;   // the joint the vertex follows, -1 for none
    float m_Position[3];  // after loading, in the joint's space when bound
};

struct ModelTriangle {
    float m_VertexNormals[3][3];  // one per corner; in joint space when the corner's vertex is bound
    float m_S[3];
    float m_T[3];
    int32_t m_VertexIndices[3];
};

struct ModelGroup {
    int32_t m_MaterialIndex;  // -1 for none
    int32_t m_NumTriangles;
    int32_t* m_pTriangleIndices;
    char m_Name[MODEL_NAME_LENGTH + 1];
    float m_Centre[3];
    float m_Box[6];  // min x, max x, min y, max y, min z, max z; always contains the origin
};

struct ModelMaterial {
    float m_Ambient[4];
    float m_Diffuse[4];
    float m_Specular[4];
    float m_Emissive[4];
    float m_Shininess;
    char* m_pTextureFilename;  // never null once loaded; "" when the file names none
    char* m_pName;
    int32_t m_Texture;  // -1 after loading
};

struct ModelKeyframe {
    int32_t m_JointIndex;
    float m_Time;          // milliseconds
    float m_Parameter[3];  // rotation angles in radians, or a translation
};

struct ModelJoint {
    ModelJoint();

    Vec3 m_LocalRotation;  // radians, relative to the parent
    Vec3 m_LocalPosition;
    Matrix4x4 m_Absolute;  // bind pose in model space
    Matrix4x4 m_Relative;  // bind pose relative to the parent
    int32_t m_NumRotationKeyframes;
    int32_t m_NumTranslationKeyframes;
    ModelKeyframe* m_pTranslationKeyframes;
    ModelKeyframe* m_pRotationKeyframes;
    int32_t m_CurrentTranslationKeyframe;
    int32_t m_CurrentRotationKeyframe;
    Matrix4x4 m_Final;                   // current pose in model space
    int32_t m_Parent;                    // -1 for a root
    char m_Name[MODEL_NAME_LENGTH + 1];  // lower case
};

class CModel {
public:
    CModel();
    ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // Reads a MilkShape 3D file, version 3 or 4, from a path on disk. Returns 1
    // when the model was read. A file that is missing, foreign or damaged is
    // refused with a log line and leaves the model empty (every count 0). A joint
    // naming a parent that does not exist costs only the joints: the mesh is kept
    // unbound, the line is logged and 0 is returned.
    int LoadMS3D(const char* path);
    // Releases every array and the timer; the model is empty afterwards.
    void Free();

    void SetupJoints();
    void RestartAnimation();
    void AdvanceAnimation();
    // Index of the first joint whose name equals `name` exactly (names are
    // stored in lower case); 0 when none does, as the robot code expects.
    int FindJoint(const char* name) const;
    // The same search, but -1 when no joint has the name.
    int FindJointIndex(const char* name) const;
    // Writes one key; indices outside the arrays are refused with a log line.
    void SetJointKeyframe(int joint, int key, float time, float x, float y, float z, uint8_t rotation);
    void SetJointRotationDegrees(int joint, float x, float y, float z);
    void SetJointRotationDegreesByLetter(char letter, float x, float y, float z);
    // For each joint of this model, copies the pose of the source's joint with the
    // same index unless that joint's name begins with '-'.
    void CopyJointPoses(const CModel& source);
    // One log line per joint: local position, name and translation key count.
    void LogJoints() const;

    // Records by index; outside the arrays (an empty model included) they give a
    // shared empty record: no triangles, no material, an empty name and texture name.
    const ModelGroup& GetGroup(int index) const;
    const ModelMaterial& GetMaterial(int index) const;

    int32_t m_NumGroups;
    ModelGroup* m_pGroups;
    int32_t m_NumMaterials;
    ModelMaterial* m_pMaterials;
    int32_t m_NumTriangles;
    ModelTriangle* m_pTriangles;
    int32_t m_NumVertices;
    ModelVertex* m_pVertices;
    int32_t m_NumJoints;
    ModelJoint* m_pJoints;
    Win32Timer* m_pTimer;
    double m_TotalTime;  // milliseconds
    bool m_Looping;

private:
    void ReleaseContents();
    void ReleaseJoints();
    // A model whose joints name a missing or misplaced parent (`problem` says
    // which): drops the joints, keeps the mesh, returns 0.
    int KeepWithoutJoints(const char* path, const char* joint, const char* parent, const char* problem);
    void ComputeGroupBoxes();
};
