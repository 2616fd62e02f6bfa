/*
 * Turns boxes, quads and surfaces of revolution into vertices and triangles appended to a model.
 * Each shape opens one group with NewGroup, adds its vertices with AddVertex and joins them with
 * AddTriangle, while spheres, domes and rings share AddRevolved and differ just in the surface
 * function they hand it. Nothing is removed or reordered, so indices returned earlier stay valid.
 * Indices are narrowed when stored: a model must stay within 65536 vertices, 65536 triangles and
 * 256 groups, or they wrap around.
 */
#include "contentgen/shapes.h"

#include <cmath>
#include <cstdint>

namespace content {

namespace {
constexpr float kPi = 3.14159265358979f;

// The material index is stored in a signed byte, so it must not exceed 127.
int NewGroup(Ms3dModel& model, const std::string& name, int material) {
    Ms3dGroup g;
    g.name = name;
    g.materialIndex = static_cast<int8_t>(material);
    model.groups.push_back(g);
    return static_cast<int>(model.groups.size()) - 1;
}

// The bone is stored in a signed byte too: -1 for none, otherwise a joint index up to 127.
uint16_t AddVertex(Ms3dModel& model, float x, float y, float z, int bone) {
    Ms3dVertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.boneIndex = static_cast<int8_t>(bone);
    v.referenceCount = 1;
    model.vertices.push_back(v);
    return static_cast<uint16_t>(model.vertices.size() - 1);
}

// Normal and texture coordinates belong to a triangle's corner, not to the vertex, so triangles
// sharing a vertex may still differ in both.
struct Corner {
    uint16_t vertex;
    float normal[3];
    float s, t;
};

// The order a, b, c sets the side the triangle faces; the normals are stored as given and not
// checked against it.
void AddTriangle(Ms3dModel& model, int group, const Corner& a, const Corner& b, const Corner& c) {
    Ms3dTriangle tri;
    const Corner* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        tri.vertexIndices[i] = corners[i]->vertex;
        for (int k = 0; k < 3; ++k) tri.normals[i][k] = corners[i]->normal[k];
        tri.s[i] = corners[i]->s;
        tri.t[i] = corners[i]->t;
    }
    // Membership is recorded twice, here and in the group's own list below, and the two have to
    // agree.
    tri.groupIndex = static_cast<uint8_t>(group);
    model.triangles.push_back(tri);
    model.groups[group].triangleIndices.push_back(static_cast<uint16_t>(model.triangles.size() - 1));
}

// A grid of (slices + 1) x (stacks + 1) vertices on a surface of revolution; at(u, v)
// gives the position and the outward normal for u, v in 0..1.
template <typename Surface>
void AddRevolved(Ms3dModel& model, int group, int slices, int stacks, bool inward, int bone, Surface at) {
    // Holds the corners row by row from the top. A sphere of 6 slices and 4 stacks takes 7 * 5 =
    // 35 vertices and 6 * 4 * 2 = 48 triangles.
    std::vector<Corner> grid;
    for (int j = 0; j <= stacks; ++j)
        for (int i = 0; i <= slices; ++i) {
            // The last column, u = 1, lies on the first but has its own vertices and s = 1, so the
            // texture does not run backwards across the seam. Both counts must be at least 1,
            // since they are divisors.
            float u = static_cast<float>(i) / slices, v = static_cast<float>(j) / stacks;
            float p[3], n[3];
            at(u, v, p, n);
            Corner c;
            c.vertex = AddVertex(model, p[0], p[1], p[2], bone);
            for (int k = 0; k < 3; ++k) c.normal[k] = inward ? -n[k] : n[k];
            c.s = u;
            c.t = v;
            grid.push_back(c);
        }
    // Must match the order in which the grid was filled: with 6 slices, idx(2, 1) is entry 1 * 7 +
    // 2 = 9.
    auto idx = [&](int i, int j) -> const Corner& { return grid[static_cast<size_t>(j) * (slices + 1) + i]; };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const Corner &a = idx(i, j), &b = idx(i + 1, j), &c = idx(i + 1, j + 1), &d = idx(i, j + 1);
            // Rows run from the top down and u runs anticlockwise seen from above, so
            // a, d, c and a, c, b face outwards; inward flips the order.
            if (inward) {
                AddTriangle(model, group, a, b, c);
                AddTriangle(model, group, a, c, d);
            } else {
                AddTriangle(model, group, a, d, c);
                AddTriangle(model, group, a, c, b);
            }
        }
}
}  // namespace

// Returns the index that the shape builders take as their material. Fields not set here keep the
// struct's defaults.
int AddMaterial(Ms3dModel& model, const std::string& name, const std::string& texture, float r, float g, float b) {
    Ms3dMaterial m;
    m.name = name;
    m.texture = texture;
    m.diffuse[0] = r;
    m.diffuse[1] = g;
    m.diffuse[2] = b;
    model.materials.push_back(m);
    return static_cast<int>(model.materials.size()) - 1;
}

