// The gang and city windows opened in the running game the way a player opens
// them: offline practice started from the main menu, F3 bringing the window list
// to the front, a click on each icon opening its window on top of the others.
// Each window is shot twice, with its panel drawn and with gv_gui_panels 0; the
// dealership is shot again a second after "Next Vehicle".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace shots;

namespace {

// A window the list opens: its icon (-1: the list itself), title, size, and the
// panel's rectangle inside it; `panel` false where the window carries no drawn
// panel (there the rectangle keeps off the frame's edges, whose keyed texels
// show the windows behind, all of them still open).
struct WindowCase {
    int icon;
    const char* title;
    int width, height;
    int left, top, right, bottom;
    bool panel;
};

constexpr int kScreenWidth = 800, kScreenHeight = 600;
// The dealership is two thirds of the screen.
constexpr int kDealershipWidth = int(kScreenWidth * 0.666), kDealershipHeight = int(kScreenHeight * 0.666);

const WindowCase kWindows[] = {
    {-1, "Windows", 76, 178, 8, 25, 68, 169, true},
    {0, "Diplomacy", 341, 225, 20, 95, 330, 112, true},
    {1, "Business Overview", 250, 250, 5, 22, 240, 160, true},
    {2, "City Map", 300, 330, 21, 29, 277, 285, true},
    {3, "Weapons Market", 420, 366, 8, 27, 412, 300, true},
    {4, "Gang Manager", 470, 450, 8, 27, 300, 320, true},
    {6, "Drug Market", 370, 237, 10, 20, 185, 215, true},
    {7, "Car Dealership", kDealershipWidth, kDealershipHeight, 6, 24, kDealershipWidth - 6, kDealershipHeight - 6,
     true},
    {8, "MP3 Player", 204, 288, 6, 24, 198, 276, false},
    {9, "Recruit Gangsters", 465, 295, 8, 27, 460, 280, true},
    {10, "Help/Controls", 214, 380, 2, 24, 212, 340, true},
    {11, "Time Adjustment", 150, 70, 6, 24, 144, 58, false},
};

int WindowX(const WindowCase& w) { return kScreenWidth / 2 - w.width / 2; }
int WindowY(const WindowCase& w) { return kScreenHeight / 2 - w.height / 2; }

// The window list sits in the middle of the screen; icon v is 30 x 24 at
// (8 + 30 (v mod 2), 25 + 24 (v div 2)) inside it.
int IconX(int icon) { return 400 - 38 + 8 + 30 * (icon % 2) + 15; }
int IconY(int icon) { return 300 - 89 + 25 + 24 * (icon / 2) + 12; }

constexpr int kFirstCycle = 250;
constexpr int kCycle = 36;
constexpr int kDealershipExtra = 36;

struct Script {
    std::ostringstream input, console;
    int frame = kFirstCycle;
    int shots = 0;

    void Key(int at, const char* key) {
        input << at << " key_down " << key << "\n" << at + 1 << " key_up " << key << "\n";
    }
    void Click(int at, int x, int y) {
        input << at << " mouse_pos " << x << " " << y << "\n"
              << at + 1 << " button_down 0\n"
              << at + 3 << " button_up 0\n";
    }
    void Shot(int at) {
        Key(at, "F5");
        ++shots;
    }
};

// Main menu -> "Practice Offline" -> "Start Offline Practice" -> Space takes a
// robot; then a cycle per window.
Script BuildScript() {
    Script s;
    s.Click(140, 400, 270);
    s.Click(160, 400, 445);
    s.Key(230, "SPACE");
    // The scene behind the windows is left out: the windows are what is looked at.
    s.console << 240 << " gv_rendering_safe_mode 1\n";
    for (const WindowCase& w : kWindows) {
        const int f = s.frame;
        s.Key(f, "F3");
        if (w.icon >= 0) s.Click(f + 2, IconX(w.icon), IconY(w.icon));
        // A new window (it opens on the button's release) fades in over 22 frames.
        s.Shot(f + 28);
        s.console << f + 30 << " gv_gui_panels 0\n";
        s.Shot(f + 32);
        s.console << f + 34 << " gv_gui_panels 1\n";
        if (w.icon == 7) {
            // "Next Vehicle" at (w - 108, h - 45), 100 wide; then the glide's end a second later.
            s.Click(f + 35, WindowX(w) + w.width - 108 + 50, WindowY(w) + w.height - 45 + 8);
            s.Shot(f + 39);
            s.Shot(f + 69);
            s.frame += kDealershipExtra;
        }
        s.frame += kCycle;
    }
    return s;
}

class GamePanelsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("panels"));
        dir = temp.Path();
        PrepareRunFolder(dir);
    }
    int Run(const Script& script, const std::string& display = "offscreen", const std::string& settings = "") {
        std::ofstream(fs::path(dir) / "input.txt") << script.input.str();
        std::ofstream(fs::path(dir) / "console.txt") << script.console.str();
        const std::string command = "cd '" + dir + "' && env BX_DISPLAY=" + display + " " + settings +
                                    " BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed "
                                    "BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt BX_FRAME_LIMIT=" +
                                    std::to_string(script.frame + 5) + " '" + std::string(BX_GAME_DIR) +
                                    "/BrontaxOnline' play > output.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir temp;
    std::string dir;
};

