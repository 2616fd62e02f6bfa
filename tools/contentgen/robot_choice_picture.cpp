/*
 * Paints one square picture with four cards, each holding a robot seen from the side and its name
 * beneath. RobotChoicePicture lays out the plate, the texts and the cards, and calls PaintRobot
 * for each entry of kCards. PaintRobot builds its shapes from FillRect and FillDisc, which write
 * straight into the image and clip to its edges. Later shapes cover earlier ones, so the order of
 * the calls is the depth order. Coordinates are pixels with y growing downwards, so heights above
 * the ground are subtracted.
 */
#include "contentgen/robot_choice_picture.h"

#include <cmath>

#include "contentgen/text_painting.h"

namespace content {

namespace {

const uint32_t kPlate = Argb(255, 22, 26, 34);
const uint32_t kCard = Argb(255, 38, 46, 62);
const uint32_t kEdge = Argb(255, 90, 110, 150);
const uint32_t kHull = Argb(255, 170, 178, 190);
const uint32_t kShade = Argb(255, 110, 118, 130);
const uint32_t kTyre = Argb(255, 30, 30, 34);
const uint32_t kGround = Argb(255, 60, 70, 60);
const uint32_t kText = Argb(255, 235, 235, 240);
const uint32_t kHint = Argb(255, 255, 210, 60);

// The right and bottom edges are exclusive, so x0 = 0 and x1 = 4 fill columns 0 to 3. A reversed
// or empty rectangle paints nothing.
void FillRect(Image& image, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < image.height; ++y)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < image.width; ++x) image.At(x, y) = colour;
}

// Measures from each pixel's centre, hence the 0.5. The loops run over the unclipped square around
// the disc, so every pixel needs its own bounds test before it is written.
void FillDisc(Image& image, float cx, float cy, float r, uint32_t colour) {
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && dx * dx + dy * dy <= r * r)
                image.At(x, y) = colour;
        }
}

// The four strips lie inside the rectangle, so a border never widens the card it frames.
void Outline(Image& image, int x0, int y0, int x1, int y1, int width, uint32_t colour) {
    FillRect(image, x0, y0, x1, y0 + width, colour);
    FillRect(image, x0, y1 - width, x1, y1, colour);
    FillRect(image, x0, y0, x0 + width, y1, colour);
    FillRect(image, x1 - width, y0, x1, y1, colour);
}

enum class Running { Wheels, Treads, SixWheels, Skirt };

// One chassis seen from the side, its gun pointing right, standing on the
// ground line at `groundY` and centred on `cx`; `unit` pixels to a world unit
// (the generated hull is 4 units long and 1.2 high, the turret 1.2 wide).
void PaintRobot(Image& image, int cx, int groundY, float unit, Running running) {
    FillRect(image, cx - int(3.0f * unit), groundY, cx + int(3.0f * unit), groundY + 3, kGround);
    const float wheelR = 0.5f * unit;
    const bool heavy = running == Running::SixWheels;
    // Wheels are two radii high but the hull starts 1.2 radii up. At 26 pixels to the unit a wheel
    // is 26 pixels high and the hull begins 15.6 above the ground, hiding the top 10.4 of the
    // wheel.
    const float hullBottom = running == Running::Skirt ? groundY - 0.5f * unit : groundY - 1.2f * wheelR;
    const float hullTop = hullBottom - (heavy ? 1.5f : 1.2f) * unit;
    const float half = (heavy ? 2.3f : 2.0f) * unit;
    // The running gear is painted before the hull, which must cover its upper part.
    switch (running) {
        case Running::Wheels:
            for (float x : {-1.5f, 1.5f}) FillDisc(image, cx + x * unit, groundY - wheelR, wheelR, kTyre);
            break;
        case Running::SixWheels:
            for (float x : {-1.7f, 0.0f, 1.7f}) FillDisc(image, cx + x * unit, groundY - wheelR, wheelR, kTyre);
            break;
        case Running::Treads:
            // The belt is a rectangle, rounded by a full-size disc at each end; three half-size
            // discs on top show as the inner wheels.
            FillRect(image, cx - int(1.9f * unit), int(groundY - 2 * wheelR), cx + int(1.9f * unit), groundY, kTyre);
            for (float x : {-1.9f, 1.9f}) FillDisc(image, cx + x * unit, groundY - wheelR, wheelR, kTyre);
            for (float x : {-1.2f, 0.0f, 1.2f}) FillDisc(image, cx + x * unit, groundY - wheelR, wheelR * 0.5f, kShade);
            break;
        case Running::Skirt:
            // Five per cent wider than the hull, and stopping two pixels above the ground line so
            // that a gap shows under it.
            FillRect(image, cx - int(half * 1.05f), int(hullBottom), cx + int(half * 1.05f), groundY - 2, kTyre);
            break;
    }
    FillRect(image, cx - int(half), int(hullTop), cx + int(half), int(hullBottom), kHull);
    FillRect(image, cx - int(half), int(hullBottom - 0.25f * unit), cx + int(half), int(hullBottom), kShade);
    // The turret on the roof towards the back, its barrel forward.
    const int turretX = cx - int(0.6f * unit);
    const int turretTop = int(hullTop - 0.45f * unit);
    FillRect(image, turretX - int(0.6f * unit), turretTop, turretX + int(0.6f * unit), int(hullTop), kShade);
    const int barrelY = int(hullTop - 0.3f * unit);
    // With 26 pixels to the unit the barrel runs from 10 to 67 pixels ahead of the turret's
    // centre, which is 15 behind cx. It thus ends at cx + 52, level with the front of the normal
    // hull.
    FillRect(image, turretX + int(0.4f * unit), barrelY - int(0.12f * unit), turretX + int(2.6f * unit),
             barrelY + int(0.12f * unit), kShade);
}

struct Card {
    const char* name;
    Running running;
};

const Card kCards[4] = {{"Light Chassis", Running::Wheels},
                        {"Tank Chassis", Running::Treads},
                        {"Heavy Mech", Running::SixWheels},
                        {"Hovercraft", Running::Skirt}};

}  // namespace

Image RobotChoicePicture() {
    constexpr int size = kRobotChoiceSize;
    Image image(size, size, kPlate);
    Outline(image, 0, 0, size, size, 4, kEdge);
    PaintTextCentred(image, {"Verdana", 30, true, kText}, size / 2, 24, "CHOOSE YOUR ROBOT");
    PaintTextCentred(image, {"Arial", 15, false, kEdge}, size / 2, 64, "One of the battle's robots is yours to drive");
    // Two rows of two cards: a robot on its ground line and its name below.
    for (int i = 0; i < 4; ++i) {
        // Cards start at x 32 and 264 and at y 100 and 260. The right one ends at 480, leaving the
        // same 32 pixel margin, and the lower row ends at 404, above the hint at 436.
        const int x0 = 32 + (i % 2) * 232, y0 = 100 + (i / 2) * 160;
        FillRect(image, x0, y0, x0 + 216, y0 + 144, kCard);
        Outline(image, x0, y0, x0 + 216, y0 + 144, 2, kEdge);
        PaintRobot(image, x0 + 108, y0 + 100, 26.0f, kCards[i].running);
        PaintTextCentred(image, {"Arial", 17, true, kText}, x0 + 108, y0 + 112, kCards[i].name);
    }
    PaintTextCentred(image, {"Verdana", 24, true, kHint}, size / 2, 436, "Press SPACE to take a robot");
    return image;
}

}  // namespace content
