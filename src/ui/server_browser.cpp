/*
 * Shows the servers found in two layouts, a narrow list with four places and a wide table, and
 * handles their scrolling and row choice. Both read their rows through BrowserRows and share one
 * scroll thumb and one selected row, held in globals. Each layout has a drawing and an input
 * function that use the same helpers for thumb length and visible rows, so a click lands on the
 * row that was drawn. Input stores the thumb's position, while drawing only clamps a copy. While
 * the thumb is dragged the input functions return false and leave rows and buttons alone.
 */
#include "ui/server_browser.h"

#include <cstdio>

#include "base/settings_files.h"
#include "net/lan_search.h"
#include "render/texture_font.h"
#include "ui/gui.h"
#include "ui/gui_clip.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/lobby_commands.h"
#include "ui/menu_state.h"

// The position is in pixels from the top of the track, not a row number, so what it points at
// changes with the number of rows.
ServerListThumb serverListThumb{0, 0, 0};
int32_t previousServerRow = -1;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int32_t kLanTrack = 183;
constexpr int32_t kLanPlaces = 4;
constexpr float kLanRowPitch = 46.0f;
constexpr int32_t kFinderTrack = 355;
constexpr float kFinderRowPitch = 23.0f;
constexpr int32_t kThumbShortest = 15;
constexpr int32_t kFinderWidth = 558;
constexpr int32_t kFinderHeight = 374;
constexpr int32_t kFinderColumns[] = {200, 308, 337, 381, 420};

