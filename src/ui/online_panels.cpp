/*
 * Draws the contents of the online pages: log-in, lobby, account, gangs, rankings, news and the
 * list of players online. DrawOnlinePanel picks the page by its kind, and the larger pages have a
 * helper each that reads g_masterClient afresh on every call, so a page shows whatever the master
 * client holds at that moment. Positions are offsets from the panel's corner (x, y), except for
 * the lobby's chat and clock, which are placed on the screen. The only state kept here is which
 * page pictures have been tried; the pictures themselves live in the GUI's texture slots.
 */
#include "ui/online_panels.h"

#include <cstdio>

#include "base/package.h"
#include "devices/devil_interface.h"
#include "net/master_client.h"
#include "render/texture_font.h"
#include "render/texture_slot.h"
#include "ui/chat_box.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kShadow = 0xFF000000u;

// The shadow is drawn first so that the text lies over it. It is opaque black whatever the alpha
// of colour.
void Shadowed(CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    GuiDrawText(font, x + 1, y + 1, kShadow, text);
    GuiDrawText(font, x, y, colour, text);
}

// Centred both ways on (cx, cy), with a shadow one pixel right and down.
void CentredBoth(CTextureFont* font, float cx, float cy, uint32_t colour, const char* text) {
    // The halves are whole-number divisions, so a text 33 pixels wide moves left by 16 and never
    // by half a pixel, as long as cx and cy are whole.
    int32_t w = 0, h = 0;
    GuiTextSize(font, text, &w, &h);
    Shadowed(font, cx - float(w / 2), cy - float(h / 2), colour, text);
}

// Centred across on cx, at line y.
void CentredAcross(CTextureFont* font, float cx, float y, uint32_t colour, const char* text) {
    GuiDrawText(font, cx - float(GuiTextWidth(font, text) / 2), y, colour, text);
}

// The pictures of these pages, loaded on first use; a missing file is tried once
// (the account picture again after each conversion of the gang symbol).
struct PagePicture {
    // Indexes both the GUI's m_textures and g_pageTried, so it must stay below GUI_TEXTURE_COUNT.
    int32_t member;
    const char* path;
    uint32_t colourKey;
};
const PagePicture kPagePictures[] = {
    {GUI_TEXTURE_ACCOUNT, GANG_SYMBOL_DESTINATION, 0},
    {GUI_TEXTURE_LOGIN_FAILED, "data\\textures\\gui\\LoginFailed.tga", TEXTURE_COLOUR_KEY_MAGENTA},
    {GUI_TEXTURE_GANGS, "data\\textures\\gui\\GangsPage.tga", TEXTURE_COLOUR_KEY_MAGENTA},
};
// One set of flags for the whole program, not one per CGUI.
uint8_t g_pageTried[GUI_TEXTURE_COUNT] = {};

// The flag is set before the load, so a missing file is not read again on every draw. A member
// that is not in kPagePictures loads nothing and gives whatever its slot already holds. The result
// may be null, which DrawPagePicture checks.
gfx::Texture* PagePictureTexture(CGUI* gui, int32_t member) {
    CTextureSlot& slot = gui->m_textures[member];
    if (!slot.Get() && !g_pageTried[member]) {
        g_pageTried[member] = 1;
        for (const PagePicture& picture : kPagePictures)
            if (picture.member == member)
                CPackage::LoadTexture(picture.path, GuiPackage(), &slot, 1, picture.colourKey);
    }
    return slot.GetFlat();
}

// A page picture at (x, y), scaled; nothing where its file is missing.
void DrawPagePicture(CGUI* gui, int32_t member, float scale, float x, float y, uint32_t colour) {
    if (gfx::Texture* texture = PagePictureTexture(gui, member))
        GuiDrawSprite(texture, nullptr, scale, scale, x, y, colour);
}

// The chat line's backing grows with the line being typed: its width over 158
// pixels, and a tenth more.
void ChatLineBacking(CGUI* gui, int32_t alpha, float x, float y, int32_t screenHeight) {
    // With the chat line closed the backing keeps its plain width.
    float sx = 1.0f;
    if (gui->m_chatOpen) {
        char line[GUI_CHAT_LENGTH + 16];
        std::snprintf(line, sizeof(line), "<Say>: %s", gui->m_chatBuffer);
        sx = float(GuiTextWidth(gui->m_fonts[GUI_FONT_VERDANA_11_BOLD], line)) / 158.0f * 1.1f;
    }
    // The left edge moves out by 8 pixels per unit of scale, so the backing grows a little to the
    // left as well: it starts at x + 11 for a scale of 1 and at x + 1.4 for 2.2.
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_GLOBAL_LOBBY_CHAT_BACKGROUND].GetFlat(), nullptr, sx, 1, x + 19 - 8 * sx,
                  y + float(screenHeight) - 62, GuiArgb(alpha, 32, 64, 64));
}

