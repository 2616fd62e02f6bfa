// Text drawn from a glyph atlas: the printable ASCII characters of one face are
// painted once into a texture; a string then becomes two screen-space triangles
// per character, written in batches into one small vertex buffer.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

constexpr int FONT_FACE_LENGTH = 80;
constexpr int FONT_FIRST_CHAR = 32;
constexpr int FONT_GLYPH_COUNT = 96;  // characters 32..127; 127 has no glyph
constexpr uint32_t FONT_BOLD = 0x1;
constexpr uint32_t FONT_ITALIC = 0x2;
constexpr uint32_t FONT_ZENABLE = 0x4;
constexpr uint32_t FONT_VERTEX_FVF = 0x144;
constexpr uint32_t FONT_VERTEX_BUFFER_BYTES = 9600;
constexpr int FONT_BATCH_FLUSH_VERTICES = 294;  // flushed once more than this are written
// Wide characters of the shared conversion buffer, the terminating zero included.
constexpr int FONT_TEXT_BUFFER_LENGTH = 2050;

struct FontTextSize {
    int32_t cx, cy;
};

class CTextureFont {
public:
    CTextureFont(const char* faceName, int32_t height, uint32_t flags);
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    // The atlas. kOk, or the failure of the rasteriser or the texture.
    int InitDeviceObjects(gfx::Device* device);
    // The vertex buffer and the two state blocks.
    int RestoreDeviceObjects();
    int InvalidateDeviceObjects();
    void DeleteDeviceObjects();

    // x, y: top-left of the first line in screen pixels; colour ARGB.
    int DrawText(float x, float y, uint32_t colour, const char* text);
    int GetTextExtent(const char* text, FontTextSize* size);

    wchar_t m_faceName[FONT_FACE_LENGTH];
    int32_t m_height;
    uint32_t m_flags;
    gfx::Device* m_device = nullptr;
    gfx::Texture* m_texture = nullptr;
    gfx::VertexBuffer* m_vertexBuffer = nullptr;
    uint32_t m_texWidth = 0;
    uint32_t m_texHeight = 0;
    float m_textScale = 1.0f;
    float m_texCoords[FONT_GLYPH_COUNT][4]{};  // left, top, right, bottom in 0..1
    int32_t m_spacing = 0;
    gfx::StateBlock* m_savedState = nullptr;
    gfx::StateBlock* m_drawState = nullptr;

private:
    // Width and height of a glyph on screen; the pen then moves by width - 2 x spacing.
    float GlyphWidth(int glyph) const;
    float LineHeight() const;
};

// The largest texture side an atlas may take (the device's limit).
int FontMaxTextureWidth();

// Invalidates the device objects, releases the atlas and frees the font.
void DestroyTextureFont(CTextureFont* font);

// The small font of the diagnostics ("Arial", 8 points).
extern CTextureFont* g_pFont;
