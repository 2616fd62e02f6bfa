/*
 * Picks the glyph backend from an environment variable, read anew on each call, and returns its
 * rasterizer, or null if the backend failed to open.
 */
#include "platform/gfx/font_rasterizer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/os/log_sink.h"

namespace gfx {

std::unique_ptr<FontRasterizer> CreateFreeTypeRasterizer(const char* faceName, int pixelHeight, bool bold, bool italic);
std::unique_ptr<FontRasterizer> CreateFixedRasterizer(int pixelHeight);

FontBackend FontBackendFromEnvironment() {
    const char* value = std::getenv("BX_FONT");
    // Unset and empty both mean FreeType, without a log line. Case matters: "Fixed" is logged as
    // unknown.
    if (!value || !*value || std::strcmp(value, "freetype") == 0) return FontBackend::FreeType;
    if (std::strcmp(value, "fixed") == 0) return FontBackend::Fixed;
    os::Log("gfx: unknown BX_FONT '%s', using freetype", value);
    return FontBackend::FreeType;
}

FontRasterizer* CreateFontRasterizer(const char* faceName, int pixelHeight, bool bold, bool italic) {
    if (pixelHeight < 1) pixelHeight = 1;
    std::unique_ptr<FontRasterizer> r =
        FontBackendFromEnvironment() == FontBackend::Fixed
            ? CreateFixedRasterizer(pixelHeight)
            : CreateFreeTypeRasterizer(faceName ? faceName : "", pixelHeight, bold, italic);
    // Ownership passes to the caller, who must delete the rasterizer.
    return r.release();
}

}  // namespace gfx
