// Joint set-up, keyframe animation on the model's own timer, and joint look-up.
#include <cstring>

#include "base/log.h"
#include "base/timer.h"
#include "models/model.h"
#include "models/model_matrix.h"

// Builds each joint's bind pose, then moves the mesh into joint space. Parents must come before
// their children, which LoadMS3D checks, since a child starts from its parent's finished
// m_Absolute. It may run only once per load: a second run would move the converted vertices again.
// m_Final is left alone; AdvanceAnimation or RestartAnimation fills it.
void CModel::SetupJoints() {
    for (int i = 0; i < m_NumJoints; ++i) {
        ModelJoint& joint = m_pJoints[i];
        MatrixRotationEuler(&joint.m_Relative, &joint.m_LocalRotation);
        MatrixSetTranslation(&joint.m_Relative, &joint.m_LocalPosition);
        if (joint.m_Parent < 0) {
            MatrixCopy(&joint.m_Absolute, &joint.m_Relative);
        } else {
            MatrixCopy(&joint.m_Absolute, &m_pJoints[joint.m_Parent].m_Absolute);
            // The product is relative x parent, so the parent's rotation also turns the joint's
            // own offset.
            MatrixMultiply(&joint.m_Relative, &joint.m_Absolute);
        }
    }
    // Bound vertices and their corner normals move into their joint's space.
    for (int i = 0; i < m_NumVertices; ++i) {
        ModelVertex& vertex = m_pVertices[i];
        if (vertex.m_BoneIndex < 0 || vertex.m_BoneIndex >= m_NumJoints) continue;
        const Matrix4x4* absolute = &m_pJoints[vertex.m_BoneIndex].m_Absolute;
        Vec3 p = {vertex.m_Position[0], vertex.m_Position[1], vertex.m_Position[2]};
        // Undoes the bind pose in reverse order, translation first, then rotation. For an
        // unrotated joint at (10, 0, 0), a vertex at (12, 1, 0) becomes (2, 1, 0).
        MatrixInverseTranslateVector(absolute, &p);
        MatrixInverseRotateVector(absolute, &p);
        vertex.m_Position[0] = p.x;
        vertex.m_Position[1] = p.y;
        vertex.m_Position[2] = p.z;
    }
    for (int i = 0; i < m_NumTriangles; ++i) {
        ModelTriangle& tri = m_pTriangles[i];
        for (int c = 0; c < 3; ++c) {
            const int bone = m_pVertices[tri.m_VertexIndices[c]].m_BoneIndex;
            if (bone < 0 || bone >= m_NumJoints) continue;
            float* normal = tri.m_VertexNormals[c];
            Vec3 n = {normal[0], normal[1], normal[2]};
            // A normal is a direction, so only the rotation is undone. Each corner owns its
            // normal, so it is turned once even when triangles share the vertex.
            MatrixInverseRotateVector(&m_pJoints[bone].m_Absolute, &n);
            normal[0] = n.x;
            normal[1] = n.y;
            normal[2] = n.z;
        }
    }
}

void CModel::RestartAnimation() {
    for (int i = 0; i < m_NumJoints; ++i) {
        m_pJoints[i].m_CurrentRotationKeyframe = 0;
        m_pJoints[i].m_CurrentTranslationKeyframe = 0;
        MatrixCopy(&m_pJoints[i].m_Final, &m_pJoints[i].m_Absolute);
    }
    if (m_pTimer) m_pTimer->Reset();
}

