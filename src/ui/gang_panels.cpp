/*
 * Paints the weapons market, gang manager, recruit list and drug market for the local gang.
 * DrawGangPanel picks the painter by control kind, and each one takes the panel's top-left corner
 * and places its rows from there. The page and selected-row variables are shared state that is
 * only read here; the paged lists turn them into a table row as page times rows per page plus the
 * row's place on the page. A missing gang or stock still gives a drawn panel, with zeros or a
 * short note in place of figures.
 */
#include "ui/gang_panels.h"

#include <cstdio>

#include "render/weapon_view.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/menu_state.h"
#include "world/actor.h"
#include "world/gang.h"
#include "world/gang_stock.h"
#include "world/weapon_table.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
// The top byte is the alpha: 0x5A is 90 of 255 and 0x28 is 40, so both row tints let the window
// behind show through.
constexpr uint32_t kSelectedRow = 0x5A3C78C8u;
constexpr uint32_t kRowBand = 0x28FFFFFFu;
constexpr uint32_t kViewBack = 0xFF101216u;

uint32_t Text(int alpha) { return GuiArgb(alpha, 230, 230, 230); }

// The black copy goes one pixel right and down and must be drawn first, or it would cover the
// coloured text.
void Shadowed(CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    GuiDrawText(font, x + 1, y + 1, kBlack, text);
    GuiDrawText(font, x, y, colour, text);
}

// May be null, so the callers test it before reading any field.
const CGang* LocalGang() { return GangAt(LocalGangIndex()); }

void MoneyLine(CGUI* gui, float x, float y) {
    const CGang* gang = LocalGang();
    char line[64];
    std::snprintf(line, sizeof(line), "Gang Money: $%d", gang ? gang->money : 0);
    Shadowed(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x, y, 0xFF78DC78u, line);
}

// Selection wins over striping, and odd unselected rows draw nothing. k is the place on the page,
// not the table row, so the stripes fall alike on every page.
void RowBand(float x, float y, float w, float h, bool selected, int32_t k) {
    if (selected)
        GuiDrawRect(x, y, w, h, kSelectedRow);
    else if (k % 2 == 0)
        GuiDrawRect(x, y, w, h, kRowBand);
}

void WeaponsMarket(CGUI* gui, float x, float y) {
    CTextureFont* bold = gui->m_fonts[GUI_FONT_VERDANA_7_BOLD];
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    // The first row's used flag stands for the whole table being filled; this has to come before
    // the loop reads names from it.
    if (!WeaponTable[0].used) FillWeaponTable();
    const GangStock* stock = StockOfGang(LocalGangIndex());
    for (int32_t k = 0; k < WEAPONS_PAGE_ROWS; ++k) {
        // With 5 rows a page, page 2 and k = 3 give table row 13. The break leaves a last page
        // short instead of reading past the shop's list.
        const int32_t row = weaponsPage * WEAPONS_PAGE_ROWS + k;
        if (row >= WEAPON_SHOP_COUNT) break;
        const float top = y + WEAPONS_ROW_TOP + WEAPONS_ROW_HEIGHT * float(k);
        RowBand(x, top, WEAPONS_LIST_WIDTH, WEAPONS_ROW_HEIGHT - 2, k == weaponsRow, k);
        GuiDrawSprite(WeaponIcon(row), nullptr, 1, 1, x + WEAPONS_LIST_WIDTH - 68, top + 3, 0xFFFFFFFFu);
        Shadowed(bold, x + 8, top + 6, Text(255), WeaponTable[row].name);
        char line[96];
        std::snprintf(line, sizeof(line), "Price: $%d     Owned: %d", WeaponPrice(row),
                      stock ? stock->weapons[row] : 0);
        GuiDrawText(small, x + 8, top + 22, Text(220), line);
    }
    // The backdrop is drawn whether or not a weapon is selected, so the view area stays dark when
    // SelectedShopWeapon gives -1.
    GuiDrawRect(x + WEAPON_VIEW_X, y + WEAPON_VIEW_Y, WEAPON_VIEW_WIDTH, WEAPON_VIEW_HEIGHT, kViewBack);
    const int32_t shown = SelectedShopWeapon();
    if (shown >= 0)
        RenderWeaponView(shown, int32_t(x + WEAPON_VIEW_X), int32_t(y + WEAPON_VIEW_Y), int32_t(WEAPON_VIEW_WIDTH),
                         int32_t(WEAPON_VIEW_HEIGHT));
    char page[48];
    // Rounds the page count up: 11 weapons at 5 a page give 10 / 5 + 1 = 3, while 10 give 9 / 5 +
    // 1 = 2. The stored page counts from 0, hence the + 1 for display.
    std::snprintf(page, sizeof(page), "Page %d of %d", weaponsPage + 1,
                  (WEAPON_SHOP_COUNT - 1) / WEAPONS_PAGE_ROWS + 1);
    GuiDrawText(small, x + 150, y + 224, Text(220), page);
    MoneyLine(gui, x + 4, y + 262);
}

