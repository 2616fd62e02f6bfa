// The contents of a window: each control drawn in a sprite pass and then a text
// pass, so its texts lie over its own pieces of the window skin. The standard
// controls are drawn here; the panels by the code of their windows (the lobby and
// server browser, the game and city windows, the gang-economy windows, the editor
// and utility windows); a panel none of them draws shows nothing inside. With
// gv_gui_panels at 0 no panel is drawn, which shows what the panels add.
#include <cstring>

#include "base/console_variables.h"
#include "ui/file_browser.h"
#include "ui/game_panels.h"
#include "ui/gang_panels.h"
#include "ui/gui.h"
#include "ui/gui_clip.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/lobby_panels.h"
#include "ui/menu_state.h"
#include "ui/online_panels.h"
#include "ui/server_browser.h"
#include "ui/side_panels.h"
#include "ui/utility_panels.h"

namespace {

constexpr uint32_t kAlphaTestReference = 69;

// The arguments of one draw, handed to both the sprite and the text function of a control.
// DrawWindowContents fills it only after checking both indices, so the functions below use the
// control without a null test.
struct ControlDraw {
    CGUI* gui;
    CGUIControl* control;  // null when the indices name no control
    int32_t width;
    int32_t kind;
    // The meaning depends on the control: for a button 0 is up, 1 pressed and 2 disabled; for a
    // drop-down 1 is open; for a text entry 0 is without the caret.
    int32_t state;
    int32_t alpha;
    // One more than the value passed in, which turns the index of a last item into a count.
    float itemValue;
    float x, y;
};

uint32_t Grey(int alpha, int level) { return GuiArgb(alpha, level, level, level); }

void Skin(CGUI* gui, gfx::Rect source, float x, float y, float scaleX, float scaleY, uint32_t colour) {
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_WINDOW_SKIN].GetFlat(), &source, scaleX, scaleY, x, y, colour);
}

// Three skin pieces: left cap, middle stretched, right cap.
void Bar(CGUI* gui, const ControlDraw& d, int leftL, int leftR, int rightL, int rightR, int top, int bottom,
         float middleX, float middleWidth, float rightX) {
    const uint32_t c = Grey(d.alpha, 240);
    Skin(gui, {leftL, top, leftR, bottom}, d.x, d.y, 1, 1, c);
    Skin(gui, {rightL, top, rightR, bottom}, rightX, d.y, 1, 1, c);
    // The middle is a single column of the skin, so its scale equals its width in pixels. A button
    // 100 wide has caps of 10 at 0 and 90 and a middle of 80 between them.
    Skin(gui, {leftR, top, leftR + 1, bottom}, middleX, d.y, middleWidth, 1, c);
}

CTextureFont* Body(CGUI* gui) { return gui->m_fonts[GUI_FONT_VERDANA_7_BOLD]; }

// Works in whole pixels so that the glyphs stay on the pixel grid: a centre of 100 and a width of
// 31 start at 85.
int32_t CentredStart(CTextureFont* font, float centre, const char* text) {
    return int32_t(centre) - GuiTextWidth(font, text) / 2;
}

// Button rows: up and disabled use one row of the skin, pressed another.
void ButtonSprites(const ControlDraw& d) {
    const int top = (d.state == 0 || d.state == 2) ? 33 : 72;
    Bar(d.gui, d, 15, 25, 152, 162, top, top + 27, d.x + 10, float(d.width - 20), d.x + d.width - 10);
}

void ButtonText(const ControlDraw& d) {
    CTextureFont* font = Body(d.gui);
    const char* text = d.control->text;
    const float cx = float(CentredStart(font, d.x + d.width / 2, text));
    switch (d.state) {
        case 0:
            GuiDrawText(font, cx, d.y + 6, Grey(d.alpha, 235), text);
            break;
        case 2:
            GuiDrawText(font, cx, d.y + 6, Grey(d.alpha, 100), text);
            break;
        case 1:
            // The pressed caption moves right and down with its shadow, so the button seems to
            // sink.
            GuiDrawText(font, cx + 1, d.y + 7, GuiArgb(d.alpha, 0, 0, 0), text);
            GuiDrawText(font, cx + 2, d.y + 8, Grey(d.alpha, 128), text);
            break;
        default:
            break;
    }
}

