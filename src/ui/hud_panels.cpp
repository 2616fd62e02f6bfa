// The robot game's panels in the GUI surface: the driven robot's frame, cross
// hair and armour and energy bars, the base shields, the minimap with its
// markers, then the windows; and the HUD's per-frame logic.
#include "base/engine_core.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "render/sprite_effects.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "ui/side_panels.h"
#include "world/game_world.h"
#include "world/robot_life.h"
#include "world/world_objects.h"

namespace {

// The shortest time between two fade steps of the pad hint, in milliseconds.
constexpr double kPadHintStepMs = 33.0;

// Counts down from 255 by 1 and stops below 0, which also ends the drawing. That takes 256 steps,
// at least about 8.4 seconds.
float padHintFade = 255.0f;
// The scoreboard state last logged, kept so that only a change writes a line.
uint8_t scoreboardShown = 0;
double padHintTime = 0.0;

gfx::Texture* Texture(CGUI* gui, int member) { return gui->m_textures[member].GetFlat(); }

// A result of 0 marks a pad that answered; one such pad is enough.
bool AnyPadConnected() {
    for (const GamepadRecord& pad : g_directInput.m_pads)
        if (pad.result == 0) return true;
    return false;
}

// A bar of 0..100 over its black backing, red at 0 turning green at 100.
void DrawValueBar(float y, int32_t value) {
    if (value < 0) value = 0;
    if (value > 100) value = 100;
    // Green rises as red falls: a value of 25 gives green 63 and red 192. The filled part is as
    // many pixels wide as the value, inside a backing with a one pixel border.
    const int32_t g = int32_t(float(value) / 100.0f * 255.0f);
    GuiDrawRect(43, y, 102, 10, 0x96000000u);
    GuiDrawRect(44, y + 1, float(value), 8, GuiArgb(160, 255 - g, g, 0));
}

// The bars line up with the percentages DrawGauges writes: the armour bar spans fh - 159 to fh -
// 149, and its number is centred at fh - 154.
void DrawRobotPanels(CGUI* gui, const CRobot& robot, int32_t w, int32_t h) {
    const uint32_t team = HudTeamColour(robot.m_iTeam, 255);
    const float fh = float(h);
    // This flag is global and holds for each sprite until it is cleared at the end. An early
    // return in between would leave it set for later drawing.
    AdditiveSpriteFlag = 1;
    GuiDrawSprite(Texture(gui, GUI_TEXTURE_MINIMAP_GUI), nullptr, 1.15f, 1.15f, 10, 10, team);
    // Both sprites are drawn twice at the same place, so their partly transparent areas build up
    // and look stronger.
    for (int twice = 0; twice < 2; ++twice) {
        GuiDrawSprite(Texture(gui, GUI_TEXTURE_LEFT_GUI_SIDE), nullptr, 0.25f, 0.25f, 0, fh - 179, team);
        GuiDrawSprite(Texture(gui, GUI_TEXTURE_WEAPON_HUD), nullptr, 1, 1, 2, fh - 88, team);
    }
    // The aiming mark appears only while the robot is in use; holding button 1 swaps the cross
    // hair for the target icon. The bars below are drawn either way.
    if (robot.m_bInUse) {
        if (GuiButtonDown(1))
            GuiDrawSprite(Texture(gui, GUI_TEXTURE_TARGET_ICON), nullptr, 0.25f, 0.25f, w * 0.5f - 26, h * 0.5f - 24,
                          team);
        else
            GuiDrawSprite(Texture(gui, GUI_TEXTURE_CROSSHAIR), nullptr, 1, 1, w * 0.5f - 16, h * 0.5f - 16, team);
    }
    DrawValueBar(fh - 159, int32_t(robot.m_fArmor));
    DrawValueBar(fh - 119, int32_t(robot.m_fEnergy));
    AdditiveSpriteFlag = 0;
}

void DrawCommandPointFlags(CGUI* gui) {
    for (const CommandPoint& commandPoint : CommandPoints) {
        const float point[3] = {commandPoint.position.x, commandPoint.position.y, commandPoint.position.z};
        if (!HudInFront(point)) continue;
        float sx = 0, sy = 0;
        HudProject(point, &sx, &sy);
        const int state = CommandPointFlagState(commandPoint.meter);
        // The flag images lie side by side, 32 pixels each, so state 2 takes x from 64 to 96.
        const gfx::Rect source{32 * state, 0, 32 * state + 32, 32};
        // Half scale makes the flag 16 pixels wide, and the offset of 8 centres it on the point.
        GuiDrawSprite(Texture(gui, GUI_TEXTURE_COMMAND_POINT_FLAGS), &source, 0.5f, 0.5f, sx - 8, sy - 8, 0xFFFFFFFFu);
    }
}

// Maps world x to the minimap with the sign turned round: 2048 lands at 36, 0 at 121.632 and -2048
// at 207.264.
float MinimapX(float x) { return (-x * 0.125f + 256.0f) / 512.0f * 0.669f * 256.0f + 36.0f; }
// The same mapping for world z, from 28 at 2048 to 199.264 at -2048. Both must agree with the
// place and scale of the map image in DrawMinimap.
float MinimapY(float z) { return (-z * 0.125f + 256.0f) / 512.0f * 0.669f * 256.0f + 28.0f; }

void DrawMinimap(CGUI* gui) {
    // The negative scales turn the image round both axes, so it extends left and up from this
    // corner. The corner is where MinimapX and MinimapY put -2048.
    GuiDrawSprite(g_miniMapRenderTexture, nullptr, -0.669f, -0.669f, 207.264f, 199.264f, 0xE6FFFFFFu);
    // Without a driven robot DrawRobotPanels draws no frame, so a plain white outline takes its
    // place.
    if (PlayerRobotIndex == -1) {
        GuiDrawRect(35, 27, 1, 172.264f, 0xFFFFFFFFu);
        GuiDrawRect(208.264f, 27, 1, 172.264f, 0xFFFFFFFFu);
        GuiDrawRect(35, 27, 173.264f, 1, 0xFFFFFFFFu);
        GuiDrawRect(35, 199.264f, 173.264f, 1, 0xFFFFFFFFu);
    }
    static const uint32_t kBaseColours[TEAM_BASE_COUNT] = {0xD200FFFFu, 0xD2FF0000u};
    for (int b = 0; b < TEAM_BASE_COUNT; ++b)
        GuiDrawRect(MinimapX(TeamBasePositions[b][0]) - 3, MinimapY(TeamBasePositions[b][2]) - 3, 6, 6,
                    kBaseColours[b]);
    const int32_t count = RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
    for (int32_t i = 0; i < count; ++i) {
        const CRobot& robot = g_world.m_robots[i];
        const uint32_t colour = robot.m_iTeam == 1 ? GuiArgb(230, 255, 20, 20) : GuiArgb(230, 20, 255, 255);
        GuiDrawRect(MinimapX(robot.m_vPosition.x) - 1, MinimapY(robot.m_vPosition.z), 2, 2, colour);
    }
    const float* camera = GuiCameraPosition();
    const float* angles = GuiCameraAngles();
    const Vec2 scale{0.5f, 0.5f};
    // The camera position is already negated, so it is added here where MinimapX and MinimapY
    // subtract. Calling those with it would mirror the marker.
    const Vec2 at{(camera[0] * 0.125f + 256.0f) / 512.0f * 0.669f * 256.0f + 36.0f,
                  (camera[2] * 0.125f + 256.0f) / 512.0f * 0.669f * 256.0f + 28.0f};
    // The heading is in degrees; it is shifted by 135 and turned into radians, so a heading of 135
    // draws the sprite unrotated.
    DrawSprite(&g_engineCore, &scale, Texture(gui, GUI_TEXTURE_MINIMAP_FOV), nullptr, nullptr,
               (angles[1] - 135.0f) * 0.0174532925f, &at, 0xC8FFFFFFu);
}

}  // namespace