void GangManager(CGUI* gui, float x, float y) {
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    const CGang* gang = LocalGang();
    // Counts the rows really drawn, so the note below appears for a page of unused slots as well
    // as for a missing gang.
    int32_t shown = 0;
    if (gang) {
        for (int32_t k = 0; k < MEMBERS_PAGE_ROWS; ++k) {
            const int32_t i = membersPage * MEMBERS_PAGE_ROWS + k;
            if (i >= GANG_MEMBER_COUNT) break;
            const GangMember& m = gang->members[i];
            // An unused slot leaves a gap rather than pulling later members up: a row's place on
            // the screen always equals its slot on the page, which is what membersRow is compared
            // with.
            if (!m.used) continue;
            const float top = y + MEMBERS_ROW_TOP + MEMBERS_ROW_HEIGHT * float(k);
            RowBand(x, top, MEMBERS_LIST_WIDTH, MEMBERS_ROW_HEIGHT - 1, k == membersRow, k);
            char line[96];
            std::snprintf(line, sizeof(line), "Gangster %d   Skill %d   $%d a day", i + 1, int32_t(m.average), m.wage);
            GuiDrawText(small, x + 6, top + 4, Text(230), line);
            ++shown;
        }
    }
    if (shown == 0) GuiDrawText(small, x + 6, y + MEMBERS_ROW_TOP + 4, Text(160), "No gangsters on this page.");
    char line[64];
    std::snprintf(line, sizeof(line), "Members: %d   Alive: %d", gang ? gang->memberCount : 0,
                  gang ? gang->aliveCount : 0);
    Shadowed(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 10, y + 265, Text(255), line);
    MoneyLine(gui, x + 10, y + 280);
}

// The header of sort column j: the first at (4, 5), the others from 56 j - 16.
float HeaderX(int32_t j) { return j == 0 ? 4.0f : 56.0f * float(j) - 12; }

void Recruit(CGUI* gui, float x, float y) {
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    static const char* const kHeaders[RECRUIT_HEADER_COUNT] = {"Skill", "Wage", "Price", "Level",
                                                               "Str",   "Aim",  "Speed", "Smarts"};
    for (int32_t j = 0; j < RECRUIT_HEADER_COUNT; ++j)
        GuiDrawText(small, x + HeaderX(j), y + 5, Text(200), kHeaders[j]);
    for (int32_t k = 0; k < RECRUIT_PAGE_ROWS; ++k) {
        const int32_t row = recruitPage * RECRUIT_PAGE_ROWS + k;
        const float top = y + RECRUIT_ROW_TOP + RECRUIT_ROW_HEIGHT * float(k);
        if (row >= HIREABLE_GANGSTER_COUNT) break;
        const GangMember& m = HireableGangsters.rows[row];
        RowBand(x, top, RECRUIT_LIST_WIDTH - 16, RECRUIT_ROW_HEIGHT - 2, k == recruitRow, k);
        // A hired row keeps its band and its place, so the rows below it do not shift.
        if (!m.used) {
            GuiDrawText(small, x + 8, top + 14, Text(140), "(hired)");
            continue;
        }
        // The order must follow kHeaders, since one index j picks the header, its x position and
        // the value. Columns 1 and 2 are the money ones and get the dollar sign below.
        const int32_t values[RECRUIT_HEADER_COUNT] = {int32_t(m.average),
                                                      m.wage,
                                                      m.price,
                                                      int32_t(m.average),
                                                      int32_t(m.skills[0]),
                                                      int32_t(m.skills[1]),
                                                      int32_t(m.skills[2]),
                                                      int32_t(m.skills[3])};
        char line[32];
        for (int32_t j = 0; j < RECRUIT_HEADER_COUNT; ++j) {
            std::snprintf(line, sizeof(line), j == 1 || j == 2 ? "$%d" : "%d", values[j]);
            GuiDrawText(small, x + HeaderX(j), top + 14, Text(230), line);
        }
    }
    MoneyLine(gui, x + 4, y + 236);
}

void DrugMarketPanel(CGUI* gui, float x, float y) {
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    const GangStock* stock = StockOfGang(LocalGangIndex());
    Shadowed(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 4, y + 16, Text(255), "Drug        $/g     Offer     Owned");
    // Rows are 20 pixels apart and the band starts 3 above the text and is 18 high, leaving a 2
    // pixel gap: for d = 2 the text is at y + 74 and the band runs from y + 71 to y + 89.
    for (int32_t d = 0; d < DRUG_COUNT; ++d) {
        const float top = y + 34 + 20.0f * float(d);
        RowBand(x, top - 3, 170, 18, d == drugChoice, d);
        char line[96];
        std::snprintf(line, sizeof(line), "%s", DrugMarket[d].name);
        GuiDrawText(small, x + 6, top, Text(230), line);
        std::snprintf(line, sizeof(line), "%d", DrugMarket[d].price);
        GuiDrawText(small, x + 72, top, Text(230), line);
        std::snprintf(line, sizeof(line), "%d", DrugMarket[d].amount);
        GuiDrawText(small, x + 100, top, Text(230), line);
        std::snprintf(line, sizeof(line), "%d g", stock ? stock->drugs[d] : 0);
        GuiDrawText(small, x + 142, top, Text(230), line);
    }
    MoneyLine(gui, x + 4, y + 190);
}

}  // namespace

// The bounds test matters on a short last page, where a row number that is valid on a full page
// can point past the list.
int32_t SelectedShopWeapon() {
    const int32_t row = weaponsPage * WEAPONS_PAGE_ROWS + weaponsRow;
    return row >= 0 && row < WEAPON_SHOP_COUNT ? row : -1;
}

bool DrawGangPanel(CGUI* gui, int32_t kind, float x, float y) {
    switch (kind) {
        case PANEL_WEAPONS_MARKET:
            WeaponsMarket(gui, x, y);
            return true;
        case PANEL_GANG_MANAGER:
            GangManager(gui, x, y);
            return true;
        case PANEL_RECRUIT:
            Recruit(gui, x, y);
            return true;
        case PANEL_DRUG_MARKET:
            DrugMarketPanel(gui, x, y);
            return true;
        default:
            return false;
    }
}