void CheckBoxSprites(const ControlDraw& d) {
    // All three pieces of the skin are 15 x 15, so the box keeps its size and place when the state
    // changes.
    gfx::Rect source{177, 75, 192, 90};
    if (d.state == 1)
        source = {176, 36, 191, 51};
    else if (d.state == 2 || d.state == 3)
        source = {202, 50, 217, 65};
    Skin(d.gui, source, d.x, d.y, 1, 1, Grey(d.alpha, 240));
}

void CheckBoxText(const ControlDraw& d) {
    CTextureFont* font = Body(d.gui);
    GuiDrawText(font, d.x + 17, d.y - 1, GuiArgb(d.alpha, 0, 0, 0), d.control->text);
    GuiDrawText(font, d.x + 16, d.y - 2, Grey(d.alpha, d.state == 0 ? 120 : 80), d.control->text);
}

void TextEditSprites(const ControlDraw& d) {
    Bar(d.gui, d, 15, 25, 189, 199, 109, 136, d.x + 10, float(d.width - 20), d.x + d.width - 10);
}

// Whether the caret shows this frame: on the multiples of 8 of the animation
// clock the blink byte flips every frame and the caret shows on the flips to 1.
bool CaretShown() {
    const int s = int(GuiAnimTime());
    // Asking has a side effect: the shared blink byte changes on such a tick. Two calls in one
    // frame would cancel each other, so it should be asked once per frame.
    if (s % 8 == 0) {
        caretBlink = caretBlink ? 0 : 1;
        return caretBlink == 1;
    }
    return caretBlink == 1;
}

void TextEditText(const ControlDraw& d) {
    CGUIControl& control = *d.control;
    CTextureFont* font = Body(d.gui);
    // Lasts until the function returns, so the text, its shadow and the caret are all kept inside
    // the field however far the text is scrolled.
    GuiClip clip(d.x + 4, d.y, float(d.width - 8), 28);
    char shown[GUI_TEXT_LENGTH];
    // The caret is measured on this text and not on the stored one; for a hidden entry the stars
    // have other widths than the real characters.
    TextEditShownText(control, shown, sizeof(shown));
    if (d.state == 0) {
        GuiDrawText(font, d.x + 7 + control.scrollX, d.y + 8, Grey(d.alpha, 80), shown);
        // Cleared after drawing, so the first frame without the caret still uses the old scroll
        // and the next one shows the text from its start.
        control.scrollX = 0;
        return;
    }
    GuiDrawText(font, d.x + 8 + control.scrollX, d.y + 9, Grey(d.alpha, 20), shown);
    GuiDrawText(font, d.x + 7 + control.scrollX, d.y + 8, GuiArgb(d.alpha, 255, 255, 255), shown);
    // The scroll is worked out below, so it changes only on frames that show the caret.
    if (!CaretShown()) return;
    const int32_t length = int32_t(std::strlen(shown));
    int32_t caret = control.caret;
    // The caret is stored apart from the text and may lie past its end; the limits keep the copy
    // into head within bounds.
    if (caret > length) caret = length;
    if (caret < 0) caret = 0;
    char head[GUI_TEXT_LENGTH];
    std::memcpy(head, shown, size_t(caret));
    head[caret] = 0;
    const int32_t w = GuiTextWidth(font, head);
    // Keeps the caret at the right edge once the text is too long. With a width of 100 and 120
    // pixels before the caret, the scroll is -36 and the caret lands at 91; with 50 pixels it
    // would be 34 and is set to 0. The text itself, already drawn, moves on the next draw.
    control.scrollX = d.width - w - 16;
    if (control.scrollX > 0) control.scrollX = 0;
    GuiDrawText(font, d.x + control.scrollX + 7 + w, d.y + 6, GuiArgb(d.alpha, 255, 255, 255), "|");
}

