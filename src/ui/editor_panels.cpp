/*
 * Draws the city editor's menu bar, title and status line, and acts on clicks in the bar.
 * DrawEditorPanels runs once per drawing: the status line shows g_cityEditor's state as the input
 * step left it, then MenuBar works out the hovered entry, draws the bar and runs an entry on a
 * fresh left press. The hover result stays in g_cityEditor, where the mouse input reads it to keep
 * tools from working beneath the bar. Hit test and drawing both build the entries from the caption
 * widths plus the same padding, so the two must change together.
 */
#include "ui/editor_panels.h"

#include <cstdio>

#include "base/engine_core.h"
#include "city/city.h"
#include "city/editor_state.h"
#include "city/editor_tools.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/menu_commands.h"
#include "ui/menu_state.h"
#include "ui/menu_windows.h"
#include "world/game_world.h"

namespace {

// The position is the entry's number: the first six follow the order of the window kinds, and the
// last two must match kPhysicsEditorEntry and kExitEntry.
constexpr const char* kMenuCaptions[EDITOR_MENU_ENTRIES] = {
    "File", "View / Environment", "Terrain", "Roads", "Buildings", "Extras", "Physics Editor", "Exit"};
constexpr int32_t kMenuPadding = 40;
constexpr int32_t kPhysicsEditorEntry = 6;
constexpr int32_t kExitEntry = 7;
constexpr int32_t kWindowEntries = 6;  // entries 0 .. 5 open window kinds 35 .. 40
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kTitleColour = 0xC8C8C8C8u;
constexpr uint32_t kStatusFill = 0x64000000u;
constexpr float kStatusBoxHeight = 14.0f;
constexpr int32_t kLeftSlots[2] = {90, 400};       // tool name, tool tip
// The right slots take 298 pixels and the left ones 490, so the two groups stay apart on a screen
// at least 788 wide.
constexpr int32_t kRightSlots[3] = {164, 70, 64};  // position, tile, frame rate

struct ToolText {
    int32_t tool;
    const char* name;
    const char* tip;
};

// The road tool has no tip here because its tip depends on how far the road has been laid;
// EditorToolTip must handle it before it searches this table.
constexpr ToolText kToolTexts[] = {
    {EDITOR_TOOL_TERRAIN_ADJUST, "Terrain Adjust",
     "Use LEFT mouse button to raise terrain, RIGHT mouse button to lower it."},
    {EDITOR_TOOL_TERRAIN_FLATTEN, "Terrain Flatten", "Use LEFT mouse button to flatten terrain."},
    {EDITOR_TOOL_ROAD, "Road Tool", nullptr},
    {EDITOR_TOOL_BUILDING, "Building tool", "Use LEFT mouse button to place building type."},
    {EDITOR_TOOL_ERASER, "Eraser", "Use LEFT mouse button to erase buildings/trees."},
    {EDITOR_TOOL_TREES, "Tree Tool",
     "Use LEFT mouse button to place PINE trees, use RIGHT moues button to place PALM trees."},
    {EDITOR_TOOL_TERRAIN_COLOUR, "Adjust Terrain Color", "Use LEFT / RIGHT mouse buttons to adjust terrain color."},
    {EDITOR_TOOL_BEACH, "Place Beach", "Use LEFT mouse buttons to place beach."},
};

// Indexed by the road's state: 0 before the start is set, 1 before the end is set, 2 when both
// are.
constexpr const char* kRoadTips[3] = {
    "Use LEFT mouse button to select road START point.",
    "Use LEFT mouse button to select road END point.  Right click to CANCEL.",
    "Use 'Construct Road' button to finalize road placement. Right click to CANCEL.",
};

// The left button as the last drawing saw it; MenuBar compares against it to find the moment of
// the press.
bool g_leftWasDown = false;

CTextureFont* Small(CGUI* gui) { return gui->m_fonts[GUI_FONT_ARIAL_7]; }
CTextureFont* Large(CGUI* gui) { return gui->m_fonts[GUI_FONT_IMPACT_24]; }

// The black copy lies one pixel right and down and must be drawn first, or it would cover the
// white text.
void ShadowedText(CTextureFont* font, float x, float y, const char* text) {
    GuiDrawText(font, x + 1, y + 1, kBlack, text);
    GuiDrawText(font, x, y, kWhite, text);
}

// The box is inset two pixels on each side of its slot, so neighbours keep a gap of four: a slot
// of 90 gets a box of 86. It spans from 18 to 4 pixels above the screen's bottom edge.
void StatusBox(float slotX, int32_t slotWidth, float screenHeight, CTextureFont* font, const char* text) {
    GuiDrawRect(slotX + 2, screenHeight - 18, float(slotWidth - 4), kStatusBoxHeight, kStatusFill);
    GuiDrawText(font, slotX + 4, screenHeight - 16, kWhite, text);
}

void StatusLine(CGUI* gui, int32_t w, int32_t h) {
    const CityEditor& editor = g_cityEditor;
    const CCity& city = g_world.m_city;
    CTextureFont* font = Small(gui);
    const float height = float(h);
    StatusBox(0, kLeftSlots[0], height, font, EditorToolName(editor.tool, editor.physicsEditor));
    StatusBox(float(kLeftSlots[0]), kLeftSlots[1], height, font,
              EditorToolTip(editor.tool, editor.physicsEditor, editor.road.state));

    char position[96], tile[64], rate[32];
    std::snprintf(position, sizeof(position), "X: %0.2f Y: %0.2f Z: %0.2f", double(gui->m_cursorWorldPoint[0]),
                  double(gui->m_cursorWorldPoint[1]), double(gui->m_cursorWorldPoint[2]));
    const int32_t tx = int32_t(editor.cursorTile[0]), ty = int32_t(editor.cursorTile[1]);
    // The text shows the tile as it is, but the lookup is clamped to the grid. With the cursor
    // outside the city the numbers are the outside tile's, and the rotation and type are those of
    // the nearest edge cell. Without a cell both show 0.
    const MapTile* cell = GetTile(&city, ClampToGrid(tx), ClampToGrid(ty));
    std::snprintf(tile, sizeof(tile), "[%d %d] [%d t%d]", tx, ty, cell ? int(cell->rotation) : 0,
                  cell ? int(cell->type) : 0);
    std::snprintf(rate, sizeof(rate), "FPS: %0.1f", double(g_engineCore.m_fps));
    const char* right[3] = {position, tile, rate};
    float slotX = float(w);
    // Finds the group's left end so that it finishes at the right edge: a width of 1024 less 298
    // starts it at 726.
    for (int32_t s : kRightSlots) slotX -= float(s);
    for (int i = 0; i < 3; ++i) {
        StatusBox(slotX, kRightSlots[i], height, font, right[i]);
        slotX += float(kRightSlots[i]);
    }
}

void RunMenuEntry(CGUI* gui, int32_t entry) {
    CityEditor& editor = g_cityEditor;
    if (entry < kWindowEntries) {
        // Adding the entry to MENU_WINDOW_FILE relies on the window kinds running in menu order.
        // While the physics editor is on, these entries do nothing.
        if (!editor.physicsEditor) OpenMenuWindow(gui, MENU_WINDOW_FILE + entry, -1, -1);
    } else if (entry == kPhysicsEditorEntry) {
        // The physics editor stands alone, so the other windows close first. The order list is
        // emptied before the new window opens, which leaves whatever that opening writes into it
        // untouched.
        for (int32_t slot = 0; slot < GUI_WINDOW_SLOTS; ++slot) CloseWindow(gui, slot);
        for (int32_t& order : gui->m_zOrder) order = -1;
        OpenMenuWindow(gui, MENU_WINDOW_PHYSICS_EDITOR, -1, -1);
        // Set only after its window has been opened, because ReadEditorPanels clears the flag when
        // it finds no such window.
        editor.physicsEditor = 1;
    } else if (entry == kExitEntry) {
        ExecuteMenuCommand(gui, MENU_COMMAND_LEAVE_EDITOR);
    }
}

void MenuBar(CGUI* gui) {
    CityEditor& editor = g_cityEditor;
    CTextureFont* font = Small(gui);
    int32_t widths[EDITOR_MENU_ENTRIES];
    for (int i = 0; i < EDITOR_MENU_ENTRIES; ++i) widths[i] = GuiTextWidth(font, kMenuCaptions[i]);
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    // Worked out before the drawing, since the loop below lightens the hovered entry.
    editor.hoveredEntry = EditorMenuEntryAt(widths, float(cx), float(cy));
    editor.menuBarHovered = editor.hoveredEntry >= 0 ? 1 : 0;
    float start = 0;
    for (int i = 0; i < EDITOR_MENU_ENTRIES; ++i) {
        const int32_t grey = i == editor.hoveredEntry ? 90 : 60;
        // One pixel is left free at each end of an entry, which shows as a gap of two between
        // neighbours.
        GuiDrawRect(start + 1, 0, float(widths[i] + kMenuPadding - 2), EDITOR_MENU_BAR_HEIGHT,
                    GuiArgb(255, grey, grey, grey));
        int32_t textW = 0, textH = 0;
        GuiTextSize(font, kMenuCaptions[i], &textW, &textH);
        const float tx = start + float(kMenuPadding / 2);
        const float ty = (EDITOR_MENU_BAR_HEIGHT - float(textH)) / 2.0f;
        ShadowedText(font, tx, ty, kMenuCaptions[i]);
        start += float(widths[i] + kMenuPadding);
    }
    const bool leftDown = GuiButtonDown(0);
    const bool pressed = leftDown && !g_leftWasDown;
    // Updated on every drawing, wherever the cursor is. A button pressed elsewhere and then moved
    // onto the bar is therefore no new press, and a held button runs an entry once.
    g_leftWasDown = leftDown;
    if (pressed && editor.hoveredEntry >= 0) RunMenuEntry(gui, editor.hoveredEntry);
}

}  // namespace

