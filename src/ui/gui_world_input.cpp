// What the strategy view's input does with the world: the ground point under
// the cursor, the keys that jump to a gang or remove the selected gangsters,
// and the rows of the order menu.
#include <cmath>

#include "base/log.h"
#include "net/client.h"
#include "platform/input/key_codes.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_input.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "ui/notifications.h"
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
constexpr double kTakeControlGuardMs = 1000.0;
constexpr float kRadiansToDegrees = 57.2957795f;

double lastTakeControlPress = -1.0e9;

bool IsPlayersGangster(const CActor& actor) { return actor.m_bInUse && ActorGang(actor) == LocalGangIndex(); }

// Sends the selected gangsters of the player's gang to P in a square formation
// of `side` columns and gives each that reached a path the order.
void OrderSelectedTo(const float p[3], int32_t order, int32_t side) {
    int32_t k = 0;
    for (CActor& actor : g_world.m_actors) {
        if (!actor.m_bSelected || !IsPlayersGangster(actor)) continue;
        const float x = p[0] + kFormationSpacing * float(k % side) - 1.5f * float(side);
        const float z = p[2] + kFormationSpacing * float(k / side) - 1.5f * float(side);
        ++k;
        if (SetActorWaypoint(&actor, x, kWaypointHeight, z)) GiveOrder(&actor, p[0], p[2], -1, order, 0.0f, 0.0f);
    }
}

}  // namespace

void PickGroundUnderCursor(CGUI* gui, float x, float y) {
    if (gui->m_menuActive || gui->m_orderMenuOpen || gui->m_draggingWindow || GuiGameOver()) return;
    PickGroundAtCursor(x, y);
    for (int i = 0; i < 3; ++i) gui->m_cursorWorldPoint[i] = CursorWorldPoint[i];
}

bool BoxSelectionMayStart(float x, float y) { return ControlledActor != nullptr || IsOutsideOrderPanels(x, y); }

bool TakeControlAtCursor(CGUI* gui, bool rightButton) {
    const double now = GuiNow();
    if (!rightButton || GuiSpectatorMode() || HoveredActor == -1 || now - lastTakeControlPress < kTakeControlGuardMs)
        return false;
    lastTakeControlPress = now;
    const int32_t index = HoveredActor;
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
    for (int g = 0; g < kGangKeys && g < WORLD_GANG_COUNT; ++g)
        if (GuiKeyHeld(input::KEY_1 + g) && g_world.m_gangs[g].active) FocusCameraOnGang(&g_world.m_gangs[g]);
    if (!GuiKeyHeld(input::KEY_DELETE) || GuiEditorMode() || g_client.IsConnected()) return;
    for (CActor& actor : g_world.m_actors)
        if (actor.m_bSelected && IsPlayersGangster(actor)) KillActor(&actor, kDeleteDeathReason, 0.0f, 0.0f, 0.0f);
    GuiWait(kDeleteWaitMs);
}

int32_t HandleGameCommand(CGUI* gui, int32_t subject, int32_t row) {
    int32_t side = int32_t(std::sqrt(double(gui->m_selectionCount)));
    if (side == 0) side = 1;
    if (subject == GAME_COMMAND_NOTHING && row == 6) {
        OpenMenuWindow(gui, MENU_WINDOW_BUSINESS_OVERVIEW, -1, -1);
        return 1;
    }
    if (subject == GAME_COMMAND_GROUND && (row == 0 || row == 1)) {
        // Offline the orders go to the gangsters only; the server's copy comes with the client's orders.
        OrderSelectedTo(CursorWorldPoint, row, side);
        return 1;
    }
    if (subject == GAME_COMMAND_GROUND && row == 2) {
        WriteLog("CGUI::[Patrol orders need the orders panel's area, which this build does not have yet]");
        return 0;
    }
    if (subject == GAME_COMMAND_GANGSTER && row == 0) {
        if (HoveredActor < 0 || HoveredActor >= WORLD_ACTOR_COUNT) return 0;
        if (IsPlayersGangster(g_world.m_actors[HoveredActor])) return 1;
        for (CActor& actor : g_world.m_actors)
            if (actor.m_bSelected && IsPlayersGangster(actor))
                GiveOrder(&actor, CursorWorldPoint[0], CursorWorldPoint[2], HoveredActor, 2, 0.0f, 0.0f);
        return 1;
    }
    return 0;
}