// Limits the count to the items array, since both the width measuring and the text loop index with
// it.
int32_t ItemCount(const ControlDraw& d) {
    int32_t n = int32_t(d.itemValue);
    if (n < 0) n = 0;
    if (n > GUI_LIST_ITEMS) n = GUI_LIST_ITEMS;
    return n;
}

int32_t SelectedItem(const ControlDraw& d) {
    int32_t s = int32_t(d.control->selection);
    // A selection outside the array shows item 0 instead of reading past the end.
    return s < 0 || s >= GUI_LIST_ITEMS ? 0 : s;
}

void DropDownSprites(const ControlDraw& d) {
    const uint32_t c = Grey(d.alpha, 240);
    Skin(d.gui, {19, 156, 25, 182}, d.x, d.y, 1, 1, c);
    Skin(d.gui, {178, 156, 198, 182}, d.x + d.width - 20, d.y, 1, 1, c);
    Skin(d.gui, {25, 156, 26, 182}, d.x + 6, d.y, float(d.width - 26), 1, c);
    if (d.state != 1) return;
    const int32_t n = ItemCount(d);
    int32_t listWidth = d.width;
    // The open list is as wide as its widest item and never narrower than the control.
    for (int32_t i = 0; i < n; ++i) {
        int32_t w = GuiTextWidth(Body(d.gui), d.control->items[i]);
        if (w > listWidth) listWidth = w;
    }
    // Rows are 15 pixels high, the same step DropDownText uses; four items give a box 63 high.
    // Being part of the sprites, it lies under the item texts.
    GuiDrawRect(d.x, d.y + 25, float(listWidth + 8), float(15 * n + 3), 0xF0000000u);
}

void DropDownText(const ControlDraw& d) {
    CGUIControl& control = *d.control;
    CTextureFont* caption = d.gui->m_fonts[GUI_FONT_ARIAL_7];
    GuiDrawText(caption, float(CentredStart(caption, d.x + d.width / 2, control.text)), d.y - 9, 0xDCE1E1E1u,
                control.text);
    CTextureFont* font = Body(d.gui);
    const int32_t s = SelectedItem(d);
    {
        // The clip is 22 pixels narrower than the control, so a long item stops before the arrow
        // piece on the right. The inner block ends it before the list, which lies lower and would
        // be cut off.
        GuiClip clip(d.x, d.y, float(d.width - 22), 20);
        GuiDrawText(font, d.x + 8, d.y + 7, GuiArgb(d.alpha, 0, 0, 0), control.items[s]);
        GuiDrawText(font, d.x + 7, d.y + 6, GuiArgb(d.alpha, 255, 255, 255), control.items[s]);
    }
    if (d.state != 1) return;
    // The selected item is drawn at grey 225 and the others at 50, the only sign of the selection
    // within the open list.
    for (int32_t i = 0; i < ItemCount(d); ++i)
        GuiDrawText(font, d.x + 9, d.y + 25 + 15 * i, Grey(d.alpha, i == s ? 225 : 50), control.items[i]);
}

void SliderSprites(const ControlDraw& d) {
    GuiDrawRect(d.x, d.y, float(d.width), 1, Grey(d.alpha, 200));
    // The value is a fraction of the width; taking off 5 roughly centres the knob, which is about
    // 9 pixels wide. A value of 0.5 on a width of 200 draws it from 95.
    Skin(d.gui, {218, 208, 229, 228}, d.x + d.control->sliderValue * d.width - 5, d.y - 5, 0.8f, 0.8f,
         Grey(d.alpha, 240));
}

void SliderText(const ControlDraw& d) {
    CTextureFont* font = Body(d.gui);
    const float cx = float(CentredStart(font, d.x + d.width / 2, d.control->text));
    GuiDrawText(font, cx + 1, d.y - 20, GuiArgb(d.alpha, 0, 0, 0), d.control->text);
    GuiDrawText(font, cx, d.y - 21, GuiArgb(d.alpha, 255, 255, 255), d.control->text);
}

