// The pictures of the gang-command HUD (orders panel, selection panel, radial
// menu, interaction panel, business chooser, vehicle dashboard, order icons),
// each loaded on its first use and released with the GUI's other textures.
#pragma once

#include "platform/gfx/device.h"

enum CommandTextureKind {
    COMMAND_TEXTURE_ORDERS_PANEL,    // the panel at (0, 91) - (76, 432)
    COMMAND_TEXTURE_ORDER_BUTTONS,   // 64 x 84 lit buttons at (64 c, 88 + 84 r)
    COMMAND_TEXTURE_BUILDING_ATLAS,  // 80 x 60 pictures, three to a row, by business type
    COMMAND_TEXTURE_RECRUIT,         // two 64 x 64 cells: up, pressed
    COMMAND_TEXTURE_RADIAL_MENU,     // 512 x 512 backdrop
    COMMAND_TEXTURE_RADIAL_BUTTON,   // 87 x 37 button
    COMMAND_TEXTURE_INTERACTION,     // option buttons: rows 0 (lit) and 64
    COMMAND_TEXTURE_CHOOSER_BACKDROP,
    COMMAND_TEXTURE_REV_DIAL,
    COMMAND_TEXTURE_SPEED_DIAL,
    COMMAND_TEXTURE_NEEDLE,
    COMMAND_TEXTURE_VEHICLE_ICONS,  // 128 x 128 cells, 16 to a row, by vehicle type
    COMMAND_TEXTURE_ORDER_ICONS,    // three columns of 85.33 pixels, by order
    COMMAND_TEXTURE_PATH_RIBBON,    // the band of the path ribbons
    COMMAND_TEXTURE_COUNT
};

// The picture, loaded on its first use (a missing file is logged once); null when missing.
gfx::Texture* CommandTexture(CommandTextureKind kind);
// Releases them all (before a device reset and with the GUI); the next use loads again.
void ReleaseCommandTextures();
