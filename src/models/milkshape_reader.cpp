// The version 4 reader of CMilkshapeModel. The file is read whole and parsed
// with bounds-checked reads; counts are checked against the bytes that remain
// and the triangle and group indices against their arrays, so a damaged file
// is refused with a log line and leaves the object cleared.
#include <cstring>
#include <vector>

#include "base/log.h"
#include "models/byte_reader.h"
#include "models/milkshape_model.h"
#include "models/model_file.h"

// Fills the private fields of one model, section by section, through a single cursor, so the order
// of the calls is the order of the file. Each section reader returns null or the text of the
// refusal. A refusal can leave the model half filled; Load clears it.
class MilkshapeReader {
public:
    // Only a pointer to the bytes is kept, so the vector must outlive the reader and stay
    // unchanged.
    MilkshapeReader(CMilkshapeModel& model, const std::vector<uint8_t>& bytes)
        : m(model), in(bytes.data(), bytes.size()) {}

    // Null on success, else why the file was refused.
    const char* Read() {
        char id[10];
        in.ReadBytes(id, sizeof(id));
        const int32_t version = in.Read<int32_t>();
        // The id has no terminating zero, so exactly ten bytes are compared. A failed read is
        // sticky, which lets this one test cover both the id and the version.
        if (in.Failed() || std::memcmp(id, "MS3D000000", 10) != 0) return "not a MilkShape 3D file";
        if (version != 4) return "version is not 4";
        if (const char* problem = ReadVertices()) return problem;
        if (const char* problem = ReadTriangles()) return problem;
        if (const char* problem = ReadGroups()) return problem;
        if (const char* problem = ReadMaterials()) return problem;

        float fps = in.ReadFloat();
        // Written as a negated comparison so that NaN also becomes 1. The rate has to be settled
        // before ReadJoints, because ReadKeys multiplies every key time by it.
        if (!(fps >= 1.0f)) fps = 1.0f;
        m.m_framesPerSecond = fps;
        m.m_currentTime = in.Read<float>();
        m.m_totalFrames = in.Read<int32_t>();
        if (in.Failed()) return "file ends inside the animation header";

        if (const char* problem = ReadJoints()) return problem;
        // One test covers the counted floats read so far, among them positions, normals, the frame
        // rate and the joint keys.
        if (in.NonFiniteFloats() > 0) return "it holds numbers that are not finite (NaN or infinite)";
        // Needs the names of all joints, so it runs after ReadJoints; SetupJoints depends on the
        // order it enforces.
        if (const char* problem = CheckJointOrder()) return problem;
        // The sections after the joints are optional: each is read only while bytes remain.
        if (in.Remaining() > 0)
            if (const char* problem = ReadComments()) return problem;
        if (in.Remaining() > 0)
            if (const char* problem = ReadVertexExtra()) return problem;
        if (in.Remaining() > 0)
            if (const char* problem = ReadJointExtra()) return problem;
        if (in.Remaining() > 0)
            if (const char* problem = ReadModelExtra()) return problem;
        return nullptr;
    }

private:
    // out must hold field + 1 bytes: a name that fills its whole field has no terminator in the
    // file.
    void ReadName(char* out, size_t field) {
        in.ReadBytes(out, field);
        out[field] = 0;
    }

    const char* ReadVertices() {
        const uint16_t count = in.Read<uint16_t>();
        // A vertex takes 15 bytes: flags 1, position 12, joint 1, reference count 1. The test
        // comes before the resize and also fails when the count itself could not be read.
        if (!in.HasRecords(count, 15)) return "file ends inside the vertices";
        m.m_vertices.resize(count);
        for (MilkshapeVertex& v : m.m_vertices) {
            // Zeroes the weights and the extra value too. If no vertex extras follow, the zero
            // weights make SkinningBones use boneIndex alone.
            v = MilkshapeVertex{};
            v.flags = in.Read<uint8_t>();
            in.ReadFloats(v.position, 3);
            v.boneIndex = in.Read<int8_t>();
            v.referenceCount = in.Read<uint8_t>();
            v.boneIndices[0] = v.boneIndices[1] = v.boneIndices[2] = -1;
        }
        return nullptr;
    }

    const char* ReadTriangles() {
        const uint16_t count = in.Read<uint16_t>();
        // 70 bytes each: flags 2, vertex indices 6, normals 36, s and t 12 each, two single bytes.
        if (!in.HasRecords(count, 70)) return "file ends inside the triangles";
        m.m_triangles.resize(count);
        for (MilkshapeTriangle& t : m.m_triangles) {
            t.flags = in.Read<uint16_t>();
            for (uint16_t& index : t.vertexIndices) {
                index = in.Read<uint16_t>();
                // Checked here so that code walking the triangles can index the vertices directly.
                if (index >= m.m_vertices.size()) return "a triangle names a vertex that does not exist";
            }
            for (auto& normal : t.vertexNormals) in.ReadFloats(normal, 3);
            in.ReadFloats(t.s, 3);
            in.ReadFloats(t.t, 3);
            t.smoothingGroup = in.Read<uint8_t>();
            t.groupIndex = in.Read<uint8_t>();
        }
        return nullptr;
    }