// All four edges count as inside. List rows are 45 high at a pitch of 46, so at whole pixels the
// first ends at 139 and the next starts at 140, and a click cannot hit two. The table's rows are
// 20 high at a pitch of 23, and the gap between them hits none.
bool Inside(float px, float py, float x, float y, float w, float h) {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// Stops at 0, because a negative alpha has no meaning in a colour.
int32_t FadedAlpha(int32_t alpha, int32_t less) { return alpha - less < 0 ? 0 : alpha - less; }

// The thumb of the LAN list: 183 / (rows / 4) pixels, at least 15.
int32_t LanThumbLength(int32_t rows) {
    // An empty list gets a thumb as long as the track, which also avoids a division by zero.
    if (rows <= 0) return kLanTrack;
    // With 8 rows this is 183 / 2, cut to 91. With 3 rows it would be 244 and is held to the
    // track's 183; with 60 rows it would be 12 and is raised to 15 so that it can still be
    // grabbed.
    return Clamp(int32_t(float(kLanTrack) / (float(rows) * 0.25f)), kThumbShortest, kLanTrack);
}

// The thumb of the large list: 355 / (rows / 15) pixels, at least 15.
int32_t FinderThumbLength(int32_t rows) {
    if (rows <= 0) return kFinderTrack;
    // With 30 rows this is 355 / 2, cut to 177. Up to 15 rows fill the whole track, and very long
    // lists stop at 15 pixels.
    return Clamp(int32_t(float(kFinderTrack) / (float(rows) / 15.0f)), kThumbShortest, kFinderTrack);
}

// The shadow's colour is a parameter so that the table can fade it together with the text.
void Shadowed(CTextureFont* font, float x, float y, uint32_t shadow, uint32_t colour, const char* text) {
    GuiDrawText(font, x + 1, y + 1, shadow, text);
    GuiDrawText(font, x, y, colour, text);
}

// A cell of the large list, centred on its column and on the row's centre line.
void Cell(CTextureFont* font, float cx, float cy, int32_t alpha, uint32_t colour, const char* text) {
    int32_t w = 0, h = 0;
    GuiTextSize(font, text, &w, &h);
    // Cut to whole pixels: a text 45 wide on a column at 100 starts at 100 - 22 = 78.
    const float x = float(int32_t(cx) - w / 2), y = float(int32_t(cy) - h / 2);
    Shadowed(font, x, y, GuiArgb(alpha, 0, 0, 0), colour, text);
}

// The row's title: its name on the internet list, "LAN Game N" on the LAN list.
void RowTitle(const ServerRowSource& source, int32_t row, char* out, size_t size) {
    // On the LAN list the number is just the place in the list plus one, so row 0 is "LAN Game 1"
    // and a server's number changes if its row does.
    if (source.internet)
        std::snprintf(out, size, "%.31s", source.rows[row].name);
    else
        std::snprintf(out, size, "LAN Game %d", row + 1);
}

// "Showing LAN Servers (N Found)" or its internet form.
void ListHeader(CTextureFont* font, const ServerRowSource& source, float x, float y, uint32_t colour) {
    char text[64];
    std::snprintf(text, sizeof(text),
                  source.internet ? "Showing Internet Servers (%d Found)" : "Showing LAN Servers (%d Found)",
                  source.count);
    GuiDrawText(font, x, y, colour, text);
}

void SelectRow(int32_t row) {
    // Without this test a repeated or held press on the same row would overwrite the previous row
    // with the current one.
    if (row == selectedServerRow) return;
    previousServerRow = selectedServerRow;
    selectedServerRow = row;
}

// The thumb follows the vertical movement of the held mouse; false while dragged.
bool DragThumb(CGUI* gui, CGUIControl* panel, int32_t travel, bool onThumb, bool pressed) {
    ServerListThumb& t = serverListThumb;
    // Release is handled first, so the call in which the button comes up already returns true.
    // Once a drag has begun the cursor may leave the thumb, since only the button is looked at
    // from then on.
    if (!pressed) t.dragging = 0;
    if (pressed && onThumb && !t.dragging) t.dragging = 1;
    if (t.dragging) {
        // Fractions of a pixel in the movement are dropped.
        t.position += int32_t(gui->m_cursorDelta[1]);
        // The panel stays the active control for the whole drag; it is null when the window has no
        // control of that kind.
        activeControl = panel;
    }
    // Done without a drag too, because the list can shrink and leave the thumb beyond its new
    // travel.
    t.position = Clamp(t.position, 0, travel < 0 ? 0 : travel);
    return !t.dragging;
}

// The first check box ("Search Only For LAN Games") chooses the list; a change
// empties the rows. "Join" waits for a row.
void ListChoiceAndButtons(CGUI* gui, int32_t slot, int32_t rows) {
    const CGUIWindow& window = gui->m_windows[slot];
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i) {
        if (window.controls[i].kind != CONTROL_CHECKBOX) continue;
        // State 1 is a ticked box and means LAN only, hence the reversed value.
        const uint8_t internet = window.controls[i].state == 1 ? 0 : 1;
        if (internet != useMasterList) {
            useMasterList = internet;
            // The rows belong to the other kind of search and would otherwise appear under the
            // wrong heading. Row 0 is selected in advance, so the first server to arrive is the
            // chosen one.
            LanServerCount = 0;
            SelectRow(0);
        }
        break;
    }
    if (CGUIControl* join = FindControl(gui, slot, "Join Selected Server")) {
        if (rows <= 0)
            join->state = 2;
        else if (join->state == 2)
            join->state = 0;
    }
}

// Gives the window's first control of a kind, or null. The input functions pass it to DragThumb as
// the control to make active.
CGUIControl* PanelOf(CGUI* gui, int32_t slot, int32_t kind) {
    CGUIWindow& window = gui->m_windows[slot];
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i)
        if (window.controls[i].kind == kind) return &window.controls[i];
    return nullptr;
}

}  // namespace

// The count is held to the size of the table here, so code that loops up to it stays inside the
// rows.
ServerRowSource BrowserRows() { return {LanServers, Clamp(LanServerCount, 0, LAN_SERVER_ROWS), useMasterList}; }

