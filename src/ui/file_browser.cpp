/*
 * Lists the cities folder inside the open and save dialogs and loads or saves the city named
 * there. One listing, g_fileBrowser, serves whichever dialog used it last; HandleFileBrowserInput
 * makes it again when the slot or the file-type pattern changes. Pressing a row copies its name
 * into the dialog's text box, and Take works from that box, so typed and picked names follow the
 * same path. Rows, hit tests and thumb all derive from the same scroll value, which runs from 0
 * down to a negative limit.
 */
#include "ui/file_browser.h"

#include <cstdio>
#include <cstring>

#include "city/city.h"
#include "city/map_file.h"
#include "render/texture_font.h"
#include "ui/gui.h"
#include "ui/gui_clip.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/menu_windows.h"
#include "world/game_world.h"

FileBrowser g_fileBrowser;

namespace {

constexpr float kRowPitch = 16.0f;
constexpr float kFirstRow = 73.0f;  // the first row's text line below the panel's top
constexpr float kClipTop = 66.0f;   // the rows' clip rectangle
constexpr float kClipHeight = 150.0f;
constexpr float kRowLimit = 250.0f;  // rows whose text line lies further down are not drawn
constexpr float kListHeight = 160.0f;
constexpr float kThumbTrack = 140.0f;
constexpr double kSecondPressMs = 250.0;
// The two titles are how a city dialog is recognised and how saving is told from opening, so they
// must equal the windows' titles.
constexpr const char* kOpenCity = "Open City...";
constexpr const char* kSaveFile = "Save File...";
constexpr float kFileTypeRow = 245.0f;  // the file-type drop-down's place in the dialog

bool CityDialog(const CGUIWindow& window) {
    return std::strcmp(window.title, kOpenCity) == 0 || std::strcmp(window.title, kSaveFile) == 0;
}

// The right and lower edges are outside, so a point between two rows belongs to one of them only.
bool Inside(float px, float py, float x, float y, float w, float h) {
    return px >= x && px < x + w && py >= y && py < y + h;
}

// A negative y accepts any position. Otherwise the control's y must be exactly equal, which picks
// one drop-down among several.
CGUIControl* ControlOfKind(CGUI* gui, int32_t slot, int32_t kind, float y = -1.0f) {
    CGUIWindow& window = gui->m_windows[slot];
    for (int32_t i = 0; i < window.controlCount && i < GUI_CONTROL_SLOTS; ++i) {
        CGUIControl& c = window.controls[i];
        if (c.kind == kind && (y < 0.0f || c.y == y)) return &c;
    }
    return nullptr;
}

// The pattern between the parentheses of the chosen file type, "*.*" without one.
void ChosenPattern(CGUI* gui, int32_t slot, char* out, size_t size) {
    // Written first, so each early return below leaves a usable pattern.
    std::snprintf(out, size, "*.*");
    const CGUIControl* types = ControlOfKind(gui, slot, CONTROL_DROPDOWN, kFileTypeRow);
    if (!types) return;
    const int32_t item = int32_t(types->selection);
    if (item < 0 || item >= GUI_LIST_ITEMS) return;
    const char* open = std::strchr(types->items[item], '(');
    const char* close = open ? std::strchr(open, ')') : nullptr;
    // For "(*.map2)" the brackets stand 7 apart: 6 characters to copy, and 7 bytes with the
    // terminator, which is what is compared with size. Empty brackets and a pattern too long for
    // the buffer keep "*.*".
    if (!open || !close || close - open - 1 <= 0 || size_t(close - open) > size) return;
    std::snprintf(out, size, "%.*s", int(close - open - 1), open + 1);
}

void List(CGUI* gui, int32_t slot) {
    FileBrowser& b = g_fileBrowser;
    // Recorded even for a window that is no city dialog, so the input step does not list again on
    // each call; the listing then stays empty.
    b.slot = slot;
    b.count = 0;
    b.selected = -1;
    b.scroll = 0.0f;
    // Row numbers mean nothing in a new listing, so a press before it must not count as the first
    // of two on the same row.
    b.lastPressed = -1;
    ChosenPattern(gui, slot, b.pattern, sizeof b.pattern);
    if (!CityDialog(gui->m_windows[slot])) return;
    GuiConsolePrint("Searching directory [%s | %s]", CITY_MAP_FOLDER, b.pattern);
    const int32_t count = ListCityFolder(b.pattern, b.entries, CITY_FOLDER_ENTRIES);
    // A negative result is treated as an empty folder, as count bounds the loops over the rows.
    b.count = count < 0 ? 0 : count;
    if (b.count == 0) GuiConsolePrint("No files found!");
}

// Scroll is zero or negative and moves the rows up: row 2 at a scroll of -16 has its text line at
// 73 + 32 - 16 = 89 below the panel's top.
float RowLine(float y, int32_t row) { return y + kFirstRow + kRowPitch * float(row) + g_fileBrowser.scroll; }

// A rough test that skips rows far outside; rows partly in view pass it and are cut by the clip
// rectangle.
bool RowDrawn(float y, float line) { return line >= y && line <= y + kRowLimit; }

// Rows wholly inside the clip rectangle can be pressed.
bool RowPressable(float y, float line) {
    // A row's rectangle starts 3 above its text line. Unscrolled, row 8 covers 198 to 214 and fits
    // above the clip's end at 216; row 9 would reach 230 and cannot be pressed.
    return line - 3.0f >= y + kClipTop && line - 3.0f + kRowPitch <= y + kClipTop + kClipHeight;
}

float LowestScroll() {
    const int32_t shown = int32_t(kClipHeight / kRowPitch);
    // Nine whole rows fit into 150 pixels. With 20 entries 11 are hidden and the limit is -176,
    // which puts the last row at 198 to 214, wholly in view.
    const int32_t hidden = g_fileBrowser.count - shown;
    return hidden > 0 ? -kRowPitch * float(hidden) : 0.0f;
}

void ScrollBy(float pixels) {
    float& scroll = g_fileBrowser.scroll;
    scroll += pixels;
    // The limit is never above 0, so the two tests cannot undo each other, and a list that fits
    // stays at 0.
    if (scroll > 0.0f) scroll = 0.0f;
    if (scroll < LowestScroll()) scroll = LowestScroll();
}

float ThumbLength() {
    const float shown = kClipHeight / kRowPitch;
    const float count = float(g_fileBrowser.count);
    // The thumb takes the visible share of the track: 20 entries with 9.375 rows in view give 140
    // * 9.375 / 20 = 65.625. Very long lists stop at 10 so the thumb can still be seen.
    const float length = count > shown ? kThumbTrack * shown / count : kThumbTrack;
    return length < 10.0f ? 10.0f : length;
}

float ThumbPosition() {
    const float lowest = LowestScroll();
    // Scroll over limit runs from 0 to 1 and is spread over the track left beside the thumb. With
    // 20 entries a scroll of -88 is half of -176 and gives about 37. The test also avoids dividing
    // by zero when nothing is hidden.
    return lowest < 0.0f ? (kThumbTrack - ThumbLength()) * g_fileBrowser.scroll / lowest : 0.0f;
}

// The name box's text without its surrounding blanks and without the cities'
// extension: the city's name.
void TypedCityName(const CGUIControl& edit, char* out, size_t size) {
    const char* start = edit.text;
    while (*start == ' ') ++start;
    size_t length = strnlen(start, sizeof edit.text);
    while (length > 0 && start[length - 1] == ' ') --length;
    const size_t extension = std::strlen(CITY_MAP_EXTENSION);
    // The extension is removed only when something stands before it, and only in the same letter
    // case. CityMapPath is given the extension separately, so leaving it on the name would double
    // it.
    if (length > extension && std::strncmp(start + length - extension, CITY_MAP_EXTENSION, extension) == 0)
        length -= extension;
    std::snprintf(out, size, "%.*s", int(length), start);
}

// The editor's "File" window shows the city's name; the editor takes it from there.
void ShowNameInFileWindow(CGUI* gui, const char* name) {
    // Without this the File window would keep the old name, and ReadFile would copy it back over
    // the city's name as soon as that window was on top.
    for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) {
        CGUIWindow& window = gui->m_windows[slot];
        if (window.openState != WINDOW_OPEN || std::strcmp(window.title, "File") != 0) continue;
        if (CGUIControl* edit = ControlOfKind(gui, slot, CONTROL_TEXTEDIT))
            std::snprintf(edit->text, sizeof edit->text, "%s", name);
    }
}