bool Bright(uint32_t c) { return BrighterThan(c, 180); }

// Pixels of the rectangle that differ by more than 24 in some channel.
int Differing(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            n += std::abs(Red(p) - Red(q)) > 24 || std::abs(Green(p) - Green(q)) > 24 ||
                 std::abs(Blue(p) - Blue(q)) > 24;
        }
    return n;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(GamePanelsRunTest, EveryWindowOfTheListOpensAndDrawsItsPanel) {
    const Script script = BuildScript();
    ASSERT_EQ(Run(script), 0);
    const std::vector<std::string> lines = ReadLogLines(dir);
    ASSERT_TRUE(Has(lines, "Finished starting offline practice..."));
    const std::vector<fs::path> shots = ScreenshotsInLog(dir, lines);
    ASSERT_EQ(int(shots.size()), script.shots);

    size_t next = 0;
    int opened = 0;
    for (const WindowCase& w : kWindows) {
        SCOPED_TRACE(w.title);
        Screenshot drawn, bare;
        ASSERT_TRUE(ReadScreenshot(shots[next++], &drawn));
        ASSERT_TRUE(ReadScreenshot(shots[next++], &bare));
        const int x = WindowX(w), y = WindowY(w);
        // The title's white text on the title bar.
        EXPECT_GT(CountPixels(drawn, x + 8, y + 3, x + w.width - 30, y + 21, Bright), 5);
        const int changed = Differing(drawn, bare, x + w.left, y + w.top, x + w.right, y + w.bottom);
        if (w.panel)
            EXPECT_GT(changed, 150) << "the panel draws inside its window";
        else  // only the panels of the windows behind, seen faintly through this one
            EXPECT_LT(changed, 60) << "this window carries no drawn panel";
        ++opened;
        if (w.icon == 3) {
            // The weapon view (146 x 200): the lit mesh of the first weapon (its
            // generated colour map is reddish) over a grey floor, on which lie its
            // shadow from the light, dark, and beneath it the occlusion from above,
            // a softer grey.
            const int vx = x + 8 + 258, vy = y + 27 + 4;
            auto mesh = [](uint32_t c) { return Red(c) > Blue(c) + 15 && Red(c) > 50; };
            auto floor = [](uint32_t c) { return std::abs(Red(c) - Blue(c)) < 14 && BrighterThan(c, 68); };
            auto shadow = [](uint32_t c) { return DarkerThan(c, 35); };
            auto occluded = [](uint32_t c) {
                return std::abs(Red(c) - Blue(c)) < 14 && BrighterThan(c, 40) && DarkerThan(c, 70);
            };
            EXPECT_GT(CountPixels(drawn, vx, vy, vx + 146, vy + 120, mesh), 150);
            EXPECT_LT(CountPixels(bare, vx, vy, vx + 146, vy + 120, mesh), 10);
            EXPECT_GT(CountPixels(drawn, vx, vy + 40, vx + 146, vy + 200, floor), 8000);
            EXPECT_GT(CountPixels(drawn, vx, vy + 110, vx + 146, vy + 200, shadow), 40);
            EXPECT_GT(CountPixels(drawn, vx, vy + 110, vx + 146, vy + 200, occluded), 40);
            // Each row of the list shows its weapon's icon, a light silhouette, at its right.
            auto icon = [](uint32_t c) { return BrighterThan(c, 160); };
            EXPECT_GT(CountPixels(drawn, x + 8 + 182, vy, x + 8 + 250, vy + 200, icon), 400);
            EXPECT_LT(CountPixels(bare, x + 8 + 182, vy, x + 8 + 250, vy + 200, icon), 40);
        }
        if (w.icon == 7) {
            Screenshot moving, settled;
            ASSERT_TRUE(ReadScreenshot(shots[next++], &moving));
            ASSERT_TRUE(ReadScreenshot(shots[next++], &settled));
            // The preview glides to the next stand: the picture a second later differs.
            EXPECT_GT(Differing(moving, settled, x + 6, y + 24, x + w.width - 6, y + w.height - 60), 2000);
        }
    }
    EXPECT_EQ(opened, int(sizeof(kWindows) / sizeof(kWindows[0])));
    EXPECT_TRUE(Has(lines, "Loaded data\\models\\M4.x"));
    EXPECT_TRUE(Has(lines, "Loaded data\\models\\M4_LOD.x"));
    EXPECT_TRUE(Has(lines, "Loaded 'data\\shaders\\weapons.fx' FX file"));
}