// Turns one of the four places into a row, or -1 when the place is empty. With 10 rows the thumb
// is 73 long and can travel 184 - 73 = 111 pixels; at position 55 the offset is 7 x 55 / 111, cut
// to 3, so the places show rows 3 to 6. With fewer than four rows the place is the row itself.
int32_t LanListRowAt(int32_t rowCount, int32_t thumbPosition, int32_t thumbLength, int32_t place) {
    int32_t row = place;
    if (rowCount >= kLanPlaces) {
        const int32_t travel = kLanTrack + 1 - thumbLength;
        row = travel > 0 ? int32_t(float(rowCount - 3) * float(thumbPosition) / float(travel)) + place : place;
    }
    return row >= 0 && row < rowCount ? row : -1;
}

// Gives the row at the top of the table, limited so that the last page is full. For 30 rows, 15
// visible and a thumb of 177, the travel is 178, and position 89 gives 15 x 89 / 178 = 7.5, cut to
// 7.
int32_t FinderFirstRow(int32_t rowCount, int32_t thumbPosition, int32_t thumbLength) {
    if (rowCount <= FINDER_VISIBLE_ROWS) return 0;
    const int32_t travel = kFinderTrack - thumbLength;
    if (travel <= 0) return 0;
    return Clamp(int32_t(float(rowCount - FINDER_VISIBLE_ROWS) * float(thumbPosition) / float(travel)), 0,
                 rowCount - FINDER_VISIBLE_ROWS);
}

void DrawLanList(CGUI* gui, float x, float y) {
    const ServerRowSource source = BrowserRows();
    const int32_t n = source.count;
    const int32_t length = LanThumbLength(n);
    // Clamped into a copy because the number of rows may have changed since input last stored the
    // position.
    const int32_t p = Clamp(serverListThumb.position, 0, kLanTrack + 1 - length);
    GuiDrawRect(x + 8, y + 75, 204, 204, 0xFF191919u);
    GuiDrawRect(x + 9, y + 76, 202, 15, 0xFF646464u);
    GuiDrawRect(x + 199, y + 93, 12, 185, 0xFF5A5A5Au);
    GuiDrawRect(x + 201, y + 95 + float(p), 10, float(length), 0xFF141414u);
    // These offsets are the ones HandleLanListInput tests for a grab; the darker bar before it is
    // the thumb's shadow.
    GuiDrawRect(x + 200, y + 94 + float(p), 10, float(length), 0xFF969696u);
    // Boxes are drawn in this loop and texts in a later one. Both ask LanListRowAt with the same
    // values, which keeps each text on its own box.
    for (int32_t k = 0; k < kLanPlaces; ++k) {
        const int32_t r = LanListRowAt(n, p, length, k);
        if (r < 0) continue;
        GuiDrawRect(x + 10, y + 94 + kLanRowPitch * float(k), 187, 45,
                    r == selectedServerRow ? GuiArgb(200, 150, 16, 16) : GuiArgb(200, 50, 50, 50));
    }

    CTextureFont* bold = gui->m_fonts[GUI_FONT_VERDANA_7_BOLD];
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    char text[96];
    Shadowed(g_pFont, x + 15, y + 31, kBlack, kWhite, "LOGIN ID:");
    // The internet heading is the longer text and starts further left so that it stays near the
    // middle.
    ListHeader(bold, source, x + (source.internet ? 28 : 42), y + 76, kWhite);
    if (n < 1) GuiDrawText(g_pFont, x + 51, y + 176, kWhite, "NO SERVERS FOUND!");
    for (int32_t k = 0; k < kLanPlaces; ++k) {
        const int32_t r = LanListRowAt(n, p, length, k);
        if (r < 0) continue;
        const LanServerEntry& row = source.rows[r];
        const float ox = x + 10, oy = y + 94 + kLanRowPitch * float(k);
        RowTitle(source, r, text, sizeof(text));
        Shadowed(bold, ox + 2, oy, kBlack, kWhite, text);
        GuiDrawText(small, ox + 1, oy + 17, kWhite, row.address);
        GuiDrawText(small, ox, oy + 29, kWhite, "Conquest");
        GuiDrawText(small, ox + 150, oy + 1, kWhite, "[Status]");
        std::snprintf(text, sizeof(text), "Players: %d / 6", row.players);
        GuiDrawText(small, ox + 80, oy + 17, kWhite, text);
        GuiDrawText(small, ox + 80, oy + 29, kWhite, "Ping:");
        std::snprintf(text, sizeof(text), "%d", row.ping);
        GuiDrawText(small, ox + 102, oy + 30, 0xFF00FF00u, text);
    }
}

