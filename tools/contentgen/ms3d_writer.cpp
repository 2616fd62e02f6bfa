/*
 * Serialises an Ms3dModel into the packed MilkShape 3D layout and optionally saves it. BuildMs3d
 * first checks all counts, then appends header, vertices, triangles, groups, materials, timing and
 * joints, and ends with the version 4 tail if it is wanted. The format has no section offsets, so
 * a reader finds each part only by the counts and sizes before it. Field order and widths must
 * therefore stay exactly as they are.
 */
#include "contentgen/ms3d_writer.h"

#include "contentgen/byte_writer.h"
#include "contentgen/file_output.h"

namespace content {

namespace {

// 65535 is the largest count that survives the cast to uint16_t; 65536 would be written as 0.
bool Fits16(size_t count) { return count <= 0xFFFF; }

// Covers each count that BuildMs3d narrows to 16 bits, including the lists inside groups and
// joints. Index values are not checked and remain the caller's responsibility. The error text is
// optional, and the first count that does not fit decides it.
bool CheckCounts(const Ms3dModel& m, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string("too many ") + what + " for the format (at most 65535)";
        return false;
    };
    if (!Fits16(m.vertices.size())) return fail("vertices");
    if (!Fits16(m.triangles.size())) return fail("triangles");
    if (!Fits16(m.groups.size())) return fail("groups");
    if (!Fits16(m.materials.size())) return fail("materials");
    if (!Fits16(m.joints.size())) return fail("joints");
    for (const Ms3dGroup& g : m.groups)
        if (!Fits16(g.triangleIndices.size())) return fail("triangles in a group");
    for (const Ms3dJoint& j : m.joints)
        if (!Fits16(j.rotationKeys.size()) || !Fits16(j.positionKeys.size())) return fail("keys in a joint");
    return true;
}

void PutKeys(ByteWriter& w, const std::vector<Ms3dKeyframe>& keys) {
    for (const Ms3dKeyframe& k : keys) {
        w.Put<float>(k.time);
        w.PutFloats(k.value, 3);
    }
}

// One comment list: the count of non-empty comments, then index, length, text.
template <typename Records>
void PutComments(ByteWriter& w, const Records& records) {
    // The count comes before the entries, so a first pass has to skip the same empty comments as
    // the second. If only the third of three groups has the comment "abc", the list is 1, then
    // index 2, length 3 and the text.
    int32_t count = 0;
    for (const auto& r : records)
        if (!r.comment.empty()) ++count;
    w.Put<int32_t>(count);
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string& text = records[i].comment;
        if (text.empty()) continue;
        w.Put<int32_t>(static_cast<int32_t>(i));
        w.Put<int32_t>(static_cast<int32_t>(text.size()));
        w.PutBytes(text.data(), text.size());
    }
}

void PutTail(ByteWriter& w, const Ms3dModel& m) {
    w.Put<int32_t>(1);  // comment sub-version
    PutComments(w, m.groups);
    PutComments(w, m.materials);
    PutComments(w, m.joints);
    // The model's own comment has no index, just this 0 or 1 and, when present, a length and the
    // text.
    w.Put<int32_t>(m.comment.empty() ? 0 : 1);
    if (!m.comment.empty()) {
        w.Put<int32_t>(static_cast<int32_t>(m.comment.size()));
        w.PutBytes(m.comment.data(), m.comment.size());
    }

    w.Put<int32_t>(m.vertexExtraVersion);
    // No count is stored here or for the joint colours below: a reader takes it from the main
    // sections, so there must be one record per vertex. A record is 6 bytes in version 1 and 10 in
    // version 2.
    for (const Ms3dVertex& v : m.vertices) {
        w.PutBytes(v.extraBones, 3);
        w.PutBytes(v.weights, 3);
        if (m.vertexExtraVersion == 2) w.Put<uint32_t>(v.extra);
    }

    w.Put<int32_t>(1);  // joint extra sub-version
    for (const Ms3dJoint& j : m.joints) w.PutFloats(j.colour, 3);

    w.Put<int32_t>(1);  // model extra sub-version
    w.Put<float>(m.jointSize);
    w.Put<int32_t>(m.transparencyMode);
    w.Put<float>(m.alphaRef);
}

}  // namespace