// With no deaths the kills stand as the ratio, which avoids dividing by zero: 7 kills give 7 with
// 0 deaths and 3.5 with 2.
float Ratio(int32_t kills, int32_t deaths) { return deaths < 1 ? float(kills) : float(kills) / float(deaths); }

// Both times are in milliseconds and must come from the same clock. Minutes do not roll over into
// hours: 3600 seconds show as [60:00].
void ConnectionClock(double now) {
    const double t = (now - g_masterClient.loginTime) / 1000.0;
    char text[64];
    if (t >= 60.0) {
        // 125.4 seconds give m = 2 and s = 5, and the second format adds the missing zero: [2:05].
        const int m = int(t / 60.0), s = int(t) % 60;
        std::snprintf(text, sizeof(text),
                      s >= 10 ? "Connected to Master Server [%d:%d]" : "Connected to Master Server [%d:0%d]", m, s);
    } else if (t >= 10.0) {
        std::snprintf(text, sizeof(text), "Connected to Master Server [0:%d]", int(t));
    } else {
        // A login time later than now would give a negative count, so it is shown as 0.
        std::snprintf(text, sizeof(text), "Connected to Master Server [0:0%d]", t < 0 ? 0 : int(t));
    }
    GuiDrawText(g_pFont, 11, 91, kShadow, text);
    GuiDrawText(g_pFont, 10, 90, 0xFF00FF00u, text);
}

void WhosOnline(CGUI* gui, int32_t alpha, float x, float y) {
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_WHOS_ONLINE_SCROLL_BAR].GetFlat(), nullptr, 1, 1, x + 120, y + 26,
                  GuiArgb(alpha, 255, 255, 255));
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    const MasterClient& m = g_masterClient;
    // Keeps a list that has not arrived apart from one that arrived empty, which shows "No
    // Players" under both headings.
    if (!m.onlineReceived) {
        CentredAcross(small, x + 67, y + 165, 0xFFC8C8C8u, "Loading...");
        return;
    }
    // The list does not scroll: lines below the panel's 251 pixels are left out.
    constexpr float kListHeight = 251.0f - 12.0f;
    // The running line offset, shared by both groups, so the second heading starts below whatever
    // the first group used.
    float v = 0;
    for (uint8_t group = 0; group < 2; ++group) {
        int32_t rows = 0;
        // Counts the whole group, so the heading gives the full number even when some names do not
        // fit.
        for (int32_t i = 0; i < m.onlineCount; ++i) rows += m.onlineRows[i].value == group ? 1 : 0;
        char heading[32];
        std::snprintf(heading, sizeof(heading), group == 0 ? "In Lobby (%d)" : "Playing (%d)", rows);
        CTextureFont* bold = gui->m_fonts[GUI_FONT_ARIAL_9_BOLD];
        CentredAcross(bold, x + 65, y + 26 + v, kShadow, heading);
        CentredAcross(bold, x + 64, y + 25 + v, 0xFF7CFFFFu, heading);
        v += 14;
        CentredAcross(small, x + 64, y + 25 + v, 0xFF9E9E9Eu, "___________________________");
        v += 13;
        if (rows == 0) {
            CentredAcross(small, x + 67, y + 25 + v, 0xFFC8C8C8u, "No Players");
            v += 12;
        }
        // The first group's names start at v = 27 and take 12 pixels each. The eighteenth is drawn
        // at 231, then v becomes 243, which is past 239, and the loop stops.
        for (int32_t i = 0; i < m.onlineCount && v < kListHeight; ++i) {
            if (m.onlineRows[i].value != group) continue;
            CentredAcross(small, x + 68, y + 26 + v, kShadow, m.onlineRows[i].name);
            CentredAcross(small, x + 67, y + 25 + v, kWhite, m.onlineRows[i].name);
            v += 12;
        }
        v += 8;
    }
}

