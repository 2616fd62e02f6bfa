#include "contentgen/cloud_content.h"

#include <cmath>
#include <string>

#include "contentgen/byte_writer.h"
#include "contentgen/image.h"
#include "contentgen/image_writers.h"

namespace content {

namespace {

// A small fixed generator, so every build writes the same clouds.
float Unit(unsigned* state) {
    *state = *state * 1664525u + 1013904223u;
    return float((*state >> 8) & 0xFFFF) / 65535.0f;
}

}  // namespace

std::vector<uint8_t> BuildCloudFile(int count, float radius, unsigned seed) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.Put<int32_t>(count);
    unsigned state = seed;
    for (int i = 0; i < count; ++i) {
        // Spread in a ball, squashed to half its height.
        const float a = Unit(&state) * 6.2831853f, b = Unit(&state) * 2.0f - 1.0f, r = std::cbrt(Unit(&state)) * radius;
        const float flat = std::sqrt(1.0f - b * b);
        const float p[3] = {std::cos(a) * flat * r, b * r * 0.5f, std::sin(a) * flat * r};
        out.PutFloats(p, 3);
    }
    // Each particle's size in whole units.
    for (int i = 0; i < count; ++i) out.Put<uint32_t>(8u + uint32_t(Unit(&state) * 8.0f));
    for (int i = 0; i < count; ++i) {
        const float shade = 0.75f + Unit(&state) * 0.25f;
        const float colour[4] = {shade, shade, shade, 0.35f + Unit(&state) * 0.3f};
        out.PutFloats(colour, 4);
    }
    return bytes;
}

void AddCloudContent(std::vector<GeneratedFile>& files) {
    for (int i = 0; i < kCloudFileCount; ++i)
        files.push_back({"clouds/cloud" + std::to_string(i) + ".dat",
                         BuildCloudFile(48 + 8 * i, 30.0f + 2.0f * float(i), 300u + unsigned(i))});
}

void AddHeatHazeTextures(std::vector<GeneratedFile>& files) {
    files.push_back({"textures/LOD1/heatblurtexture.tga",
                     BuildTga(Noise(32, Argb(255, 40, 40, 128), Argb(255, 215, 215, 128), 77u))});
    // Masks: white in the middle fading to black at the edge, wider each time.
    const uint32_t edges[3] = {Argb(255, 0, 0, 0), Argb(255, 40, 40, 40), Argb(255, 90, 90, 90)};
    for (int i = 0; i < 3; ++i)
        files.push_back({"textures/LOD1/heatblurmask" + std::to_string(i + 1) + ".tga",
                         BuildTga(RadialGlow(32, Argb(255, 255, 255, 255), edges[i]))});
}

}  // namespace content
