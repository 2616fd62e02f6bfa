// The offline practice road through the real executable, as a player walks it
// with scripted mouse and keys: the main menu, "Practice Offline", "Start Offline
// Practice", the robot choice, Space, a battle driven and fought, Escape and the
// in-game "Menu", "Spectate", Escape again and "Main Menu", a second offline
// start from there, and "Quit". Headless with a long battle (the same seed
// writes the same world hashes; the menu holds the world still), offscreen with
// a short one whose screenshots are checked by region.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "support/bmp_picture.h"
#include "support/game_folder.h"

namespace {

using run_lines::IndexOf;
using run_lines::StartingWith;

// Where things sit on an 800 x 600 screen: the main menu's "Practice Offline"
// and "Quit", the map selection's "Start Offline Practice", and the in-game
// "Menu" (270 x 140, centred at (265, 230)) with "Spectate" and "Main Menu".
constexpr int kPracticeX = 400, kPracticeY = 270;
constexpr int kStartX = 400, kStartY = 445;
constexpr int kQuitX = 400, kQuitY = 520;
constexpr int kSpectateX = 465, kSpectateY = 270;
constexpr int kMainMenuX = 465, kMainMenuY = 340;
// The video settings through the in-game "Menu": its "Options" and "Resume",
// "Options" (200 x 270 at (300, 165)) with "Video Settings" and its close box,
// and "Video Settings" (400 x 290 at (200, 155)) with "Apply & Save Settings"
// and its close box.
constexpr int kOptionsX = 465, kOptionsY = 305;
constexpr int kResumeX = 335, kResumeY = 268;
constexpr int kVideoX = 400, kVideoY = 205;
constexpr int kOptionsCloseX = 477, kOptionsCloseY = 175;
constexpr int kApplyX = 400, kApplyY = 415;
constexpr int kVideoCloseX = 577, kVideoCloseY = 165;

// The frames of the road. The battle runs from kBattle for `battle` frames (at
// least 200): the device is reset from the console, the display settings may be
// applied (a second reset) and the player spectates from its middle on. Fades from black take
// about 50 frames, so the pictures wait for them.
constexpr int kMenuShot = 75;
constexpr int kFirstStart = 140;
constexpr int kMapsShot = kFirstStart + 12;
constexpr int kChoiceShot = 225;
constexpr int kTakeRobot = 230;
constexpr int kBattle = 240;
constexpr int kDriveShot = kBattle + 20;
constexpr int kDeviceReset = kBattle + 40;
constexpr int kVideoApply = kBattle + 50;
constexpr int kBurstEvery = 400;
// A click that closes a window guards the windows beneath for 800 ms: the next
// click waits this many frames, so that it lands where it is aimed.
constexpr int kAfterClose = 60;

struct Road {
    std::string input, console;
    int frameLimit = 0;
};

void Click(std::string* s, int frame, int x, int y) {
    *s += std::to_string(frame) + " mouse_pos " + std::to_string(x) + " " + std::to_string(y) + "\n" +
          std::to_string(frame + 2) + " button_down 0\n" + std::to_string(frame + 4) + " button_up 0\n";
}

void Key(std::string* s, int frame, const char* key, int held = 2) {
    *s += std::to_string(frame) + " key_down " + key + "\n" + std::to_string(frame + held) + " key_up " + key + "\n";
}

// The whole road as an input script with a battle of the given length; F5 writes
// a screenshot at each stop worth a picture. The console script's last line
// runs only if "Quit" did not end the run first.
Road MakeRoad(int battle, bool applyVideoSettings) {
    Road r;
    std::string& s = r.input;
    Key(&s, kMenuShot, "F5", 1);
    Click(&s, kFirstStart, kPracticeX, kPracticeY);
    Key(&s, kMapsShot, "F5", 1);
    Click(&s, kFirstStart + 20, kStartX, kStartY);
    Key(&s, kChoiceShot, "F5", 1);
    Key(&s, kTakeRobot, "SPACE", 4);
    // Drive forward, turning now and then and firing in bursts.
    const int spectate = kBattle + battle / 2;
    s += std::to_string(kBattle) + " key_down W\n";
    Key(&s, kDriveShot, "F5", 1);
    // The device lost in the middle of the match, then, when asked, the video settings applied.
    r.console = std::to_string(kDeviceReset) + " resetdevice\n";
    if (applyVideoSettings) {
        Key(&s, kVideoApply, "ESCAPE");
        Click(&s, kVideoApply + 10, kOptionsX, kOptionsY);
        Click(&s, kVideoApply + 20, kVideoX, kVideoY);
        Click(&s, kVideoApply + 30, kApplyX, kApplyY);
        Click(&s, kVideoApply + 40, kVideoCloseX, kVideoCloseY);
        Click(&s, kVideoApply + 40 + kAfterClose, kOptionsCloseX, kOptionsCloseY);
        Click(&s, kVideoApply + 40 + 2 * kAfterClose, kResumeX, kResumeY);
    }
    for (int f = kVideoApply + 80 + 2 * kAfterClose; f + 60 < spectate; f += kBurstEvery) {
        Key(&s, f, (f / kBurstEvery) % 2 ? "A" : "D", 25);
        s += std::to_string(f + 5) + " button_down 0\n" + std::to_string(f + 45) + " button_up 0\n";
    }
    s += std::to_string(spectate - 5) + " key_up W\n";
    // Escape, "Spectate", and Space: the spectator camera follows a robot.
    Key(&s, spectate, "ESCAPE");
    Click(&s, spectate + 10, kSpectateX, kSpectateY);
    Key(&s, spectate + 30, "SPACE");
    Key(&s, spectate + 50, "F5", 1);
    // Escape, "Main Menu".
    const int leave = kBattle + battle;
    Key(&s, leave, "ESCAPE");
    Click(&s, leave + 10, kMainMenuX, kMainMenuY);
    Key(&s, leave + 70, "F5", 1);
    // The second start, a robot taken, back to the main menu, "Quit".
    const int again = leave + 80;
    Click(&s, again, kPracticeX, kPracticeY);
    Click(&s, again + 20, kStartX, kStartY);
    Key(&s, again + 50, "SPACE", 4);
    Key(&s, again + 60, "ESCAPE");
    Click(&s, again + 70, kMainMenuX, kMainMenuY);
    Click(&s, again + 100, kQuitX, kQuitY);
    r.frameLimit = again + 400;
    r.console += std::to_string(r.frameLimit - 1) + " version\n";
    return r;
}

std::vector<std::string> RunRoad(GameFolder& game, const std::string& settings, const Road& road) {
    game.Write("input.txt", road.input);
    game.Write("console.txt", road.console);
    return game.Run(settings + " BX_INPUT_SCRIPT=input.txt BX_CONSOLE_SCRIPT=console.txt BX_FRAME_LIMIT=" +
                    std::to_string(road.frameLimit));
}

// The lines of the road, each after the one before (a device reset for each of
// `resets`); "Quit" ended the run.
void ExpectTheRoadInOrder(const std::vector<std::string>& lines, int resets) {
    std::vector<const char*> road = {
        "CGameWorld::[Spawning Main Menu Display]",
        "Starting offline practice...",
        "CGameWorld::[Spawn All]",
        "CGameWorld::[Spawn Completed]",
        "Finished starting offline practice...",
        "CGUI::[Robot ",
        "CGameEngine::[Spectator camera: following robot ",
        "Entering Main Menu...",
        "Finished entering Main Menu...",
        "Starting offline practice...",
        "Finished starting offline practice...",
        "CGUI::[Robot ",
        "Entering Main Menu...",
        "Finished entering Main Menu...",
        "CGameEngine::[Engine state changed to '-1']",
        "CGameEngine::['BrontaxOnline.exe' stopped]",
    };
    road.insert(road.begin() + 6, size_t(resets), "CDirect3D::[Device reset completed succesfully.]");
    size_t at = 0;
    for (const char* text : road) {
        const size_t found = IndexOf(lines, text, at);
        ASSERT_LT(found, lines.size()) << "missing after line " << at << ": " << text;
        at = found + 1;
    }
    EXPECT_EQ(IndexOf(lines, "Game Version:"), lines.size()) << "the frame limit ended the run, not Quit";
}

// Every window the road's keys and clicks opened and closed, and each robot
// taken and each spectator camera, in the order they came: a click that lands
// on the wrong window (or on none) shows here as a window too many or too few.
void ExpectTheWindowsOfTheRoad(const std::vector<std::string>& lines, bool videoSettings) {
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        if (line.rfind("CGUI::[Window '", 0) == 0) seen.push_back(line);
        if (line.rfind("CGUI::[Robot ", 0) == 0) seen.push_back("CGUI::[Robot taken]");
        if (line.rfind("CGameEngine::[Spectator camera: following robot ", 0) == 0) seen.push_back("spectator");
    }
    std::vector<std::string> road = {
        "CGUI::[Window 'Main Menu' opened]",
        "CGUI::[Window 'Map Selection' opened]",
        "CGUI::[Window 'Map Selection' closed]",
        "CGUI::[Window 'Main Menu' closed]",
        "CGUI::[Robot taken]",
    };
    if (videoSettings) {
        road.insert(road.end(), {
                                    "CGUI::[Window 'Menu' opened]",
                                    "CGUI::[Window 'Options' opened]",
                                    "CGUI::[Window 'Video Settings' opened]",
                                    "CGUI::[Window 'Video Settings' closed]",
                                    "CGUI::[Window 'Options' closed]",
                                    "CGUI::[Window 'Menu' closed]",
                                });
    }
    road.insert(road.end(), {
                                // "Spectate", Space, then "Main Menu".
                                "CGUI::[Window 'Menu' opened]",
                                "CGUI::[Window 'Menu' closed]",
                                "spectator",
                                "CGUI::[Window 'Menu' opened]",
                                "CGUI::[Window 'Menu' closed]",
                                "CGUI::[Window 'Main Menu' opened]",
                                // The second start, back to the main menu, "Quit".
                                "CGUI::[Window 'Map Selection' opened]",
                                "CGUI::[Window 'Map Selection' closed]",
                                "CGUI::[Window 'Main Menu' closed]",
                                "CGUI::[Robot taken]",
                                "CGUI::[Window 'Menu' opened]",
                                "CGUI::[Window 'Menu' closed]",
                                "CGUI::[Window 'Main Menu' opened]",
                                "CGUI::[Window 'Main Menu' closed]",
                            });
    EXPECT_EQ(seen, road);
}