    const char* ReadGroups() {
        const uint16_t count = in.Read<uint16_t>();
        // 36 bytes is a group with an empty triangle list: flags 1, name 32, count 2, material 1.
        // Longer lists are checked per group below.
        if (!in.HasRecords(count, 36)) return "file ends inside the groups";
        m.m_groups.resize(count);
        for (MilkshapeGroup& g : m.m_groups) {
            g.flags = in.Read<uint8_t>();
            ReadName(g.name, MILKSHAPE_NAME_LENGTH);
            const uint16_t triangles = in.Read<uint16_t>();
            // The extra byte is the material index behind the list: three triangles need 7 bytes.
            if (!in.HasRecords(triangles, 2) || !in.Has(static_cast<size_t>(triangles) * 2 + 1))
                return "file ends inside a group's triangle list";
            g.triangleIndices.resize(triangles);
            for (uint16_t& index : g.triangleIndices) {
                index = in.Read<uint16_t>();
                if (index >= m.m_triangles.size()) return "a group names a triangle that does not exist";
            }
            // Stored as read, without a comparison with the material count; test the range before
            // passing it to GetMaterial.
            g.materialIndex = in.Read<int8_t>();
        }
        return nullptr;
    }

    const char* ReadMaterials() {
        const uint16_t count = in.Read<uint16_t>();
        // 361 bytes each: name 32, four colours 64, shininess and transparency 8, mode 1, two
        // paths of 128.
        if (!in.HasRecords(count, 361)) return "file ends inside the materials";
        m.m_materials.resize(count);
        for (MilkshapeMaterial& mat : m.m_materials) {
            ReadName(mat.name, MILKSHAPE_NAME_LENGTH);
            in.ReadFloats(mat.ambient, 4);
            in.ReadFloats(mat.diffuse, 4);
            in.ReadFloats(mat.specular, 4);
            in.ReadFloats(mat.emissive, 4);
            mat.shininess = in.Read<float>();
            mat.transparency = in.Read<float>();
            mat.mode = in.Read<uint8_t>();
            ReadName(mat.texture, MILKSHAPE_PATH_LENGTH);
            ReadName(mat.alphaMap, MILKSHAPE_PATH_LENGTH);
            // The fourth component of all four colours is replaced by the transparency, whatever
            // the file stored there. A transparency of 0.5 gives each colour 0.5.
            mat.ambient[3] = mat.diffuse[3] = mat.specular[3] = mat.emissive[3] = mat.transparency;
        }
        return nullptr;
    }

    void ReadKeys(std::vector<MilkshapeKeyframe>& keys, uint16_t count) {
        keys.resize(count);
        for (MilkshapeKeyframe& k : keys) {
            // File times are in seconds and become frames, the unit SetFrame uses: 0.5 seconds at
            // 24 frames per second is frame 12.
            k.time = in.ReadFloat() * m.m_framesPerSecond;
            in.ReadFloats(k.value, 3);
        }
    }

    const char* ReadJoints() {
        const uint16_t count = in.Read<uint16_t>();
        // 93 bytes is a joint without keys: flags 1, two names 64, rotation and position 24, two
        // key counts 4.
        if (!in.HasRecords(count, 93)) return "file ends inside the joints";
        m.m_joints.resize(count);
        for (MilkshapeJoint& j : m.m_joints) {
            // Repeated for each joint because keys use up bytes the first test counted. With two
            // joints and 186 bytes left, one 16-byte key in the first leaves only 77 for the
            // second.
            if (!in.Has(93)) return "file ends inside the joints";
            j.flags = in.Read<uint8_t>();
            ReadName(j.name, MILKSHAPE_NAME_LENGTH);
            ReadName(j.parentName, MILKSHAPE_NAME_LENGTH);
            in.ReadFloats(j.rotation, 3);
            in.ReadFloats(j.position, 3);
            const uint16_t rotationKeys = in.Read<uint16_t>();
            const uint16_t positionKeys = in.Read<uint16_t>();
            // Both key lists are checked together, at 16 bytes a key for the time and three
            // values: 2 rotation and 3 position keys need 80 bytes.
            if (!in.HasRecords(static_cast<size_t>(rotationKeys) + positionKeys, 16))
                return "file ends inside a joint's keys";
            ReadKeys(j.rotationKeys, rotationKeys);
            ReadKeys(j.positionKeys, positionKeys);
            j.colour[0] = j.colour[1] = j.colour[2] = 0.0f;
            // Placeholders until SetupJoints links the parents and SetFrame poses the joints.
            j.parentIndex = -1;
            Matrix3x4Identity(j.localSkeleton);
            Matrix3x4Identity(j.globalSkeleton);
            Matrix3x4Identity(j.local);
            Matrix3x4Identity(j.global);
        }
        return nullptr;
    }