// Opening closes the dialog after a successful load and leaves it open after a failed one. Saving
// keeps the dialog open and lists the folder again so that the new file appears.
void Take(CGUI* gui, int32_t slot) {
    CGUIWindow& window = gui->m_windows[slot];
    const CGUIControl* edit = ControlOfKind(gui, slot, CONTROL_TEXTEDIT);
    if (!CityDialog(window) || !edit) return;
    char name[GUI_TEXT_LENGTH];
    TypedCityName(*edit, name, sizeof name);
    char path[MAP_PATH_LENGTH];
    // The name stays a name in the cities folder: the path routine refuses the rest.
    if (!CityMapPath(name, CITY_MAP_EXTENSION, path, sizeof path)) {
        GuiConsolePrint("'%s' is not a city name", name);
        return;
    }
    CCity* city = &g_world.m_city;
    if (std::strcmp(window.title, kSaveFile) == 0) {
        // The city takes the name before it is written, cut to the length of its name field, and
        // keeps it even when the save fails.
        std::snprintf(city->name, sizeof city->name, "%.*s", int(sizeof city->name) - 1, name);
        if (SaveMap(path, city)) List(gui, slot);
    } else if (!LoadMap(path, city)) {
        return;
    }
    ShowNameInFileWindow(gui, city->name);
    if (std::strcmp(window.title, kOpenCity) == 0) CloseWindow(gui, slot);
}

