/*
 * Turns engine state, timing slots and network figures into texts and rectangles drawn over the
 * scene. The Layout functions only add items to a ScreenList, while DrawScreenFade and
 * DrawFrameOverlays clear the shared g_screenList, have it filled and draw it. LayoutFrameOverlays
 * picks the parts to show from engine flags and console variables and fetches the fonts, network
 * status and memory history they need. Since both Draw functions reuse the same list, neither may
 * run while another user is between filling and drawing it.
 */
#include "game/overlay.h"

#include <cstdio>

#include "base/console_variables.h"
#include "devices/cue_player.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "platform/netlib/net_time.h"
#include "render/screen_list.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr int kGameVersionMajor = 0;
constexpr int kGameVersionMinor = 101;
constexpr float kPausedY = 60.0f;
constexpr float kBasementY = 150.0f;
constexpr float kTimingX = 5.0f;
constexpr float kTimingY = 205.0f;
constexpr float kMemoryGraphX = 3.0f;
constexpr int kMemoryGraphFromBottom = 225;
constexpr int kNetworkRightMargin = 3;

// Percent of part in whole; none of a whole of nothing.
double Share(double part, double whole) { return whole != 0.0 ? part / whole * 100.0 : 0.0; }

void ListRightAligned(ScreenList* list, CTextureFont* font, float y, uint32_t colour, const char* text,
                      ScreenSize screen) {
    // The text is measured so that its right edge lands on the margin: 100 pixels wide on a
    // 1024-pixel screen, it starts at 921.
    int32_t width = 0, height = 0;
    MeasureText(font, text, &width, &height);
    ListText(list, font, static_cast<float>(screen.width - width - kNetworkRightMargin), y, colour, text);
}

}  // namespace

// Plots one pixel column for each sample, between a line above and a line below the graph area.
// The history must hold MEMORY_HISTORY_LENGTH values in gigabytes.
void LayoutMemoryGraph(ScreenList* list, gfx::Texture* texture, float x, float y, const double* history) {
    ListRect(list, texture, x, y - 2.0f, MEMORY_HISTORY_LENGTH, 1.0f, MEMORY_GRAPH_LINE_COLOUR);
    for (int i = 0; i < MEMORY_HISTORY_LENGTH; i++) {
        // Index 0 is the newest point: it goes to the right end.
        double gigabytes = history[MEMORY_HISTORY_LENGTH - 1 - i];
        // Screen y grows downwards, so more memory means a smaller y: 0.75 GB of the full 1.5
        // lands at y + 100. Nothing is clamped, and a value above 1.5 GB is plotted above the
        // graph's top.
        float pointY =
            static_cast<float>(y + MEMORY_GRAPH_HEIGHT - gigabytes / MEMORY_GRAPH_FULL_GB * MEMORY_GRAPH_HEIGHT);
        ListRect(list, texture, x + static_cast<float>(i), pointY, 1.0f, 1.0f, MEMORY_GRAPH_POINT_COLOUR);
    }
    ListRect(list, texture, x, y + MEMORY_GRAPH_HEIGHT + 2.0f, MEMORY_HISTORY_LENGTH, 1.0f, MEMORY_GRAPH_LINE_COLOUR);
}

