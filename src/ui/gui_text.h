// Text of the GUI: drawn and measured with one of the GUI's fonts, skipped when
// the font is not there (before CreateGUI or after a failed creation).
#pragma once

#include <cstdint>

class CTextureFont;

void GuiDrawText(CTextureFont* font, float x, float y, uint32_t colour, const char* text);
// Width and height of the text in pixels; 0 x 0 without a font.
void GuiTextSize(CTextureFont* font, const char* text, int32_t* width, int32_t* height);
int32_t GuiTextWidth(CTextureFont* font, const char* text);
