// F5's screenshots in the real executable change nothing in the world: a run with
// pictures taken in the main menu and during the battle writes the same world
// hashes as the same run without them, and the main menu's second picture, after
// the menu has reseeded the world's generator, does not take the first one's name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using run_lines::StartingWith;

// The main menu, an offline start, a robot taken and driven, back to the main
// menu through the in-game "Menu" (its "Main Menu" at (465, 340)); with
// `pictures` F5 in the first main menu, three times in the battle and once in the
// second main menu.
std::string Input(bool pictures) {
    // The script's events go in frame order.
    std::string s;
    auto f5 = [&](int frame) {
        if (pictures) s += std::to_string(frame) + " key_down F5\n" + std::to_string(frame + 1) + " key_up F5\n";
    };
    f5(75);
    s += kStartOfflineInput;
    s += "230 key_down SPACE\n234 key_up SPACE\n240 key_down W\n";
    f5(300);
    f5(420);
    f5(555);
    s += "700 key_up W\n710 key_down ESCAPE\n712 key_up ESCAPE\n";
    s += "720 mouse_pos 465 340\n722 button_down 0\n724 button_up 0\n";
    f5(800);
    return s;
}

std::vector<std::string> RunRoad(GameFolder& game, bool pictures) {
    game.Write("input.txt", Input(pictures));
    return game.Run(std::string(kHeadlessRun) +
                    " BX_SEED=8 BX_WORLD_HASH_EVERY=50 BX_INPUT_SCRIPT=input.txt BX_FRAME_LIMIT=830");
}

TEST(ScreenshotRunTest, PicturesChangeNoWorldHashAndTheMenusPicturesKeepTheirOwnNames) {
    GameFolder plain, pictured;
    ASSERT_TRUE(plain.Make("screenshot_plain", {"screenshots"}));
    ASSERT_TRUE(pictured.Make("screenshot_pictured", {"screenshots"}));
    const std::vector<std::string> without = RunRoad(plain, false);
    const std::vector<std::string> with = RunRoad(pictured, true);
    ASSERT_TRUE(run_lines::Has(with, "Finished entering Main Menu...")) << "the road did not reach the main menu";

    const std::vector<std::string> hashes = StartingWith(with, "CGameWorld::[World hash ");
    ASSERT_GE(hashes.size(), 8u);
    EXPECT_EQ(hashes, StartingWith(without, "CGameWorld::[World hash "));

    std::vector<std::string> shots;
    for (const std::string& line : with) {
        if (line.find("Writing Screenshot '") != std::string::npos) shots.push_back(line);
    }
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_EQ(std::set<std::string>(shots.begin(), shots.end()).size(), shots.size()) << "a name came twice";
}

}  // namespace