void Account(CGUI* gui, int32_t alpha, float x, float y) {
    // A grey square one pixel larger than the picture's offset on the top and left; it stays
    // visible as a placeholder when the account picture is missing.
    GuiDrawRect(x + 15, y + 52, 130, 130, GuiArgb(alpha, 128, 128, 128));
    DrawPagePicture(gui, GUI_TEXTURE_ACCOUNT, 1, x + 16, y + 53, GuiArgb(alpha, 255, 255, 255));
    const MasterClient& m = g_masterClient;
    CentredAcross(g_pFont, x + 82, y + 32, kWhite, "You are not in a Clan.");
    CentredBoth(gui->m_fonts[GUI_FONT_CENTURY_GOTHIC_16_BOLD], x + 242, y + 39, kWhite, m.userName);
    CTextureFont* bold = gui->m_fonts[GUI_FONT_VERDANA_7_BOLD];
    char text[64];
    Shadowed(bold, x + 159, y + 55, kWhite, "Rank In Clan: N/A");
    Shadowed(bold, x + 159, y + 75, kWhite, "Global Rank: #1");
    // This page takes stats[1] as points, stats[2] as kills and stats[3] as deaths, so the master
    // client must fill them in that order.
    std::snprintf(text, sizeof(text), "Total Points: %d", m.stats[1]);
    Shadowed(bold, x + 159, y + 95, kWhite, text);
    std::snprintf(text, sizeof(text), "Kills: %d", m.stats[2]);
    Shadowed(bold, x + 159, y + 115, kWhite, text);
    std::snprintf(text, sizeof(text), "Deaths: %d", m.stats[3]);
    Shadowed(bold, x + 159, y + 135, kWhite, text);
    std::snprintf(text, sizeof(text), "Kill / Death Ratio: %0.2f", Ratio(m.stats[2], m.stats[3]));
    Shadowed(bold, x + 159, y + 155, kWhite, text);
    Shadowed(bold, x + 159, y + 175, kWhite, "Days Account Active: 0");
}

void Rankings(CGUI* gui, int32_t alpha, float x, float y) {
    const MasterClient& m = g_masterClient;
    // The bars and column lines are a little more transparent than the panel itself.
    const int32_t a = int32_t(alpha * 0.85);
    int32_t used = 0;
    // The bars need a pass of their own: the column lines below depend on the final count, and the
    // text has to be drawn over both.
    for (int32_t j = 0; j < MASTER_RANKING_ROWS; ++j) {
        if (!m.rankings[j].used) continue;
        ++used;
        GuiDrawRect(x + 7, y + 71 + 17 * j, 375, 16, GuiArgb(a, 90, 90, 90));
    }
    // The lines start 20 pixels above the first bar and end with the last: 3 rows give 17 x 3 + 20
    // = 71, from y + 51 to y + 122, where the third row's 17 pixels end. This fits only while the
    // used rows are packed from index 0.
    for (float column : {78.0f, 125.0f, 171.0f, 239.0f, 280.0f, 333.0f})
        GuiDrawRect(x + column, y + 51, 1, float(17 * used + 20), GuiArgb(a, 30, 30, 30));
    CTextureFont* bold = gui->m_fonts[GUI_FONT_VERDANA_7_BOLD];
    char text[64];
    // The upper number is capped at 20: a rankCount of 35 shows "1 to 20", one of 7 shows "1 to
    // 7".
    std::snprintf(text, sizeof(text), "Displaying Ranks %d to %d", 1, m.rankCount < 20 ? m.rankCount : 20);
    CentredBoth(bold, x + 196, y + 36, kWhite, text);
    const struct {
        float x;
        const char* title;
    } columns[] = {{42, "Username"}, {105, "Rank"},   {150, "Clan"}, {208, "Points"},
                   {260, "Kills"},   {308, "Deaths"}, {356, "KDR"}};
    for (const auto& c : columns) CentredBoth(bold, x + c.x, y + 57, kWhite, c.title);
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    for (int32_t j = 0; j < MASTER_RANKING_ROWS; ++j) {
        const RankingRow& row = m.rankings[j];
        if (!row.used) continue;
        const float line = y + 78 + 17 * j;
        CentredBoth(small, x + 42, line, 0xFFE6E6E6u, row.name);
        // A row's rank is its place in the table, so the rows must already be in ranking order.
        // The values and the centres in at are matched by index and must keep the same order and
        // length.
        const int32_t values[] = {j + 1, row.gang, row.respect, row.kills, row.deaths};
        const float at[] = {105, 150, 208, 260, 308};
        for (int k = 0; k < 5; ++k) {
            std::snprintf(text, sizeof(text), "%d", values[k]);
            CentredBoth(small, x + at[k], line, 0xFFE6E6E6u, text);
        }
        std::snprintf(text, sizeof(text), "%0.2f%%", Ratio(row.kills, row.deaths));
        CentredBoth(small, x + 356, line, 0xFFE6E6E6u, text);
    }
}

}  // namespace

