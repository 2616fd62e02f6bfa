// The fog-of-war overlays the scene samples: three 256 x 256 images rebuilt one
// at a time from the tiles' visibility, grey where seen and dark where not.
#include <cstring>

#include "base/log.h"
#include "city/city.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/hud.h"
#include "world/game_world.h"

// An entry is null before creation, after release and when its creation failed, so users have to
// test it.
gfx::Texture* fogOverlays[FOG_OVERLAY_COUNT] = {};
// The overlay last chosen for a rebuild. GenerateOverlays advances it before writing, so with
// three overlays the first one filled is number 2.
int32_t fogOverlayIndex = 1;

namespace {

// The floor for unseen tiles, which keeps them from turning fully black.
constexpr float kLeastVisible = 0.12f;

// Tiles outside the map count as unseen. The map is stored with x as the major index, so x *
// CitySize + y must not be swapped.
uint8_t CityVisibility(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= CitySize || y >= CitySize) return 0;
    return g_world.m_city.visibilityMap[x * CitySize + y];
}

}  // namespace

// Releases the old set first, so a second call doesn't leak textures. Without a device all entries
// stay null.
void CreateFogOverlays() {
    ReleaseFogOverlays();
    gfx::Device* device = GuiDevice();
    if (!device) return;
    for (gfx::Texture*& overlay : fogOverlays) {
        if (gfx::Failed(device->CreateTexture(FOG_OVERLAY_SIZE, FOG_OVERLAY_SIZE, 1, 0, gfx::Format::A8R8G8B8,
                                              gfx::Pool::Managed, &overlay))) {
            overlay = nullptr;
            WriteLog("CGUI::[ERROR: Failed to create a fog overlay]");
            // One failure leaves a null entry and the others are still created.
            continue;
        }
        overlay->SetDebugName("FOWTexture");
    }
}

// Clears each pointer after the release, so calling this twice is harmless.
void ReleaseFogOverlays() {
    for (gfx::Texture*& overlay : fogOverlays) {
        if (overlay) overlay->Release();
        overlay = nullptr;
    }
}

gfx::Texture* CurrentFogOverlay() { return fogOverlays[fogOverlayIndex]; }

// Row i runs down the image while y runs up the map, hence the flip. With size 64, row 0 gives y =
// 64, clamped to 63, and row 255 gives 0.25, cut to 0.
FogPixel FogOverlayPixel(int32_t i, int32_t j, int32_t size, uint8_t (*visibility)(int32_t x, int32_t y)) {
    const int32_t x = int32_t(float(size) * float(j) / float(FOG_OVERLAY_SIZE));
    int32_t y = int32_t(float(size) - float(size) * float(i) / float(FOG_OVERLAY_SIZE));
    // The top row maps to the far edge of the map: kept on its last tile row.
    if (y > size - 1) y = size - 1;
    if (y < 0) y = 0;
    float v = float(visibility(x, y)) / 255.0f;
    if (v > 1.0f) v = 1.0f;
    // Visibility 0 is lifted to 0.12, giving grey 30 and alpha 224; visibility 255 gives grey 255
    // and alpha 0.
    if (v <= kLeastVisible) v = kLeastVisible;
    return {uint8_t(int32_t(v * 255.0f)), uint8_t(int32_t((1.0f - v) * 255.0f))};
}

void GenerateOverlays(CGUI* gui, uint8_t hide) {
    (void)gui;
    // Works only while the whole part of the animation time is a multiple of 10, which spreads the
    // cost of the rebuilds over time.
    if (int32_t(GuiAnimTime()) % 10 != 0) return;
    fogOverlayIndex = (fogOverlayIndex + 1) % FOG_OVERLAY_COUNT;
    gfx::Texture* overlay = fogOverlays[fogOverlayIndex];
    if (!overlay) return;
    gfx::Surface* surface = nullptr;
    if (gfx::Failed(overlay->GetSurfaceLevel(0, &surface)) || !surface) {
        WriteLog("ERROR! - CGUI::::[FAILED call to GetSurfaceLevel() in GenerateOverlays()!]");
        return;
    }
    gfx::LockedRect locked{};
    if (gfx::Failed(surface->LockRect(&locked, nullptr, 0)) || !locked.bits) {
        WriteLog("ERROR! - CGUI::::[FAILED call to LockRect() in GenerateOverlays()!]");
        surface->Release();
        return;
    }
    // In these cases every pixel becomes white with alpha 0, so no fog is left.
    const bool clear = hide || GuiGameOver() || ControlledActor != nullptr;
    for (int32_t i = 0; i < FOG_OVERLAY_SIZE; ++i) {
        // Rows are stepped by the pitch in bytes, as a locked row may be longer than 256 * 4.
        auto* row = static_cast<uint8_t*>(locked.bits) + i * locked.pitch;
        for (int32_t j = 0; j < FOG_OVERLAY_SIZE; ++j) {
            uint8_t* pixel = row + j * 4;  // blue, green, red, alpha
            const FogPixel fog = clear ? FogPixel{255, 0} : FogOverlayPixel(i, j, CitySize, CityVisibility);
            pixel[0] = pixel[1] = pixel[2] = fog.grey;
            pixel[3] = fog.alpha;
        }
    }
    // The surface must be unlocked before its reference is given back.
    surface->UnlockRect();
    surface->Release();
}
