// What one loading frame shows: the logo in the middle, the memory graph when
// asked for, the status and progress lines at the bottom, and either the load
// figures in the top-left corner or "Loading..." in the centre.
#include <cstdio>

#include "base/console_variables.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "game/overlay.h"
#include "render/screen_list.h"

namespace {

constexpr uint32_t kStatusColour = 0xFFFFFFFF;
constexpr uint32_t kProgressColour = 0xFFB9B9B9;
constexpr uint32_t kCentredColour = 0xFFC8C8C8;
constexpr uint32_t kFiguresColour = 0xFF808080;
// Distance from the screen's centre to the logo's left and top edges, which centres a 512-pixel
// picture: on a 1280x720 screen it starts at 384, 104.
constexpr int kLogoHalfSize = 256;

// A text centred horizontally with its bottom the given pixels above the screen's bottom.
void ListAboveBottom(ScreenList* list, CTextureFont* font, uint32_t colour, const char* text, ScreenSize screen,
                     int32_t fromBottom) {
    int32_t width = 0, height = 0;
    MeasureText(font, text, &width, &height);
    // The measured height is taken off too, so fromBottom is the gap under the text: a 13-pixel
    // text with a gap of 3 on a 768-pixel screen starts at 752.
    ListCentredText(list, font, screen.width, static_cast<float>(screen.height - height - fromBottom), colour, text);
}

}  // namespace

void LayoutLoadingScreen(ScreenList* list, CGameEngine* engine, const char* progress, ScreenSize screen, double now) {
    ListImage(list, LoadingLogo.GetFlat(), static_cast<float>(screen.width / 2 - kLogoHalfSize),
              static_cast<float>(screen.height / 2 - kLogoHalfSize), 0xFFFFFFFF);
    if (ConsoleVariables[GV_DRAW_MEMORY_GRAPH].value > 0.0f) {
        double history[MEMORY_HISTORY_LENGTH];
        CopyMemoryHistory(&g_engineCore, history);
        // The graph is 200 pixels high, so starting 225 above the bottom leaves room below it for
        // the two text lines.
        LayoutMemoryGraph(list, ConsoleBackdrop.GetFlat(), 3.0f, static_cast<float>(screen.height - 225), history);
    }

    CTextureFont* font = engine->m_pFont;
    ListAboveBottom(list, font, kStatusColour, LoadingStatusText, screen, 3);
    // Sits 13 pixels above the status line, and only when this call brought a text; the status
    // line can come from an earlier call.
    if (progress) ListAboveBottom(list, font, kProgressColour, progress, screen, 16);

    if (IsCentredLoadingText(progress)) {
        CTextureFont* title = OverlayFont(OVERLAY_FONT_TITLE);
        int32_t width = 0, height = 0;
        MeasureText(title, "Loading...", &width, &height);
        ListCentredText(list, title, screen.width, static_cast<float>((screen.height - height) / 2), kCentredColour,
                        "Loading...");
        return;
    }
    char text[64];
    // The cast drops the fraction, so 59999 ms shows as 59 secs.
    std::snprintf(text, sizeof(text), "[LOAD TIME: %d secs]",
                  static_cast<int>((now - engine->m_loadStartTime) / 1000.0));
    ListText(list, font, 2.0f, 2.0f, kFiguresColour, text);
    std::snprintf(text, sizeof(text), "[SYSTEM MEMORY USAGE: %d%%]", engine->m_memoryLoad);
    ListText(list, font, 2.0f, 15.0f, kFiguresColour, text);
    std::snprintf(text, sizeof(text), "[%0.2fGB RAM Used]",
                  static_cast<double>(engine->m_ramUsed) * BYTES_TO_GIGABYTES);
    ListText(list, font, 2.0f, 28.0f, kFiguresColour, text);
}

void DrawLoadingScreen(CGameEngine* engine, const char* progress, ScreenSize screen, double now) {
    // The list is shared with the overlays, so it is emptied first; otherwise items left by an
    // earlier user would be drawn again. DrawScreenList then needs the scene that
    // ShowLoadingScreen has begun.
    ClearScreenList(&g_screenList);
    LayoutLoadingScreen(&g_screenList, engine, progress, screen, now);
    DrawScreenList(&g_engineCore, &g_screenList);
}