std::vector<std::string> Hashes(const std::vector<std::string>& lines) {
    return StartingWith(lines, "CGameWorld::[World hash ");
}

TEST(PracticeOfflineTest, TenThousandFramesOfBattleAndBackTwiceWithTheSameHashes) {
    const Road road = MakeRoad(10000, true);
    const std::string settings = std::string(kHeadlessRun) + " BX_SEED=26 BX_WORLD_HASH_EVERY=500";
    // The two runs go side by side, each in its own folder.
    GameFolder first, second;
    ASSERT_TRUE(first.Make("practice_offline", {"screenshots"}));
    ASSERT_TRUE(second.Make("practice_offline", {"screenshots"}));
    std::vector<std::string> firstLines, secondLines;
    std::thread other([&] { secondLines = RunRoad(second, settings, road); });
    firstLines = RunRoad(first, settings, road);
    other.join();
    ExpectTheRoadInOrder(firstLines, 2);
    ExpectTheWindowsOfTheRoad(firstLines, true);
    // The world ticked through the battle (a hash every 500 ticks) and stood
    // still while the menus held it.
    const std::vector<std::string> hashes = Hashes(firstLines);
    EXPECT_GE(hashes.size(), 19u);
    EXPECT_EQ(Hashes(secondLines), hashes);
    // The robots fought: the script drove them and shots flew.
    EXPECT_TRUE(run_lines::Has(firstLines, "path points reached"));
}

