// FreeType glyphs from the installed faces that stand in for the Windows ones.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>

#include <cstring>

#include <memory>
#include <string>

#include "platform/gfx/font_rasterizer.h"
#include "platform/os/log_sink.h"

namespace gfx {

namespace {

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Case-insensitive substring search, so "courier new" matches "Courier".
bool NameHas(const char* name, const char* part) {
    size_t n = std::strlen(part);
    for (const char* p = name; *p; p++)
        if (strncasecmp(p, part, n) == 0) return true;
    return false;
}

// The file of the installed face closest to a Windows face name.
std::string FaceFile(const char* name, bool bold, bool italic) {
    // The tests run in order and the first match wins; a name matching none gets Liberation Sans.
    const char* liberationStyle = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    if (NameHas(name, "Times") || NameHas(name, "Georgia") || NameHas(name, "Serif"))
        return std::string(kLiberation) + "LiberationSerif-" + liberationStyle + ".ttf";
    if (NameHas(name, "Courier") || NameHas(name, "Console") || NameHas(name, "Mono"))
        return std::string(kLiberation) + "LiberationMono-" + liberationStyle + ".ttf";
    if (NameHas(name, "Verdana") || NameHas(name, "Tahoma") || NameHas(name, "Segoe")) {
        // DejaVu names its files differently: slanted faces are "Oblique" and the regular one has
        // no suffix, so bold "Verdana" gives DejaVuSans-Bold.ttf.
        const char* style = bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : "");
        return std::string(kDejaVu) + "DejaVuSans" + style + ".ttf";
    }
    return std::string(kLiberation) + "LiberationSans-" + liberationStyle + ".ttf";
}

// Owns one FreeType library and one face. Open must succeed before Measure or Paint, which use
// face_ unchecked. Both load into the face's single glyph slot, so each call overwrites the
// previous glyph.
class FreeTypeRasterizer : public FontRasterizer {
public:
    ~FreeTypeRasterizer() override {
        // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, which
        // would leave face_ dangling.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    bool Open(const char* faceName, int pixelHeight, bool bold, bool italic) {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            os::Log("gfx: FreeType could not be started");
            return false;
        }
        // The second file is the fallback when the preferred one can't be opened; it is the
        // regular face, so bold and italic are lost.
        std::string files[2] = {FaceFile(faceName, bold, italic), std::string(kDejaVu) + "DejaVuSans.ttf"};
        for (const std::string& file : files) {
            if (FT_New_Face(library_, file.c_str(), 0, &face_) == 0) break;
            face_ = nullptr;
        }
        if (!face_) {
            os::Log("gfx: no font face for '%s'", faceName);
            return false;
        }
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelHeight)) != 0) {
            os::Log("gfx: font '%s' has no size %d", faceName, pixelHeight);
            return false;
        }
        // Metrics are in 1/64 pixel, and adding 63 rounds up so no part of a line is lost. An
        // ascender of 720 gives 783 >> 6 = 12; a descender of -200 gives 263 >> 6 = 4, so the line
        // is 16 high.
        ascent_ = int((face_->size->metrics.ascender + 63) >> 6);
        lineHeight_ = ascent_ + int((-face_->size->metrics.descender + 63) >> 6);
        if (lineHeight_ < 1) lineHeight_ = 1;
        return true;
    }

    // The advance is rounded to the nearest pixel: 480 / 64 = 7.5 becomes (480 + 32) >> 6 = 8.
    bool Measure(uint32_t ch, int* width, int* height) override {
        if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) != 0) return false;
        *width = int((face_->glyph->advance.x + 32) >> 6);
        *height = lineHeight_;
        return true;
    }

    bool Paint(uint32_t ch, uint8_t* canvas, int width, int height, int x, int y) override {
        if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) return false;
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0) return true;
        int left = x + face_->glyph->bitmap_left;
        // bitmap_top counts upward from the baseline, which lies ascent_ below the cell's top.
        // With y = 0, ascent_ = 12 and bitmap_top = 9, painting starts at row 3.
        int top = y + ascent_ - face_->glyph->bitmap_top;
        for (int row = 0; row < int(bitmap.rows); row++) {
            int cy = top + row;
            if (cy < 0 || cy >= height) continue;
            const uint8_t* src = bitmap.buffer + row * bitmap.pitch;
            for (int col = 0; col < int(bitmap.width); col++) {
                int cx = left + col;
                if (cx < 0 || cx >= width) continue;
                uint8_t& dst = canvas[cy * width + cx];
                // Keeps the stronger coverage, so a glyph's faint edge doesn't erase a neighbour
                // it overlaps.
                if (src[col] > dst) dst = src[col];
            }
        }
        return true;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0;
    int lineHeight_ = 1;
};

}  // namespace

std::unique_ptr<FontRasterizer> CreateFreeTypeRasterizer(const char* faceName, int pixelHeight, bool bold,
                                                         bool italic) {
    auto r = std::make_unique<FreeTypeRasterizer>();
    // On failure the destructor frees whatever Open had already acquired.
    if (!r->Open(faceName, pixelHeight, bold, italic)) return nullptr;
    return r;
}

}  // namespace gfx
