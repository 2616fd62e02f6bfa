// World-to-screen projection of the HUD with the view and projection captured
// at the start of the pass, and the small colour and layout rules the HUD's
// passes share.
#include <cstdio>

#include "ui/gui_host.h"
#include "ui/hud.h"

// View, projection and viewport stay as the last CaptureHudTransforms left them. The projecting
// functions read these copies, not the device.
gfx::Matrix HudView = gfx::MatrixIdentity();
gfx::Matrix HudProjection = gfx::MatrixIdentity();
gfx::Viewport HudViewport{0, 0, 1, 1, 0.0f, 1.0f};
// Keeps the latest HudProject result, including the depth that its two output values leave out.
float HudScreenPoint[3] = {};

// Alpha of the red flash over the screen; RenderHUD lowers it by 15 on each pass.
int32_t damageFlash = 0;

// Has to run before anything in the pass projects a point. Without a device the earlier values
// stay in use.
void CaptureHudTransforms(gfx::Device* device) {
    if (!device) return;
    device->GetTransform(gfx::TransformKind::Projection, &HudProjection);
    device->GetTransform(gfx::TransformKind::View, &HudView);
    device->GetViewport(&HudViewport);
}

bool HudInFront(const float point[3]) {
    const Vec3 p{point[0], point[1], point[2]};
    // The camera plane: depth along the view direction must be positive.
    const Vec3 inView = gfx::Vec3TransformCoord(p, HudView);
    return inView.z > 0.0f;
}

// Doesn't check the side of the camera, so callers ask HudInFront first.
void HudProject(const float point[3], float* sx, float* sy) {
    const Vec3 p{point[0], point[1], point[2]};
    // The points are already in world space, hence the identity as world matrix.
    const Vec3 s = gfx::Vec3Project(p, HudViewport, HudProjection, HudView, gfx::MatrixIdentity());
    HudScreenPoint[0] = s.x;
    HudScreenPoint[1] = s.y;
    HudScreenPoint[2] = s.z;
    *sx = s.x;
    *sy = s.y;
}

void FormatHudClock(int32_t hour, int32_t minute, char* out, int outSize) {
    const char* suffix = hour <= 12 ? "AM" : "PM";
    // The remainder turns 13 into 1, so 13:05 reads "( 01:05 PM )". A remainder of 0 is shown as
    // 12.
    int32_t shownHour = hour % 12;
    if (shownHour == 0) shownHour = 12;
    std::snprintf(out, size_t(outSize), "( %s%d:%s%d %s )", shownHour < 10 ? "0" : "", shownHour,
                  minute < 10 ? "0" : "", minute, suffix);
}

// Clamps first, then rounds to the nearest: 0.5 gives 128.
int32_t HudColourByte(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return int32_t(c * 255.0f + 0.5f);
}

uint32_t HudTeamColour(int32_t team, int32_t alpha) {
    return team == 0 ? GuiArgb(alpha, 124, 255, 255) : GuiArgb(alpha, 255, 50, 50);
}

// Full strength at the centre, nothing from a third of the screen away. For a screen 900 wide, a
// text 40 wide at sx = 620 is 150 off, half of 300, so the result is 0.5.
float HudSideFade(float sx, int32_t textWidth, int32_t screenWidth) {
    const float third = float(screenWidth) / 3.0f;
    if (third <= 0.0f) return 0.0f;
    float off = float(screenWidth) / 2.0f - (sx - float(textWidth) / 2.0f);
    if (off < 0.0f) off = -off;
    const float fade = off / third;
    return 1.0f - (fade < 1.0f ? fade : 1.0f);
}

// Returns 1 ahead, 2 to the right, 3 behind and 4 to the left. At width 800 the middle reaches 200
// pixels to each side, so sx = 650 gives 2.
int32_t DamageOverlayImage(bool inFront, float sx, int32_t screenWidth) {
    if (!inFront) return 3;
    const float dx = sx - float(screenWidth) / 2.0f;
    const float quarter = float(screenWidth) / 4.0f;
    if (dx > quarter) return 2;
    if (dx < -quarter) return 4;
    return 1;
}
