// Meshes in the text form of the .x file format: one Mesh with its normals
// and texture coordinates, which the mesh loader of the sun reads.
#pragma once

#include <string>
#include <vector>

namespace content {

// A sphere of the given radius around the origin, slices around its axis and
// stacks from pole to pole, faces wound clockwise seen from outside (the
// left-handed convention of the format).
std::string BuildXSphere(float radius, int slices, int stacks);

// Axis-aligned boxes between their two corners, one mesh, faces wound as above.
struct XBox {
    float min[3];
    float max[3];
};
std::string BuildXBoxes(const std::vector<XBox>& boxes);

}  // namespace content