void LayoutTimingDiagnostics(ScreenList* list, CTextureFont* font, float x, float y, const FrameTimings& timing) {
    // Reads the snapshot made by SampleFrameTiming, not the live slots, so the figures hold still
    // long enough to read and belong to the same moment.
    const double* t = timing.shown;
    double frame = timing.shownFrameDuration;
    double render = t[TIMING_ENGINE_RENDER];
    double update = t[TIMING_ENGINE_UPDATE];
    // What rendering and updating leave of the frame: 16 ms with 10 of render and 4 of update
    // gives 2 ms, or 12.5%. Slots that add up to more than the frame would turn it negative, hence
    // the floor at zero.
    double rest = frame - render - update;
    if (rest < 0.0) rest = 0.0;
    char text[512];
    std::snprintf(text, sizeof(text), "Engine Timing Diagnostics\n%s",
                  "------------------------------------------------------------------------");
    ListText(list, font, x, y, kWhite, text);
    std::snprintf(text, sizeof(text),
                  "Engine Render Time %0.3fms (%0.3f%%)\nEngine Update Time %0.3fms (%0.3f%%)\n"
                  "Operating System & Misc Time %0.4fms (%0.3f%%)\nTOTAL = %0.3fms",
                  render, Share(render, frame), update, Share(update, frame), rest, Share(rest, frame), frame);
    ListText(list, font, x, y + 26.0f, kWhite, text);

    struct Pair {
        const char* first;
        TimingSlot firstSlot;
        const char* second;
        TimingSlot secondSlot;
    };
    static const Pair kPairs[] = {
        {"GUI Render Time", TIMING_GUI_RENDER, "Post-Process Render Time", TIMING_POST_PROCESS_RENDER},
        {"Ground/Sky Render Time", TIMING_GROUND_SKY_RENDER, "Water Render Time", TIMING_WATER_RENDER},
        {"Post-Process Gen Time", TIMING_POST_PROCESS_GEN, "Lighting&Shadowing Gen Time", TIMING_LIGHTING_GEN},
        {"Imposter Render Time", TIMING_IMPOSTER_RENDER, "Particle Render Time", TIMING_PARTICLE_RENDER},
        {"Robot Render Time", TIMING_ROBOT_RENDER, "Object/Prop Render Time", TIMING_OBJECT_RENDER},
    };
    // Text lines are taken as 13 pixels high: two heading lines and four summary lines put the
    // first pair at 78, and each pair then takes 26.
    float blockY = y + 78.0f;
    for (const Pair& p : kPairs) {
        // These percentages are of the engine's render time, not of the frame: 2 ms out of a 10 ms
        // render shows as 20%, even if the frame took 16 ms.
        double a = t[p.firstSlot], b = t[p.secondSlot];
        std::snprintf(text, sizeof(text), "%s %0.3fms (%0.2f%%)\n%s %0.3fms (%0.2f%%)", p.first, a, Share(a, render),
                      p.second, b, Share(b, render));
        ListText(list, font, x, blockY, kWhite, text);
        blockY += 26.0f;
    }
}

void LayoutFrameRate(ScreenList* list, CGameEngine* engine, int32_t playingSounds, ScreenSize screen) {
    const OverlayCounters& c = g_overlayCounters;
    char text[512];
    std::snprintf(text, sizeof(text),
                  "[ %d FPS ] [ %0.4f MBytes RAM Used ] [ %d v_Robots ] [ %d v_Humans ] [ %d Robot Draw() calls ] "
                  "[ Pos = %0.1f %0.1f %0.1f ] [ %d Particles ] [ %d Instanced Trees ] [ %d 3D sounds ]",
                  engine->m_fps, static_cast<double>(engine->m_ramUsed) / 1048576.0, c.robotsDrawn, c.humansDrawn,
                  c.robotDrawCalls, engine->m_camPos[0], engine->m_camPos[1], engine->m_camPos[2], c.particles,
                  c.instancedTrees, playingSounds);
    int32_t width = 0, height = 0;
    MeasureText(engine->m_pFont, text, &width, &height);
    CTextureFont* font = OverlayFont(OVERLAY_FONT_SMALL);
    float top = static_cast<float>(screen.height - height);
    // The black copy, one pixel down and to the right, goes in first as a shadow that keeps the
    // white text legible over bright scenes.
    ListText(list, font, 3.0f, top + 3.0f, kBlack, text);
    ListText(list, font, 2.0f, top + 2.0f, kWhite, text);
}

void LayoutNetworkStatus(ScreenList* list, CTextureFont* engineFont, CTextureFont* smallFont,
                         const NetworkStatus& status, ScreenSize screen) {
    char text[128];
    if (!status.connected) {
        ListRightAligned(list, engineFont, 3.0f, NETWORK_BAD_COLOUR, "NOT CONNECTED", screen);
        return;
    }
    uint32_t minutes = status.connectedSeconds / 60, seconds = status.connectedSeconds % 60;
    // The format with the extra 0 pads single-digit seconds: 125 seconds gives 2:05, not 2:5.
    std::snprintf(text, sizeof(text), seconds < 10 ? "CONNECTED [%u:0%u]" : "CONNECTED [%u:%u]", minutes, seconds);
    ListRightAligned(list, engineFont, 3.0f, NETWORK_GOOD_COLOUR, text, screen);
    std::snprintf(text, sizeof(text), "%0.01f KB/Sec | %0.01f KB/Sec", status.receivedKBPerSecond,
                  status.sentKBPerSecond);
    ListRightAligned(list, smallFont, 17.0f, NETWORK_GOOD_COLOUR, text, screen);
    // Without a server record these two lines are left out, but the server FPS line keeps its
    // fixed place at 52.
    if (status.hasServerRecord) {
        std::snprintf(text, sizeof(text), "AckPending = %d ", status.ackPending);
        ListRightAligned(list, smallFont, 28.0f, NETWORK_GOOD_COLOUR, text, screen);
        std::snprintf(text, sizeof(text), "Waiting for resend = %d ", status.waitingForResend);
        uint32_t colour = status.waitingForResend >= NETWORK_RESEND_WARNING ? NETWORK_BAD_COLOUR : NETWORK_GOOD_COLOUR;
        ListRightAligned(list, smallFont, 40.0f, colour, text, screen);
    }
    std::snprintf(text, sizeof(text), "Server-side FPS: %d", status.serverFps);
    ListRightAligned(list, smallFont, 52.0f, NETWORK_GOOD_COLOUR, text, screen);
}

