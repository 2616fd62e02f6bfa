/*
 * Supplies the generator's colours, patterns and scaling. Colours are packed as alpha, red, green
 * and blue from the top byte down, and Argb and Mix are the common way to make them, so clamping
 * and rounding sit there. The painters return new square or rectangular pictures, while
 * KeyOutsideDisc changes the one it is given.
 */
#include "contentgen/image.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {
int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// A hash of the cell coordinates to 0..1.
float Hash(int x, int y, uint32_t seed) {
    // The unsigned arithmetic wraps by design, so equal inputs give equal values on each run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

float SmoothNoise(float x, float y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // This curve is flat at 0 and 1, which hides the grid lines between cells.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto cell = [&](int cx, int cy) {
        // Wraps the cell so that opposite borders match and the noise tiles. The second modulo
        // handles negatives: with a period of 8, -1 becomes 7.
        return Hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    float top = cell(x0, y0) + (cell(x0 + 1, y0) - cell(x0, y0)) * fx;
    float bottom = cell(x0, y0 + 1) + (cell(x0 + 1, y0 + 1) - cell(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}
}  // namespace

uint32_t Argb(int a, int r, int g, int b) {
    // Without the clamp a value above 255 would spill into the next channel.
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

uint32_t Mix(uint32_t from, uint32_t to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto lerp = [&](int shift) {
        return static_cast<int>(std::lround(Channel(from, shift) + (Channel(to, shift) - Channel(from, shift)) * t));
    };
    return Argb(lerp(24), lerp(16), lerp(8), lerp(0));
}

Image Checker(int size, int cells, uint32_t a, uint32_t b) {
    Image image(size, size);
    // The two max calls prevent a division by zero when cells is 0 or exceeds the size.
    int cell = std::max(1, size / std::max(1, cells));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.At(x, y) = ((x / cell + y / cell) % 2) ? b : a;
    return image;
}

Image Noise(int size, uint32_t dark, uint32_t light, uint32_t seed) {
    Image image(size, size);
    const int period = 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = static_cast<float>(x) / size * period, v = static_cast<float>(y) / size * period;
            // The finer layer doubles both coordinates and period, so it tiles too. The weights
            // add up to 1.
            float n = 0.6f * SmoothNoise(u, v, period, seed) + 0.4f * SmoothNoise(u * 2, v * 2, period * 2, seed + 1);
            image.At(x, y) = Mix(dark, light, n);
        }
    return image;
}

Image RadialGlow(int size, uint32_t centre, uint32_t edge) {
    Image image(size, size);
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            float d = std::sqrt(dx * dx + dy * dy);
            // In the corners d exceeds 1, and Mix clamps it to the plain edge colour.
            image.At(x, y) = Mix(centre, edge, d);
        }
    return image;
}

Image Beam(int width, int height, uint32_t core, uint32_t edge) {
    Image image(width, height);
    float half = height * 0.5f;
    for (int y = 0; y < height; ++y) {
        // The fade depends on the row alone, so the beam lies horizontally.
        float d = std::fabs(y + 0.5f - half) / half;
        for (int x = 0; x < width; ++x) image.At(x, y) = Mix(core, edge, d);
    }
    return image;
}

void KeyOutsideDisc(Image& image, float radius) {
    float hx = image.width * 0.5f, hy = image.height * 0.5f;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float dx = (x + 0.5f - hx) / hx, dy = (y + 0.5f - hy) / hy;
            if (dx * dx + dy * dy > radius * radius) image.At(x, y) = kMagenta;
        }
}

Image Downscale(const Image& image, int steps, int minSide) {
    int factor = 1 << std::max(0, steps);
    // The minimum is capped at the source's own side, so a picture is never enlarged. A 64 by 16
    // source with two steps and a minimum of 8 gives 16 by 8.
    int w = std::max(std::min(minSide, image.width), image.width / factor);
    int h = std::max(std::min(minSide, image.height), image.height / factor);
    if (w <= 0 || h <= 0) return Image();
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The box covers at least one source texel, so n below is never zero.
            int x0 = x * image.width / w, x1 = std::max(x0 + 1, (x + 1) * image.width / w);
            int y0 = y * image.height / h, y1 = std::max(y0 + 1, (y + 1) * image.height / h);
            long sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += Channel(image.At(sx, sy), 24 - 8 * c);
            long n = static_cast<long>(x1 - x0) * (y1 - y0);
            out.At(x, y) = Argb(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                                static_cast<int>(sum[2] / n), static_cast<int>(sum[3] / n));
        }
    return out;
}

}  // namespace content
