#include "contentgen/terrain_lighting.h"

#include <cmath>
#include <sstream>

namespace content {

namespace {

constexpr int kGrid = 513;
constexpr float kOrigin = -2052.0f;  // world x and z of grid point 0
constexpr float kSpacing = 8.0f;     // world units between grid points
constexpr float kWorldSpan = 4096.0f;
constexpr float kMinGround = 45.0f;  // lower ground is lit as if it stood at the water
constexpr float kLift = 0.2f;        // the ray starts just above the ground
constexpr float kStep = 4.0f;        // half a grid cell per step
constexpr float kReach = 1000.0f;    // how far a ray looks for higher ground
constexpr float kHighest = 255.0f;   // no ground stands above this

float Height(const std::vector<uint8_t>& heights, float x, float z) {
    const float gx = (x - kOrigin) / kSpacing, gz = (z - kOrigin) / kSpacing;
    if (gx < 0.0f || gz < 0.0f || gx >= float(kGrid - 1) || gz >= float(kGrid - 1)) return 0.0f;
    const int i = int(gx), j = int(gz);
    const float fx = gx - float(i), fz = gz - float(j);
    auto at = [&](int a, int b) { return float(heights[size_t(a) * kGrid + size_t(b)]); };
    const float near = at(i, j) + (at(i, j + 1) - at(i, j)) * fz;
    const float far = at(i + 1, j) + (at(i + 1, j + 1) - at(i + 1, j)) * fz;
    return near + (far - near) * fx;
}

// True when the ray from (x, y, z) along the unit direction meets no higher ground.
bool ReachesSky(const std::vector<uint8_t>& heights, float x, float y, float z, const std::array<float, 3>& d) {
    for (float t = kStep; t <= kReach; t += kStep) {
        const float py = y + d[1] * t;
        if (py > kHighest) return true;
        if (Height(heights, x + d[0] * t, z + d[2] * t) > py) return false;
    }
    return true;
}

}  // namespace

std::vector<std::array<float, 3>> ParseHemispherePoints(const std::string& text) {
    std::istringstream in(text);
    int count = 0;
    std::vector<std::array<float, 3>> points;
    if (!(in >> count)) return points;
    for (int k = 0; k < count; ++k) {
        std::array<float, 3> p{};
        if (!(in >> p[0] >> p[1] >> p[2])) break;
        points.push_back(p);
    }
    return points;
}

Image AmbientOcclusionMap(const std::vector<uint8_t>& heights, const std::vector<std::array<float, 3>>& directions,
                          int size) {
    Image map(size, size);
    if (size <= 0 || heights.size() < size_t(kGrid) * kGrid || directions.empty()) return map;
    std::vector<std::array<float, 3>> unit;
    for (const auto& d : directions) {
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length > 0.0f) unit.push_back({d[0] / length, d[1] / length, d[2] / length});
    }
    std::vector<int> raw(size_t(size) * size);
    const float spacing = kWorldSpan / float(size);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const float x = spacing * float(r) + kOrigin, z = spacing * float(c) + kOrigin;
            float y = Height(heights, x, z);
            if (y <= kMinGround) y = kMinGround;
            int open = 0;
            for (const auto& d : unit) open += ReachesSky(heights, x, y + kLift, z, d);
            raw[size_t(r) * size + c] = unit.empty() ? 0 : 255 * open / int(unit.size());
        }
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const size_t k = size_t(r) * size + c;
            int v = raw[k];
            if (r > 0 && c > 0 && r < size - 1 && c < size - 1)
                v = (raw[k - 1] + raw[k] + raw[k + 1] + raw[k - size] + raw[k + size]) / 5;
            // Row r of the game's map is its x; the picture's rows run down the image.
            map.At(c, r) = Argb(255, v, v, v);
        }
    return map;
}

}  // namespace content