    // Joints are set up in file order, each from its parent's result: a parent
    // must come before its joint (never the joint itself, never a cycle).
    const char* CheckJointOrder() const {
        for (size_t i = 0; i < m.m_joints.size(); ++i) {
            // The same lookup as in SetupJoints, so both find the same parent even with duplicate
            // names. An unknown name gives -1 and passes as a root; for joint 2, a parent at 1
            // passes, and one at 2 or 5 is refused.
            const int parent = m.FindJointIndex(m.m_joints[i].parentName);
            if (parent >= 0 && size_t(parent) >= i) return "a joint is its own parent or comes before its parent";
        }
        return nullptr;
    }

    // Reads one comment text of the given length into out (or drops it when out is null).
    const char* ReadText(std::vector<char>* out) {
        const int32_t length = in.Read<int32_t>();
        // The length is tested before the buffer is made, so a damaged value cannot ask for a huge
        // allocation. The sign is tested before the cast, which would turn -1 into a very large
        // size.
        if (in.Failed() || length < 0 || !in.Has(static_cast<size_t>(length)))
            return "a comment runs past the end of the file";
        std::vector<char> text(static_cast<size_t>(length));
        in.ReadBytes(text.data(), text.size());
        if (out) *out = std::move(text);
        return nullptr;
    }

    // Works for groups, materials and joints alike, as each record type has a comment member.
    template <typename Records>
    const char* ReadCommentList(Records& records) {
        const int32_t count = in.Read<int32_t>();
        // 8 bytes is the least an entry takes: its index and the length of an empty text.
        if (in.Failed() || count < 0 || !in.HasRecords(static_cast<size_t>(count), 8))
            return "file ends inside the comments";
        for (int32_t c = 0; c < count; ++c) {
            const int32_t index = in.Read<int32_t>();
            // A text for an unknown index is still read, which moves the cursor to the next entry,
            // and is then dropped. If an index occurs twice, the later text replaces the earlier
            // one.
            const bool known = index >= 0 && static_cast<size_t>(index) < records.size();
            if (const char* problem = ReadText(known ? &records[static_cast<size_t>(index)].comment : nullptr))
                return problem;
        }
        return nullptr;
    }

    const char* ReadComments() {
        const int32_t subVersion = in.Read<int32_t>();
        if (in.Failed()) return "file ends inside the comments";
        if (subVersion != 1) return nullptr;
        if (const char* problem = ReadCommentList(m.m_groups)) return problem;
        if (const char* problem = ReadCommentList(m.m_materials)) return problem;
        if (const char* problem = ReadCommentList(m.m_joints)) return problem;
        const int32_t modelComments = in.Read<int32_t>();
        if (in.Failed()) return "file ends inside the comments";
        if (modelComments == 1) return ReadText(&m.m_comment);
        return nullptr;
    }

    const char* ReadVertexExtra() {
        const int32_t subVersion = in.Read<int32_t>();
        if (in.Failed()) return "file ends inside the vertex extras";
        if (subVersion != 1 && subVersion != 2) return nullptr;
        // Three joint indices and three weights make 6 bytes; sub-version 2 adds a 4-byte extra
        // value. The section stores no count: there is one record per vertex, so 100 vertices need
        // 600 or 1000 bytes.
        const size_t record = subVersion == 2 ? 10 : 6;
        if (!in.HasRecords(m.m_vertices.size(), record)) return "file ends inside the vertex extras";
        for (MilkshapeVertex& v : m.m_vertices) {
            in.ReadBytes(v.boneIndices, 3);
            in.ReadBytes(v.weights, 3);
            if (subVersion == 2) v.extra = in.Read<uint32_t>();
        }
        return nullptr;
    }

    const char* ReadJointExtra() {
        const int32_t subVersion = in.Read<int32_t>();
        if (in.Failed()) return "file ends inside the joint extras";
        if (subVersion != 1) return nullptr;
        // One colour of three floats per joint, in joint order and again without a stored count.
        if (!in.HasRecords(m.m_joints.size(), 12)) return "file ends inside the joint extras";
        for (MilkshapeJoint& j : m.m_joints) in.ReadFloats(j.colour, 3);
        return nullptr;
    }

    const char* ReadModelExtra() {
        const int32_t subVersion = in.Read<int32_t>();
        if (in.Failed()) return "file ends inside the model extras";
        if (subVersion != 1) return nullptr;
        // Three 4-byte values, tested together so that the defaults set by Clear are replaced as a
        // set or not at all.
        if (!in.Has(12)) return "file ends inside the model extras";
        m.m_jointSize = in.Read<float>();
        m.m_transparencyMode = in.Read<int32_t>();
        m.m_alphaRef = in.Read<float>();
        return nullptr;
    }

    CMilkshapeModel& m;
    ByteReader in;
};

// Takes over the file handle: the caller must not use or close it afterwards. Success means parsed
// data only; the caller still has to run SetupJoints before posing the model.
bool CMilkshapeModel::Load(FILE* file) {
    Clear();
    std::vector<uint8_t> bytes;
    const char* problem = ReadModelStream(file, bytes);
    if (file) std::fclose(file);
    // Parsing starts only if the bytes were read without a problem, so the first problem met is
    // the one logged.
    if (!problem) problem = MilkshapeReader(*this, bytes).Read();
    if (problem) {
        Clear();
        WriteLog("CMilkshapeModel::[Refused model: %s]", problem);
        return false;
    }
    return true;
}