// Poses the joints for the timer's current time, parents before children. Past the end, a looping
// model starts over at 0 and any other holds its final time.
void CModel::AdvanceAnimation() {
    double time = m_pTimer ? m_pTimer->GetTime() : 0.0;
    // With m_TotalTime at 0, every positive time is past the end, so the pose stays at time 0.
    if (time > m_TotalTime) {
        if (m_Looping) {
            RestartAnimation();
            time = 0.0;
        } else {
            time = m_TotalTime;
        }
    }
    for (int i = 0; i < m_NumJoints; ++i) {
        ModelJoint& joint = m_pJoints[i];
        if (joint.m_NumRotationKeyframes == 0 && joint.m_NumTranslationKeyframes == 0) {
            MatrixCopy(&joint.m_Final, &joint.m_Absolute);
            continue;
        }
        const int count = joint.m_NumRotationKeyframes;
        const ModelKeyframe* keys = joint.m_pRotationKeyframes;
        // k becomes the first key at or after the time, or count when all are earlier. This needs
        // the keys in ascending time order.
        int k = 0;
        while (k < count && keys[k].m_Time < time) ++k;
        joint.m_CurrentRotationKeyframe = k;

        // A joint with translation keys only turns by nothing.
        Vec3 angles = {0.0f, 0.0f, 0.0f};
        // Before the first key or after the last, the nearest key holds.
        if (count > 0 && (k == 0 || k == count)) {
            const float* key = keys[k == 0 ? 0 : count - 1].m_Parameter;
            angles = {key[0], key[1], key[2]};
        } else if (count > 0) {
            const ModelKeyframe& a = keys[k - 1];
            const ModelKeyframe& b = keys[k];
            // The time lies after a and no later than b, so the divisor is above 0. Keys at 100
            // and 200 ms and a time of 150 give s = 0.5.
            const float s = static_cast<float>((time - a.m_Time) / (b.m_Time - a.m_Time));
            angles = {a.m_Parameter[0] + (b.m_Parameter[0] - a.m_Parameter[0]) * s,
                      a.m_Parameter[1] + (b.m_Parameter[1] - a.m_Parameter[1]) * s,
                      a.m_Parameter[2] + (b.m_Parameter[2] - a.m_Parameter[2]) * s};
        }
        Matrix4x4 motion;
        MatrixIdentity(&motion);
        MatrixRotationEuler(&motion, &angles);
        Matrix4x4 pose = joint.m_Relative;
        // The key's rotation applies first, about the joint's own origin; the bind pose then
        // places the joint in its parent.
        MatrixMultiply(&motion, &pose);
        // Translation keys take no part: the offset from the parent comes from the bind pose.
        if (joint.m_Parent < 0) {
            joint.m_Final = pose;
        } else {
            joint.m_Final = m_pJoints[joint.m_Parent].m_Final;
            MatrixMultiply(&pose, &joint.m_Final);
        }
    }
}

int CModel::FindJointIndex(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < m_NumJoints; ++i)
        if (std::strcmp(m_pJoints[i].m_Name, name) == 0) return i;
    return -1;
}

// A result of 0 can mean joint 0, no match or an empty model, so m_NumJoints must be checked
// before it is used as an index.
int CModel::FindJoint(const char* name) const {
    const int index = FindJointIndex(name);
    return index < 0 ? 0 : index;
}

void CModel::SetJointKeyframe(int joint, int key, float time, float x, float y, float z, uint8_t rotation) {
    if (joint < 0 || joint >= m_NumJoints) {
        WriteLog("CModel::[SetJointKeyframe: joint %d outside 0..%d]", joint, m_NumJoints - 1);
        return;
    }
    ModelJoint& j = m_pJoints[joint];
    const int count = rotation ? j.m_NumRotationKeyframes : j.m_NumTranslationKeyframes;
    if (key < 0 || key >= count) {
        WriteLog("CModel::[SetJointKeyframe: key %d outside 0..%d of joint %d]", key, count - 1, joint);
        return;
    }
    ModelKeyframe& k = rotation ? j.m_pRotationKeyframes[key] : j.m_pTranslationKeyframes[key];
    k.m_JointIndex = joint;
    k.m_Time = time;
    k.m_Parameter[0] = x;
    k.m_Parameter[1] = y;
    k.m_Parameter[2] = z;
}

void CModel::SetJointRotationDegrees(int joint, float x, float y, float z) {
    if (joint < 0 || joint >= m_NumJoints) return;
    const Vec3 degrees = {x, y, z};
    // This writes m_Final directly, so child joints do not follow, and the next AdvanceAnimation
    // replaces it.
    MatrixRotationEulerDegrees(&m_pJoints[joint].m_Final, &degrees);
}

void CModel::SetJointRotationDegreesByLetter(char letter, float x, float y, float z) {
    // Loaded names are in lower case, so an upper case letter matches none of them.
    for (int i = 0; i < m_NumJoints; ++i)
        if (m_pJoints[i].m_Name[0] == letter) SetJointRotationDegrees(i, x, y, z);
}

void CModel::CopyJointPoses(const CModel& source) {
    // Joints pair by index, not by name, and those beyond the shorter list keep their pose.
    for (int i = 0; i < m_NumJoints && i < source.m_NumJoints; ++i)
        if (source.m_pJoints[i].m_Name[0] != '-') m_pJoints[i].m_Final = source.m_pJoints[i].m_Final;
}

void CModel::LogJoints() const {
    for (int i = 0; i < m_NumJoints; ++i) {
        const ModelJoint& j = m_pJoints[i];
        WriteLog("%f %f %f '%s' %d", j.m_LocalPosition.x, j.m_LocalPosition.y, j.m_LocalPosition.z, j.m_Name,
                 j.m_NumTranslationKeyframes);
    }
}
