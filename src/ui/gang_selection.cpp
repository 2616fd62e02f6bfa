// The player's selection of gangsters: the box the left button draws on the
// screen, the press that picks one gangster, the actor under the cursor, and
// the selection's bits for the order message.
#include "ui/gang_selection.h"

#include <cmath>

#include "base/log.h"
#include "city/city.h"
#include "city/tile_types.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/hud.h"
#include "ui/selection_panel.h"
#include "ui/unit_labels.h"
#include "world/actor.h"
#include "world/actor_damage.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/picking.h"
#include "world/world_utility.h"

namespace {

constexpr float kBodyHeight = 1.0f;  // the screen point of an actor is taken this far above its position
// One bit per member has to fit the 32-bit mask that SelectionBits builds.
constexpr int32_t kSelectionBits = 25;
constexpr uint32_t kBoxColour = 0xC8F0F0F0u;
constexpr int32_t kBuildingCategory = 2;
constexpr float kNoGround = -9999.0f;

// The test for being in front of the camera comes before the projection; on false, sx and sy are
// left as they were.
bool ScreenPointOf(const CActor& actor, float* sx, float* sy) {
    const float p[3] = {actor.m_vPosition[0], actor.m_vPosition[1] + kBodyHeight, actor.m_vPosition[2]};
    if (!HudInFront(p)) return false;
    HudProject(p, sx, sy);
    return true;
}

// The test for a negative gang keeps a player without a gang from matching actors whose own gang
// number is negative too.
bool IsOwnLivingGangster(const CActor& actor, int32_t gang) {
    return gang >= 0 && ActorAlive(&actor) && ActorGang(actor) == gang;
}

// A click that picked no gangster picks the building tile under the ground
// point for the selection panel, or none.
void PickBuildingAtCursor(int32_t selected) {
    // Cleared first, so every early return below leaves no building selected.
    SelectedBuildingTile[0] = SelectedBuildingTile[1] = -1.0f;
    if (selected > 0 || CursorWorldPoint[0] == kNoGround) return;
    // Elements 0 and 2 are the ground plane; element 1 is height, as in ScreenPointOf.
    const int32_t x = WorldToTile(CursorWorldPoint[0]), y = WorldToTile(CursorWorldPoint[2]);
    const MapTile* tile = GetTile(&g_city, x, y);
    if (!tile || TileTypes[tile->type].category != kBuildingCategory) return;
    SelectedBuildingTile[0] = float(x);
    SelectedBuildingTile[1] = float(y);
}

}  // namespace

bool ActorScreenPoint(int32_t row, float* sx, float* sy) {
    if (row < 0 || row >= WORLD_ACTOR_COUNT || !ActorAlive(&g_world.m_actors[row])) return false;
    return ScreenPointOf(g_world.m_actors[row], sx, sy);
}

// The corners may come in any order, so a drag up and to the left, say from (200, 150) to (120,
// 90), works like its reverse.
bool InSelectionBox(float px, float py, float x0, float y0, float x1, float y1) {
    const float left = std::fmin(x0, x1), right = std::fmax(x0, x1);
    const float top = std::fmin(y0, y1), bottom = std::fmax(y0, y1);
    return px >= left && px <= right && py >= top && py <= bottom;
}

void UpdateHoveredActor(CGUI* gui, float x, float y) {
    // Returning here keeps the previous HoveredActor instead of clearing it.
    if (gui->m_orderMenuOpen || gui->m_menuActive) return;
    // Distances are compared squared, which spares the root: with a reach of 24 the limit is 576,
    // so an actor 10 and 20 pixels off (500) counts and one 20 and 20 off (800) does not. The
    // limit shrinks to each new nearest actor, and on a tie the later row wins.
    float best = HOVER_PICK_PIXELS * HOVER_PICK_PIXELS;
    int32_t bestRow = -1;
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        const CActor& actor = g_world.m_actors[row];
        if (!ActorAlive(&actor)) continue;
        float sx = 0, sy = 0;
        if (!ScreenPointOf(actor, &sx, &sy)) continue;
        const float d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
        if (d <= best) {
            best = d;
            bestRow = row;
        }
    }
    HoveredActor = bestRow;
}

