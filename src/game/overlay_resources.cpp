// The fonts and the backdrop texture the overlays draw with, and the screen size
// they lay out for.
#include <cstring>

#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "game/engine_startup.h"
#include "game/game_engine.h"
#include "game/overlay.h"
#include "render/texture_font.h"

CTextureSlot& ConsoleBackdrop = g_engine.m_textures[ENGINE_TEXTURE_REFERENCE];
CTextureSlot LoadingLogo;
OverlayCounters g_overlayCounters{};

namespace {

struct OverlayFontRow {
    const char* face;
    int32_t height;
};
constexpr OverlayFontRow kOverlayFonts[OVERLAY_FONT_COUNT] = {{"Arial", 7}, {"Palatino Linotype", 12}};

CTextureFont* OverlayFonts[OVERLAY_FONT_COUNT] = {};

// The file the loading logo was last made from: every loading frame asks for the
// logo again, and the picture is decoded only when the file changes.
char LoadingLogoSource[260] = {};

void ReleaseScreenTextures() {
    LoadingLogo.Clear();
    LoadingLogoSource[0] = '\0';
    ConsoleBackdrop.Clear();
}

// The rows of the device's release order that these resources belong to; a row
// another module already filled is left to it.
void RegisterReleaseSteps() {
    if (!g_resetReleaseSteps[RESET_GUI_FONTS]) g_resetReleaseSteps[RESET_GUI_FONTS] = ReleaseOverlayFonts;
    if (!g_shutdownReleaseSteps[SHUTDOWN_GUI]) g_shutdownReleaseSteps[SHUTDOWN_GUI] = ReleaseOverlayFonts;
    g_shutdownReleaseSteps[SHUTDOWN_LOADING_SCREEN_TEXTURES] = ReleaseScreenTextures;
}

}  // namespace

void LoadConsoleBackdrop(CGameEngine* engine) {
    RegisterReleaseSteps();
    CPackage::LoadTexture(REFERENCE_BACKDROP_PATH, &engine->m_package[0], &ConsoleBackdrop, 1, 0);
}

void LoadLoadingLogo(CGameEngine* engine, const char* path) {
    RegisterReleaseSteps();
    if (path && LoadingLogo.Get() && std::strcmp(path, LoadingLogoSource) == 0) return;
    LoadingLogo.Clear();
    LoadingLogoSource[0] = '\0';
    if (path && CPackage::LoadTexture(path, &engine->m_package[0], &LoadingLogo, 1, TEXTURE_COLOUR_KEY_MAGENTA) &&
        std::strlen(path) < sizeof(LoadingLogoSource))
        std::strcpy(LoadingLogoSource, path);
}

CTextureFont* OverlayFont(OverlayFontKind kind) {
    if (kind < 0 || kind >= OVERLAY_FONT_COUNT) return nullptr;
    if (!OverlayFonts[kind] && g_direct3d.m_device) {
        RegisterReleaseSteps();
        OverlayFonts[kind] = g_direct3d.CreateFont(kOverlayFonts[kind].face, kOverlayFonts[kind].height, 0);
    }
    return OverlayFonts[kind];
}

void ReleaseOverlayFonts() {
    for (CTextureFont*& font : OverlayFonts) {
        DestroyTextureFont(font);
        font = nullptr;
    }
}

ScreenSize CurrentScreenSize() {
    int index = g_engine.m_resIndex;
    if (index < 0 || index >= RESOLUTION_ROW_COUNT) index = 0;
    return ScreenSize{g_resolutions[index].width, g_resolutions[index].height};
}
