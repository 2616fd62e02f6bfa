/*
 * Builds a sphere or a set of boxes as vertex and triangle lists and prints them as .x text. Both
 * public builders fill a vector of vertices and a vector of ready-made face strings, then hand
 * them to one shared formatter, which adds the header and the nested normal and texture coordinate
 * blocks. Nothing is kept between calls, and the result is returned as a string, not written to
 * disk.
 */
#include "contentgen/x_mesh_writer.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace content {

namespace {

struct XVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// One list of a template: items joined by commas, the last one closed by a
// semicolon (each item ends in its own).
void AppendList(std::string& out, const std::vector<std::string>& items) {
    // Separators add to each item's own semicolon: items "1;0;0;" and "0;1;0;" come out as
    // "1;0;0;," and "0;1;0;;".
    for (size_t i = 0; i < items.size(); ++i) out += "  " + items[i] + (i + 1 < items.size() ? ",\n" : ";\n");
}

std::string Triple(const float v[3]) {
    char text[96];
    std::snprintf(text, sizeof text, "%g;%g;%g;", v[0], v[1], v[2]);
    return text;
}

// The text of one mesh: positions, faces, normals and texture coordinates.
std::string XMeshText(const char* name, const std::vector<XVertex>& vertices, const std::vector<std::string>& faces) {
    std::vector<std::string> positions, normals, uvs;
    for (const XVertex& v : vertices) {
        positions.push_back(Triple(v.position));
        normals.push_back(Triple(v.normal));
        char text[64];
        std::snprintf(text, sizeof text, "%g;%g;", v.uv[0], v.uv[1]);
        uvs.push_back(text);
    }
    std::string out = std::string("xof 0303txt 0032\n\nMesh ") + name + " {\n";
    out += "  " + std::to_string(vertices.size()) + ";\n";
    AppendList(out, positions);
    out += "  " + std::to_string(faces.size()) + ";\n";
    AppendList(out, faces);
    out += "\n  MeshNormals {\n  " + std::to_string(vertices.size()) + ";\n";
    AppendList(out, normals);
    out += "  " + std::to_string(faces.size()) + ";\n";
    // The same face list serves positions and normals, because a vertex holds both under one
    // index. A builder that shared normals differently would need a second list here.
    AppendList(out, faces);
    out += "  }\n\n  MeshTextureCoords {\n  " + std::to_string(vertices.size()) + ";\n";
    AppendList(out, uvs);
    out += "  }\n}\n";
    return out;
}

}  // namespace

// Both counts are divisors, so they must be at least 1.
std::string BuildXSphere(float radius, int slices, int stacks) {
    const float pi = 3.14159265358979f;
    std::vector<XVertex> vertices;
    for (int st = 0; st <= stacks; ++st) {
        const float polar = pi * float(st) / float(stacks);
        // Runs to slices inclusive: the last column repeats the first one's position but has u = 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int sl = 0; sl <= slices; ++sl) {
            const float around = 2.0f * pi * float(sl) / float(slices);
            XVertex v;
            v.normal[0] = std::sin(polar) * std::cos(around);
            v.normal[1] = std::cos(polar);
            v.normal[2] = std::sin(polar) * std::sin(around);
            for (int k = 0; k < 3; ++k) v.position[k] = v.normal[k] * radius;
            v.uv[0] = float(sl) / float(slices);
            v.uv[1] = float(st) / float(stacks);
            vertices.push_back(v);
        }
    }
    std::vector<std::string> faces;
    const int row = slices + 1;
    for (int st = 0; st < stacks; ++st)
        for (int sl = 0; sl < slices; ++sl) {
            // The corners of one grid cell, with c and d one stack below a and b. With slices = 4,
            // row is 5, and st = 1, sl = 2 gives a = 7, b = 8, c = 12, d = 13, hence triangles
            // 7,8,13 and 7,13,12.
            const int a = st * row + sl, b = a + 1, c = a + row, d = c + 1;
            char text[64];
            std::snprintf(text, sizeof text, "3;%d,%d,%d;", a, b, d);
            faces.push_back(text);
            std::snprintf(text, sizeof text, "3;%d,%d,%d;", a, d, c);
            faces.push_back(text);
        }

    return XMeshText("sphere", vertices, faces);
}

// Expects min below max on each axis; swapping them on one axis turns the faces inside out.
std::string BuildXBoxes(const std::vector<XBox>& boxes) {
    // Each face: its outward normal and its four corners, picked from the box's
    // min (0) and max (1) per axis, clockwise seen from outside.
    struct Face {
        float normal[3];
        int corners[4][3];
    };
    static const Face kFaces[6] = {
        {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
        {{-1, 0, 0}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}}},
        {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
        {{0, -1, 0}, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}},
        {{0, 0, 1}, {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}},
        {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
    };
    // Matches the corner order in kFaces: on the four side faces corners 0 and 3 lie at the
    // bottom, where v is 1.
    static const float kUv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    std::vector<XVertex> vertices;
    std::vector<std::string> faces;
    for (const XBox& box : boxes)
        for (const Face& face : kFaces) {
            // Faces share no vertices, so each keeps its flat normal and whole texture. A box
            // takes 24 vertices, so the second box starts at 24.
            const int first = int(vertices.size());
            for (int c = 0; c < 4; ++c) {
                XVertex v;
                for (int k = 0; k < 3; ++k) {
                    v.position[k] = face.corners[c][k] ? box.max[k] : box.min[k];
                    v.normal[k] = face.normal[k];
                }
                v.uv[0] = kUv[c][0];
                v.uv[1] = kUv[c][1];
                vertices.push_back(v);
            }
            char text[64];
            std::snprintf(text, sizeof text, "3;%d,%d,%d;", first, first + 1, first + 2);
            faces.push_back(text);
            std::snprintf(text, sizeof text, "3;%d,%d,%d;", first, first + 2, first + 3);
            faces.push_back(text);
        }
    return XMeshText("boxes", vertices, faces);
}

}  // namespace content
