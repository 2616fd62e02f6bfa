#include "contentgen/command_textures.h"

#include <cmath>
#include <string>

#include "contentgen/image.h"
#include "contentgen/image_writers.h"

namespace content {

namespace {

constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

void Box(Image& image, int x0, int y0, int w, int h, uint32_t fill, uint32_t edge) {
    for (int y = y0; y < y0 + h && y < image.height; ++y)
        for (int x = x0; x < x0 + w && x < image.width; ++x) {
            const bool border = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
            image.At(x, y) = border ? edge : fill;
        }
}

// The panel: a dark slab with a light rim where the source rectangle (0, 91) - (76, 432) lies.
Image OrdersPanel() {
    Image image(128, 512, kClear);
    Box(image, 0, 91, 76, 341, Argb(255, 40, 42, 48), Argb(255, 150, 150, 160));
    for (int r = 0; r < 4; ++r) Box(image, 4, 100 + 82 * r, 68, 70, Argb(255, 60, 62, 70), Argb(255, 110, 110, 120));
    return image;
}

// A lit button in each 64 x 84 cell from (0, 88), three columns of four.
Image OrderButtons() {
    Image image(256, 512, kClear);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Box(image, 64 * c, 88 + 84 * r, 64, 84, Argb(200, 90 + 40 * c, 150, 60 + 40 * r), kWhite);
    return image;
}

// Ten 80 x 60 pictures, three to a row: a building front in a colour per kind.
Image BuildingAtlas() {
    Image image(256, 256, kClear);
    for (int i = 0; i < 10; ++i) {
        const int x0 = 80 * (i % 3), y0 = 60 * (i / 3);
        Box(image, x0, y0, 80, 60, Argb(255, 60 + 18 * i, 90 + 11 * i, 160 - 10 * i), Argb(255, 20, 20, 20));
        for (int w = 0; w < 3; ++w) Box(image, x0 + 10 + 22 * w, y0 + 12, 14, 14, Argb(255, 230, 220, 120), kWhite);
        Box(image, x0 + 32, y0 + 36, 16, 24, Argb(255, 70, 50, 30), Argb(255, 20, 20, 20));
    }
    return image;
}

// Two 64 x 64 cells: a green plus, and the same darker (pressed).
Image RecruitButton() {
    Image image(128, 64, kClear);
    for (int cell = 0; cell < 2; ++cell) {
        const uint32_t fill = cell ? Argb(255, 30, 110, 30) : Argb(255, 50, 170, 50);
        Box(image, 64 * cell + 2, 2, 60, 60, fill, kWhite);
        Box(image, 64 * cell + 28, 12, 8, 40, kWhite, kWhite);
        Box(image, 64 * cell + 12, 28, 40, 8, kWhite, kWhite);
    }
    return image;
}

// A ring with eight spokes around the middle of a 512 square.
Image RadialMenu() {
    Image image(512, 512, kClear);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const float dx = float(x) + 0.5f - 256.0f, dy = float(y) + 0.5f - 256.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::atan2(dy, dx);
            const bool ring = r > 150.0f && r < 160.0f;
            const bool spoke = r > 40.0f && r < 150.0f && std::fabs(std::sin(4.0f * a)) < 0.02f;
            if (ring || spoke)
                image.At(x, y) = Argb(200, 230, 230, 230);
            else if (r < 160.0f)
                image.At(x, y) = Argb(90, 20, 20, 30);
        }
    return image;
}

Image RadialButton() {
    Image image(128, 64, kClear);
    Box(image, 0, 0, 87, 37, Argb(230, 200, 200, 200), kWhite);
    return image;
}

// The option button: lit in the row at 0, plain in the row at 64.
Image InteractionButton() {
    Image image(256, 128, kClear);
    Box(image, 0, 0, 256, 56, Argb(255, 90, 110, 160), kWhite);
    Box(image, 0, 64, 256, 56, Argb(255, 50, 55, 70), Argb(255, 140, 140, 150));
    return image;
}

Image ChooserBackdrop() {
    Image image(128, 128, kClear);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float dx = float(x) + 0.5f - 64.0f, dy = float(y) + 0.5f - 64.0f;
            if (dx * dx + dy * dy < 62.0f * 62.0f) image.At(x, y) = Argb(160, 30, 30, 40);
        }
    return image;
}

