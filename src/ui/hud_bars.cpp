// The HUD's bars, drawn into the GUI surface: the clock, the robot and base
// labels over the world, and the gauges of the robot the player drives.
#include <cmath>
#include <cstdio>

#include "render/texture_font.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "world/game_world.h"
#include "world/world_objects.h"

namespace {

// Black at alpha 0xC8, that is 200 of 255, so the world still shows faintly through a shadow.
constexpr uint32_t kShadow = 0xC8000000u;

// The shadow goes down first, one pixel right and below, so the coloured text covers it. Swapping
// the two calls would put the shadow over the letters.
void Shadowed(CTextureFont* font, float x, float y, uint32_t shadow, uint32_t colour, const char* text) {
    GuiDrawText(font, x + 1.0f, y + 1.0f, shadow, text);
    GuiDrawText(font, x, y, colour, text);
}

// The camera position is held negated, so adding it gives the difference between point and eye.
// With a point at x = 30 and camera[0] = -10, dx is 20. Subtracting here would measure to the
// mirrored position.
float EyeDistance(const float p[3]) {
    const float* camera = GuiCameraPosition();
    const float dx = p[0] + camera[0], dy = p[1] + camera[1], dz = p[2] + camera[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Centres the text with integer halves so x falls on a whole pixel: for w = 1024 and a text 61
// wide, x is 512 - 30 = 482. The shadow again goes first.
void DrawClock(CGUI* gui, int32_t w) {
    char text[32];
    FormatHudClock(g_world.m_clock.gameHour, g_world.m_clock.gameMinute, text, sizeof(text));
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    const float x = float(w / 2 - GuiTextWidth(font, text) / 2);
    GuiDrawText(font, x + 1, 101, kShadow, text);
    GuiDrawText(font, x, 100, 0xC8FFFFFFu, text);
}

void DrawCommandPointLabels(CGUI* gui, int32_t w) {
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    for (const CommandPoint& commandPoint : CommandPoints) {
        const float point[3] = {commandPoint.position.x, commandPoint.position.y, commandPoint.position.z};
        // This test has to come before HudProject, because a point behind the camera also yields
        // screen coordinates and its label would appear in view.
        if (!HudInFront(point)) continue;
        float sx = 0, sy = 0;
        HudProject(point, &sx, &sy);
        char text[32];
        std::snprintf(text, sizeof(text), "%0.2f", double(commandPoint.meter));
        int32_t tw = 0, th = 0;
        GuiTextSize(font, text, &tw, &th);
        // The alpha depends only on how far sideways the label lies from the screen's centre, so
        // labels near the left and right edges vanish.
        const int32_t fade = HudColourByte(HudSideFade(sx, tw, w));
        // Centres the text on the projected point, then moves it 15 pixels down. The flag that
        // DrawCommandPointFlags centres on the same point reaches 8 pixels down.
        GuiDrawText(font, sx - float(tw / 2), sy - float(th / 2) + 15,
                    CommandPointLabelColour(commandPoint.meter, fade), text);
    }
}

void DrawRobotLabels(CGUI* gui, int32_t w) {
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    // Clamps the count so the loop can't run past m_robots when RobotCount is larger than the
    // array.
    const int32_t count = RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
    for (int32_t i = 0; i < count; ++i) {
        const CRobot& robot = g_world.m_robots[i];
        if (!robot.m_bInUse) continue;
        const Vec3& at = robot.m_vPosition;
        const float position[3] = {at.x, at.y, at.z};
        const float distance = EyeDistance(position);
        // Leaves before any projection or formatting for far robots. The distance is taken to the
        // robot itself, not to the raised label point.
        if (distance >= HUD_LABEL_RANGE) continue;
        // The label stands 5 units out along the chassis' up axis (straight up
        // for an upright robot).
        const Vec3& up = robot.m_Parts[ROBOT_SLOT_CHASSIS].m_vUp;
        const float point[3] = {at.x + up.x * 5.0f, at.y + up.y * 5.0f, at.z + up.z * 5.0f};
        if (!HudInFront(point)) continue;
        float sx = 0, sy = 0;
        HudProject(point, &sx, &sy);
        char text[48];
        // The cast cuts the fraction off, so 41.9 reads as 41m.
        const int32_t metres = int32_t(HUD_METRES_PER_UNIT * distance);
        // The number shown is the slot in m_robots, counted from 0, and the player's own slot is
        // named instead of numbered.
        if (i == PlayerRobotIndex)
            std::snprintf(text, sizeof(text), "Player 1 (%dm)", metres);
        else
            std::snprintf(text, sizeof(text), "CPU #%d (%dm)", i, metres);
        int32_t tw = 0, th = 0;
        GuiTextSize(font, text, &tw, &th);
        // Despite its name this grows with distance: 0 at the eye, 1 at HUD_LABEL_RANGE. Only the
        // shadow uses it, so at half range the shadow's alpha is 127, while the coloured text
        // fades by its sideways position alone.
        float near = distance / HUD_LABEL_RANGE;
        near = near < 0 ? 0 : near > 1 ? 1 : near;
        const int32_t fade = HudColourByte(HudSideFade(sx, tw, w));
        GuiDrawText(font, sx - float(tw / 2) + 1, sy - float(th / 2) + 1, GuiArgb(int32_t(255 - 255 * near), 0, 0, 0),
                    text);
        GuiDrawText(font, sx - float(tw / 2), sy - float(th / 2), HudTeamColour(robot.m_iTeam, fade), text);
    }
}

void DrawBaseLabels(CGUI* gui) {
    // Each name is used as a format string and must keep exactly one %d. Names, colours and
    // TeamBasePositions share one index, so their order has to match.
    static const char* const kNames[TEAM_BASE_COUNT] = {"BLUE TEAM BASE (%dm)", "RED TEAM BASE (%dm)"};
    static const uint32_t kColours[TEAM_BASE_COUNT] = {0xF07CFFFFu, 0xF0FF3232u};
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    for (int b = 0; b < TEAM_BASE_COUNT; ++b) {
        const float* base = TeamBasePositions[b];
        // Only the label's anchor is raised by 5 units; the distance shown is measured to the base
        // position itself.
        const float point[3] = {base[0], base[1] + 5.0f, base[2]};
        if (!HudInFront(point)) continue;
        float sx = 0, sy = 0;
        HudProject(point, &sx, &sy);
        char text[48];
        std::snprintf(text, sizeof(text), kNames[b], int32_t(HUD_METRES_PER_UNIT * EyeDistance(base)));
        int32_t tw = 0, th = 0;
        GuiTextSize(font, text, &tw, &th);
        Shadowed(font, sx - float(tw / 2), sy - 10 - float(th / 2), 0xF0000000u, kColours[b], text);
    }
}

// Both halves are integer divisions, so a text 25 wide starts 12 pixels left of cx. The offset
// stays whole, and the text is at most half a pixel off centre.
void CentredAt(CTextureFont* font, float cx, float cy, uint32_t colour, const char* text) {
    int32_t tw = 0, th = 0;
    GuiTextSize(font, text, &tw, &th);
    GuiDrawText(font, cx - float(tw / 2), cy - float(th / 2), colour, text);
}

// Indexes m_robots with PlayerRobotIndex unchecked, so the caller must test the range first, as
// DrawHUDBars does. A robot no longer in use gets the DEAD text, and its gauges are still drawn
// from the values left in its slot.
void DrawGauges(CGUI* gui, int32_t w, int32_t h) {
    const CRobot& robot = g_world.m_robots[PlayerRobotIndex];
    CTextureFont* impact = gui->m_fonts[GUI_FONT_IMPACT_24];
    CTextureFont* arial = gui->m_fonts[GUI_FONT_ARIAL_7];
    int32_t tw = 0, th = 0;
    if (!robot.m_bInUse) {
        GuiTextSize(impact, "DEAD", &tw, &th);
        Shadowed(impact, float(w / 2 - tw / 2), float(h / 2 + th / 2), 0xB4000000u, 0xDCFFFFFFu, "DEAD");
    }
    char text[16];
    const float fh = float(h);
    // The gauges are placed by their distance from the bottom edge, so they keep to the lower left
    // corner at any screen height. They have to move together with the bars and frames of
    // DrawRobotPanels.
    CentredAt(arial, 91, fh - 164, 0xFFFFFFFFu, "ARMOR");
    // The value is cut, not rounded or clamped: 99.9 reads 99%, and a value above 100 is shown as
    // it is, although the bar beside it stops at 100.
    std::snprintf(text, sizeof(text), "%d%%", int32_t(robot.m_fArmor));
    CentredAt(arial, 16, fh - 154, 0xFFFFFFFFu, text);
    CentredAt(arial, 91, fh - 123, 0xFFFFFFFFu, "ENERGY");
    std::snprintf(text, sizeof(text), "%d%%", int32_t(robot.m_fEnergy));
    CentredAt(arial, 16, fh - 113, 0xFFFFFFFFu, text);
    const uint32_t team = HudTeamColour(robot.m_iTeam, 255);
    // The height of a single "0" sets the top of all three large numbers, so they stay on one line
    // whatever each of them shows.
    GuiTextSize(impact, "0", &tw, &th);
    const float top = fh - 50 - float(th / 2);
    // Half of m_fSpeed is shown, with the fraction dropped: 85 reads as 42.
    std::snprintf(text, sizeof(text), "%d", int32_t(robot.m_fSpeed / 2.0f));
    Shadowed(impact, 25, top, kShadow, team, text);
    std::snprintf(text, sizeof(text), "%d", int32_t(robot.m_fEngine));
    Shadowed(impact, 100, top, kShadow, team, text);
    // The gear byte read as signed: negative is reverse.
    const int32_t gear = int8_t(robot.m_iGear);
    // All negative gears share the letter R. Forward gears are stored from 0 and shown from 1, so
    // a stored 2 reads as 3.
    if (gear < 0)
        std::snprintf(text, sizeof(text), "R");
    else
        std::snprintf(text, sizeof(text), "%d", gear + 1);
    Shadowed(impact, 210, top, kShadow, team, text);
    CentredAt(arial, 40, fh - 75, 0xFFFFFFFFu, "MPH");
    CentredAt(arial, 137, fh - 75, 0xFFFFFFFFu, "RPM");
    CentredAt(arial, 220, fh - 75, 0xFFFFFFFFu, "GEAR");
}

}  // namespace

// Both comparisons are strict, so a meter of exactly 10 or -10 is still white. The alpha passes
// through unchanged, which lets the caller fade the label.
uint32_t CommandPointLabelColour(float meter, int32_t alpha) {
    if (meter > 10.0f) return GuiArgb(alpha, 124, 255, 255);
    if (meter < -10.0f) return GuiArgb(alpha, 255, 50, 50);
    return GuiArgb(alpha, 255, 255, 255);
}

// Nothing is drawn once the game is over. The clock and the floating texts come first and don't
// depend on menus or windows; the later groups each have their own condition.
void DrawHUDBars(CGUI* gui) {
    if (GuiGameOver()) return;
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    DrawClock(gui, w);
    DrawFloatingNotifications(gui);
    // Command point and robot labels need both the menu closed and no window open, so they don't
    // clutter an open window.
    const bool worldShown = !gui->m_menuActive && gui->m_openCount == 0;
    if (worldShown) {
        DrawCommandPointLabels(gui, w);
        DrawRobotLabels(gui, w);
    }
    // The base labels depend only on the open windows, while the gauges stay visible behind an
    // open window and give way only to the menu.
    if (gui->m_openCount == 0) DrawBaseLabels(gui);
    // The range test guards the array access in DrawGauges; an index of -1 means that no robot is
    // driven.
    if (!gui->m_menuActive && PlayerRobotIndex >= 0 && PlayerRobotIndex < WORLD_ROBOT_COUNT) DrawGauges(gui, w, h);
    // The spectator's help texts are drawn once, by the spectator overlay.
}
