// What the strategy view's input does with the world: the ground point under
// the cursor, the keys that jump to a gang or remove the selected gangsters,
// and the rows of the order menu.
#include <cmath>

#include "base/log.h"
#include "net/client.h"
#include "platform/input/key_codes.h"
#include "ui/gang_selection.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "ui/notifications.h"
#include "ui/order_area.h"
#include "ui/orders_panel.h"
#include "ui/radial_menu.h"
#include "ui/side_panels.h"
#include "ui/unit_labels.h"
#include "world/actor.h"
#include "world/actor_damage.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/picking.h"
#include "world/world_utility.h"

namespace {

constexpr int32_t kDeleteDeathReason = 7;
constexpr double kDeleteWaitMs = 100.0;
constexpr int kGangKeys = 6;
constexpr float kWaypointHeight = 1.4f;
constexpr float kFormationSpacing = 3.0f;
constexpr float kRadiansToDegrees = 57.2957795f;

bool IsPlayersGangster(const CActor& actor) { return actor.m_bInUse && ActorGang(actor) == LocalGangIndex(); }

// Online the server carries an order out; the client keeps what was ordered
// and when, for the order label (ui/order_labels.h).
void MarkMirroredOrder(CActor* actor, int32_t order) {
    actor->m_iOrder = int8_t(order);
    actor->m_fOrderTime = GuiNow();
}

// Sends the selected gangsters of the player's gang to P in a square formation
// of `side` columns and gives each that reached a path the order. Online the
// server moves them; the path found here is what the path ribbon shows, and the
// order what the order label names.
void OrderSelectedTo(const float p[3], int32_t order, int32_t side, float x2, float z2) {
    int32_t k = 0;
    for (CActor& actor : g_world.m_actors) {
        if (!actor.m_bSelected || !IsPlayersGangster(actor)) continue;
        const float x = p[0] + kFormationSpacing * float(k % side) - 1.5f * float(side);
        const float z = p[2] + kFormationSpacing * float(k / side) - 1.5f * float(side);
        ++k;
        if (!SetActorWaypoint(&actor, x, kWaypointHeight, z)) continue;
        GiveOrder(&actor, p[0], p[2], -1, order, x2, z2);
        if (g_client.IsConnected()) MarkMirroredOrder(&actor, order);
    }
}

}  // namespace

OrderArea g_orderArea{};

void PickGroundUnderCursor(CGUI* gui, float x, float y) {
    if (gui->m_menuActive || gui->m_orderMenuOpen || gui->m_draggingWindow || GuiGameOver()) return;
    PickGroundAtCursor(x, y);
    for (int i = 0; i < 3; ++i) gui->m_cursorWorldPoint[i] = CursorWorldPoint[i];
}

bool BoxSelectionMayStart(float x, float y) {
    // The left button that gives a waiting order selects nothing.
    if (OrderWaitsForTarget()) return false;
    return ControlledActor != nullptr || IsOutsideOrderPanels(x, y);
}

bool TakeControlOf(CGUI* gui, int32_t index) {
    const int32_t gang = LocalGangIndex();
    // Online another player's gangster is refused as well; offline nobody else steers one.
    if (index < 0 || index >= WORLD_ACTOR_COUNT || ActorGang(g_world.m_actors[index]) != gang || gang < 0 ||
        gang >= WORLD_GANG_COUNT) {
        GuiConsolePrint("ERROR: Attempt to control of actor index %d", index);
        return false;
    }
    if (g_world.m_gangs[gang].respect < 1) {
        static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        SetCenterMessage(&gui->m_notifications, "No Respect Points Left!", kWhite);
        return false;
    }
    CActor& actor = g_world.m_actors[index];
    GuiConsolePrint("Taking control of gangster (%d)", index);
    GuiSetScreenFade(1.0f);
    activeControl = nullptr;
    ControlMode = 0;
    ControlledActor = &actor;
    zoomBlend = 1.0f;
    GuiStartCameraTransition();
    GuiCameraAngles()[1] = actor.m_vRotation[1] * kRadiansToDegrees;
    return true;
}

