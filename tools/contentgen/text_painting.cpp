/*
 * Measures and paints a single line of text, one byte at a time, with a glyph rasteriser that each
 * call opens anew from the style. Painting moves on by the same cell widths that TextWidth adds
 * up, so centring can work from the total alone.
 */
#include "contentgen/text_painting.h"

#include <memory>
#include <vector>

#include "platform/gfx/font_rasterizer.h"

namespace content {

namespace {

std::unique_ptr<gfx::FontRasterizer> Rasterizer(const TextStyle& style) {
    return std::unique_ptr<gfx::FontRasterizer>(
        gfx::CreateFontRasterizer(style.face, style.pixelHeight, style.bold, false));
}

}  // namespace

int TextWidth(const TextStyle& style, const char* text) {
    std::unique_ptr<gfx::FontRasterizer> font = Rasterizer(style);
    if (!font) return 0;
    int total = 0;
    for (const char* c = text; *c; ++c) {
        int w = 0, h = 0;
        // Without the unsigned cast a byte above 127 could turn negative where char is signed, and
        // ask for a wrong glyph.
        if (font->Measure(static_cast<unsigned char>(*c), &w, &h)) total += w;
    }
    return total;
}

bool PaintText(Image& image, const TextStyle& style, int x, int y, const char* text) {
    std::unique_ptr<gfx::FontRasterizer> font = Rasterizer(style);
    if (!font) return false;
    for (const char* c = text; *c; ++c) {
        const uint32_t ch = static_cast<unsigned char>(*c);
        int w = 0, h = 0;
        if (!font->Measure(ch, &w, &h) || w <= 0 || h <= 0) continue;
        std::vector<uint8_t> cell(static_cast<size_t>(w) * h, 0);
        font->Paint(ch, cell.data(), w, h, 0, 0);
        for (int cy = 0; cy < h; ++cy)
            for (int cx = 0; cx < w; ++cx) {
                const int px = x + cx, py = y + cy;
                const uint8_t cover = cell[static_cast<size_t>(cy) * w + cx];
                if (!cover || px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                // Coverage 0 to 255 becomes a blend weight of 0 to 1, which keeps the glyph edges
                // smooth.
                image.At(px, py) = Mix(image.At(px, py), style.colour, cover / 255.0f);
            }
        x += w;
    }
    // True means the face opened; an empty text or one wholly outside the picture also ends here.
    return true;
}

// A text 25 pixels wide centred on 100 starts at 88, since the halving drops the fraction.
bool PaintTextCentred(Image& image, const TextStyle& style, int centreX, int y, const char* text) {
    return PaintText(image, style, centreX - TextWidth(style, text) / 2, y, text);
}

}  // namespace content
