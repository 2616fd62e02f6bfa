/*
 * Parses physics text files into points, triangles and an optional transform, then makes a mesh
 * shape or a fixed body from them. ReadPointList is the first stage of ReadTkMesh, which both
 * creating functions call before the kit sees any data. The stream is read strictly forwards, and
 * each failed check ends in Refuse, which logs the reason.
 */
#include "physics/tk_files.h"

#include <cmath>

#include "base/log.h"
#include "physics/physics_utilities.h"

namespace {

// Returns false in every case, so a reader can log and fail in one statement.
bool Refuse(const char* source, const char* why) {
    WriteLog("CHavok::[Physics text file '%s' refused: %s]", source, why);
    return false;
}

// The count is checked before anyone reserves memory from it; `what` is the reason logged when no
// number can be read.
bool ReadCount(std::istream& in, const char* source, const char* what, int64_t* count) {
    if (!(in >> *count)) return Refuse(source, what);
    if (*count < 0 || *count > TK_POINT_LIMIT) return Refuse(source, "a count is negative or too large");
    return true;
}

// The upper 3 x 3 of a 4 x 4 row-major transform: rows of length 1 at right angles.
bool IsRotation(const float m[16]) {
    constexpr float TOLERANCE = 1e-3f;
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) {
            // The dot product of a row with itself must be 1 and with another row 0. A row 1.001
            // long gives about 1.002 and is refused, being more than 0.001 off.
            const float dot = m[a * 4] * m[b * 4] + m[a * 4 + 1] * m[b * 4 + 1] + m[a * 4 + 2] * m[b * 4 + 2];
            if (std::fabs(dot - (a == b ? 1.0f : 0.0f)) > TOLERANCE) return false;
        }
    return true;
}

}  // namespace

bool ReadPointList(std::istream& in, const Vec3& scale, const char* source, std::vector<Vec3>* points) {
    points->clear();
    int64_t count = 0;
    if (!ReadCount(in, source, "no point count", &count)) return false;
    points->reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        float x = 0, y = 0, z = 0;
        if (!(in >> x >> y >> z) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            points->clear();
            return Refuse(source, "a point is missing or not a number");
        }
        points->push_back(Vec3{x * scale.x, y * scale.y, z * scale.z});
    }
    return true;
}

// On failure the mesh may keep the parts already read, so callers must go by the result;
// hasTransform turns true only after every check has passed.
bool ReadTkMesh(std::istream& in, const Vec3& scale, const char* source, TkMesh* mesh) {
    mesh->indices.clear();
    mesh->hasTransform = false;
    if (!ReadPointList(in, scale, source, &mesh->vertices)) return false;
    int64_t triangles = 0;
    if (!ReadCount(in, source, "no triangle count", &triangles)) return false;
    mesh->indices.reserve(size_t(triangles) * 3);
    for (int64_t i = 0; i < triangles * 3; ++i) {
        int64_t index = -1;
        if (!(in >> index) || index < 0 || index >= int64_t(mesh->vertices.size())) {
            mesh->indices.clear();
            return Refuse(source, "a triangle's vertex index is missing or outside the points");
        }
        mesh->indices.push_back(int32_t(index));
    }
    // The transform, when the file goes on: all sixteen numbers or none.
    float values[16];
    // Reading stops at sixteen numbers or at the first thing that is not a number, so trailing
    // text with no number before it counts as no transform.
    int got = 0;
    while (got < 16 && in >> values[got]) ++got;
    if (got == 0) return true;
    if (got < 16) return Refuse(source, "the transform line holds fewer than sixteen numbers");
    for (float v : values)
        if (!std::isfinite(v)) return Refuse(source, "the transform holds a number that is not finite");
    if (!IsRotation(values)) return Refuse(source, "the transform's turn is not a rotation");
    for (int i = 0; i < 16; ++i) mesh->transform[i] = values[i];
    mesh->hasTransform = true;
    return true;
}

phys::Shape* LoadTkMeshShape(std::istream& in, const Vec3& scale, float radius, const char* source) {
    TkMesh mesh{};
    if (!ReadTkMesh(in, scale, source, &mesh)) return nullptr;
    // Counts of 0 are valid to the reader, so an empty mesh has to be caught here.
    if (mesh.vertices.empty() || mesh.indices.empty()) {
        Refuse(source, "the mesh has no triangles");
        return nullptr;
    }
    return phys::CreateTriangleMeshShape(mesh.vertices.data(), int(mesh.vertices.size()), mesh.indices.data(),
                                         int(mesh.indices.size() / 3), radius > 0.0f ? radius : TK_DEFAULT_MESH_RADIUS);
}

phys::Body* CreateTkMeshBody(std::istream& in, const Vec3& scale, const Vec3& offset, const char* source) {
    TkMesh mesh{};
    if (!ReadTkMesh(in, scale, source, &mesh)) return nullptr;
    if (mesh.vertices.empty() || mesh.indices.empty()) {
        Refuse(source, "the mesh has no triangles");
        return nullptr;
    }
    phys::Shape* shape =
        phys::CreateTriangleMeshShape(mesh.vertices.data(), int(mesh.vertices.size()), mesh.indices.data(),
                                      int(mesh.indices.size() / 3), TK_DEFAULT_MESH_RADIUS);
    if (!shape) return nullptr;
    phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = phys::MotionType::Fixed;
    desc.position = offset;
    if (mesh.hasTransform) {
        const float* m = mesh.transform;
        // The offset is added in world axes, unturned: a transform x of 10 and an offset of 5 give
        // 15. `scale` affects the points only, not this position.
        desc.position = Vec3{m[12] + offset.x, m[13] + offset.y, m[14] + offset.z};
        const float rows[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
        desc.rotation = QuatFromRows(rows);
    }
    phys::Body* body = phys::CreateBody(desc);
    // Dropped whether or not the body was made; a body that exists holds its own reference to the
    // shape.
    shape->RemoveReference();
    return body;
}