void DrawServerFinder(CGUI* gui, int32_t alpha, float x, float y) {
    const ServerRowSource source = BrowserRows();
    const int32_t n = source.count;
    const int32_t length = FinderThumbLength(n);
    const int32_t p = Clamp(serverListThumb.position, 0, kFinderTrack - length);
    const int32_t first = FinderFirstRow(n, p, length);
    // A short list shows only the rows it has; an empty one gives 0 and skips both loops below.
    const int32_t shown = n - first < FINDER_VISIBLE_ROWS ? n - first : FINDER_VISIBLE_ROWS;
    const int32_t a = alpha;
    {
        // The inner block limits the clip's lifetime to the rectangles. Some of them reach past
        // the table: the scroll track starts at 19 and is 372 high, which would end at 391, beyond
        // the clip's 374.
        GuiClip clip(x, y, float(kFinderWidth), float(kFinderHeight));
        GuiDrawRect(x, y, 558, 373, GuiArgb(a, 25, 25, 25));
        GuiDrawRect(x + 1, y + 1, 556, 15, GuiArgb(a, 100, 100, 100));
        GuiDrawRect(x + 546, y + 19, 12, 372, GuiArgb(a, 90, 90, 90));
        // The thumb is drawn about 22 pixels longer than the calculated length, and the grab area
        // in HandleServerFinderInput is extended to match.
        GuiDrawRect(x + 548, y + 21 + float(p), 11, float(length + 22), GuiArgb(a, 20, 20, 20));
        GuiDrawRect(x + 547, y + 22 + float(p), 10, float(length + 21), GuiArgb(a, 150, 150, 150));
        GuiDrawRect(x + 1, y + 18, 544, 15, GuiArgb(FadedAlpha(a, 20), 0, 0, 0));
        for (int32_t column : kFinderColumns) GuiDrawRect(x + float(column), y + 20, 1, 11, GuiArgb(a, 200, 200, 200));
        GuiDrawRect(x + 1, y + 34, 544, 1, GuiArgb(a, 255, 255, 255));
        for (int32_t i = 0; i < shown; ++i) {
            const bool selected = first + i == selectedServerRow;
            // At full alpha the selected row is drawn at 230 and the others at 210, so it stands
            // out by more than its colour.
            GuiDrawRect(x + 2, y + 36 + kFinderRowPitch * float(i), 543, 20,
                        selected ? GuiArgb(FadedAlpha(a, 25), 150, 16, 16) : GuiArgb(FadedAlpha(a, 45), 50, 50, 50));
        }
    }

    CTextureFont* bold = gui->m_fonts[GUI_FONT_VERDANA_7_BOLD];
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    const uint32_t titles = GuiArgb(a, 230, 230, 230), white = GuiArgb(a, 255, 255, 255);
    GuiDrawText(bold, x + 65, y + 19, titles, "Server Name");
    GuiDrawText(bold, x + 223, y + 19, titles, "IP Address");
    GuiDrawText(bold, x + 313, y + 19, titles, "Ping");
    GuiDrawText(bold, x + 342, y + 19, titles, "Players");
    GuiDrawText(bold, x + 385, y + 19, titles, "Status");
    GuiDrawText(bold, x + 450, y + 19, titles, "Current Map");
    char text[192];
    ListHeader(bold, source, x + (source.internet ? 136 : 146), y + 1, white);
    if (n < 1) GuiDrawText(g_pFont, x + 235, y + 195, kWhite, "NO SERVERS FOUND!");
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t r = first + i;
        const LanServerEntry& row = source.rows[r];
        // The middle of the row's box: it starts at 36 and is 20 high, so the centre is at 46.
        const float cy = y + 46 + kFinderRowPitch * float(i);
        RowTitle(source, r, text, sizeof(text));
        Cell(bold, x + 100, cy, a, white, text);
        // The address is cut at 127 characters, which leaves ample room in the 192-byte buffer for
        // the colon and the port.
        std::snprintf(text, sizeof(text), "%.127s:%d", row.address, row.port);
        Cell(small, x + 261, cy, a, white, text);
        std::snprintf(text, sizeof(text), "%d", row.ping);
        Cell(small, x + 323, cy, a, GuiArgb(a, 0, 255, 0), text);
        std::snprintf(text, sizeof(text), "%d / %d", row.players, 64);
        Cell(small, x + 362, cy, a, white, text);
        Cell(small, x + 403, cy, a, white, "Lobby");
        Cell(small, x + 484, cy, a, white, "Grasslands");
    }
}