// A dial face with ticks around its upper three quarters.
Image Dial(uint32_t face) {
    Image image(256, 256, kClear);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = float(x) + 0.5f - 128.0f, dy = float(y) + 0.5f - 128.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 120.0f) continue;
            const float a = std::atan2(dy, dx);
            const bool tick = r > 100.0f && std::fabs(std::sin(8.0f * a)) < 0.08f;
            image.At(x, y) = tick || r > 116.0f ? kWhite : face;
        }
    return image;
}

Image Needle() {
    Image image(16, 128, kClear);
    Box(image, 6, 4, 4, 60, Argb(255, 240, 40, 30), Argb(255, 240, 40, 30));
    return image;
}

// 128 x 128 cells, 16 to a row: a car seen from above in a colour per type.
Image VehicleIcons() {
    Image image(2048, 512, kClear);
    for (int t = 0; t < 64; ++t) {
        const int x0 = 128 * (t % 16), y0 = 128 * (t / 16);
        Box(image, x0 + 40, y0 + 14, 48, 100, Argb(255, 80 + 2 * t, 200 - 2 * t, 120 + t), kWhite);
        Box(image, x0 + 46, y0 + 30, 36, 20, Argb(255, 40, 60, 90), kWhite);
    }
    return image;
}

// Three columns of 85.33-pixel cells: a simple mark per order.
Image OrderIcons() {
    Image image(256, 256, kClear);
    for (int i = 0; i < 12; ++i) {
        const int x0 = (256 * (i % 3)) / 3, y0 = 64 * (i / 3);
        Box(image, x0 + 8, y0 + 8, 48, 48, Argb(255, 40 + 17 * i, 200 - 12 * i, 90 + 10 * i), kWhite);
    }
    return image;
}

// The band the path ribbons are drawn with: white, fading towards its edges.
Image PathRibbon() {
    Image image(64, 64, kClear);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float across = std::fabs(float(x) + 0.5f - 32.0f) / 32.0f;
            image.At(x, y) = Argb(int(255.0f * (1.0f - across * across)), 255, 255, 255);
        }
    return image;
}

}  // namespace

void AddCommandTextures(std::vector<GeneratedFile>& files) {
    const std::string gui = "textures/gui/";
    files.push_back({gui + "OrdersPanel.tga", BuildRleTga(OrdersPanel())});
    files.push_back({gui + "OrderButtons.tga", BuildRleTga(OrderButtons())});
    files.push_back({gui + "BuildingAtlas.tga", BuildRleTga(BuildingAtlas())});
    files.push_back({gui + "RecruitButton.tga", BuildRleTga(RecruitButton())});
    files.push_back({gui + "RadialMenu.tga", BuildRleTga(RadialMenu())});
    files.push_back({gui + "RadialButton.tga", BuildRleTga(RadialButton())});
    files.push_back({gui + "InteractionButton.tga", BuildRleTga(InteractionButton())});
    files.push_back({gui + "ChooserBackdrop.tga", BuildRleTga(ChooserBackdrop())});
    files.push_back({gui + "RevCounter.tga", BuildRleTga(Dial(Argb(255, 30, 30, 36)))});
    files.push_back({gui + "Speedometer.tga", BuildRleTga(Dial(Argb(255, 36, 30, 30)))});
    files.push_back({gui + "DialNeedle.tga", BuildRleTga(Needle())});
    files.push_back({gui + "VehicleIcons.tga", BuildRleTga(VehicleIcons())});
    files.push_back({gui + "OrderIcons.tga", BuildRleTga(OrderIcons())});
    files.push_back({gui + "PathRibbon.tga", BuildRleTga(PathRibbon())});
}

}  // namespace content
