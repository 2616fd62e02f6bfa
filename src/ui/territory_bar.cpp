/*
 * Counts which gang owns each building tile of the city and draws the result as a bar in two
 * passes. Pass 0 recounts when due and draws the rectangles, pass 1 adds the text. Both passes
 * read the same shares and repeat the same walk along the bar, so the segment widths and the
 * above/below alternation must stay alike in both for labels to meet their ticks.
 */
#include "ui/territory_bar.h"

#include <cstdio>

#include "city/city.h"
#include "city/tile_types.h"
#include "render/texture_font.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "world/game_world.h"
#include "world/gang.h"
#include "world/territory.h"

float territoryShares[TERRITORY_SHARE_GANGS] = {1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr int32_t kBuildingCategory = 2;
constexpr float kShift = 42.0f;
constexpr uint32_t kBackground = 0xFF1E1E1Eu;
constexpr uint32_t kTick = 0xF0F0F0F0u;
constexpr uint32_t kRest = 0x8CE6E6E6u;
constexpr uint32_t kShadow = 0xE6000000u;
constexpr uint32_t kLabel = 0xE6F0F0F0u;
constexpr int32_t kSegmentAlpha = 100;

void Label(CTextureFont* font, float x, float y, const char* text) {
    GuiDrawText(font, x + 1, y + 1, kShadow, text);
    GuiDrawText(font, x, y, kLabel, text);
}

}  // namespace

float TerritorySegmentWidth(float share, float barWidth) {
    const float seg = share / 100.0f * barWidth;
    // On a 300 pixel bar a share of 26 is 78 pixels wide, while a share of 1 would be 3 and is
    // widened to 8.
    return seg < TERRITORY_MIN_SEGMENT ? TERRITORY_MIN_SEGMENT : seg;
}

void RecountTerritoryShares() {
    int32_t buildings = 0;
    int32_t owned[TERRITORY_SHARE_GANGS] = {};
    for (int32_t x = 0; x < CitySize; ++x)
        for (int32_t y = 0; y < CitySize; ++y) {
            const MapTile* tile = GetTile(&g_city, x, y);
            if (!tile || TileTypes[tile->type].category != kBuildingCategory) continue;
            ++buildings;
            const int32_t owner = TerritoryOwner(&g_city, x, y);
            // A building whose owner is outside the table still counts in the total, so it lowers
            // every active gang's share.
            if (owner >= 0 && owner < TERRITORY_SHARE_GANGS) ++owned[owner];
        }
    for (int32_t g = 0; g < TERRITORY_SHARE_GANGS && g < WORLD_GANG_COUNT; ++g) {
        if (!g_world.m_gangs[g].active) continue;
        // Owning 50 of 200 buildings gives 26 and owning none gives 1, the value at which drawing
        // leaves out the tick and label.
        territoryShares[g] = buildings > 0 ? float(owned[g]) / float(buildings) * 100.0f + 1.0f : 1.0f;
    }
}

void DrawTerritoryBar(CGUI* gui, uint8_t pass, float barWidth) {
    gfx::Device* device = GuiDevice();
    if (device) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    if (gui->m_menuActive || GuiGameOver()) return;
    // Limited to pass 0 so the text pass reads the numbers its segments were drawn from.
    if (GuiAnimTime() == 0.0f && pass == 0) RecountTerritoryShares();
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    const float W = float(w), H = float(h), halfW = float(w / 2);
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    float X = halfW - barWidth / 2.0f;
    bool above = true;
    int32_t remaining = 100;
    (void)W;
    if (pass == 0) GuiDrawRect(halfW - barWidth / 2.0f - 2.0f - kShift, H - 74.0f, barWidth + 4.0f, 12.0f, kBackground);
    char text[16];
    for (int32_t g = 0; g < TERRITORY_SHARE_GANGS && g < WORLD_GANG_COUNT; ++g) {
        const CGang& gang = g_world.m_gangs[g];
        if (!gang.active) continue;
        const float share = territoryShares[g];
        const float seg = TerritorySegmentWidth(share, barWidth);
        if (pass == 0)
            GuiDrawRect(X - kShift, H - 72.0f, seg, 8.0f,
                        GuiArgb(kSegmentAlpha, int32_t(gang.colour[0] * 255.0f), int32_t(gang.colour[1] * 255.0f),
                                int32_t(gang.colour[2] * 255.0f)));
        // A gang without buildings still gets its minimum segment, but no tick or percentage.
        if (share > 1.0f) {
            if (pass == 0) {
                GuiDrawRect(X + seg / 2.0f - kShift, above ? H - 79.0f : H - 61.0f, 1.0f, 4.0f, kTick);
            } else {
                std::snprintf(text, sizeof(text), "%d%%", int32_t(share));
                const float lx = X + seg / 2.0f - float(GuiTextWidth(font, text) / 2);
                Label(font, lx - kShift, above ? H - 89.0f : H - 56.0f, text);
            }
        }
        // Advances by the drawn width, not the exact share, so a widened segment pushes the
        // following ones to the right.
        X += seg;
        remaining -= int32_t(share);
        // Flips for every active gang, labelled or not, to keep the percentages of narrow
        // neighbours from overlapping.
        above = !above;
    }
    // The rest takes whatever length the segments left: after segments of 78 and 8 on a 300 pixel
    // bar it is 214.
    const float r = halfW + barWidth / 2.0f - X;
    if (pass == 0) {
        GuiDrawRect(X - kShift, H - 72.0f, r, 8.0f, kRest);
        GuiDrawRect(X + r / 2.0f - kShift, above ? H - 79.0f : H - 61.0f, 1.0f, 4.0f, kTick);
    } else {
        Label(font, X + r / 2.0f - 45.0f, H - 73.0f, "?");
        std::snprintf(text, sizeof(text), "%d%%", remaining);
        const float lx = X + r / 2.0f - float(GuiTextWidth(font, text) / 2);
        Label(font, lx - kShift, above ? H - 89.0f : H - 54.0f, text);
        const char* title = "Territory Control";
        const float tx = halfW - float(GuiTextWidth(g_pFont, title) / 2);
        // The black copy lies one pixel right and below the white one as a shadow, so both offsets
        // must move together.
        GuiDrawText(g_pFont, tx - 41.0f, H - 104.0f, 0xFF000000u, title);
        GuiDrawText(g_pFont, tx - 42.0f, H - 105.0f, 0xFFFFFFFFu, title);
    }
    if (device) device->SetRenderState(gfx::RenderState::AlphaRef, 136);
}
