// Glyph rasteriser for the texture fonts: measures and paints single
// characters of a face into an 8-bit coverage canvas. Backends: FreeType over
// the installed Liberation and DejaVu faces (standing in for the Windows
// faces by name), and a fixed-metrics block font for tests.
#pragma once

#include <cstdint>

namespace gfx {

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    // Advance width and the face's line height, in pixels, of one character.
    virtual bool Measure(uint32_t ch, int* width, int* height) = 0;
    // Paints the character with its cell's top-left corner at (x, y) into a
    // canvas of width x height coverage bytes; what falls outside is cut.
    virtual bool Paint(uint32_t ch, uint8_t* canvas, int width, int height, int x, int y) = 0;
};

enum class FontBackend : uint8_t { FreeType, Fixed };

// BX_FONT: "freetype" (default) or "fixed" (every cell pixelHeight / 2 wide and
// pixelHeight high, glyphs a full block). An unknown value is logged.
FontBackend FontBackendFromEnvironment();

// pixelHeight is the em height in pixels. Null (logged) when no face can be opened.
FontRasterizer* CreateFontRasterizer(const char* faceName, int pixelHeight, bool bold, bool italic);

}  // namespace gfx
