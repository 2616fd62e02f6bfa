/*
 * Thin wrappers over the font's drawing and measuring: a null font or text draws nothing and
 * measures 0 x 0. Either output pointer of GuiTextSize may be null, which GuiTextWidth uses.
 */
#include "ui/gui_text.h"

#include "render/texture_font.h"

void GuiDrawText(CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    if (font && text) font->DrawText(x, y, colour, text);
}

void GuiTextSize(CTextureFont* font, const char* text, int32_t* width, int32_t* height) {
    FontTextSize size{0, 0};
    if (font && text) font->GetTextExtent(text, &size);
    if (width) *width = size.cx;
    if (height) *height = size.cy;
}

int32_t GuiTextWidth(CTextureFont* font, const char* text) {
    int32_t width = 0;
    GuiTextSize(font, text, &width, nullptr);
    return width;
}
