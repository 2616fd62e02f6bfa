// The order in which the gang-command pieces of the HUD run and are drawn:
// the panels' shapes, then their texts, the box being dragged, then the order
// menu on top of everything else.
#include "ui/command_hud.h"

#include "ui/gang_selection.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/order_labels.h"
#include "ui/order_menu.h"
#include "ui/orders_panel.h"
#include "ui/selection_panel.h"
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
    if (!GangCommandHudShown(gui)) return;
    RenderMoveHereMarker(gui, 0);
    for (uint8_t pass = 0; pass < 2; ++pass) {
        DrawSelectionPanel(gui, pass);
        DrawOrdersPanel(gui, pass);
    }
    DrawSelectionBox(gui);
    DrawOrderMenu(gui);
}
