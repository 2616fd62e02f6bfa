/*
 * Poses a joint hierarchy at a given frame and moves vertices and normals with it. After a load,
 * SetupJoints must run once to link parents and build the bind matrices and tangents; SetFrame
 * then fills each joint's current matrices, and the skinning calls read those. Skinning takes a
 * stored vertex back into a joint's bind space and out again through its current pose, blended
 * over up to four joints. The joint array has to keep parents before children, because both the
 * setup and the posing are single forward passes.
 */
#include "models/milkshape_model.h"

#include <cstring>

CMilkshapeModel InfantryModel;

CMilkshapeModel::CMilkshapeModel() { Clear(); }

CMilkshapeModel::~CMilkshapeModel() = default;

// Also the starting state of a load: joint size, transparency mode and alpha reference keep these
// values when the file carries no model extras.
void CMilkshapeModel::Clear() {
    m_vertices.clear();
    m_triangles.clear();
    m_groups.clear();
    m_materials.clear();
    m_joints.clear();
    m_comment.clear();
    m_framesPerSecond = 24.0f;
    m_currentTime = 1.0f;
    m_totalFrames = 30;
    m_jointSize = 1.0f;
    m_transparencyMode = 0;
    m_alphaRef = 0.5f;
}

int CMilkshapeModel::FindJointIndex(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < m_joints.size(); ++i)
        if (std::strcmp(m_joints[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

void CMilkshapeModel::SetupJoints() {
    // Parents are linked in a pass of their own, before any matrix is built. A name that matches
    // no joint gives -1 and makes the joint a root.
    for (MilkshapeJoint& joint : m_joints) joint.parentIndex = FindJointIndex(joint.parentName);
    for (MilkshapeJoint& joint : m_joints) {
        EulerToMatrix3x4(joint.rotation, joint.localSkeleton);
        for (int row = 0; row < 3; ++row) joint.localSkeleton.m[row][3] = joint.position[row];
        // The parent's global matrix must already be final here, hence parents first. Without
        // rotations, a parent at (0, 0, 10) and a child at (0, 0, 5) put the child at (0, 0, 15)
        // in model space.
        if (joint.parentIndex < 0)
            joint.globalSkeleton = joint.localSkeleton;
        else
            Matrix3x4Concat(m_joints[joint.parentIndex].globalSkeleton, joint.localSkeleton, joint.globalSkeleton);
    }
    // Position tangents; with the wrap-around the first and last keys use the opposite end's key.
    for (MilkshapeJoint& joint : m_joints) {
        const size_t n = joint.positionKeys.size();
        joint.tangents.assign(n, MilkshapeTangent{{0, 0, 0}, {0, 0, 0}});
        // With one or two keys the tangents stay zero, so motion between two keys eases in and
        // out.
        if (n <= 2) continue;
        for (size_t k = 0; k < n; ++k) {
            const size_t prev = (k == 0) ? n - 1 : k - 1;
            const size_t next = (k == n - 1) ? 0 : k + 1;
            const MilkshapeKeyframe& p = joint.positionKeys[prev];
            const MilkshapeKeyframe& c = joint.positionKeys[k];
            const MilkshapeKeyframe& x = joint.positionKeys[next];
            const float d1 = c.time - p.time, d2 = x.time - c.time, span = d1 + d2;
            if (span == 0.0f) continue;  // keys at one time: no slope
            for (int axis = 0; axis < 3; ++axis) {
                const float d = x.value[axis] - p.value[axis];
                // The change between the neighbouring keys is split by the time on each side.
                // Inner key at time 10, neighbours at 0 and 30, values 0 and 6: incoming is 6 * 10
                // / 30 = 2, outgoing 6 * 20 / 30 = 4.
                joint.tangents[k].incoming[axis] = d * d1 / span;
                joint.tangents[k].outgoing[axis] = d * d2 / span;
            }
        }
    }
}

namespace {
// Index i with T(i) <= t < T(i + 1), or -1.
int FindSpan(const std::vector<MilkshapeKeyframe>& keys, float t) {
    // The half-open test means a returned span has a length above zero, so callers can divide by
    // it. With keys at 0, 10 and 20, t = 10 gives 1 and t = 20 gives -1; an empty or single-key
    // list also gives -1.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (keys[i].time <= t && t < keys[i + 1].time) return static_cast<int>(i);
    return -1;
}
}  // namespace

// Turns the keys into a motion matrix, places it on the bind pose and then on the parent. The
// parent must have been evaluated for the same t beforehand.
void CMilkshapeModel::EvaluateJoint(MilkshapeJoint& joint, float t) {
    float position[3] = {0, 0, 0};
    const std::vector<MilkshapeKeyframe>& pk = joint.positionKeys;
    if (!pk.empty()) {
        const int i = FindSpan(pk, t);
        if (i >= 0) {
            const float s = (t - pk[i].time) / (pk[i + 1].time - pk[i].time);
            const float s2 = s * s, s3 = s2 * s;
            // Hermite weights: h1 and h2 for the two key values, h3 and h4 for the tangents. At s
            // = 0 only h1 is 1, at s = 1 only h2; at s = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
            const float h1 = 2 * s3 - 3 * s2 + 1, h2 = -2 * s3 + 3 * s2, h3 = s3 - 2 * s2 + s, h4 = s3 - s2;
            // The sizes differ when keys are present but SetupJoints has not run; the tangents are
            // then left out rather than indexed out of range.
            const bool haveTangents = joint.tangents.size() == pk.size();
            for (int axis = 0; axis < 3; ++axis) {
                position[axis] = h1 * pk[i].value[axis] + h2 * pk[i + 1].value[axis];
                if (haveTangents)
                    position[axis] += h3 * joint.tangents[i].outgoing[axis] + h4 * joint.tangents[i + 1].incoming[axis];
            }
        } else {
            // Outside the keys the nearest end is held: the first key before the start, the last
            // from its own time on.
            const MilkshapeKeyframe& key = (t < pk.front().time) ? pk.front() : pk.back();
            std::memcpy(position, key.value, sizeof(position));
        }
    }

    Quaternion rotation{0, 0, 0, 1};
    const std::vector<MilkshapeKeyframe>& rk = joint.rotationKeys;
    if (!rk.empty()) {
        const int i = FindSpan(rk, t);
        if (i >= 0) {
            const float s = (t - rk[i].time) / (rk[i + 1].time - rk[i].time);
            Quaternion a, b;
            EulerToQuaternion(rk[i].value, a);
            EulerToQuaternion(rk[i + 1].value, b);
            QuaternionInterpolate(a, b, s, rotation);
        } else {
            EulerToQuaternion(((t < rk.front().time) ? rk.front() : rk.back()).value, rotation);
        }
    }

    Matrix3x4 motion;
    QuaternionToMatrix3x4(rotation, motion);
    for (int row = 0; row < 3; ++row) motion.m[row][3] = position[row];
    // Keys are offsets from the bind pose, not replacements for it. A joint without keys has an
    // identity motion and keeps localSkeleton.
    Matrix3x4Concat(joint.localSkeleton, motion, joint.local);
    if (joint.parentIndex < 0)
        joint.global = joint.local;
    else
        Matrix3x4Concat(m_joints[joint.parentIndex].global, joint.local, joint.global);
}

void CMilkshapeModel::SetFrame(float frame) {
    if (frame < 0.0f) {
        for (MilkshapeJoint& joint : m_joints) {
            joint.local = joint.localSkeleton;
            joint.global = joint.globalSkeleton;
        }
    } else {
        for (MilkshapeJoint& joint : m_joints) EvaluateJoint(joint, frame);
    }
    // SkinningBones reads the sign of this time to tell the bind pose from an animated one.
    m_currentTime = frame;
}

int CMilkshapeModel::SkinningBones(const MilkshapeVertex& vertex, int* bones, float* weights) const {
    const int jointCount = static_cast<int>(m_joints.size());
    // In the bind pose a vertex is already where it belongs, so 0 tells the callers to copy it
    // unchanged, as for a vertex without a valid first joint.
    if (vertex.boneIndex < 0 || vertex.boneIndex >= jointCount || m_currentTime < 0.0f) return 0;
    const int indices[4] = {vertex.boneIndex, vertex.boneIndices[0], vertex.boneIndices[1], vertex.boneIndices[2]};
    int percents[4] = {100, 0, 0, 0};
    // All three weights zero means no blend: the first joint takes the full 100. Otherwise the
    // fourth share is the remainder: 50, 30, 0 leaves 20, while 80, 40, 0 would leave -20 and is
    // held at 0.
    if (vertex.weights[0] || vertex.weights[1] || vertex.weights[2]) {
        percents[0] = vertex.weights[0];
        percents[1] = vertex.weights[1];
        percents[2] = vertex.weights[2];
        const int rest = 100 - percents[0] - percents[1] - percents[2];
        percents[3] = rest > 0 ? rest : 0;
    }
    // Every joint with a share takes part; the shares are scaled to sum to one, so
    // weights written over 100 in total, or shares of joints that do not exist, do
    // not shrink or grow the model.
    int count = 0, total = 0;
    for (int i = 0; i < 4; ++i) {
        if (percents[i] <= 0 || indices[i] < 0 || indices[i] >= jointCount) continue;
        bones[count] = indices[i];
        weights[count] = static_cast<float>(percents[i]);
        total += percents[i];
        ++count;
    }
    // No listed share belongs to an existing joint, for example weights 0, 100, 0 with a second
    // joint of -1. The first joint, checked above, then moves the vertex alone.
    if (count == 0) {
        bones[0] = vertex.boneIndex;
        weights[0] = 1.0f;
        return 1;
    }
    // Weights 80 and 40 total 120 and become 0.667 and 0.333.
    for (int i = 0; i < count; ++i) weights[i] /= static_cast<float>(total);
    return count;
}

void CMilkshapeModel::GetSkinnedVertex(const MilkshapeVertex& vertex, float* out) const {
    int bones[4];
    float weights[4];
    const int count = SkinningBones(vertex, bones, weights);
    if (count == 0) {
        std::memcpy(out, vertex.position, sizeof(float) * 3);
        return;
    }
    float sum[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const MilkshapeJoint& joint = m_joints[bones[i]];
        float local[3], posed[3];
        // Undoing the bind pose gives the vertex in the joint's own space; the current matrix then
        // carries it to its posed place.
        Matrix3x4InverseTransform(joint.globalSkeleton, vertex.position, local);
        Matrix3x4Transform(joint.global, local, posed);
        for (int axis = 0; axis < 3; ++axis) sum[axis] += weights[i] * posed[axis];
    }
    std::memcpy(out, sum, sizeof(sum));
}

// The same path as GetSkinnedVertex with rotations only, since a direction has no position. The
// blend is not renormalised: two equal shares at right angles give a length of 0.707.
void CMilkshapeModel::GetSkinnedNormal(const MilkshapeVertex& vertex, const float* normal, float* out) const {
    int bones[4];
    float weights[4];
    const int count = SkinningBones(vertex, bones, weights);
    if (count == 0) {
        // memmove, so out may be the normal itself.
        std::memmove(out, normal, sizeof(float) * 3);
        return;
    }
    float sum[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const MilkshapeJoint& joint = m_joints[bones[i]];
        float local[3], posed[3];
        Matrix3x4InverseRotate(joint.globalSkeleton, normal, local);
        Matrix3x4Rotate(joint.global, local, posed);
        for (int axis = 0; axis < 3; ++axis) sum[axis] += weights[i] * posed[axis];
    }
    std::memcpy(out, sum, sizeof(sum));
}
