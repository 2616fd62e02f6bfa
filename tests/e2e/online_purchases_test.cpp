// The gang windows' purchases in an online game, as separate processes on
// loopback: a dedicated server and a headless client that clicks through the
// window list like a player. The server sells from the gang's money (1000 at the
// start) and answers the buyer; the client shows the answer and keeps its copy
// of the gang's money and stock. Hiring goes to the server as the hire order;
// "Give $50,000" is not offered online.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "support/online_run.h"

namespace {

// On the 800 x 600 screen the window list (76 x 178) sits in the middle; icon v
// is 30 x 24 at (8 + 30 (v mod 2), 25 + 24 (v div 2)) inside it.
int IconX(int icon) { return 400 - 38 + 8 + 30 * (icon % 2) + 15; }
int IconY(int icon) { return 300 - 89 + 25 + 24 * (icon / 2) + 12; }

struct Clicks {
    std::ostringstream text;
    void Key(int at, const char* key) {
        text << at << " key_down " << key << "\n" << at + 1 << " key_up " << key << "\n";
    }
    void Click(int at, int x, int y) {
        text << at << " mouse_pos " << x << " " << y << "\n"
             << at + 1 << " button_down 0\n"
             << at + 3 << " button_up 0\n";
    }
    // F3 brings the window list to the front; a click on the icon opens its window.
    void Open(int at, int icon) {
        Key(at, "F3");
        Click(at + 2, IconX(icon), IconY(icon));
    }
};

// The clicks start at frame kStart (at least 15 s of paced frames after loading,
// long after the game started) and are 40 frames apart, more than the windows'
// and buttons' guard times.
constexpr int kStart = 450;

std::string PlayerScript() {
    Clicks c;
    int f = kStart;
    // "Weapons Market" (420 x 366 at (190, 117)): row 3, the hunting knife, at
    // $80, bought twice.
    c.Open(f, 3);
    c.Click(f += 40, 260, 117 + 27 + 4 + 40 * 3 + 20);
    c.Click(f += 40, 190 + 285 + 60, 117 + 285 + 10);
    c.Click(f += 40, 190 + 285 + 60, 117 + 285 + 10);
    // "Drug Market" (370 x 237 at (215, 182)): "Purchase" with Marijuana chosen.
    c.Open(f += 40, 6);
    c.Click(f += 40, 215 + 187 + 80, 182 + 199 + 10);
    // "Recruit Gangsters" (465 x 295 at (168, 153)): "Hire Gangster".
    c.Open(f += 40, 9);
    c.Click(f += 40, 168 + 119 + 115, 153 + 257 + 10);
    // "Help/Controls" (214 x 380 at (293, 110)): "Give $50,000".
    c.Open(f += 40, 10);
    c.Click(f += 40, 293 + 7 + 99, 110 + 344 + 10);
    return c.text.str();
}

// The first match's first group.
bool Found(const std::string& text, const std::string& pattern, std::string* group) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return false;
    *group = m[1].str();
    return true;
}

TEST(OnlinePurchases, TheServerSellsFromTheGangsMoneyAndTheClientShowsTheAnswer) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    GameFolder serverFolder, alice;
    BackgroundRun server, a;
    const std::string input = "/tmp/bx_online_purchases_" + std::to_string(port) + ".txt";
    std::ofstream(input) << PlayerScript();
    ASSERT_TRUE(
        StartGameWithOnePlayer(&serverFolder, &server, &alice, &a, port, "Alice", "", {"BX_INPUT_SCRIPT=" + input}))
        << server.Output() << a.Output();
    std::smatch gang;
    const std::string started = server.Output();
    ASSERT_TRUE(std::regex_search(started, gang, std::regex("Creating Gang\\.  (\\d) has 1 clients in it\\.")));
    const std::string g = gang[1].str();

    // The knife twice: paid from the server's money (which the gang's income also
    // raises every 10 s), the stock counted there and, with the money the server
    // names, here.
    std::string money;
    ASSERT_TRUE(server.WaitFor("Gang " + g + " bought Hunting Knife for $80 ($", 90)) << server.Output();
    ASSERT_TRUE(Found(server.Output(), "Gang " + g + " bought Hunting Knife for \\$80 \\(\\$(\\d+) left\\)", &money));
    EXPECT_TRUE(a.WaitFor("Bought Hunting Knife for $80: 1 owned, $" + money + " left.", 10)) << a.Output();
    ASSERT_TRUE(a.WaitFor("Bought Hunting Knife for $80: 2 owned, $", 30)) << a.Output();
    ASSERT_TRUE(Found(a.Output(), "Bought Hunting Knife for \\$80: 2 owned, \\$(\\d+) left\\.", &money));
    EXPECT_NE(server.Output().find("Gang " + g + " bought Hunting Knife for $80 ($" + money + " left)"),
              std::string::npos)
        << server.Output();
    // A gram of the first drug.
    ASSERT_TRUE(server.WaitFor("Gang " + g + " bought Marijuana for $120 ($", 30)) << server.Output();
    ASSERT_TRUE(Found(server.Output(), "Gang " + g + " bought Marijuana for \\$120 \\(\\$(\\d+) left\\)", &money));
    EXPECT_TRUE(a.WaitFor("Bought a gram of Marijuana for $120: 1 g owned, $" + money + " left.", 10)) << a.Output();
    // The hire order reaches the server, which hires when the gang has the $2000.
    EXPECT_TRUE(server.WaitFor("Hire gangster order received...Gang " + g, 30)) << server.Output();
    EXPECT_TRUE(a.WaitFor("Hire order sent: the server hires a gangster for $2000.", 10)) << a.Output();
    EXPECT_TRUE(a.WaitFor("Give $50,000 is not offered in an online game.", 30)) << a.Output();

    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0);
    a.Say("exit");
    EXPECT_EQ(a.Wait(60), 0);
    std::remove(input.c_str());
}

}  // namespace
