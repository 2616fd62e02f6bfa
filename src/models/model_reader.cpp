// The MilkShape 3D reader of CModel. The file is read whole into memory and
// parsed in place; every count is checked against the bytes that remain and
// every index against its array before anything is used, so a damaged file is
// refused with a log line and leaves the model empty.
#include <strings.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "models/byte_reader.h"
#include "models/model.h"
#include "models/model_file.h"

namespace {

constexpr size_t VERTEX_RECORD = 15;
constexpr size_t TRIANGLE_RECORD = 70;
constexpr size_t MATERIAL_RECORD = 361;
constexpr size_t JOINT_FIXED = 93;
constexpr size_t KEYFRAME_RECORD = 16;

// A fixed name field as a terminated string.
void ReadName(ByteReader& in, char* out, size_t field) {
    in.ReadBytes(out, field);
    out[field] = 0;
}

// An owned copy of a fixed text field, up to its terminating zero.
char* ReadOwnedText(ByteReader& in, size_t field) {
    char buffer[129];
    ReadName(in, buffer, field);
    size_t length = std::strlen(buffer);
    char* text = new char[length + 1];
    std::memcpy(text, buffer, length + 1);
    return text;
}

void ReadVec3(ByteReader& in, Vec3& v) {
    v.x = in.ReadFloat();
    v.y = in.ReadFloat();
    v.z = in.ReadFloat();
}

void ReadKeys(ByteReader& in, ModelKeyframe* keys, int count, int joint) {
    for (int k = 0; k < count; ++k) {
        keys[k].m_JointIndex = joint;
        keys[k].m_Time = in.ReadFloat() * 1000.0f;
        in.ReadFloats(keys[k].m_Parameter, 3);
    }
}

}  // namespace

int CModel::KeepWithoutJoints(const char* path, const char* joint, const char* parent, const char* problem) {
    // The skeleton is broken but the mesh is sound: keep the mesh as a static one, each
    // vertex where the file puts it, and report the load as failed.
    WriteLog("CModel::[Model '%s': joint '%s' names a parent '%s' %s; the model is kept without joints]", path, joint,
             parent, problem);
    ReleaseJoints();
    for (int i = 0; i < m_NumVertices; ++i) m_pVertices[i].m_BoneIndex = -1;
    ComputeGroupBoxes();
    return 0;
}