// The result picks the image in the flag strip. A meter exactly at either limit still counts as
// neutral, 0.
int32_t CommandPointFlagState(float meter) {
    if (meter > COMMAND_METER_LAUNCH) return 1;
    if (meter < -COMMAND_METER_LAUNCH) return 2;
    return 0;
}

// The order sets what covers what: markers and flags lie lowest, then the robot's panels, the
// shields and the minimap, with the window frames above them.
void DrawGUIPanels(CGUI* gui) {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    DrawRobotMarkers(gui);
    if (!gui->m_menuActive) DrawCommandPointFlags(gui);
    const bool playing = !gui->m_menuActive && !GuiGameOver();
    if (playing && PlayerRobotIndex >= 0 && PlayerRobotIndex < WORLD_ROBOT_COUNT)
        DrawRobotPanels(gui, g_world.m_robots[PlayerRobotIndex], w, h);
    if (playing) {
        GuiDrawSprite(Texture(gui, GUI_TEXTURE_FORCEFIELD_HUD), nullptr, 1, 1, float(w / 2 - 128), 0, 0xD2FFFFFFu);
        // A full shield is 173 pixels long, and half health gives 86.5.
        const float blue = 173.0f * TeamBaseHealth[0] / BASE_FULL_HEALTH;
        const float red = 173.0f * TeamBaseHealth[1] / BASE_FULL_HEALTH;
        GuiDrawRect(float(w / 2 - 59), 16, blue, 2, 0xFF00FF00u);
        // This bar is fixed at its right end, so the start moves right as health drops. The other
        // bar is fixed at its left end.
        GuiDrawRect(float(w / 2 + 56) - red, 83, red, 2, 0xFF00FF00u);
        DrawMinimap(gui);
        DrawWindowFrames(gui);
        // Returns before the pad hint, which is meant for the menu and the end of the game.
        return;
    }
    DrawWindowFrames(gui);
    if (padHintFade >= 0.0f && AnyPadConnected())
        GuiDrawSprite(Texture(gui, GUI_TEXTURE_PAD_CONTROLLER), nullptr, 0.75f, 0.75f, float(w - 225), float(h - 225),
                      GuiArgb(int32_t(padHintFade), 255, 255, 255));
}

void UpdateHudLogic(CGUI* gui) {
    if (gui->m_scoreboard != scoreboardShown) {
        scoreboardShown = gui->m_scoreboard;
        WriteLog(scoreboardShown ? "CGUI::[Scoreboard shown]" : "CGUI::[Scoreboard hidden]");
    }
    // Scaled by the frame factor, so the indicator fades at a pace that doesn't hang on the frame
    // rate, and then held at 0.
    damageIndicator -= 0.05f * float(GuiFrameFactor());
    if (damageIndicator < 0.0f) damageIndicator = 0.0f;
    // Runs the choice screen with 1 from the logic step; the surface pass calls the same function
    // with 0.
    if (robotChoiceActive == 1 && !gui->m_menuActive && !GuiGameOver() && !gui->m_scoreboard)
        DrawRobotChoiceScreen(gui, 1);
    const double now = GuiNow();
    // The hint loses at most one step per call, even after a long pause, and holds its value while
    // the game is being played.
    if ((gui->m_menuActive || GuiGameOver()) && now - padHintTime >= kPadHintStepMs) {
        padHintTime = now;
        if (padHintFade >= 0.0f && AnyPadConnected()) padHintFade -= 1.0f;
    }
}