void HandleGangKeys(CGUI* gui) {
    (void)gui;
    // The number keys choose the radial menu's entries while it is open.
    for (int g = 0; g < kGangKeys && g < WORLD_GANG_COUNT && !RadialMenuTakesKeys(); ++g)
        if (GuiKeyHeld(input::KEY_1 + g) && g_world.m_gangs[g].active) FocusCameraOnGang(&g_world.m_gangs[g]);
    if (!GuiKeyHeld(input::KEY_DELETE) || GuiEditorMode() || g_client.IsConnected()) return;
    for (CActor& actor : g_world.m_actors)
        if (actor.m_bSelected && IsPlayersGangster(actor)) KillActor(&actor, kDeleteDeathReason, 0.0f, 0.0f, 0.0f);
    GuiWait(kDeleteWaitMs);
}

int32_t HandleGameCommand(CGUI* gui, int32_t subject, int32_t row) {
    int32_t side = int32_t(std::sqrt(double(gui->m_selectionCount)));
    if (side == 0) side = 1;
    const int32_t areaA = g_orderArea.made ? int32_t(g_orderArea.half[0]) : 0;
    const int32_t areaB = g_orderArea.made ? int32_t(g_orderArea.half[1]) : 0;
    if (subject == GAME_COMMAND_NOTHING && row == 6) {
        OpenMenuWindow(gui, MENU_WINDOW_BUSINESS_OVERVIEW, -1, -1);
        return 1;
    }
    if (subject == GAME_COMMAND_GROUND && row >= 0 && row <= 2) {
        static const int32_t kOrders[3] = {ORDER_MOVE, ORDER_RUSH, ORDER_RUN_TO_POINT};
        const int32_t order = kOrders[row];
        float p[3] = {gui->m_cursorWorldPoint[0], gui->m_cursorWorldPoint[1], gui->m_cursorWorldPoint[2]};
        if (row == 2 && g_orderArea.made) {
            p[0] = g_orderArea.start[0];
            p[2] = g_orderArea.start[1];
        }
        SendClientOrderPacket(order, p[0], p[2], HoveredActor, SelectionBits(), areaA, areaB);
        OrderSelectedTo(p, order, side, row == 2 ? float(areaA) : 0.0f, row == 2 ? float(areaB) : 0.0f);
        return 1;
    }
    if (subject == GAME_COMMAND_GANGSTER && row == 0) {
        if (HoveredActor < 0 || HoveredActor >= WORLD_ACTOR_COUNT) return 0;
        // The gang's own gangsters are not attacked (offline they never were; online neither).
        if (IsPlayersGangster(g_world.m_actors[HoveredActor])) return 1;
        SendClientOrderPacket(ORDER_ATTACK, gui->m_cursorWorldPoint[0], gui->m_cursorWorldPoint[2], HoveredActor,
                              SelectionBits(), areaA, areaB);
        for (CActor& actor : g_world.m_actors) {
            if (!actor.m_bSelected || !IsPlayersGangster(actor)) continue;
            GiveOrder(&actor, gui->m_cursorWorldPoint[0], gui->m_cursorWorldPoint[2], HoveredActor, ORDER_ATTACK, 0.0f,
                      0.0f);
            // Online the server carries the order out; the label shows what was ordered.
            if (g_client.IsConnected()) MarkMirroredOrder(&actor, ORDER_ATTACK);
        }
        return 1;
    }
    if (subject == GAME_COMMAND_GANGSTER && row == 2) return TakeControlOf(gui, HoveredActor) ? 1 : 0;
    if (row >= 0 && row < gui->m_orderMenuRowCount && row < GUI_ORDER_MENU_ROWS)
        WriteLog("CGUI::[The order '%s' is not carried out in this game]", gui->m_orderMenuText[row]);
    return 0;
}