void LayoutScreenFade(ScreenList* list, gfx::Texture* texture, float fade, ScreenSize screen) {
    if (fade < SCREEN_FADE_VISIBLE) return;
    // The fade must stay within 0 to 1. At 0.5 the alpha is 127 and the colour 0x7F000000, a
    // half-transparent black; at 1.1 the mask would wrap 280 round to 24, almost clear.
    uint32_t alpha = static_cast<uint32_t>(fade * 255.0f) & 0xFF;
    ListRect(list, texture, 0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height),
             alpha << 24);
}

void LayoutFrameOverlays(ScreenList* list, CGameEngine* engine, ScreenSize screen) {
    CTextureFont* font = engine->m_pFont;
    if (engine->m_paused) ListCentredText(list, font, screen.width, kPausedY, kWhite, "PAUSED");
    // The basement note gives way to the menu, and its wording depends on whether the basement has
    // finished loading.
    if (engine->m_gui.m_basementRequest && !engine->m_gui.m_menuActive)
        ListCentredText(list, font, screen.width, kBasementY, kWhite,
                        engine->m_basementLoaded ? "VIEWING BASEMENT PRESS ENTER TO EXIT" : "LOADING SCENE...");
    // The status is read only while it is shown, and that read also advances the byte rates. After
    // the overlay has been hidden on the same connection, the first new rates are averaged over
    // the whole hidden time.
    if (ConsoleVariables[GV_SHOW_NETWORK_STATUS].value > 0.0f)
        LayoutNetworkStatus(list, font, OverlayFont(OVERLAY_FONT_SMALL), ReadNetworkStatus(netlib::GetTime()), screen);
    if (engine->m_gui.m_menuActive) {
        char version[64];
        std::snprintf(version, sizeof(version), "BrontaxOnline.exe (v%d.%d)", kGameVersionMajor, kGameVersionMinor);
        CTextureFont* small = OverlayFont(OVERLAY_FONT_SMALL);
        ListText(list, small, 3.0f, 3.0f, kBlack, version);
        ListText(list, small, 2.0f, 2.0f, kWhite, version);
    }
    // This switch and the timing one need at least 1, while the network status and memory graph
    // accept anything above 0; a value of 0.5 turns on only the latter two.
    if (ConsoleVariables[GV_SHOWFPS].value >= 1.0f) LayoutFrameRate(list, engine, g_audio.Playing3DCueCount(), screen);
    if (ConsoleVariables[GV_DIAG_TIMING].value >= 1.0f)
        LayoutTimingDiagnostics(list, OverlayFont(OVERLAY_FONT_SMALL), kTimingX, kTimingY, engine->m_timing);
    if (ConsoleVariables[GV_DRAW_MEMORY_GRAPH].value > 0.0f) {
        double history[MEMORY_HISTORY_LENGTH];
        // The layout works on a local copy of the history, newest sample first, as
        // LayoutMemoryGraph expects.
        CopyMemoryHistory(&g_engineCore, history);
        LayoutMemoryGraph(list, ConsoleBackdrop.GetFlat(), kMemoryGraphX,
                          static_cast<float>(screen.height - kMemoryGraphFromBottom), history);
    }
}

void DrawScreenFade(CGameEngine* engine, double now) {
    // Stepping comes before the layout, so this frame shows the new value. It also runs when the
    // fade is too faint to list, which lets it go on down to 0.
    StepScreenFade(now);
    ClearScreenList(&g_screenList);
    LayoutScreenFade(&g_screenList, ConsoleBackdrop.GetFlat(), ScreenFade, CurrentScreenSize());
    DrawScreenList(&g_engineCore, &g_screenList);
}

void DrawFrameOverlays(CGameEngine* engine) {
    ClearScreenList(&g_screenList);
    LayoutFrameOverlays(&g_screenList, engine, CurrentScreenSize());
    DrawScreenList(&g_engineCore, &g_screenList);
}