// Called twice, with sprites for highlight and icons and then without for the texts. Both calls
// must place and skip rows alike, or texts and icons would drift apart.
void DrawRows(CGUI* gui, int32_t alpha, float x, float y, bool sprites) {
    const FileBrowser& b = g_fileBrowser;
    GuiClip clip(x + 8, y + kClipTop, 319, kClipHeight);
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    const uint32_t white = GuiArgb(alpha, 255, 255, 255);
    for (int32_t i = 0; i < b.count; ++i) {
        const float line = RowLine(y, i);
        if (!RowDrawn(y, line)) continue;
        const CityFolderEntry& entry = b.entries[i];
        if (sprites) {
            if (i == b.selected) GuiDrawRect(x + 12, line - 3, 317, kRowPitch, GuiArgb(alpha, 160, 25, 25));
            const GuiTexture icon = entry.type != 0 ? GUI_TEXTURE_FILE_ICON : GUI_TEXTURE_FOLDER_ICON;
            GuiDrawSprite(gui->m_textures[icon].GetFlat(), nullptr, 1, 1, x + 12, line - 3, white);
            continue;
        }
        GuiDrawText(font, x + 32, line, white, entry.name);
        // Type 0 is a folder and has no size; any other type gets the file icon, but only type 1
        // shows a size.
        if (entry.type == 1) {
            char size[32];
            FileSizeText(entry.size, size, sizeof size);
            GuiDrawText(font, x + 185, line, white, size);
        }
        GuiDrawText(font, x + 248, line, white, entry.type == 0 ? "File Folder" : "File");
    }
}

void Shadowed(CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    GuiDrawText(font, x + 1, y + 1, 0xFF000000u, text);
    GuiDrawText(font, x, y, colour, text);
}

}  // namespace

void FileSizeText(int64_t bytes, char* out, int outSize) {
    // Counts 1000 bytes to the KB and drops the rest: 1999 bytes show as 1 KB and 999 as 0 KB.
    std::snprintf(out, size_t(outSize), "%ld KB", long(bytes / 1000));
}

void OpenFileBrowser(CGUI* gui, int32_t slot) {
    if (slot < 0 || slot >= GUI_WINDOW_SLOTS) return;
    List(gui, slot);
}