void FinishBoxSelection(CGUI* gui, float x, float y) {
    const int32_t gang = LocalGangIndex();
    // Both axes must stay under the limit: 3 right and 3 down is a click, 5 right and 0 down is
    // already a box.
    const bool click = std::fabs(x - gui->m_boxStart[0]) < SELECTION_CLICK_PIXELS &&
                       std::fabs(y - gui->m_boxStart[1]) < SELECTION_CLICK_PIXELS;
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        CActor& actor = g_world.m_actors[row];
        // Every actor is cleared, whatever its gang, so the new selection replaces the old one
        // rather than adding to it.
        actor.m_bSelected = 0;
        if (!IsOwnLivingGangster(actor, gang)) continue;
        if (click) {
            // Relies on the row UpdateHoveredActor left behind; with -1, or an actor of another
            // gang, nobody ends up selected.
            actor.m_bSelected = row == HoveredActor ? 1 : 0;
            continue;
        }
        float sx = 0, sy = 0;
        if (ScreenPointOf(actor, &sx, &sy) && InSelectionBox(sx, sy, gui->m_boxStart[0], gui->m_boxStart[1], x, y))
            actor.m_bSelected = 1;
    }
    // Counted before the building pick, which only looks for a tile when no gangster was selected.
    // A box leaves the building selection alone.
    gui->m_selectionCount = CountSelectedGangsters();
    if (click) PickBuildingAtCursor(gui->m_selectionCount);
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    WriteLog("CGUI::[%d gangster(s) selected by the %s at (%d %d)-(%d %d) of %d x %d]", gui->m_selectionCount,
             click ? "click" : "box", int(gui->m_boxStart[0]), int(gui->m_boxStart[1]), int(x), int(y), w, h);
}

int32_t CountSelectedGangsters() {
    const int32_t gang = LocalGangIndex();
    int32_t count = 0;
    // Life and gang are tested again because the flag can outlast them: a gangster who died while
    // selected is not counted.
    for (const CActor& actor : g_world.m_actors)
        if (actor.m_bSelected && IsOwnLivingGangster(actor, gang)) ++count;
    return count;
}

uint32_t SelectionBits() {
    const int32_t gang = LocalGangIndex();
    if (gang < 0 || gang >= WORLD_GANG_COUNT) return 0;
    uint32_t bits = 0;
    for (int32_t i = 0; i < kSelectionBits; ++i) {
        // With 50 rows a gang, gang 2 and i = 3 read actor row 103 and set bit 3, value 8. The
        // range test above keeps this index inside the gangs' rows.
        const CActor& actor = g_world.m_actors[gang * ACTORS_PER_GANG + i];
        if (actor.m_bSelected && IsOwnLivingGangster(actor, gang)) bits |= 1u << i;
    }
    return bits;
}

void DrawSelectionBox(CGUI* gui) {
    if (!gui->m_boxSelecting) return;
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    const float left = std::fmin(gui->m_boxStart[0], float(cx)), right = std::fmax(gui->m_boxStart[0], float(cx));
    const float top = std::fmin(gui->m_boxStart[1], float(cy)), bottom = std::fmax(gui->m_boxStart[1], float(cy));
    const float w = right - left, h = bottom - top;
    // The same limit as in FinishBoxSelection, so nothing is drawn while letting go would still
    // count as a click.
    if (w < SELECTION_CLICK_PIXELS && h < SELECTION_CLICK_PIXELS) return;
    GuiDrawRect(left, top, w, 1, kBoxColour);
    // One pixel wider than the top edge, to close the bottom right corner that the right edge
    // stops short of.
    GuiDrawRect(left, bottom, w + 1, 1, kBoxColour);
    GuiDrawRect(left, top, 1, h, kBoxColour);
    GuiDrawRect(right, top, 1, h, kBoxColour);
    GuiDrawRect(left + 1, top + 1, w - 1, h - 1, 0x28F0F0F0u);
}

void SpeakWithSelectedGangsters(const char* text) {
    // A steered gangster speaks alone, whatever is selected.
    if (ControlledActor) {
        ActorSpeak(ControlledActor, text, 1);
        return;
    }
    const int32_t gang = LocalGangIndex();
    for (CActor& actor : g_world.m_actors)
        if (actor.m_bSelected && IsOwnLivingGangster(actor, gang)) ActorSpeak(&actor, text, 1);
}