TEST(PracticeOfflineTest, TheRoadOffscreenPicturesEachStop) {
    GameFolder game;
    ASSERT_TRUE(game.Make("practice_pictures", {"screenshots"}));
    const std::vector<std::string> lines =
        RunRoad(game, "BX_DISPLAY=offscreen BX_AUDIO=recording BX_CLOCK=virtual BX_FONT=fixed BX_SEED=26",
                MakeRoad(200, false));
    ExpectTheRoadInOrder(lines, 1);
    ExpectTheWindowsOfTheRoad(lines, false);
    std::vector<std::string> shots;
    const std::string marker = "Writing Screenshot 'data\\screenshots\\";
    for (const std::string& line : lines) {
        const size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        const size_t end = line.find('\'', at + marker.size());
        shots.push_back(game.File("data/screenshots/" + line.substr(at + marker.size(), end - at - marker.size())));
    }
    ASSERT_EQ(shots.size(), 6u);
    BmpPicture menu, maps, choice, drive, spectator, menuAgain;
    ASSERT_TRUE(ReadBmpPicture(shots[0], &menu));
    ASSERT_TRUE(ReadBmpPicture(shots[1], &maps));
    ASSERT_TRUE(ReadBmpPicture(shots[2], &choice));
    ASSERT_TRUE(ReadBmpPicture(shots[3], &drive));
    ASSERT_TRUE(ReadBmpPicture(shots[4], &spectator));
    ASSERT_TRUE(ReadBmpPicture(shots[5], &menuAgain));
    for (const BmpPicture* p : {&menu, &maps, &choice, &drive, &spectator, &menuAgain}) {
        ASSERT_EQ(p->width, 800);
        ASSERT_EQ(p->height, 600);
        EXPECT_GT(CountColours(*p, 0, 0, 800, 600), 6) << "not one colour";
    }
    auto bluish = [](uint32_t c) { return Blue(c) > Red(c) + 30 && Blue(c) > 80; };
    auto bright = [](uint32_t c) { return Red(c) > 180 && Green(c) > 180 && Blue(c) > 180; };
    auto white = [](uint32_t c) { return Red(c) >= 250 && Green(c) >= 250 && Blue(c) >= 250; };
    // The HUD's bars take the driven robot's team colour: red or cyan.
    auto teamColour = [](uint32_t c) {
        return (Red(c) > 180 && Green(c) < 70 && Blue(c) < 70) || (Red(c) < 160 && Green(c) > 200 && Blue(c) > 200);
    };
    auto greenish = [](uint32_t c) { return Green(c) > Red(c) + 10 && Green(c) > Blue(c) + 10; };
    // The main menu both times: its blue title bar with the white title text.
    for (const BmpPicture* p : {&menu, &menuAgain}) {
        EXPECT_GT(CountPixels(*p, 300, 222, 500, 242, bluish), 2000);
        EXPECT_GT(CountPixels(*p, 330, 224, 470, 240, bright), 5);
    }
    // The map selection: the first map's preview picture in its tile of the strip.
    EXPECT_GT(CountPixels(maps, 228, 179, 312, 263, greenish), 5000) << "map preview";
    // The robot choice (its picture fills the screen's height, centred): the
    // title, the four chassis on their cards with their names, the hint to press
    // Space in yellow, and no HUD panel.
    auto hull = [](uint32_t c) {
        return Red(c) >= 150 && Red(c) <= 200 && Green(c) >= 155 && Green(c) <= 205 && Blue(c) >= 165 &&
               Blue(c) <= 215 && Blue(c) > Red(c);
    };
    auto yellow = [](uint32_t c) { return Red(c) > 200 && Green(c) > 160 && Blue(c) < 120; };
    EXPECT_GT(CountPixels(choice, 180, 30, 620, 68, bright), 800) << "title";
    EXPECT_GT(CountPixels(choice, 140, 150, 660, 420, hull), 8000) << "robots";
    for (int row : {248, 436}) EXPECT_GT(CountPixels(choice, 300, row, 660, row + 26, bright), 300) << "names";
    EXPECT_GT(CountPixels(choice, 180, 510, 620, 546, yellow), 800) << "the hint to press Space";
    EXPECT_LT(CountPixels(choice, 30, 25, 210, 200, greenish), 100);
    // The battle, driving and spectating: the HUD's text, its map in the top-left
    // panel, the driven robot's bars in the bottom-left one, and a sky above that
    // differs from the ground below.
    for (const BmpPicture* p : {&drive, &spectator}) {
        const char* name = p == &drive ? "driving" : "spectating";
        EXPECT_GT(CountPixels(*p, 0, 0, 800, 600, white), 1000) << "HUD text, " << name;
        // The bars are the driven robot's: spectating drives none.
        if (p == &drive) {
            EXPECT_GT(CountPixels(*p, 0, 500, 260, 600, teamColour), 500) << "HUD bars, " << name;
        }
        EXPECT_GT(CountPixels(*p, 30, 25, 210, 200, greenish), 5000) << "HUD map, " << name;
        double sky[3], ground[3];
        MeanColour(*p, 0, 140, 800, 200, sky);
        MeanColour(*p, 0, 420, 800, 460, ground);
        const double difference =
            std::abs(sky[0] - ground[0]) + std::abs(sky[1] - ground[1]) + std::abs(sky[2] - ground[2]);
        EXPECT_GT(difference, 30.0) << "sky and ground alike, " << name;
    }
}

}  // namespace