// Returns false only when a press has closed the dialog, so the caller can stop using the window.
// The slot must be valid, as it indexes m_windows unchecked.
bool HandleFileBrowserInput(CGUI* gui, int32_t slot, float x, float y, float cursorX, float cursorY, bool pressed) {
    FileBrowser& b = g_fileBrowser;
    char pattern[sizeof b.pattern];
    ChosenPattern(gui, slot, pattern, sizeof pattern);
    // Runs before the presses are tested, so a press after a change of file type is matched
    // against the new rows.
    if (b.slot != slot || std::strcmp(pattern, b.pattern) != 0) List(gui, slot);
    const bool press = pressed && !b.wasDown;
    // Stored before the returns below, so a held button counts as one press wherever the cursor
    // is.
    b.wasDown = pressed ? 1 : 0;
    // One wheel step moves one row, and a positive step moves towards the top. This works without
    // a button, so it stands before the press test.
    if (Inside(cursorX, cursorY, x + 8, y + kClipTop, 330, kClipHeight)) ScrollBy(kRowPitch * float(GuiWheel()));
    if (!press) return true;
    // The scroll bar: above the thumb one row up, below it one row down.
    if (Inside(cursorX, cursorY, x + 328, y + 71, 11, kThumbTrack)) {
        const float thumb = y + 71 + ThumbPosition();
        if (cursorY < thumb) ScrollBy(kRowPitch);
        // A press on the thumb itself changes nothing, but is still used up by the bar.
        if (cursorY >= thumb + ThumbLength()) ScrollBy(-kRowPitch);
        return true;
    }
    for (int32_t i = 0; i < b.count; ++i) {
        const float line = RowLine(y, i);
        if (!RowPressable(y, line) || !Inside(cursorX, cursorY, x + 12, line - 3, 317, kRowPitch)) continue;
        const double now = GuiNow();
        const bool second = i == b.lastPressed && now - b.lastPress >= kSecondPressMs;
        b.selected = i;
        b.lastPressed = i;
        b.lastPress = now;
        // Take reads the name from this box and not from the selected row, so the copy must come
        // before it.
        if (CGUIControl* edit = ControlOfKind(gui, slot, CONTROL_TEXTEDIT))
            std::snprintf(edit->text, sizeof edit->text, "%s", b.entries[i].name);
        if (second) {
            Take(gui, slot);
            // A successful load closes the window inside Take, and this passes that on.
            return gui->m_windows[slot].openState == WINDOW_OPEN;
        }
        return true;
    }
    return true;
}

void TakeBrowsedFile(CGUI* gui) {
    const int32_t slot = TopWindow(gui);
    // Take itself ignores a top window that is not a city dialog, so only a missing window is
    // tested here.
    if (slot >= 0) Take(gui, slot);
}

// Draws the panel's shapes and the rows' sprites before any text, so the texts lie on top. The
// positions must match those used in HandleFileBrowserInput, which repeats the offsets of rows,
// track and thumb.
void DrawFileBrowser(CGUI* gui, int32_t alpha, float x, float y) {
    // The listing belongs to the dialog it was made for.
    const bool listed = g_fileBrowser.slot >= 0;
    const uint32_t white = GuiArgb(alpha, 255, 255, 255);
    GuiDrawRect(x + 9, y + 55, 335, kListHeight, GuiArgb(alpha, 45, 45, 45));
    GuiDrawRect(x + 9, y + 55, 335, 12, GuiArgb(alpha, 105, 105, 105));
    GuiDrawRect(x + 181, y + 55, 1, 12, GuiArgb(alpha, 10, 10, 10));
    GuiDrawRect(x + 241, y + 55, 1, 12, GuiArgb(alpha, 10, 10, 10));
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_OPEN_FILE_SCROLL_BAR].GetFlat(), nullptr, 1, 1, x + 328, y + 54, white);
    const float t = ThumbPosition(), length = ThumbLength();
    GuiDrawRect(x + 329, y + 71 + t, 11, length, GuiArgb(alpha, 150, 150, 150));
    GuiDrawRect(x + 331, y + 73 + t, 11, length, GuiArgb(alpha, 80, 80, 80));
    GuiDrawRect(x + 330, y + 72 + t, 11, length, GuiArgb(alpha, 120, 120, 120));
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_FOLDER_BACK_BUTTON].GetFlat(), nullptr, 1, 1, x + 320, y + 27, white);
    if (listed) DrawRows(gui, alpha, x, y, true);

    // Falls back to the small font when the engine's font is not set.
    CTextureFont* engine = g_pFont ? g_pFont : gui->m_fonts[GUI_FONT_ARIAL_7];
    GuiDrawText(engine, x + 15, y + 31, 0xFFFFFFFFu, "Look In:");
    GuiDrawText(engine, x + 8, y + 222, 0xFFE6E6E6u, "File Name:");
    GuiDrawText(engine, x + 8, y + 250, 0xFFE6E6E6u, "File Type:");
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    Shadowed(small, x + 11, y + 55, 0xFFFFFFFFu, "Name");
    Shadowed(small, x + 184, y + 55, 0xFFE6E6E6u, "Size");
    Shadowed(small, x + 244, y + 55, 0xFFE6E6E6u, "Type");
    if (listed) DrawRows(gui, alpha, x, y, false);
}
