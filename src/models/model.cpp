/*
 * Manages a model's lifetime: it builds an empty model with its timer, releases the arrays, and
 * hands out groups and materials by index. Contents and timer are released separately, so LoadMS3D
 * can clear a model for reuse while its timer lives on. The loader calls ComputeGroupBoxes last,
 * once the joints are either set up or dropped.
 */
#include "models/model.h"

#include <cstring>

#include "base/timer.h"
#include "models/model_matrix.h"

namespace {
// What GetGroup and GetMaterial give for an index outside the arrays.
char EmptyText[1] = {0};
// The material index -1 leads on to EmptyMaterial, so looking up the material of an out-of-range
// group still gives a usable record.
const ModelGroup EmptyGroup = {-1, 0, nullptr, {0}, {0, 0, 0}, {0, 0, 0, 0, 0, 0}};
const ModelMaterial EmptyMaterial = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, EmptyText, EmptyText, -1};
}  // namespace

// Null key pointers and zero counts let ReleaseJoints run on an array whose later joints were not
// read yet.
ModelJoint::ModelJoint()
    : m_LocalRotation{0, 0, 0},
      m_LocalPosition{0, 0, 0},
      m_Absolute{},
      m_Relative{},
      m_NumRotationKeyframes(0),
      m_NumTranslationKeyframes(0),
      m_pTranslationKeyframes(nullptr),
      m_pRotationKeyframes(nullptr),
      m_CurrentTranslationKeyframe(0),
      m_CurrentRotationKeyframe(0),
      m_Final{},
      m_Parent(-1),
      m_Name{0} {
    MatrixIdentity(&m_Absolute);
    MatrixIdentity(&m_Relative);
    MatrixIdentity(&m_Final);
}

CModel::CModel()
    : m_NumGroups(0),
      m_pGroups(nullptr),
      m_NumMaterials(0),
      m_pMaterials(nullptr),
      m_NumTriangles(0),
      m_pTriangles(nullptr),
      m_NumVertices(0),
      m_pVertices(nullptr),
      m_NumJoints(0),
      m_pJoints(nullptr),
      m_pTimer(static_cast<Win32Timer*>(CreateTimer())),
      m_TotalTime(0),
      m_Looping(true) {
    // With no joints yet, this only resets the timer.
    RestartAnimation();
}

CModel::~CModel() { Free(); }

// Inner arrays go before the array that holds their pointers. Counts and pointers are then
// cleared, so a second call does nothing.
void CModel::ReleaseContents() {
    for (int i = 0; i < m_NumGroups; ++i) delete[] m_pGroups[i].m_pTriangleIndices;
    delete[] m_pGroups;
    for (int i = 0; i < m_NumMaterials; ++i) {
        delete[] m_pMaterials[i].m_pTextureFilename;
        delete[] m_pMaterials[i].m_pName;
    }
    delete[] m_pMaterials;
    delete[] m_pTriangles;
    delete[] m_pVertices;
    ReleaseJoints();
    m_NumGroups = m_NumMaterials = m_NumTriangles = m_NumVertices = 0;
    m_pGroups = nullptr;
    m_pMaterials = nullptr;
    m_pTriangles = nullptr;
    m_pVertices = nullptr;
    m_TotalTime = 0.0;
}

void CModel::ReleaseJoints() {
    for (int i = 0; i < m_NumJoints; ++i) {
        delete[] m_pJoints[i].m_pTranslationKeyframes;
        delete[] m_pJoints[i].m_pRotationKeyframes;
    }
    delete[] m_pJoints;
    m_pJoints = nullptr;
    m_NumJoints = 0;
}

// The destructor may follow an explicit call: the pointers are null by then, and deleting null
// does nothing.
void CModel::Free() {
    ReleaseContents();
    delete m_pTimer;
    m_pTimer = nullptr;
}

const ModelGroup& CModel::GetGroup(int index) const {
    return (index >= 0 && index < m_NumGroups) ? m_pGroups[index] : EmptyGroup;
}

const ModelMaterial& CModel::GetMaterial(int index) const {
    return (index >= 0 && index < m_NumMaterials) ? m_pMaterials[index] : EmptyMaterial;
}

void CModel::ComputeGroupBoxes() {
    for (int g = 0; g < m_NumGroups; ++g) {
        ModelGroup& group = m_pGroups[g];
        float* box = group.m_Box;
        // Starting from 0 instead of the first vertex keeps the origin inside: x values from 2 to
        // 6 give a box of 0 to 6 and a centre of 3.
        for (int k = 0; k < 6; ++k) box[k] = 0.0f;
        for (int t = 0; t < group.m_NumTriangles; ++t) {
            const ModelTriangle& tri = m_pTriangles[group.m_pTriangleIndices[t]];
            for (int corner = 0; corner < 3; ++corner) {
                const float* p = m_pVertices[tri.m_VertexIndices[corner]].m_Position;
                for (int axis = 0; axis < 3; ++axis) {
                    if (p[axis] < box[axis * 2]) box[axis * 2] = p[axis];
                    if (p[axis] > box[axis * 2 + 1]) box[axis * 2 + 1] = p[axis];
                }
            }
        }
        for (int axis = 0; axis < 3; ++axis) group.m_Centre[axis] = (box[axis * 2] + box[axis * 2 + 1]) * 0.5f;
    }
}
