// The server browser: the small "Server Finder" window's LAN list and the large
// one's table of servers. Both draw the rows of one source (the LAN search's
// rows, which the master server's list fills while the internet list is shown),
// scroll them with a thumb and select a row with the mouse for "Join".
#pragma once

#include <cstdint>

class CGUI;
struct LanServerEntry;

// The rows the browser shows: the LAN search's row table, filled from the
// master server's list while the internet list is chosen.
struct ServerRowSource {
    const LanServerEntry* rows;
    int32_t count;     // 0 .. LAN_SERVER_ROWS
    uint8_t internet;  // 1: the master server's list, 0: the LAN search's answers
};
ServerRowSource BrowserRows();

// The list's thumb: position and length in pixels along its track, and whether
// the mouse drags it.
struct ServerListThumb {
    int32_t position;
    int32_t length;
    uint8_t dragging;
};
extern ServerListThumb serverListThumb;
// The row selected before the current one (selectedServerRow); -1 for none.
extern int32_t previousServerRow;

// The LAN list's four places: the row shown at place k (0 .. 3), or -1 when the
// place stays empty. With four rows or more the thumb scrolls them.
int32_t LanListRowAt(int32_t rowCount, int32_t thumbPosition, int32_t thumbLength, int32_t place);
// The large list's first shown row for its thumb (rows fit 14 to the panel).
int32_t FinderFirstRow(int32_t rowCount, int32_t thumbPosition, int32_t thumbLength);
constexpr int32_t FINDER_VISIBLE_ROWS = 14;

// Drawing (sprite pass, then text pass) at the panel's screen position.
void DrawLanList(CGUI* gui, float x, float y);
void DrawServerFinder(CGUI* gui, int32_t alpha, float x, float y);

// The mouse on the panels of the top window `slot`: thumb drag, row
// selection, the state of the window's buttons. False while the thumb is
// dragged (the window's other controls wait for this frame).
bool HandleLanListInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed);
bool HandleServerFinderInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed);
