/*
 * Draws the name of the current order at each ordered gangster of the local gang, and on a
 * connected client keeps those orders up to date. RenderMoveHereMarker projects the world position
 * to the screen and places everything relative to that point, scaled by the screen width.
 * UpdateMirroredOrders moves path nodes along and ends settled orders. The two meet in m_iOrder:
 * once it is cleared there, the label disappears here.
 */
#include "ui/order_labels.h"

#include <cmath>

#include "net/client.h"
#include "ui/command_textures.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/side_panels.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/grid_paths.h"

namespace {

constexpr float kLayoutWidth = 1024.0f;
constexpr float kIconCell = 256.0f / 3.0f;
constexpr uint32_t kNameBox = 0xB40A0A0Au;
constexpr uint32_t kIconTint = 0xF0FFFFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The range check also protects the lookups that use the order as an index, the name and the icon
// cell.
bool Labelled(const CActor& actor) {
    if (!actor.m_bInUse || actor.m_iState == ACTOR_STATE_DEAD) return false;
    if (actor.m_iOrder < 0 || actor.m_iOrder >= ORDER_NAME_COUNT) return false;
    return ControlledActor == nullptr || &actor == ControlledActor;
}

}  // namespace

void RenderMoveHereMarker(CGUI* gui, uint8_t textOnly) {
    if (gui->m_menuActive) return;
    const int32_t gangIndex = LocalGangIndex();
    const CGang* gang = GangAt(gangIndex);
    if (!gang) return;
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    const float scale = float(w) / kLayoutWidth;
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    const uint32_t gangColour = GuiArgb(200, int32_t(gang->colour[0] * 255.0f), int32_t(gang->colour[1] * 255.0f),
                                        int32_t(gang->colour[2] * 255.0f));
    for (int32_t m = 0; m < ACTORS_PER_GANG; ++m) {
        const CActor& actor = g_world.m_actors[gangIndex * ACTORS_PER_GANG + m];
        if (!Labelled(actor)) continue;
        // Tested before projecting, since a point behind the camera has no meaningful place on the
        // screen.
        if (!HudInFront(actor.m_vPosition)) continue;
        float px = 0, py = 0;
        HudProject(actor.m_vPosition, &px, &py);
        if (!ControlledActor && !IsOutsideHUDPanels(px, py)) continue;
        const char* name = OrderName(actor.m_iOrder);
        int32_t tw = 0, th = 0;
        GuiTextSize(font, name, &tw, &th);
        if (textOnly) {
            GuiDrawText(font, px - float(tw / 2), py + 55.0f * scale, kWhite, name);
            continue;
        }
        const float iconSide = 26.0f * scale;
        const float boxX = px + 15.0f * scale - 2.0f, boxY = py + 10.0f * scale - 2.0f;
        GuiDrawRect(boxX, boxY, iconSide + 4.0f, iconSide + 4.0f, gangColour);
        const int32_t order = actor.m_iOrder;
        // The icons lie three to a row in cells 85.33 wide and 64 high. Order 4 is column 1, row
        // 1, so its cell runs from 85 to 170 across and from 64 to 128 down. The separate x and y
        // scales below turn it into a square.
        const gfx::Rect cell{int32_t(kIconCell * float(order % 3)), 64 * (order / 3),
                             int32_t(kIconCell * float(order % 3 + 1)), 64 * (order / 3) + 64};
        GuiDrawSprite(CommandTexture(COMMAND_TEXTURE_ORDER_ICONS), &cell, iconSide / kIconCell, iconSide / 64.0f,
                      px + 15.0f * scale, py + 10.0f * scale, kIconTint);
        const float nameX = px + 32.0f * scale, nameY = py + 55.0f * scale;
        GuiDrawRect(nameX - 2.0f, nameY - 2.0f, float(tw + 4), float(th + 4), kNameBox);
        GuiDrawText(font, nameX, nameY, kWhite, name);
    }
}

void UpdateMirroredOrders() {
    if (!g_client.IsConnected()) return;
    const double now = GuiNow();
    for (CActor& actor : g_world.m_actors) {
        if (!actor.m_bInUse || actor.m_iOrder < 0) continue;
        if (actor.m_pPath && actor.m_iPathState == 0) {
            const GridPath& path = *actor.m_pPath;
            const int32_t last = int32_t(path.worldPoints.size()) - 1;
            // Several close points can be passed in one call, but the node stops at the last one.
            // An empty path gives last = -1 and skips the loop. Height is left out of the
            // distance.
            while (actor.m_iPathNode >= 0 && actor.m_iPathNode < last) {
                const Vec3& p = path.worldPoints[size_t(actor.m_iPathNode)];
                const float dx = p.x - actor.m_vPosition[0], dz = p.z - actor.m_vPosition[2];
                if (std::sqrt(dx * dx + dz * dz) > MIRRORED_PATH_REACH) break;
                ++actor.m_iPathNode;
            }
        }
        // A gangster may still be idle just after the order was given, so idleness counts only
        // later: ordered at 10000 ms, the order survives an idle check at 11500 and ends at 12000.
        if (actor.m_iState == ACTOR_STATE_IDLE && now - actor.m_fOrderTime >= MIRRORED_ORDER_SETTLE_MS) {
            actor.m_iOrder = ORDER_NONE;
            SetActorWaypoint(&actor, STOP_POINT_X, STOP_POINT_Y, STOP_POINT_Z);
        }
    }
}