int CModel::LoadMS3D(const char* path) {
    ReleaseContents();
    std::vector<uint8_t> file;
    const char* problem = ReadModelFile(path, file);
    if (problem) {
        WriteLog("CModel::[Refused model '%s': %s]", path ? path : "(null)", problem);
        return 0;
    }
    ByteReader in(file.data(), file.size());
    auto refuse = [&](const char* why) {
        ReleaseContents();
        WriteLog("CModel::[Refused model '%s': %s]", path, why);
        return 0;
    };

    char id[10];
    in.ReadBytes(id, sizeof(id));
    const int32_t version = in.Read<int32_t>();
    if (in.Failed() || std::memcmp(id, "MS3D000000", 10) != 0) return refuse("not a MilkShape 3D file");
    if (version < 3 || version > 4) return refuse("version is not 3 or 4");

    // Vertices.
    const uint16_t numVertices = in.Read<uint16_t>();
    if (!in.HasRecords(numVertices, VERTEX_RECORD)) return refuse("file ends inside the vertices");
    m_pVertices = new ModelVertex[numVertices];
    m_NumVertices = numVertices;
    for (int i = 0; i < numVertices; ++i) {
        in.Skip(1);
        in.ReadFloats(m_pVertices[i].m_Position, 3);
        m_pVertices[i].m_BoneIndex = in.Read<int8_t>();
        in.Skip(1);
    }

    // Triangles.
    const uint16_t numTriangles = in.Read<uint16_t>();
    if (!in.HasRecords(numTriangles, TRIANGLE_RECORD)) return refuse("file ends inside the triangles");
    m_pTriangles = new ModelTriangle[numTriangles];
    m_NumTriangles = numTriangles;
    for (int i = 0; i < numTriangles; ++i) {
        ModelTriangle& tri = m_pTriangles[i];
        in.Skip(2);
        for (int c = 0; c < 3; ++c) {
            tri.m_VertexIndices[c] = in.Read<uint16_t>();
            if (tri.m_VertexIndices[c] >= numVertices) return refuse("a triangle names a vertex that does not exist");
        }
        for (int c = 0; c < 3; ++c) in.ReadFloats(tri.m_VertexNormals[c], 3);
        in.ReadFloats(tri.m_S, 3);
        in.ReadFloats(tri.m_T, 3);
        in.Skip(2);
    }

    // Groups.
    const uint16_t numGroups = in.Read<uint16_t>();
    if (!in.HasRecords(numGroups, 36)) return refuse("file ends inside the groups");
    m_pGroups = new ModelGroup[numGroups]();
    m_NumGroups = numGroups;
    for (int i = 0; i < numGroups; ++i) {
        ModelGroup& group = m_pGroups[i];
        group.m_MaterialIndex = -1;
        in.Skip(1);
        ReadName(in, group.m_Name, MODEL_NAME_LENGTH);
        const uint16_t count = in.Read<uint16_t>();
        if (!in.HasRecords(count, 2) || !in.Has(static_cast<size_t>(count) * 2 + 1))
            return refuse("file ends inside a group's triangle list");
        group.m_pTriangleIndices = new int32_t[count];
        group.m_NumTriangles = count;
        for (int t = 0; t < count; ++t) {
            group.m_pTriangleIndices[t] = in.Read<uint16_t>();
            if (group.m_pTriangleIndices[t] >= numTriangles)
                return refuse("a group names a triangle that does not exist");
        }
        group.m_MaterialIndex = in.Read<int8_t>();
    }

    // Materials.
    const uint16_t numMaterials = in.Read<uint16_t>();
    if (!in.HasRecords(numMaterials, MATERIAL_RECORD)) return refuse("file ends inside the materials");
    m_pMaterials = new ModelMaterial[numMaterials]();
    m_NumMaterials = numMaterials;
    for (int i = 0; i < numMaterials; ++i) {
        ModelMaterial& mat = m_pMaterials[i];
        mat.m_pName = ReadOwnedText(in, MODEL_NAME_LENGTH);
        in.ReadFloats(mat.m_Ambient, 4);
        in.ReadFloats(mat.m_Diffuse, 4);
        in.ReadFloats(mat.m_Specular, 4);
        in.ReadFloats(mat.m_Emissive, 4);
        mat.m_Shininess = in.Read<float>();
        in.Skip(5);  // transparency, mode
        mat.m_pTextureFilename = ReadOwnedText(in, 128);
        in.Skip(128);  // alpha map
        mat.m_Texture = -1;
    }
    for (int i = 0; i < numGroups; ++i)
        if (m_pGroups[i].m_MaterialIndex < -1 || m_pGroups[i].m_MaterialIndex >= numMaterials)
            return refuse("a group names a material that does not exist");

    // Animation.
    const float framesPerSecond = in.ReadFloat();
    in.Skip(4);  // current time
    const int32_t totalFrames = in.Read<int32_t>();
    if (in.Failed()) return refuse("file ends inside the animation header");
    // A file without a usable frame rate has no animation length: the pose stays at time 0.
    m_TotalTime = 0.0;
    if (framesPerSecond > 0.0f && std::isfinite(framesPerSecond))
        m_TotalTime = static_cast<double>(totalFrames) * 1000.0 / framesPerSecond;

    // Joints: every name first, since a parent may be named before it is read.
    const uint16_t numJoints = in.Read<uint16_t>();
    if (!in.HasRecords(numJoints, JOINT_FIXED)) return refuse("file ends inside the joints");
    m_pJoints = new ModelJoint[numJoints];
    m_NumJoints = numJoints;
    std::vector<char> parentNames(static_cast<size_t>(numJoints) * (MODEL_NAME_LENGTH + 1));
    for (int i = 0; i < numJoints; ++i) {
        ModelJoint& joint = m_pJoints[i];
        if (!in.Has(JOINT_FIXED)) return refuse("file ends inside the joints");
        in.Skip(1);
        ReadName(in, joint.m_Name, MODEL_NAME_LENGTH);
        ReadName(in, &parentNames[static_cast<size_t>(i) * (MODEL_NAME_LENGTH + 1)], MODEL_NAME_LENGTH);
        ReadVec3(in, joint.m_LocalRotation);
        ReadVec3(in, joint.m_LocalPosition);
        const uint16_t rotationKeys = in.Read<uint16_t>();
        const uint16_t translationKeys = in.Read<uint16_t>();
        if (!in.HasRecords(static_cast<size_t>(rotationKeys) + translationKeys, KEYFRAME_RECORD))
            return refuse("file ends inside a joint's keys");
        joint.m_pRotationKeyframes = new ModelKeyframe[rotationKeys];
        joint.m_NumRotationKeyframes = rotationKeys;
        joint.m_pTranslationKeyframes = new ModelKeyframe[translationKeys];
        joint.m_NumTranslationKeyframes = translationKeys;
        ReadKeys(in, joint.m_pRotationKeyframes, rotationKeys, i);
        ReadKeys(in, joint.m_pTranslationKeyframes, translationKeys, i);
    }
    if (in.NonFiniteFloats() > 0) return refuse("it holds numbers that are not finite (NaN or infinite)");
    for (int i = 0; i < numJoints; ++i) {
        const char* parent = &parentNames[static_cast<size_t>(i) * (MODEL_NAME_LENGTH + 1)];
        int found = -1;
        if (parent[0] != 0) {
            for (int j = 0; j < numJoints && found < 0; ++j)
                if (strcasecmp(parent, m_pJoints[j].m_Name) == 0) found = j;
            if (found < 0) return KeepWithoutJoints(path, m_pJoints[i].m_Name, parent, "that does not exist");
            // Joints are set up in file order, each from its parent's result:
            // a parent that is the joint itself or comes after it (a cycle among
            // them) would be read before it is computed.
            if (found >= i)
                return KeepWithoutJoints(path, m_pJoints[i].m_Name, parent, "that is itself or comes after it");
        }
        m_pJoints[i].m_Parent = found;
    }
    for (int i = 0; i < numJoints; ++i)
        for (char* c = m_pJoints[i].m_Name; *c; ++c)
            if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    for (int i = 0; i < numVertices; ++i)
        if (m_pVertices[i].m_BoneIndex < -1 || m_pVertices[i].m_BoneIndex >= numJoints)
            return refuse("a vertex names a joint that does not exist");

    // Whatever follows the joints (the version 4 comments and extras) is not needed here.
    SetupJoints();
    ComputeGroupBoxes();
    return 1;
}