int AddQuad(Ms3dModel& model, const std::string& group, int material, const float corners[4][3], int bone) {
    int g = NewGroup(model, group, material);
    float e1[3], e2[3], n[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = corners[1][k] - corners[0][k];
        e2[k] = corners[2][k] - corners[0][k];
    }
    // The cross product of the edges from corner 0 to corners 1 and 2 points towards the side from
    // which the corners run anticlockwise.
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners 0, 1 and 2 on one line give length zero; the normal then becomes zero instead of a
    // division by zero.
    for (float& c : n) c = len > 0 ? c / len : 0;
    // t runs downwards, so corners 0 and 1 are the picture's bottom edge and corners 2 and 3 its
    // top.
    const float st[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Corner c[4];
    for (int i = 0; i < 4; ++i) {
        c[i].vertex = AddVertex(model, corners[i][0], corners[i][1], corners[i][2], bone);
        for (int k = 0; k < 3; ++k) c[i].normal[k] = n[k];
        c[i].s = st[i][0];
        c[i].t = st[i][1];
    }
    // The quad is split along the diagonal from corner 0 to corner 2, and both halves keep the
    // given winding.
    AddTriangle(model, g, c[0], c[1], c[2]);
    AddTriangle(model, g, c[0], c[2], c[3]);
    return g;
}

// Each face gets four vertices of its own, 24 in all, and two triangles. On every axis mn must be
// below mx: with one axis swapped, the winding would no longer agree with the normals in the
// table.
int AddBox(Ms3dModel& model, const std::string& group, int material, const float mn[3], const float mx[3], int bone) {
    int g = NewGroup(model, group, material);
    // Each face: normal and its four corners anticlockwise seen from outside.
    struct Face {
        float n[3];
        int corner[4][3];  // 0 = min, 1 = max on each axis
    };
    static const Face faces[6] = {
        {{1, 0, 0}, {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}},
        {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
        {{0, 1, 0}, {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}},
        {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
        {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
        {{0, 0, -1}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
    };
    const float st[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Face& f : faces) {
        Corner c[4];
        for (int i = 0; i < 4; ++i) {
            float p[3];
            // Corner {1, 0, 1} becomes (mx[0], mn[1], mx[2]).
            for (int k = 0; k < 3; ++k) p[k] = f.corner[i][k] ? mx[k] : mn[k];
            c[i].vertex = AddVertex(model, p[0], p[1], p[2], bone);
            for (int k = 0; k < 3; ++k) c[i].normal[k] = f.n[k];
            c[i].s = st[i][0];
            c[i].t = st[i][1];
        }
        AddTriangle(model, g, c[0], c[1], c[2]);
        AddTriangle(model, g, c[0], c[2], c[3]);
    }
    return g;
}

int AddSphere(Ms3dModel& model, const std::string& group, int material, const float centre[3], float radius, int slices,
              int stacks, int bone) {
    int g = NewGroup(model, group, material);
    AddRevolved(model, g, slices, stacks, false, bone, [&](float u, float v, float* p, float* n) {
        // phi goes from 0 at the top pole to pi at the bottom one. All vertices of a pole's row
        // coincide, so one triangle of each cell there has no area.
        float theta = u * 2 * kPi, phi = v * kPi;
        n[0] = std::sin(phi) * std::cos(theta);
        n[1] = std::cos(phi);
        // The minus sign makes u run anticlockwise seen from above, which the winding in
        // AddRevolved relies on.
        n[2] = -std::sin(phi) * std::sin(theta);
        for (int k = 0; k < 3; ++k) p[k] = centre[k] + radius * n[k];
    });
    return g;
}

int AddDome(Ms3dModel& model, const std::string& group, int material, float radius, int slices, int stacks,
            bool inward) {
    int g = NewGroup(model, group, material);
    AddRevolved(model, g, slices, stacks, inward, -1, [&](float u, float v, float* p, float* n) {
        // Half the sphere's range of phi, so the surface stops at the rim, at height 0, and is
        // left open below.
        float theta = u * 2 * kPi, phi = v * kPi * 0.5f;
        n[0] = std::sin(phi) * std::cos(theta);
        n[1] = std::cos(phi);
        n[2] = -std::sin(phi) * std::sin(theta);
        for (int k = 0; k < 3; ++k) p[k] = radius * n[k];
    });
    return g;
}

int AddRing(Ms3dModel& model, const std::string& group, int material, float radius, float bottom, float top, int slices,
            bool inward) {
    int g = NewGroup(model, group, material);
    // One stack is enough for a straight wall: v = 0 is the top edge and v = 1 the bottom one, and
    // the normals have no vertical part.
    AddRevolved(model, g, slices, 1, inward, -1, [&](float u, float v, float* p, float* n) {
        float theta = u * 2 * kPi;
        n[0] = std::cos(theta);
        n[1] = 0;
        n[2] = -std::sin(theta);
        p[0] = radius * n[0];
        p[1] = top + (bottom - top) * v;
        p[2] = radius * n[2];
    });
    return g;
}

}  // namespace content