void PictureSprites(const ControlDraw& d) {
    const int32_t* r = d.control->reserved;
    // The first four reserved numbers are left, top, right and bottom in the picture texture. With
    // right and bottom both 0 there is no area to cut out, and the whole-picture texture is drawn
    // at half size instead.
    if (r[2] != 0 || r[3] != 0) {
        const gfx::Rect source{r[0], r[1], r[2], r[3]};
        GuiDrawSprite(d.gui->m_textures[GUI_TEXTURE_PICTURE].GetFlat(), &source, 1, 1, d.x, d.y,
                      GuiArgb(d.alpha, 255, 255, 255));
    } else {
        GuiDrawSprite(d.gui->m_textures[GUI_TEXTURE_PICTURE_WHOLE].GetFlat(), nullptr, 0.5f, 0.5f, d.x, d.y,
                      GuiArgb(d.alpha, 255, 255, 255));
    }
}

}  // namespace

void TextEditShownText(const CGUIControl& control, char* out, int outSize) {
    if (outSize <= 0) return;
    // The length is bounded by the array, so text that fills it without a terminator is still
    // handled.
    const size_t length = strnlen(control.text, sizeof(control.text));
    // One byte is kept for the terminator: 10 characters into a buffer of 8 give 7. The output is
    // terminated unless outSize is 0 or less, when it is left untouched.
    const size_t count = length < size_t(outSize - 1) ? length : size_t(outSize - 1);
    // A hidden entry is drawn and measured as stars, and never shown otherwise.
    if (control.lastItem == 1.0f)
        std::memset(out, '*', count);
    else
        std::memcpy(out, control.text, count);
    out[count] = 0;
}

void DrawWindowContents(CGUI* gui, int32_t width, int32_t kind, int32_t state, int32_t alpha, float itemValue,
                        int32_t window, int32_t control, float x, float y) {
    // Must come before the address of the control is taken below. It holds for panels as well, so
    // they too need a control index in range although they don't read the control.
    if (window < 0 || window >= GUI_WINDOW_SLOTS || control < 0 || control >= GUI_CONTROL_SLOTS) return;
    // Set anew for each control because other drawing, such as the unit markers, leaves its own
    // reference behind.
    if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, kAlphaTestReference);
    ControlDraw d{gui, &gui->m_windows[window].controls[control], width, kind, state, alpha, itemValue + 1.0f, x, y};
    switch (kind) {
        case CONTROL_BUTTON:
            ButtonSprites(d);
            ButtonText(d);
            break;
        case CONTROL_CHECKBOX:
            CheckBoxSprites(d);
            CheckBoxText(d);
            break;
        case CONTROL_TEXTEDIT:
            TextEditSprites(d);
            TextEditText(d);
            break;
        case CONTROL_DROPDOWN:
            DropDownSprites(d);
            DropDownText(d);
            break;
        case CONTROL_SLIDER:
            SliderSprites(d);
            SliderText(d);
            break;
        case CONTROL_PICTURE:
            PictureSprites(d);
            break;
        case PANEL_MAP_SELECT:
            DrawMapSelect(gui, window, alpha, x, y);
            break;
        case PANEL_LOBBY:
            DrawLobbyPanel(gui, x, y);
            break;
        case PANEL_GAME_MODE_VOTE:
            DrawGameModeVote(gui, x, y);
            break;
        case PANEL_LAN_LIST:
            DrawLanList(gui, x, y);
            break;
        case PANEL_SERVER_FINDER:
            DrawServerFinder(gui, alpha, x, y);
            break;
        default:
            // The variable governs only kinds that get this far; the panels with a case of their
            // own above are drawn whatever its value.
            if (ConsoleVariables[GV_GUI_PANELS].value == 0.0f) break;
            if (kind == PANEL_FILE_BROWSER) {
                DrawFileBrowser(gui, alpha, x, y);
                break;
            }
            // Each call returns whether the kind was its own, and the chain stops at the first
            // that says yes. The online panels come last and get whatever is left over.
            if (!DrawGamePanel(gui, kind, window, x, y) && !DrawGangPanel(gui, kind, x, y) &&
                !DrawUtilityPanel(gui, kind, window, x, y))
                DrawOnlinePanel(gui, kind, alpha, x, y);
            break;
    }
}
