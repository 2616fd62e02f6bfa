/*
 * Lays out and draws a two-column score table in the middle of the screen. LayOutScoreboard picks
 * the source and fills rows with positions and finished text, and DrawScoreboard paints them in
 * the colour of their column. The online rows need both a connection and the playing phase, so a
 * connected client outside that phase still lists the local robots, while the title depends on the
 * connection alone. playerRowMark carries the player's row from one drawing to the next, because
 * the highlight bar must be painted before the text that lies on it.
 */
#include "ui/scoreboard.h"

#include <cstdio>

#include "devices/graphics_device.h"
#include "net/client.h"
#include "net/protocol_messages.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/menu_state.h"
#include "world/game_world.h"

// DrawScoreboard takes a first value of -1 as "no row yet". It writes the mark only when a row's
// slot equals PlayerRobotIndex, so the old position stays while no row matches.
float playerRowMark[2] = {-1.0f, -1.0f};

namespace {

// One string spaced by hand, so a change of font or spacing moves the titles away from the cell
// centres in DrawScoreboard.
constexpr const char* kColumnTitles =
    "Name                         Kills          Deaths         Points           FPS | Ping";
// Colours are ARGB: the leading 0x96 is an alpha of 150 out of 255, which lets the game show
// through the panel.
constexpr uint32_t kPanel = 0x960A0A0Au;
constexpr uint32_t kTitleBand = 0xB4000000u;
constexpr uint32_t kFrame = 0xDCFFFFFFu;
constexpr uint32_t kPlayerRow = 0x80FFFFFFu;
constexpr uint32_t kShadow = 0xFF000000u;

// Limits RobotCount to 0 .. WORLD_ROBOT_COUNT, so the loop over m_robots stays inside the array
// and the title agrees with the rows.
int32_t ShownRobotCount() {
    if (RobotCount < 0) return 0;
    return RobotCount < WORLD_ROBOT_COUNT ? RobotCount : WORLD_ROBOT_COUNT;
}

void ShadowedText(CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    // The shadow goes first, one pixel down and right; in the other order it would cover the text.
    GuiDrawText(font, x + 1.0f, y + 1.0f, kShadow, text);
    GuiDrawText(font, x, y, colour, text);
}

void CentredText(CTextureFont* font, float centre, float y, uint32_t colour, const char* text) {
    ShadowedText(font, centre - float(GuiTextWidth(font, text) / 2), y, colour, text);
}

}  // namespace

// The 258 is half of SCOREBOARD_HEIGHT and has to change with it. A screen of 1024 x 768 gives 512
// - 350 = 162 and 384 - 258 = 126.
void ScoreboardOrigin(int32_t w, int32_t h, int32_t* x0, int32_t* y0) {
    *x0 = w / 2 - SCOREBOARD_WIDTH / 2;
    *y0 = h / 2 - 258;
}

void ScoreboardTitle(char* out, int outSize) {
    if (g_client.IsConnected()) {
        int32_t used = 0;
        // Spectators count as players here, since any used slot adds one.
        for (uint8_t slotUsed : g_client.m_record.slotUsed) used += slotUsed ? 1 : 0;
        const char* name = g_client.m_serverName[0] ? g_client.m_serverName : g_client.m_serverAddress;
        // The precision limits how many characters are read from the name or the address,
        // whichever was chosen; the address stands in when the server has no name.
        std::snprintf(out, size_t(outSize), "%.*s (%d Players)", CLIENT_SERVER_NAME_LENGTH, name, used);
    } else {
        std::snprintf(out, size_t(outSize), "OFFLINE PRACTICE (%d Players)", ShownRobotCount());
    }
}

