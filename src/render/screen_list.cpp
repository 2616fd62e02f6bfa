/*
 * Collects a frame's texts and sprites in fixed arrays and draws them later in the order they were
 * added. Strings are copied into one shared text store, so a caller may drop its own at once,
 * while fonts and textures are kept as bare pointers and must still exist when the list is drawn.
 * ClearScreenList has to come before a new layout, or the old items are drawn again.
 */
#include "render/screen_list.h"

#include <cstring>

#include "render/sprite_effects.h"
#include "render/texture_font.h"

ScreenList g_screenList{};

namespace {

// Takes the next slot, or counts a drop and returns null when the list is full. The slot is
// blanked first because ClearScreenList only resets the counters and leaves old fields behind.
ScreenItem* NewItem(ScreenList* list, ScreenItemKind kind, float x, float y, uint32_t colour) {
    if (list->count >= SCREEN_LIST_ITEMS) {
        ++list->dropped;
        return nullptr;
    }
    ScreenItem* item = &list->items[list->count++];
    *item = ScreenItem{};
    item->kind = kind;
    item->x = x;
    item->y = y;
    item->colour = colour;
    return item;
}

}  // namespace

void ClearScreenList(ScreenList* list) {
    list->count = 0;
    list->textUsed = 0;
    list->dropped = 0;
}

bool ListText(ScreenList* list, CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    if (!font || !text) return false;
    size_t length = strnlen(text, SCREEN_TEXT_MAX);
    // The extra byte is the terminator. Checking the store before taking a slot means a refused
    // text leaves no half-filled item behind. A text of 1023 characters takes 1024 bytes, so 128
    // of them fill the store.
    if (list->textUsed + static_cast<int32_t>(length) + 1 > SCREEN_LIST_TEXT_BYTES) {
        ++list->dropped;
        return false;
    }
    ScreenItem* item = NewItem(list, SCREEN_ITEM_TEXT, x, y, colour);
    if (!item) return false;
    item->font = font;
    item->textOffset = list->textUsed;
    std::memcpy(list->text + list->textUsed, text, length);
    list->text[list->textUsed + length] = 0;
    list->textUsed += static_cast<int32_t>(length) + 1;
    return true;
}

bool ListCentredText(ScreenList* list, CTextureFont* font, int32_t screenWidth, float y, uint32_t colour,
                     const char* text) {
    int32_t width = 0, height = 0;
    MeasureText(font, text, &width, &height);
    // Whole-pixel halving: a text 301 wide on a 1280 screen starts at (1280 - 301) / 2 = 489. A
    // text wider than the screen gets a negative start and overhangs both sides.
    return ListText(list, font, static_cast<float>((screenWidth - width) / 2), y, colour, text);
}

bool ListRect(ScreenList* list, gfx::Texture* texture, float x, float y, float width, float height, uint32_t colour) {
    if (!texture) return false;
    ScreenItem* item = NewItem(list, SCREEN_ITEM_SPRITE, x, y, colour);
    if (!item) return false;
    item->texture = texture;
    item->width = width;
    item->height = height;
    return true;
}

bool ListImage(ScreenList* list, gfx::Texture* texture, float x, float y, uint32_t colour) {
    // The 0 x 0 size is the mark DrawScreenList reads as "whole texture, unscaled".
    return ListRect(list, texture, x, y, 0.0f, 0.0f, colour);
}

const char* ScreenItemText(const ScreenList* list, const ScreenItem& item) {
    // An offset at or past textUsed belongs to an item kept from before a clear, so it reads as an
    // empty string.
    if (item.kind != SCREEN_ITEM_TEXT || item.textOffset < 0 || item.textOffset >= list->textUsed) return "";
    return list->text + item.textOffset;
}

void DrawScreenList(CEngineCore* engine, const ScreenList* list) {
    // One texel, stretched: a solid block in the colour of that texel times the item's colour.
    const gfx::Rect texel{0, 0, 1, 1};
    // Each run of texts saves and restores the device state once.
    BeginTextBatch();
    for (int i = 0; i < list->count; i++) {
        const ScreenItem& item = list->items[i];
        const Vec2 at{item.x, item.y};
        if (item.kind == SCREEN_ITEM_TEXT) {
            item.font->DrawText(item.x, item.y, item.colour, ScreenItemText(list, item));
            continue;
        }
        // The text batch is closed around each sprite, so the sprite is not drawn under the
        // batch's device state; the order of the items is kept.
        EndTextBatch();
        if (item.width == 0.0f && item.height == 0.0f) {
            DrawSprite(engine, nullptr, item.texture, nullptr, nullptr, 0.0f, &at, item.colour);
        } else {
            // The source is a single texel, so the scale equals the size in pixels: a 200 x 20
            // rectangle is that texel scaled by 200 and 20.
            const Vec2 scale{item.width, item.height};
            DrawSprite(engine, &scale, item.texture, &texel, nullptr, 0.0f, &at, item.colour);
        }
        BeginTextBatch();
    }
    EndTextBatch();
}

void MeasureText(CTextureFont* font, const char* text, int32_t* width, int32_t* height) {
    FontTextSize size{0, 0};
    // A failed measurement is set back to zero, so callers don't lay out from a half-written size.
    if (!font || gfx::Failed(font->GetTextExtent(text, &size))) size = FontTextSize{0, 0};
    *width = size.cx;
    *height = size.cy;
}
