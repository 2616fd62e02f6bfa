// Text painted into a generated picture with the game's own glyph rasteriser
// (the installed faces that stand in for the Windows ones), so a picture's
// captions read like the GUI's texts.
#pragma once

#include <cstdint>

#include "contentgen/image.h"

namespace content {

struct TextStyle {
    const char* face;  // a Windows face name, as the GUI names its fonts
    int pixelHeight;
    bool bold;
    uint32_t colour;  // ARGB; the glyphs' coverage blends it over the picture
};

// Width in pixels of `text` in the style; 0 when no face can be opened.
int TextWidth(const TextStyle& style, const char* text);
// Paints `text` with its first cell's top-left corner at (x, y); what falls
// outside the picture is cut. False when no face can be opened.
bool PaintText(Image& image, const TextStyle& style, int x, int y, const char* text);
// Paints `text` centred on column `centreX`.
bool PaintTextCentred(Image& image, const TextStyle& style, int centreX, int y, const char* text);

}  // namespace content
