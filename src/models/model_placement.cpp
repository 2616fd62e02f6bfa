/*
 * Turns a model corner into a placed scene vertex and packs float colours into 32 bits.
 */
#include "models/model_placement.h"

#include "base/geometry.h"

namespace {

uint32_t ColourByte(float v) {
    if (v >= 1.0f) return 255;
    if (!(v > 0.0f)) return 0;  // at or below 0, or not a number
    // Adding 0.5 rounds to the nearest step: an input of 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

}  // namespace

uint32_t PackModelColour(float r, float g, float b, float a) {
    return (ColourByte(a) << 24) | (ColourByte(r) << 16) | (ColourByte(g) << 8) | ColourByte(b);
}

void PlaceModelCorner(const ModelPlacement& placement, Vec4 p, Vec4 n, bool mirrorNormal, RenderGroupVertex& out) {
    // The position also goes through TransformNormal, so a translation held in the matrix is not
    // added.
    TransformNormal(placement.matrix, &p);
    TransformNormal(placement.matrix, &n);
    out.x = p.x * placement.scale[0] + placement.translation[0];
    out.y = p.y * placement.scale[1] + placement.translation[1];
    // With z 3, scale 2 and translation 10 the result is -6 + 10 = 4.
    out.z = -(p.z * placement.scale[2]) + placement.translation[2];
    out.nx = n.x;
    out.ny = n.y;
    out.nz = mirrorNormal ? -n.z : n.z;
}
