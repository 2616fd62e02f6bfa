// What the GUI reads from the engine's services and devices, gathered in one
// place: the clock, the screen size, the frame factor, the pointer and keys,
// cues, the sprite and the plain white texture solid rectangles are made of.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

class CTextureFont;
class CPackage;

// Engine-timer milliseconds; 0 before the timer exists.
double GuiNow();
// Width and height of the current display mode (the resolution row).
void GuiScreenSize(int32_t* width, int32_t* height);
// The frame's milliseconds / 33.333, as the engine wrote it this frame.
double GuiFrameFactor();
// The engine's animation clock, 0 to below 32.
float GuiAnimTime();
uint8_t GuiEditorMode();
// The engine's editor byte: 1 runs the city editor's frame in place of the game frame.
void GuiSetEditorMode(uint8_t value);
uint8_t GuiGameOver();
void GuiSetGameOver(uint8_t value);
// Plays a cue when the audio is ready.
void GuiPlayCue(const char* name);
// The cursor in client coordinates.
void GuiCursor(int32_t* x, int32_t* y);
// Mouse button 0 (left) or 1 (right) held this frame.
bool GuiButtonDown(int button);
// Wheel movement of this frame (120 a notch).
int32_t GuiWheel();
// A DirectInput key held this frame.
bool GuiKeyHeld(int keyCode);
void GuiWait(double ms);
gfx::Device* GuiDevice();
CPackage* GuiPackage();
// One sprite: texture (may be null), source rectangle (null = whole), scale, top-left corner, colour.
void GuiDrawSprite(gfx::Texture* texture, const gfx::Rect* source, float scaleX, float scaleY, float x, float y,
                   uint32_t colour);
// The same turned by `angle` radians about (centreX, centreY) of the unscaled sprite.
void GuiDrawRotatedSprite(gfx::Texture* texture, const gfx::Rect* source, float scale, float x, float y, float centreX,
                          float centreY, float angle, uint32_t colour);
// A solid rectangle of w x h pixels in the colour: one texel of the engine's
// reference texture, stretched.
void GuiDrawRect(float x, float y, float w, float h, uint32_t colour);
// The engine's reference texture.
gfx::Texture* GuiReferenceTexture();
// The engine's camera: position (stored negated, as the view translates by it)
// and pitch, yaw, roll in degrees.
float* GuiCameraPosition();
float* GuiCameraAngles();
uint8_t GuiSpectatorMode();
void GuiSetSpectatorMode(uint8_t value);
// The current row of the resolution table.
void GuiCurrentResolution(int32_t* row);
const char* GuiStartDirectory();
float GuiMapSizeSlider();
const char* GuiCityName();
// 1 while the console is shown.
bool GuiConsoleOpen();
void GuiOpenConsole();
// The engine state becomes "quit": the main loop ends.
void GuiQuitGame();
void GuiSetScreenFade(float value);
// The camera starts its blend from where it was last shown.
void GuiStartCameraTransition();
// The strategy camera looks at the world point from above (the gang manager's
// "View Gangster", the game messages).
void GuiSetMenuCameraPosition(float x, float y, float z);
// Draws and presents a loading frame with the progress text (the loading
// screen lays out its own "LOADING" caption for the offline and multiplayer starts).
void GuiShowLoadingScreen(const char* progress);
// Re-seeds the shared random generator from the clock.
void GuiSeedRandomFromClock();
void GuiUncacheTextures();
// A line on the console (and in the log).
void GuiConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The engine's windowed byte, then the display settings of gv_resolution applied
// (the open windows are placed again through the device's display-change steps).
void GuiSetWindowed(uint8_t windowed);
void GuiApplyDisplaySettings();
CTextureFont* GuiCreateFont(const char* face, int32_t points, uint32_t styleFlags);

// 32-bit ARGB from an alpha and red, green, blue bytes.
constexpr uint32_t GuiArgb(int a, int r, int g, int b) {
    return (uint32_t(a & 0xFF) << 24) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}
