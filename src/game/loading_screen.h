// The loading screen and the diagnostic overlays' samples: the status text and
// progress lines, the logo rotation, frame timing and the screen fade.
#pragma once

#include <cstdint>

class CGameEngine;
struct ScreenList;
struct ScreenSize;

constexpr int LOADING_STATUS_LENGTH = 128;
constexpr double LOADING_LOGO_PERIOD_MS = 6000.0;
constexpr double TIMING_SNAPSHOT_MS = 250.0;
constexpr double SCREEN_FADE_STEP_MS = 33.0;
constexpr float SCREEN_FADE_STEP = 0.02f;

extern char LoadingStatusText[LOADING_STATUS_LENGTH];
extern int32_t LoadingLogoIndex;
extern double LoadingLogoTime;
extern double LastLoadingFrameTime;
extern float ScreenFade;  // 1 = black screen, 0 = no fade

// The logo of a loading frame: index 1 the physics logo, every other index the
// studio logo; none for the multiplayer and offline screens.
const char* LoadingLogoPath(int32_t index, const char* progress);
// True for the screens that show "Loading..." instead of the figures.
bool IsCentredLoadingText(const char* progress);
// One loading frame: keeps and logs the progress text, advances and loads the
// logo, and draws and presents the whole frame.
void ShowLoadingScreen(CGameEngine* engine, const char* progress, int32_t unused);
// The logo, texts and figures of a loading frame (now: engine-timer milliseconds).
void LayoutLoadingScreen(ScreenList* list, CGameEngine* engine, const char* progress, ScreenSize screen, double now);
void DrawLoadingScreen(CGameEngine* engine, const char* progress, ScreenSize screen, double now);
// Frame duration and the 250 ms snapshot of the timing slots, at the end of a
// presented frame.
void SampleFrameTiming(CGameEngine* engine);
// Steps the screen fade every 33 ms by 0.02 towards 0.
void StepScreenFade(double now);