// Returns true when the kind is one of these pages and false, with nothing drawn, for any other.
// Only colours built with GuiArgb follow alpha; text in kWhite stays opaque while the panel fades.
bool DrawOnlinePanel(CGUI* gui, int32_t kind, int32_t alpha, float x, float y) {
    switch (kind) {
        case PANEL_MULTIPLAYER_MENU:
            GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], x + 50, y + 27, GuiArgb(alpha, 255, 255, 255), "User Name");
            GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], x + 54, y + 68, GuiArgb(alpha, 255, 255, 255), "Password");
            // The master server speaks no encryption: the player is told before typing a password.
            GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], x + 2, y + 150, GuiArgb(alpha, 255, 200, 80),
                        "The log-in is sent unencrypted.");
            return true;
        case PANEL_CONNECTION_STATUS:
            GuiDrawText(g_pFont, x + 25, y + 30, kWhite, "Logging in to Master Server...");
            return true;
        case PANEL_LOGIN_FAILED:
            DrawPagePicture(gui, GUI_TEXTURE_LOGIN_FAILED, 0.75f, x + 29, y + 55, GuiArgb(alpha, 255, 255, 255));
            GuiDrawText(g_pFont, x + 25, y + 30, kWhite, "Bad Username or Password");
            return true;
        case PANEL_GLOBAL_LOBBY: {
            int32_t w = 0, h = 0;
            GuiScreenSize(&w, &h);
            // The backing goes first so that the chat text lies over it. The chat boxes are placed
            // from the screen's height alone, not from the panel's corner.
            ChatLineBacking(gui, alpha, x, y, h);
            DrawChatBox(gui, 1, 1, 15, float(h - 140));
            DrawChatBox(gui, 1, 0, 15, float(h - 140));
            // A login time of 0 means there is nothing to count from, so no clock is drawn.
            if (g_masterClient.loginTime > 0) ConnectionClock(GuiNow());
            return true;
        }
        case PANEL_WHOS_ONLINE:
            WhosOnline(gui, alpha, x, y);
            return true;
        case PANEL_NEWS: {
            gfx::Texture* news = gui->m_textures[GUI_TEXTURE_NEWS].GetFlat();
            // The loading picture stands in for as long as the news slot has no texture.
            if (!news) news = gui->m_textures[GUI_TEXTURE_LOADING_NEWS].GetFlat();
            GuiDrawSprite(news, nullptr, 1, 1, x + 6, y + 23, GuiArgb(alpha, 255, 255, 255));
            return true;
        }
        case PANEL_ACCOUNT:
            Account(gui, alpha, x, y);
            return true;
        case PANEL_GANGS: {
            DrawPagePicture(gui, GUI_TEXTURE_GANGS, 1, x + 7, y + 22, kWhite);
            // The same slot as on the account page, drawn slightly smaller, so
            // ForgetAccountPicture renews the picture on both pages.
            DrawPagePicture(gui, GUI_TEXTURE_ACCOUNT, 0.975f, x + 41, y + 85, GuiArgb(alpha, 255, 255, 255));
            CTextureFont* bold = gui->m_fonts[GUI_FONT_VERDANA_7_BOLD];
            CentredBoth(bold, x + 100, y + 66, kWhite, "Not in a Gang");
            CentredBoth(bold, x + 298, y + 140, kWhite, "Create a gang (Costs 50,000 Respect points)");
            CentredBoth(bold, x + 229, y + 328, kWhite, "No Gangs Exist!");
            return true;
        }
        case PANEL_STATS_AND_RANKS:
            Rankings(gui, alpha, x, y);
            return true;
        default:
            return false;
    }
}

// Both steps are needed. With only the slot cleared, the flag would block a new load and the
// picture would stay empty; with only the flag reset, the filled slot would keep the old picture.
// The file is read again the next time a page draws it.
void ForgetAccountPicture(CGUI* gui) {
    gui->m_textures[GUI_TEXTURE_ACCOUNT].Clear();
    g_pageTried[GUI_TEXTURE_ACCOUNT] = 0;
}
