#include "ui/scoreboard.h"

#include <cstdio>

#include "devices/graphics_device.h"
#include "net/client.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "world/game_world.h"

float playerRowMark[2] = {-1.0f, -1.0f};

namespace {

constexpr const char* kColumnTitles =
    "Name                         Kills          Deaths         Points           FPS | Ping";
constexpr uint32_t kPanel = 0x960A0A0Au;
constexpr uint32_t kTitleBand = 0xB4000000u;
constexpr uint32_t kFrame = 0xDCFFFFFFu;
constexpr uint32_t kPlayerRow = 0x80FFFFFFu;
constexpr uint32_t kShadow = 0xFF000000u;

int32_t ShownRobotCount() {
    if (RobotCount < 0) return 0;
    return RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
}

void ShadowedText(CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    GuiDrawText(font, x + 1.0f, y + 1.0f, kShadow, text);
    GuiDrawText(font, x, y, colour, text);
}

void CentredText(CTextureFont* font, float centre, float y, uint32_t colour, const char* text) {
    ShadowedText(font, centre - float(GuiTextWidth(font, text) / 2), y, colour, text);
}

}  // namespace

void ScoreboardOrigin(int32_t w, int32_t h, int32_t* x0, int32_t* y0) {
    *x0 = w / 2 - SCOREBOARD_WIDTH / 2;
    *y0 = h / 2 - 258;
}

void ScoreboardTitle(char* out, int outSize) {
    if (g_client.IsConnected()) {
        // The client keeps the server's address as its name; the player count
        // is that of the robot slots in play.
        std::snprintf(out, size_t(outSize), "%s (%d Players)", g_client.m_serverAddress, ShownRobotCount());
    } else {
        std::snprintf(out, size_t(outSize), "OFFLINE PRACTICE (%d Players)", ShownRobotCount());
    }
}

int32_t LayOutScoreboard(int32_t x0, int32_t y0, ScoreboardRow* rows, int32_t capacity) {
    int32_t nextY[2] = {y0 + 35, y0 + 35};
    const int32_t columnX[2] = {x0 + 5, x0 + 355};
    int32_t written = 0;
    for (int32_t i = 0; i < ShownRobotCount() && written < capacity; ++i) {
        const CRobot& robot = g_world.m_robots[i];
        ScoreboardRow& row = rows[written++];
        row.slot = i;
        row.column = robot.m_iTeam == 0 ? 0 : 1;
        row.x = columnX[row.column];
        row.y = nextY[row.column];
        nextY[row.column] += SCOREBOARD_ROW_HEIGHT;
        const char* dead = robot.m_bInUse ? "" : "*DEAD* ";
        if (i == PlayerRobotIndex)
            std::snprintf(row.name, sizeof(row.name), "%sPlayer 1", dead);
        else
            std::snprintf(row.name, sizeof(row.name), "%sCPU Bot #%d", dead, i + 1);
    }
    return written;
}

void DrawScoreboard(CGUI* gui) {
    int32_t w = 0, h = 0, x0 = 0, y0 = 0;
    GuiScreenSize(&w, &h);
    ScoreboardOrigin(w, h, &x0, &y0);
    const float x = float(x0), y = float(y0);
    if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    GuiDrawRect(x, y, SCOREBOARD_WIDTH, SCOREBOARD_HEIGHT, kPanel);
    GuiDrawRect(x, y, SCOREBOARD_WIDTH, 32, kTitleBand);
    GuiDrawRect(x, y, SCOREBOARD_WIDTH, 1, kFrame);
    GuiDrawRect(x, y + SCOREBOARD_HEIGHT, SCOREBOARD_WIDTH, 1, kFrame);
    GuiDrawRect(x, y, 1, SCOREBOARD_HEIGHT, kFrame);
    GuiDrawRect(x + SCOREBOARD_WIDTH, y, 1, SCOREBOARD_HEIGHT, kFrame);
    GuiDrawRect(x + SCOREBOARD_WIDTH / 2, y, 1, SCOREBOARD_HEIGHT, kFrame);
    // The bar marks where the player's row was in the previous drawing.
    if (PlayerRobotIndex != -1 && playerRowMark[0] != -1.0f)
        GuiDrawRect(playerRowMark[0], playerRowMark[1], 347, 15, kPlayerRow);

    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    char title[128];
    ScoreboardTitle(title, sizeof(title));
    CentredText(font, x + SCOREBOARD_WIDTH / 2, y - 22, 0xFFFFFFFFu, title);
    ShadowedText(font, x + 5, y + 10, HudTeamColour(0, 255), kColumnTitles);
    ShadowedText(font, x + 357, y + 10, HudTeamColour(1, 255), kColumnTitles);

    ScoreboardRow rows[WORLD_ROBOT_COUNT];
    const int32_t count = LayOutScoreboard(x0, y0, rows, WORLD_ROBOT_COUNT);
    for (int32_t k = 0; k < count; ++k) {
        const ScoreboardRow& row = rows[k];
        const CRobot& robot = g_world.m_robots[row.slot];
        if (row.slot == PlayerRobotIndex) {
            playerRowMark[0] = float(row.x);
            playerRowMark[1] = float(row.y);
        }
        const uint32_t colour = HudTeamColour(row.column, 255);
        const float c = float(row.x), ry = float(row.y);
        char cell[24];
        ShadowedText(font, c, ry, colour, row.name);
        std::snprintf(cell, sizeof(cell), "%d", robot.m_iKills);
        CentredText(font, c + 115, ry, colour, cell);
        std::snprintf(cell, sizeof(cell), "%d", robot.m_iDeaths);
        CentredText(font, c + 172, ry, colour, cell);
        std::snprintf(cell, sizeof(cell), "%d", robot.m_iPoints);
        CentredText(font, c + 230, ry, colour, cell);
        // No frame rate or ping is kept per robot.
        CentredText(font, c + 302, ry, colour, "0|0");
    }
}
