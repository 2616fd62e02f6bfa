// The HUD drawn over the scene: the matrices its world-to-screen projections
// use, the damage flash and damage direction, the bars and robot-game panels
// drawn into the GUI surface, and the fog-of-war overlays the scene samples.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

class CGUI;

constexpr int FOG_OVERLAY_COUNT = 3;
constexpr int FOG_OVERLAY_SIZE = 256;
constexpr int OVERLAY_LINE_VERTICES = 175;
constexpr double HUD_REFRESH_MS = 250.0;      // while a gangster is steered and no menu holds the world
constexpr double HUD_FAST_REFRESH_MS = 33.0;  // otherwise
constexpr float HUD_LABEL_RANGE = 200.0f;     // robot labels beyond this are not drawn
constexpr float HUD_METRES_PER_UNIT = 0.33f;  // distances are shown in metres

// Copied from the device at the start of every HUD pass.
extern gfx::Matrix HudView;
extern gfx::Matrix HudProjection;
extern gfx::Viewport HudViewport;
// The last projected point, shared by the marker passes.
extern float HudScreenPoint[3];

extern int32_t damageFlash;  // 0..255: alpha of the red flash

// The fog overlays, rebuilt one at a time; fogOverlayIndex is the one finished last.
extern gfx::Texture* fogOverlays[FOG_OVERLAY_COUNT];
extern int32_t fogOverlayIndex;

// Keeps the device's view, projection and viewport for the projections below.
void CaptureHudTransforms(gfx::Device* device);
// Whether a world point lies in front of the camera of the captured view.
bool HudInFront(const float point[3]);
// Projects a world point to the screen with the captured matrices; the result
// is also kept in HudScreenPoint.
void HudProject(const float point[3], float* sx, float* sy);

// "( hh:mm AM )": the hour of 12, "12" for 0, both with a leading zero below 10;
// AM through 12:59.
void FormatHudClock(int32_t hour, int32_t minute, char* out, int outSize);
// A 0..1 colour component as a byte: 255 at 1 or more, 0 at 0 or less, else c x 255 + 0.5.
int32_t HudColourByte(float c);
// Team colours of the robot game: team 0 cyan, any other red.
uint32_t HudTeamColour(int32_t team, int32_t alpha);
// Labels fade towards the screen sides: 1 at the centre, 0 a third of the width away.
float HudSideFade(float sx, int32_t textWidth, int32_t screenWidth);
// A command point's label colour from its capture meter: cyan above 10 (team 0
// holds it), red below -10 (team 1), white between.
uint32_t CommandPointLabelColour(float meter, int32_t alpha);
// Which of the three command-point flags shows: 1 above 100 (team 0 owns the
// point), 2 below -100 (team 1), 0 neutral.
int32_t CommandPointFlagState(float meter);
// Which damage image (1..4) a hit from the projected point shows: 1 ahead,
// 2 right, 4 left, 3 behind.
int32_t DamageOverlayImage(bool inFront, float sx, int32_t screenWidth);

// Milliseconds between two refreshes of the GUI surface: 33 while no gangster
// is steered or a menu holds the world, else 250.
double GuiRefreshInterval(const CGUI* gui);
// Clock, robot and base labels, the player robot's gauges and the spectator help.
void DrawHUDBars(CGUI* gui);
// The robot-game panels and minimap, then the window frames.
void DrawGUIPanels(CGUI* gui);
// The live floating notifications, each over its anchor in front of the camera.
void DrawFloatingNotifications(CGUI* gui);
// The centre message while its fade is above 0: a shadow 3 pixels right, then the
// text at y 200 in its colour with the fade as alpha.
void DrawCenterMessage(CGUI* gui);
// The per-frame HUD logic the drawing passes leave alone: the robot-choice
// keys and the game-pad hint's fade. Run by the GUI update every frame.
void UpdateHudLogic(CGUI* gui);

// Makes and releases the fog overlays (with the GUI's device resources).
void CreateFogOverlays();
void ReleaseFogOverlays();
// Rebuilds the next fog overlay from the tiles' visibility, in four units of
// every 32 of the animation clock; hide 1 (or game over) clears the fog.
void GenerateOverlays(CGUI* gui, uint8_t hide);
// The overlay the scene binds as "FOWTexture": the one finished last.
gfx::Texture* CurrentFogOverlay();
// The fog value (blue = green = red, alpha) of overlay pixel (i, j) for a
// city of `size` tiles read through `visibility` (tile x, tile y) -> 0..255.
struct FogPixel {
    uint8_t grey;
    uint8_t alpha;
};
FogPixel FogOverlayPixel(int32_t i, int32_t j, int32_t size, uint8_t (*visibility)(int32_t x, int32_t y));

// The local gang's figures in an online game ("$ money    Respect r    Gangsters n
// Vehicles v    ( hh:mm AM )"); false outside a game or without a gang.
bool FormatGangFigures(char* out, int outSize);
// Draws them at the surface's top-left corner.
void DrawGangFigures(CGUI* gui);