namespace {

// The game clock of each world-hash line, in minutes since day 0 began.
std::vector<int> ClockMinutes(const std::vector<std::string>& lines) {
    std::vector<int> minutes;
    for (const std::string& line : lines) {
        const size_t at = line.find("World hash ");
        if (at == std::string::npos) continue;
        int day = 0, hour = 0, minute = 0;
        const size_t clock = line.find(", day ", at);
        if (clock != std::string::npos &&
            std::sscanf(line.c_str() + clock, ", day %d %d:%d", &day, &hour, &minute) == 3)
            minutes.push_back((day * 24 + hour) * 60 + minute);
    }
    return minutes;
}

}  // namespace

// "Time Adjustment" from the window list: its slider dragged to its end makes the
// game clock run a minute a frame (a game minute of 1 ms) and movement 9 times
// as fast.
TEST_F(GamePanelsRunTest, TheTimeWindowsSliderSpeedsUpTheGame) {
    Script s;
    s.Click(140, 400, 270);
    s.Click(160, 400, 445);
    s.Key(230, "SPACE");
    s.Key(400, "F3");
    s.Click(402, IconX(11), IconY(11));
    // The window (150 x 70 in the middle) takes input 450 ms after it opened; its
    // slider's knob starts at (15, 48), the slider 120 wide.
    const int wx = kScreenWidth / 2 - 75, wy = kScreenHeight / 2 - 35;
    s.input << 440 << " mouse_pos " << wx + 16 << " " << wy + 52 << "\n" << 441 << " button_down 0\n";
    for (int step = 1; step <= 7; ++step)
        s.input << 442 + 2 * step << " mouse_pos " << wx + 16 + 20 * step << " " << wy + 52 << "\n";
    s.input << 460 << " button_up 0\n";
    s.console << 470 << " gv_worldspeed\n";
    s.frame = 700;
    ASSERT_EQ(Run(s, "headless", "BX_WORLD_HASH_EVERY=30"), 0);
    const std::vector<std::string> lines = ReadLogLines(dir);
    ASSERT_TRUE(Has(lines, "Finished starting offline practice..."));
    EXPECT_TRUE(Has(lines, "Game speed 9.00, a game minute every 1 ms"));
    EXPECT_TRUE(Has(lines, "gv_worldspeed is 1.000000"));
    // Before the window a minute takes 500 ms, 2 minutes in 30 frames of 33 ms;
    // at the slider's end a minute passes every frame.
    const std::vector<int> minutes = ClockMinutes(lines);
    ASSERT_GE(minutes.size(), 8u);
    EXPECT_LE(minutes[2] - minutes[1], 3);
    EXPECT_GE(minutes.back() - minutes[minutes.size() - 2], 25);
}
