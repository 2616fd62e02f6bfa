// What the frame draws over the scene: the frame-rate line, the timing breakdown,
// the memory graph, the network status, the screen fade, the pause and basement
// notes and the version line; the console's layout; the fonts and the backdrop
// texture they draw with.
#pragma once

#include <cstdint>

#include "render/texture_slot.h"

class CConsole;
class CGameEngine;
class CTextureFont;
struct FrameTimings;
struct ScreenList;

constexpr uint32_t CONSOLE_BACKDROP_COLOUR = 0xC8000000;
constexpr uint32_t CONSOLE_LINE_COLOUR = 0xFFAC0107;
constexpr uint32_t CONSOLE_PROMPT_COLOUR = 0xFFFFFFFF;
constexpr int CONSOLE_LINE_SPACING = 12;

constexpr int MEMORY_GRAPH_HEIGHT = 200;
constexpr double MEMORY_GRAPH_FULL_GB = 1.5;
constexpr uint32_t MEMORY_GRAPH_LINE_COLOUR = 0xC8FFFFFF;
constexpr uint32_t MEMORY_GRAPH_POINT_COLOUR = 0xFFFFFF00;
constexpr float SCREEN_FADE_VISIBLE = 0.05f;
constexpr uint32_t NETWORK_GOOD_COLOUR = 0xDC00FF00;
constexpr uint32_t NETWORK_BAD_COLOUR = 0xDCFF0000;
constexpr int NETWORK_RESEND_WARNING = 3;

// The reference texture, drawn as a solid block behind the console, as the
// screen fade and as the memory graph's lines and points.
// The engine's reference texture, loaded when the game is entered.
extern CTextureSlot& ConsoleBackdrop;
void LoadConsoleBackdrop(CGameEngine* engine);
// The logo of the loading screen, loaded from the path (none for no logo); the
// picture already made from the same path is kept rather than decoded again.
extern CTextureSlot LoadingLogo;
void LoadLoadingLogo(CGameEngine* engine, const char* path);

// The GUI's fonts that the overlays and the loading screen use: "Arial" of
// height 7 and "Palatino Linotype" of height 12. Made on first use once the
// device exists; released with the GUI's fonts before a device reset.
enum OverlayFontKind { OVERLAY_FONT_SMALL, OVERLAY_FONT_TITLE, OVERLAY_FONT_COUNT };
CTextureFont* OverlayFont(OverlayFontKind kind);
void ReleaseOverlayFonts();

struct ScreenSize {
    int32_t width, height;
};
// The size of the current resolution row.
ScreenSize CurrentScreenSize();

// Per-frame figures of the frame-rate line that the world and render code count.
struct OverlayCounters {
    int32_t robotsDrawn;
    int32_t humansDrawn;
    int32_t robotDrawCalls;
    int32_t particles;
    int32_t instancedTrees;
};
extern OverlayCounters g_overlayCounters;

// What the network status shows.
struct NetworkStatus {
    bool connected;
    uint32_t connectedSeconds;
    double receivedKBPerSecond, sentKBPerSecond;
    bool hasServerRecord;
    int32_t ackPending;
    int32_t waitingForResend;
    int32_t serverFps;
};
// Reads the game client's connection; byte rates are measured over whole seconds.
NetworkStatus ReadNetworkStatus(uint32_t networkNow);

// Layouts: each adds its texts and rectangles to the list.
void LayoutConsole(ScreenList* list, const CConsole* console, CTextureFont* font, gfx::Texture* backdrop,
                   ScreenSize screen);
void LayoutMemoryGraph(ScreenList* list, gfx::Texture* texture, float x, float y, const double* history);
void LayoutTimingDiagnostics(ScreenList* list, CTextureFont* font, float x, float y, const FrameTimings& timing);
void LayoutFrameRate(ScreenList* list, CGameEngine* engine, int32_t playingSounds, ScreenSize screen);
void LayoutNetworkStatus(ScreenList* list, CTextureFont* engineFont, CTextureFont* smallFont,
                         const NetworkStatus& status, ScreenSize screen);
void LayoutScreenFade(ScreenList* list, gfx::Texture* texture, float fade, ScreenSize screen);
// Everything the frame draws after the HUD and the fade and before the console.
void LayoutFrameOverlays(ScreenList* list, CGameEngine* engine, ScreenSize screen);

// Steps the screen fade and draws it while it is visible.
void DrawScreenFade(CGameEngine* engine, double now);
void DrawFrameOverlays(CGameEngine* engine);