// Clears the output before the checks, so a failed call leaves it empty rather than holding an
// earlier model.
bool BuildMs3d(const Ms3dModel& m, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    if (!CheckCounts(m, error)) return false;
    ByteWriter w(out);
    w.PutBytes("MS3D000000", 10);
    w.Put<int32_t>(m.version);

    w.Put<uint16_t>(static_cast<uint16_t>(m.vertices.size()));
    for (const Ms3dVertex& v : m.vertices) {
        w.Put<uint8_t>(v.flags);
        w.PutFloats(v.position, 3);
        w.Put<int8_t>(v.boneIndex);
        w.Put<uint8_t>(v.referenceCount);
    }

    w.Put<uint16_t>(static_cast<uint16_t>(m.triangles.size()));
    for (const Ms3dTriangle& t : m.triangles) {
        w.Put<uint16_t>(t.flags);
        for (uint16_t index : t.vertexIndices) w.Put<uint16_t>(index);
        for (const auto& n : t.normals) w.PutFloats(n, 3);
        w.PutFloats(t.s, 3);
        w.PutFloats(t.t, 3);
        w.Put<uint8_t>(t.smoothingGroup);
        w.Put<uint8_t>(t.groupIndex);
    }

    w.Put<uint16_t>(static_cast<uint16_t>(m.groups.size()));
    for (const Ms3dGroup& g : m.groups) {
        w.Put<uint8_t>(g.flags);
        // Names and texture paths go into fields of fixed width. The record sizes in the header
        // rely on that: a material is 32 + 64 + 8 + 1 + 128 + 128 = 361 bytes.
        w.PutText(g.name, 32);
        w.Put<uint16_t>(static_cast<uint16_t>(g.triangleIndices.size()));
        for (uint16_t index : g.triangleIndices) w.Put<uint16_t>(index);
        w.Put<int8_t>(g.materialIndex);
    }

    w.Put<uint16_t>(static_cast<uint16_t>(m.materials.size()));
    for (const Ms3dMaterial& mat : m.materials) {
        w.PutText(mat.name, 32);
        w.PutFloats(mat.ambient, 4);
        w.PutFloats(mat.diffuse, 4);
        w.PutFloats(mat.specular, 4);
        w.PutFloats(mat.emissive, 4);
        w.Put<float>(mat.shininess);
        w.Put<float>(mat.transparency);
        w.Put<uint8_t>(mat.mode);
        w.PutText(mat.texture, 128);
        w.PutText(mat.alphaMap, 128);
    }

    w.Put<float>(m.framesPerSecond);
    w.Put<float>(m.currentTime);
    w.Put<int32_t>(m.totalFrames);

    w.Put<uint16_t>(static_cast<uint16_t>(m.joints.size()));
    for (const Ms3dJoint& j : m.joints) {
        w.Put<uint8_t>(j.flags);
        w.PutText(j.name, 32);
        w.PutText(j.parentName, 32);
        w.PutFloats(j.rotation, 3);
        w.PutFloats(j.position, 3);
        // Both counts precede both lists, rotations first. A joint with 2 rotation and 3 position
        // keys takes 93 + 5 * 16 = 173 bytes.
        w.Put<uint16_t>(static_cast<uint16_t>(j.rotationKeys.size()));
        w.Put<uint16_t>(static_cast<uint16_t>(j.positionKeys.size()));
        PutKeys(w, j.rotationKeys);
        PutKeys(w, j.positionKeys);
    }

    if (m.version >= 4 && m.writeTail) PutTail(w, m);
    return true;
}

// The model is built completely in memory first, so one with too many records fails before
// SaveFile is called.
bool SaveMs3d(const std::string& path, const Ms3dModel& model, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!BuildMs3d(model, bytes, error)) return false;
    return SaveFile(path, bytes, error);
}

}  // namespace content