const char* EditorToolName(int32_t tool, uint8_t physicsEditor) {
    // A tool in the table wins over the physics editor's name; the two do not compete in practice,
    // as ReadEditorPanels sets no tool while that editor is on.
    for (const ToolText& row : kToolTexts)
        if (row.tool == tool) return row.name;
    return physicsEditor ? "Physics Editor" : "None";
}

const char* EditorToolTip(int32_t tool, uint8_t physicsEditor, int32_t roadState) {
    // A state outside 0 to 2 shows the first tip.
    if (tool == EDITOR_TOOL_ROAD) return kRoadTips[roadState >= 0 && roadState < 3 ? roadState : 0];
    for (const ToolText& row : kToolTexts)
        if (row.tool == tool) return row.tip;
    return physicsEditor ? "Left click to spawn objects / Right click to grab objects"
                         : "No tool is selected.  Use the menu at the top of the screen.";
}

int32_t EditorMenuEntryAt(const int32_t captionWidths[EDITOR_MENU_ENTRIES], float x, float y) {
    if (y < 0 || y > EDITOR_MENU_BAR_HEIGHT) return -1;
    float start = 0;
    for (int i = 0; i < EDITOR_MENU_ENTRIES; ++i) {
        // Entries end one pixel before the next begins: captions 20 and 30 wide cover 0 to 59 and
        // 60 to 129, so each whole cursor position falls in one entry at most.
        const float end = start + float(captionWidths[i] + kMenuPadding - 1);
        if (x >= start && x <= end) return i;
        start += float(captionWidths[i] + kMenuPadding);
    }
    return -1;
}

void DrawEditorPanels(CGUI* gui) {
    int32_t w = 0, h = 0;
    GuiScreenSize(&w, &h);
    if (g_cityEditor.physicsEditor) {
        CTextureFont* large = Large(gui);
        const char* caption = "PHYSICS EDITOR";
        int32_t textW = 0, textH = 0;
        GuiTextSize(large, caption, &textW, &textH);
        // Centres the caption across the screen and around height 60.
        const float x = float(w - textW) / 2.0f, y = 60.0f - float(textH) / 2.0f;
        GuiDrawText(large, x - 1, y - 1, kBlack, caption);
        GuiDrawText(large, x, y, kWhite, caption);
    }
    StatusLine(gui, w, h);
    CTextureFont* font = Small(gui);
    const char* title = "Brontax Online - City Editor [v1.00]";
    GuiDrawText(font, float(w - GuiTextWidth(font, title) - 1), 2, kTitleColour, title);
    // Comes last, so the bar lies over the title where they meet, and a click opens or closes
    // windows only after the rest has been drawn.
    MenuBar(gui);
}