bool HandleLanListInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed) {
    const int32_t n = BrowserRows().count;
    ServerListThumb& t = serverListThumb;
    t.length = LanThumbLength(n);
    // Uses the position left by the previous call, before this call's movement, so a grab is
    // tested against the thumb the player sees.
    const bool onThumb = Inside(cursorX, cursorY, x + 200, y + 94 + float(t.position), 10, float(t.length));
    // The position is final after this call, and the row test below needs it that way.
    if (!DragThumb(gui, PanelOf(gui, slot, PANEL_LAN_LIST), kLanTrack + 1 - t.length, onThumb, pressed)) return false;
    if (pressed) {
        for (int32_t k = 0; k < kLanPlaces; ++k) {
            const int32_t r = LanListRowAt(n, t.position, t.length, k);
            if (r >= 0 && Inside(cursorX, cursorY, x + 10, y + 94 + kLanRowPitch * float(k), 187, 45)) SelectRow(r);
        }
    }
    // The name typed in the window's text edit is the one a join sends.
    const CGUIWindow& window = gui->m_windows[slot];
    // Only the first text edit counts. The name is passed on in each call that gets this far, so
    // it is up to date whenever a join is sent.
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i) {
        if (window.controls[i].kind != CONTROL_TEXTEDIT) continue;
        SetPlayerName(window.controls[i].text);
        break;
    }
    // Both buttons are put back into the waiting state on each such call, whatever the rows are.
    for (const char* caption : {"Add Server To List", "Remove Selected Server"})
        if (CGUIControl* button = FindControl(gui, slot, caption)) button->state = 2;
    ListChoiceAndButtons(gui, slot, n);
    return true;
}

bool HandleServerFinderInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed) {
    const int32_t n = BrowserRows().count;
    ServerListThumb& t = serverListThumb;
    t.length = FinderThumbLength(n);
    // The area starts one pixel above the light thumb and is two wider, so that it takes in the
    // shadow.
    const bool onThumb = Inside(cursorX, cursorY, x + 547, y + 21 + float(t.position), 12, float(t.length + 22));
    if (!DragThumb(gui, PanelOf(gui, slot, PANEL_SERVER_FINDER), kFinderTrack - t.length, onThumb, pressed))
        return false;
    if (pressed) {
        const int32_t first = FinderFirstRow(n, t.position, t.length);
        // The loop ends with the list, since unlike LanListRowAt the first row alone does not tell
        // which places are empty.
        for (int32_t i = 0; i < FINDER_VISIBLE_ROWS && first + i < n; ++i)
            if (Inside(cursorX, cursorY, x + 2, y + 36 + kFinderRowPitch * float(i), 543, 20)) SelectRow(first + i);
    }
    ListChoiceAndButtons(gui, slot, n);
    return true;
}
