// The fonts the drawing side makes for the rest of the program.
#include "base/log.h"
#include "devices/graphics_device.h"
#include "render/texture_font.h"

// The font comes back even when a step fails, so the caller owns it either way.
// RestoreDeviceObjects runs only after InitDeviceObjects succeeded.
CTextureFont* CDirect3D::CreateFont(const char* faceName, int32_t height, uint32_t flags) {
    CTextureFont* font = new CTextureFont(faceName, height, flags);
    if (gfx::Failed(font->InitDeviceObjects(m_device))) {
        WriteLog("Unable to setup font's device objects!");
        font->DeleteDeviceObjects();
        return font;
    }
    if (gfx::Failed(font->RestoreDeviceObjects())) {
        WriteLog("Unable to restore font's device objects!");
        font->InvalidateDeviceObjects();
    }
    return font;
}

void CDirect3D::ReleaseSmallFont() {
    DestroyTextureFont(g_pFont);
    // Cleared so that RecreateSmallFont does not destroy the same font twice.
    g_pFont = nullptr;
}

// Destroys the old font first, so no ReleaseSmallFont call is needed beforehand.
void CDirect3D::RecreateSmallFont() {
    DestroyTextureFont(g_pFont);
    g_pFont = CreateFont("Arial", 8, 0);
}
