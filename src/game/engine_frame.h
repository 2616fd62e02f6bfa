// One pass of the game: bookkeeping, input and controls, the subsystems' updates
// in their fixed order, and the frame's drawing.
#pragma once

#include <cstdint>

class CGameEngine;

constexpr double FRAME_FACTOR_MS = 33.333332;
constexpr float ANIM_TIME_WRAP = 32.0f;
constexpr float PULSE_LIMIT = 0.3f;
constexpr float PULSE_STEP = 0.01f;
// What F2 asks of the server (the server knows it by this spelling).
#define SERVER_DEBUG_OUTPUT_COMMAND "server_debug_ouput"

// The neighbouring subsystems' per-frame calls, in the order the frame makes
// them. Each row holds the subsystem's own function; tests put recording
// stand-ins in their place.
struct FrameServices {
    void (*masterClientUpdate)();
    void (*robotAITick)();
    void (*audioUpdate)();
    void (*clientReceive)();
    void (*updateGUI)();
    void (*physicsStep)();
    void (*worldTick)();
    void (*updateParticles)(double frameFactor);
    void (*updateRenderGroups)();
    void (*sampleMemory)();
};

extern FrameServices g_frameServices;
// Puts every subsystem's own function back into g_frameServices.
void ResetFrameServices();

// The scan-line intensity of the scene effect (0 .. 0.75).
extern float ScanLineIntensity;

void UpdateFrameRateCounter(CGameEngine* engine);
// Frame factor for `elapsedMs` since the previous update (1.0 = a thirtieth of a second).
double FrameFactorFor(double elapsedMs);
// Moves the animation time and the pulse by one frame.
void AdvanceAnimation(CGameEngine* engine);
void EngineFrame(CGameEngine* engine);
// F5 held: the back buffer into "data\screenshots\BX_screenshot%d.bmp".
void SaveScreenshotOnF5(CGameEngine* engine);
void FrameUpdate(CGameEngine* engine);
void FrameRender(CGameEngine* engine);
