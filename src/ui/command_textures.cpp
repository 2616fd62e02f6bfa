// The gang-command HUD's pictures by name, loaded when first drawn.
#include "ui/command_textures.h"

#include <cstring>

#include "base/package.h"
#include "base/package_loaders.h"
#include "render/texture_slot.h"
#include "ui/gui_host.h"

namespace {

// The enum value indexes this table, slots and tried alike, so the paths must stand in the order
// of CommandTextureKind; a new kind needs its path at the same position.
constexpr const char* kPaths[COMMAND_TEXTURE_COUNT] = {
    "data\\textures\\gui\\OrdersPanel.tga",       "data\\textures\\gui\\OrderButtons.tga",
    "data\\textures\\gui\\BuildingAtlas.tga",     "data\\textures\\gui\\RecruitButton.tga",
    "data\\textures\\gui\\RadialMenu.tga",        "data\\textures\\gui\\RadialButton.tga",
    "data\\textures\\gui\\InteractionButton.tga", "data\\textures\\gui\\ChooserBackdrop.tga",
    "data\\textures\\gui\\RevCounter.tga",        "data\\textures\\gui\\Speedometer.tga",
    "data\\textures\\gui\\DialNeedle.tga",        "data\\textures\\gui\\VehicleIcons.tga",
    "data\\textures\\gui\\OrderIcons.tga",        "data\\textures\\gui\\PathRibbon.tga",
};

CTextureSlot slots[COMMAND_TEXTURE_COUNT];
bool tried[COMMAND_TEXTURE_COUNT] = {};

}  // namespace

gfx::Texture* CommandTexture(CommandTextureKind kind) {
    if (kind < 0 || kind >= COMMAND_TEXTURE_COUNT) return nullptr;
    // Without a device nothing is marked, so a later call can still load the picture.
    if (!slots[kind].Get() && !tried[kind] && GuiDevice()) {
        // Set before the load, so a picture that fails to load is not tried again on each draw.
        tried[kind] = true;
        CPackage::LoadTexture(kPaths[kind], GuiPackage(), &slots[kind], 1, TEXTURE_COLOUR_KEY_MAGENTA);
    }
    return slots[kind].GetFlat();
}

void ReleaseCommandTextures() {
    for (CTextureSlot& slot : slots) slot.Clear();
    // Clearing the marks with the slots gives a picture that failed before another try after the
    // release.
    std::memset(tried, 0, sizeof(tried));
}
