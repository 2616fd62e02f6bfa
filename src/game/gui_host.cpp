/*
 * Gives the user interface plain functions for reaching the engine object, the devices, the camera
 * and the world, so that its code need not know those objects. Calls are passed straight on to
 * g_engine, g_direct3d, g_directInput, g_audio and their like, and no state is kept here. Drawing
 * ends in DrawSprite, with filled rectangles built from a stretched piece of the reference
 * texture.
 */
#include "ui/gui_host.h"

#include "base/console.h"
#include "base/random_seed.h"
#include "city/city.h"
#include "devices/cue_player.h"
#include "devices/game_window.h"
#include "devices/graphics_device.h"
#include "devices/input_device.h"
#include "game/cameras.h"
#include "game/game_engine.h"
#include "game/loading_screen.h"
#include "platform/os/clock.h"
#include "render/render_groups.h"
#include "render/sprite_effects.h"
#include "world/game_world.h"

#include <cstdarg>
#include <cstdlib>
#include <ctime>

double GuiNow() { return GetEngineTime(&g_engineCore); }

void GuiScreenSize(int32_t* width, int32_t* height) {
    int32_t row = g_engine.m_resIndex;
    // An index outside the table falls back to row 0, so a size is delivered even for -1.
    // GuiCurrentResolution hands out the index without this check.
    if (row < 0 || row >= RESOLUTION_ROW_COUNT) row = 0;
    *width = g_resolutions[row].width;
    *height = g_resolutions[row].height;
}

// Elapsed time in units of 33.333332 ms: an update 16.67 ms after the previous one gives about
// 0.5.
double GuiFrameFactor() { return g_engine.m_frameFactor; }
float GuiAnimTime() { return g_engine.m_animTime; }
uint8_t GuiEditorMode() { return g_engine.m_editorMode; }
void GuiSetEditorMode(uint8_t value) { g_engine.m_editorMode = value; }
uint8_t GuiGameOver() { return g_engine.m_gameOver; }
void GuiSetGameOver(uint8_t value) { g_engine.m_gameOver = value; }

void GuiPlayCue(const char* name) {
    // Until the audio is ready, cues are dropped, not kept for later.
    if (g_audio.m_ready) g_audio.PlayCue(name);
}

void GuiCursor(int32_t* x, int32_t* y) { g_windowsInterface.GetCursorPosition(x, y); }

bool GuiButtonDown(int button) { return g_directInput.IsMouseButtonDown(button); }

int32_t GuiWheel() { return g_directInput.m_mouse.wheel; }
bool GuiKeyHeld(int keyCode) { return g_directInput.IsKeyDown(keyCode); }
void GuiWait(double ms) { os::SleepMs(ms); }
gfx::Device* GuiDevice() { return g_direct3d.m_device; }
CPackage* GuiPackage() { return &g_engine.m_package[0]; }

void GuiDrawSprite(gfx::Texture* texture, const gfx::Rect* source, float scaleX, float scaleY, float x, float y,
                   uint32_t colour) {
    const Vec2 scale{scaleX, scaleY}, at{x, y};
    DrawSprite(&g_engineCore, &scale, texture, source, nullptr, 0.0f, &at, colour);
}

void GuiDrawRotatedSprite(gfx::Texture* texture, const gfx::Rect* source, float scale, float x, float y, float centreX,
                          float centreY, float angle, uint32_t colour) {
    const Vec2 scales{scale, scale}, at{x, y}, centre{centreX, centreY};
    DrawSprite(&g_engineCore, &scales, texture, source, &centre, angle, &at, colour);
}

gfx::Texture* GuiReferenceTexture() { return g_engine.m_textures[ENGINE_TEXTURE_REFERENCE].GetFlat(); }

void GuiDrawRect(float x, float y, float w, float h, uint32_t colour) {
    gfx::Texture* texture = GuiReferenceTexture();
    gfx::SurfaceDesc desc{};
    // Without a usable reference texture, nothing is drawn and the caller is not told.
    if (!texture || gfx::Failed(texture->GetLevelDesc(0, &desc)) || desc.width <= 0 || desc.height <= 0) return;
    // One texel of the texture, stretched: the rectangle takes the colour alone.
    const gfx::Rect texel{0, 0, 1, 1};
    // The source is one texel wide and high, so the scale equals the size: w = 200 and h = 20
    // cover 200 x 20.
    GuiDrawSprite(texture, &texel, w, h, x, y, colour);
}

CTextureFont* GuiCreateFont(const char* face, int32_t points, uint32_t styleFlags) {
    return g_direct3d.CreateFont(face, points, styleFlags);
}

// Points at the engine's own array, so writing through it moves the camera. The values are stored
// negated: a camera at x = 10 reads -10.
float* GuiCameraPosition() { return g_engine.m_camPos; }
float* GuiCameraAngles() { return g_engine.m_camAngles; }
uint8_t GuiSpectatorMode() { return SpectatorMode; }
void GuiSetSpectatorMode(uint8_t value) { SpectatorMode = value; }
void GuiCurrentResolution(int32_t* row) { *row = g_engine.m_resIndex; }
const char* GuiStartDirectory() { return g_engine.m_startDir; }
// Maps a city size of 60 to 0, 90 to 0.5 and 120 to 1. Nothing is clamped, so other sizes can fall
// outside 0 to 1.
float GuiMapSizeSlider() { return float(CitySize - 60) / 60.0f; }
const char* GuiCityName() { return g_world.m_city.name; }

// Only changes the state, so the caller runs on after this returns.
void GuiQuitGame() { g_engine.SetEngineState(ENGINE_STATE_QUIT); }
void GuiSetScreenFade(float value) { ScreenFade = value; }

void GuiStartCameraTransition() { StartCameraTransition(&g_engine); }
void GuiSetMenuCameraPosition(float x, float y, float z) { SetMenuCameraPosition(&g_engine, x, y, z); }

void GuiShowLoadingScreen(const char* progress) { ShowLoadingScreen(&g_engine, progress, 0); }

void GuiSeedRandomFromClock() { SeedRandom(static_cast<uint32_t>(std::time(nullptr))); }
void GuiUncacheTextures() { UncacheTextures(&g_engineCore); }

void GuiConsolePrint(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not taken as a format
    // again. Text beyond 1023 characters was cut off above.
    ConsolePrint(&g_engine.m_console, "%s", line);
}

// Stores the flag alone; applying it to the display is a separate call.
void GuiSetWindowed(uint8_t windowed) { g_engine.m_windowed = windowed; }
void GuiApplyDisplaySettings() { g_direct3d.ApplyDisplaySettings(); }
bool GuiConsoleOpen() { return g_engine.m_console.IsOpen() != 0; }
void GuiOpenConsole() { g_engine.m_console.Open(); }
