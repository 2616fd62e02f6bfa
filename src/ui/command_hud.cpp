// The order in which the gang-command pieces of the HUD run and are drawn:
// the panels' shapes (the game messages beside the orders panel), then their
// texts, the box being dragged, then the order menu on top of everything else.
#include "ui/command_hud.h"

#include "base/console_variables.h"
#include "ui/game_message_list.h"
#include "ui/gang_selection.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/order_labels.h"
#include "ui/order_menu.h"
#include "ui/orders_panel.h"
#include "ui/radial_menu.h"
#include "ui/selection_panel.h"
#include "ui/territory_bar.h"
#include "world/gang.h"

bool GangCommandHudShown(const CGUI* gui) {
    if (gui->m_menuActive || GuiSpectatorMode() || GuiEditorMode()) return false;
    const CGang* gang = GangAt(LocalGangIndex());
    return gang && gang->active;
}

void UpdateGangCommandHud(CGUI* gui) {
    if (!GangCommandHudShown(gui)) return;
    UpdateMirroredOrders();
    UpdateOrdersPanel(gui);
    UpdateSelectionPanel(gui);
}

void DrawGangCommandHud(CGUI* gui) {
    // gv_gui_panels 0 leaves them undrawn, as it leaves the windows' panels.
    if (!GangCommandHudShown(gui) || ConsoleVariables[GV_GUI_PANELS].value == 0.0f) return;
    RenderMoveHereMarker(gui, 0);
    for (uint8_t pass = 0; pass < 2; ++pass) {
        DrawSelectionPanel(gui, pass);
        DrawOrdersPanel(gui, pass);
        DrawGameMessageList(gui, pass);
    }
    // The bar leaves the alpha reference at 136 for the surface's later pieces;
    // the box and the menu below are translucent, so it goes back to 0.
    for (uint8_t pass = 0; pass < 2; ++pass) DrawTerritoryBar(gui, pass, TERRITORY_BAR_WIDTH);
    if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    DrawSelectionBox(gui);
    DrawRadialMenu(gui);
    DrawOrderMenu(gui);
}
