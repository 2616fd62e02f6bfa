// The gang's figures on the HUD in an online game: the local gang's money,
// respect, living gangsters and vehicles as the server's gang status says, and
// the clock of the server's gang table.
#include <cstdio>

#include "net/client.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "world/game_world.h"

namespace {
constexpr float kLeft = 12.0f;
constexpr float kTop = 12.0f;
constexpr uint32_t kText = 0xFFFFFFFFu;
constexpr uint32_t kShadow = 0xFF000000u;
}  // namespace

bool FormatGangFigures(char* out, int outSize) {
    const CGang* gang = GangAt(ClientLocalGangColour());
    if (!gang || g_client.m_record.phase != PHASE_PLAYING) return false;
    char clock[32];
    FormatHudClock(g_world.m_clock.gameHour, g_world.m_clock.gameMinute, clock, sizeof(clock));
    std::snprintf(out, size_t(outSize), "$ %d    Respect %d    Gangsters %d    Vehicles %d    %s", int(gang->money),
                  int(gang->respect), int(gang->aliveCount), int(gang->vehicleCount), clock);
    return true;
}

void DrawGangFigures(CGUI* gui) {
    char line[160];
    if (!FormatGangFigures(line, sizeof(line))) return;
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    GuiDrawText(font, kLeft + 1.0f, kTop + 1.0f, kShadow, line);
    GuiDrawText(font, kLeft, kTop, kText, line);
}