namespace {

int32_t LayOutOnlineRows(int32_t x0, int32_t y0, ScoreboardRow* rows, int32_t capacity) {
    // Each column has its own next y, so players of the other column leave no gaps. With y0 = 126
    // the first row of either column is at 161 and the second at 176.
    int32_t nextY[2] = {y0 + 35, y0 + 35};
    const int32_t columnX[2] = {x0 + 5, x0 + 355};
    const GameStateRecord& r = g_client.m_record;
    const int32_t localGang = ClientLocalGangColour();
    int32_t written = 0;
    // Rows are packed by `written`, not by slot. When the capacity is reached the remaining slots
    // are left out.
    for (int32_t slot = 0; slot < PLAYER_SLOT_COUNT && written < capacity; ++slot) {
        if (!r.slotUsed[slot]) continue;
        ScoreboardRow& row = rows[written++];
        row.slot = slot;
        row.column = r.gangColour[slot] == localGang ? 0 : 1;
        row.x = columnX[row.column];
        row.y = nextY[row.column];
        nextY[row.column] += SCOREBOARD_ROW_HEIGHT;
        // The prefix takes 12 of the 31 usable characters, so a spectator's name is cut after 19.
        std::snprintf(row.name, sizeof(row.name), "%s%.*s", r.spectator[slot] ? "*SPECTATOR* " : "", SLOT_NAME_LENGTH,
                      r.playerName[slot]);
        std::snprintf(row.cells[0], sizeof(row.cells[0]), "-");
        std::snprintf(row.cells[1], sizeof(row.cells[1]), "-");
        std::snprintf(row.cells[2], sizeof(row.cells[2]), "%d", int(g_client.m_slotScore[slot]));
        // The remainder keeps each number to four digits so that the pair fits the 16-byte cell;
        // 12345 would show as 2345.
        std::snprintf(row.cells[3], sizeof(row.cells[3]), "%d|%d", int(r.frameRate[slot] % 10000),
                      int(r.ping[slot] % 10000));
    }
    return written;
}

}  // namespace

int32_t LayOutScoreboard(int32_t x0, int32_t y0, ScoreboardRow* rows, int32_t capacity) {
    if (g_client.IsConnected() && g_client.m_record.phase == PHASE_PLAYING)
        return LayOutOnlineRows(x0, y0, rows, capacity);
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
        // A robot that is not in use keeps its row and its scores and only gains the prefix, so
        // rows do not jump when someone dies.
        const char* dead = robot.m_bInUse ? "" : "*DEAD* ";
        // Bots are numbered by slot plus one, so slot 3 is "CPU Bot #4" and the player's own
        // number is skipped.
        if (i == PlayerRobotIndex)
            std::snprintf(row.name, sizeof(row.name), "%sPlayer 1", dead);
        else
            std::snprintf(row.name, sizeof(row.name), "%sCPU Bot #%d", dead, i + 1);
        std::snprintf(row.cells[0], sizeof(row.cells[0]), "%d", robot.m_iKills);
        std::snprintf(row.cells[1], sizeof(row.cells[1]), "%d", robot.m_iDeaths);
        std::snprintf(row.cells[2], sizeof(row.cells[2]), "%d", robot.m_iPoints);
        // No frame rate or ping is kept per robot.
        std::snprintf(row.cells[3], sizeof(row.cells[3]), "0|0");
    }
    return written;
}

void DrawScoreboard(CGUI* gui) {
    int32_t w = 0, h = 0, x0 = 0, y0 = 0;
    GuiScreenSize(&w, &h);
    ScoreboardOrigin(w, h, &x0, &y0);
    const float x = float(x0), y = float(y0);
    // A higher reference could make the alpha test drop the translucent parts of the panel. The
    // state is not restored here.
    if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    GuiDrawRect(x, y, SCOREBOARD_WIDTH, SCOREBOARD_HEIGHT, kPanel);
    GuiDrawRect(x, y, SCOREBOARD_WIDTH, 32, kTitleBand);
    GuiDrawRect(x, y, SCOREBOARD_WIDTH, 1, kFrame);
    // The bottom and right lines lie just outside the panel, so the framed box covers 701 x 517
    // pixels.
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

    // The array is sized by robots, and passing the same number as capacity also bounds the online
    // rows.
    ScoreboardRow rows[WORLD_ROBOT_COUNT];
    const int32_t count = LayOutScoreboard(x0, y0, rows, WORLD_ROBOT_COUNT);
    for (int32_t k = 0; k < count; ++k) {
        const ScoreboardRow& row = rows[k];
        if (row.slot == PlayerRobotIndex) {
            playerRowMark[0] = float(row.x);
            playerRowMark[1] = float(row.y);
        }
        const uint32_t colour = HudTeamColour(row.column, 255);
        const float c = float(row.x), ry = float(row.y);
        ShadowedText(font, c, ry, colour, row.name);
        // Offsets from the row's x, in the order of the cells. They must stay lined up with the
        // words in kColumnTitles.
        const float centres[4] = {115.0f, 172.0f, 230.0f, 302.0f};
        for (int cell = 0; cell < 4; ++cell) CentredText(font, c + centres[cell], ry, colour, row.cells[cell]);
    }
}
