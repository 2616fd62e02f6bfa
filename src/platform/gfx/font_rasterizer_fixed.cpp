// Fixed-metrics block font: every character is a cell of pixelHeight / 2 by
// pixelHeight; printable characters other than space fill their cell.
#include <memory>

#include "platform/gfx/font_rasterizer.h"

namespace gfx {

namespace {

class FixedRasterizer : public FontRasterizer {
public:
    explicit FixedRasterizer(int pixelHeight)
        : width_(pixelHeight / 2 > 0 ? pixelHeight / 2 : 1), height_(pixelHeight) {}

    bool Measure(uint32_t, int* width, int* height) override {
        *width = width_;
        *height = height_;
        return true;
    }

    bool Paint(uint32_t ch, uint8_t* canvas, int width, int height, int x, int y) override {
        if (ch <= 32) return true;
        for (int row = y; row < y + height_; row++)
            for (int col = x; col < x + width_; col++)
                if (row >= 0 && row < height && col >= 0 && col < width) canvas[row * width + col] = 255;
        return true;
    }

private:
    int width_, height_;
};

}  // namespace

std::unique_ptr<FontRasterizer> CreateFixedRasterizer(int pixelHeight) {
    return std::make_unique<FixedRasterizer>(pixelHeight);
}

}  // namespace gfx
