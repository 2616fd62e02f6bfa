// A frame's 2D layer as a list: texts (font, position, colour, string) and
// sprites (texture, rectangle, colour) in drawing order. The console, the loading
// screen and the overlays lay themselves out into a list, then one routine draws it
// through the texture font and DrawSprite. Tests read the list to see what is drawn
// where.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

class CEngineCore;
class CTextureFont;

constexpr int SCREEN_LIST_ITEMS = 1024;
constexpr int SCREEN_LIST_TEXT_BYTES = 128 * 1024;
constexpr int SCREEN_TEXT_MAX = 1023;  // characters kept of one text

enum ScreenItemKind : uint8_t { SCREEN_ITEM_TEXT, SCREEN_ITEM_SPRITE };

struct ScreenItem {
    uint8_t kind;
    CTextureFont* font;     // texts
    gfx::Texture* texture;  // sprites
    float x, y;             // top-left in screen pixels
    float width, height;    // sprites: size on screen; 0 x 0 = the whole texture unscaled
    uint32_t colour;        // ARGB
    int32_t textOffset;     // texts: start in the list's text store
};

struct ScreenList {
    ScreenItem items[SCREEN_LIST_ITEMS];
    int32_t count;
    char text[SCREEN_LIST_TEXT_BYTES];
    int32_t textUsed;
    int32_t dropped;  // items refused because the list was full
};

void ClearScreenList(ScreenList* list);
// Adds a text (cut at SCREEN_TEXT_MAX characters). A missing font or text adds
// nothing. False when nothing was added.
bool ListText(ScreenList* list, CTextureFont* font, float x, float y, uint32_t colour, const char* text);
// Adds a text centred horizontally on a screen of the given width.
bool ListCentredText(ScreenList* list, CTextureFont* font, int32_t screenWidth, float y, uint32_t colour,
                     const char* text);
// Adds a rectangle of width x height pixels filled from one texel of the texture
// (the reference texture as a solid block, modulated by the colour). A missing
// texture adds nothing.
bool ListRect(ScreenList* list, gfx::Texture* texture, float x, float y, float width, float height, uint32_t colour);
// Adds the whole texture unscaled with its top-left corner at (x, y).
bool ListImage(ScreenList* list, gfx::Texture* texture, float x, float y, uint32_t colour);
const char* ScreenItemText(const ScreenList* list, const ScreenItem& item);

// Draws the items in order: texts with their fonts, sprites with DrawSprite.
void DrawScreenList(CEngineCore* engine, const ScreenList* list);

// Width and height of a text in a font; 0 x 0 when the font is missing.
void MeasureText(CTextureFont* font, const char* text, int32_t* width, int32_t* height);

// The one list the frame and the loading screen lay out into.
extern ScreenList g_screenList;
