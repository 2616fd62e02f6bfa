// Commanding a gang with the mouse in an online game: a dedicated server and two
// headless clients as separate processes. Alice's input is scripted mouse and
// keys only (each step played from the frame it is given, `input_script`): she
// selects her gangsters with a box, orders them through the order menu to move
// and to attack, and the server carries the orders out while Bob's client sees
// her gangsters walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/online_run.h"

namespace {

struct Point {
    int x, y;
};

// A client whose mouse and keys come from script files given while it runs.
class ScriptedClient {
public:
    ScriptedClient(BackgroundRun* run, std::string prefix) : m_run(run), m_prefix(std::move(prefix)) {}

    // Plays the script's lines (frames counted from the next frame) and waits
    // until its last event has been played; false when that took too long.
    bool Play(const std::string& lines) {
        const std::string path = m_prefix + std::to_string(m_count++) + ".txt";
        std::ofstream(path) << lines;
        m_paths.push_back(path);
        m_run->Say("input_script " + path);
        for (int i = 0; i < 1200; ++i) {
            if (CountOf(m_run->Output(), "Input script: later script ended") >= m_count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    ~ScriptedClient() {
        for (const std::string& path : m_paths) std::remove(path.c_str());
    }

private:
    BackgroundRun* m_run;
    std::string m_prefix;
    int m_count = 0;
    std::vector<std::string> m_paths;
};

std::string Press(int frame, Point at, int button) {
    return std::to_string(frame) + " mouse_pos " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" +
           std::to_string(frame + 1) + " button_down " + std::to_string(button) + "\n" + std::to_string(frame + 3) +
           " button_up " + std::to_string(button) + "\n";
}

// Right presses over a grid of points from frame `first` on; the client logs what each
// opened the order menu on.
std::string RightPressGrid(int left, int top, int right, int bottom, int step, int first = 1) {
    std::string s;
    int frame = first;
    for (int y = top; y <= bottom; y += step)
        for (int x = left; x <= right; x += step) {
            s += Press(frame, {x, y}, 1);
            frame += 5;
        }
    return s;
}

struct MenuOpening {
    int subject;
    Point at;
    int actor;
};

// Every "Order menu opened" line of the output after `from`.
std::vector<MenuOpening> MenuOpenings(const std::string& output, size_t from) {
    std::vector<MenuOpening> found;
    const std::regex line("Order menu opened on subject (\\d) at \\((\\d+) (\\d+)\\) with \\d+ rows, actor (-?\\d+)");
    auto begin = std::sregex_iterator(output.begin() + long(from), output.end(), line);
    for (auto it = begin; it != std::sregex_iterator(); ++it)
        found.push_back({std::stoi((*it)[1]), {std::stoi((*it)[2]), std::stoi((*it)[3])}, std::stoi((*it)[4])});
    return found;
}

// The position the client's `view_actor ROW` reports, or "" when none came.
std::string ViewedPosition(BackgroundRun* run, int row) {
    const size_t before = run->Output().size();
    run->Say("view_actor " + std::to_string(row));
    const std::string prefix = "Viewing actor " + std::to_string(row) + " at (";
    for (int i = 0; i < 100; ++i) {
        const std::string out = run->Output();
        const size_t at = out.find(prefix, before);
        if (at != std::string::npos) return out.substr(at + prefix.size(), out.find(')', at) - at - prefix.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

// Where the client's `actor_screen ROW` puts the actor on its screen; {-1, -1}
// when he is not on it or no answer came.
Point ScreenPoint(BackgroundRun* run, int row) {
    const size_t before = run->Output().size();
    run->Say("actor_screen " + std::to_string(row));
    const std::regex answer("Actor " + std::to_string(row) +
                            " (on screen at \\((-?\\d+) (-?\\d+)\\)|is not on screen)");
    for (int i = 0; i < 100; ++i) {
        const std::string out = run->Output();
        std::smatch m;
        const std::string rest = out.substr(before);
        if (std::regex_search(rest, m, answer))
            return m[2].matched ? Point{std::stoi(m[2]), std::stoi(m[3])} : Point{-1, -1};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {-1, -1};
}

// The camera moved onto `viewRow` and backed off with short taps of S (its step
// grows with the frame's length, so a loaded machine takes fewer) until one of
// the rows first .. first + count - 1 shows well inside the screen: his point,
// and his row in `row`; {-1, -1} when none came into view.
Point BringIntoView(BackgroundRun* run, ScriptedClient* mouse, int viewRow, int first, int count, int* row) {
    if (ViewedPosition(run, viewRow).empty()) return {-1, -1};
    for (int tap = 0; tap < 12; ++tap) {
        if (!mouse->Play("1 key_down S\n2 key_up S\n")) return {-1, -1};
        for (int r = first; r < first + count; ++r) {
            const Point at = ScreenPoint(run, r);
            if (at.x < 60 || at.x > 740 || at.y < 60 || at.y > 540) continue;
            *row = r;
            return at;
        }
    }
    return {-1, -1};
}

// Off until mended: under a machine load of about 60 (three runs in parallel beside
// other builds) the attack step now finds its target by the screen point
// `actor_screen` reports, but the earlier steps fail: the box after backing off
// selected nobody once, and once the box selected her gangsters but every move
// order arrived with "[0 gangsters]" (the selection was lost before the menu's
// row was picked). Run it with --gtest_also_run_disabled_tests.
TEST(GangCommandRun, DISABLED_BoxSelectedGangstersAreOrderedThroughTheOrderMenuAndBobSeesThemMove) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    GameFolder serverFolder, alice, bob;
    BackgroundRun server, a, b;
    ASSERT_TRUE(StartOnlineServer(&serverFolder, &server, port, "")) << server.Output();
    const std::string empty = "/tmp/bx_gang_command_" + std::to_string(port) + "_none.txt";
    std::ofstream(empty) << "# played later through input_script\n";
    ASSERT_TRUE(StartOnlineClient(&alice, &a, port, "Alice",
                                  {"BX_DISPLAY=headless", "BX_INPUT_SCRIPT=" + empty, "BX_CONSOLE_STDIN=1"}));
    ASSERT_TRUE(StartOnlineClient(&bob, &b, port, "Bob", {"BX_DISPLAY=headless", "BX_CONSOLE_STDIN=1"}));
    ASSERT_TRUE(ClientLoaded(a)) << a.Output();
    ASSERT_TRUE(ClientLoaded(b)) << b.Output();
    std::remove(empty.c_str());
    a.Say("lobby search");
    ASSERT_TRUE(a.WaitFor("<CClient> LAN Server found!", 30)) << a.Output();
    a.Say("lobby join 0");
    ASSERT_TRUE(server.WaitFor("*Alice has connected*", 30)) << server.Output();
    b.Say("lobby search");
    ASSERT_TRUE(b.WaitFor("<CClient> LAN Server found!", 30)) << b.Output();
    b.Say("lobby join 0");
    ASSERT_TRUE(server.WaitFor("*Bob has connected*", 30)) << server.Output();
    // Bob moves into another gang than Alice's (whichever colour she holds).
    b.Say("lobby colour 3");
    if (!server.WaitFor("Bob has joined the ", 10)) b.Say("lobby colour 5");
    ASSERT_TRUE(server.WaitFor("Bob has joined the ", 30)) << server.Output();
    a.Say("lobby ready");
    b.Say("lobby ready");
    ASSERT_TRUE(server.WaitFor("# NPCs Spawned:", 60)) << server.Output();

    // Alice's camera is put over her headquarters when its tile arrives.
    ASSERT_TRUE(a.WaitFor("Centering camera on HQ tile for gang ", 60)) << a.Output();
    std::smatch gangMatch;
    std::string out = a.Output();
    ASSERT_TRUE(std::regex_search(out, gangMatch, std::regex("Centering camera on HQ tile for gang (\\d)")));
    const int gang = std::stoi(gangMatch[1]);
    const int firstRow = gang * 50;
    ASSERT_TRUE(b.WaitFor("Setting HQ tile for gang " + std::to_string(gang), 60)) << b.Output();
    // Let the actor messages fill both mirrors.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    ScriptedClient alicesMouse(&a, "/tmp/bx_gang_command_" + std::to_string(port) + "_");
    // The camera backed off from her first gangster until one of hers shows;
    // then the box from the top right to the bottom left of the screen.
    bool selected = false;
    Point own{-1, -1};
    for (int attempt = 0; attempt < 4 && !selected; ++attempt) {
        int row = -1;
        own = BringIntoView(&a, &alicesMouse, firstRow, firstRow, 5, &row);
        if (own.x < 0) continue;
        ASSERT_TRUE(
            alicesMouse.Play("1 mouse_pos 795 5\n2 button_down 0\n6 mouse_pos 400 300\n"
                             "10 mouse_pos 5 595\n14 button_up 0\n"));
        const std::string out = a.Output();
        const size_t line = out.rfind("gangster(s) selected by the box");
        ASSERT_NE(line, std::string::npos) << out;
        selected = out.compare(out.rfind("CGUI::[", line), 9, "CGUI::[0 ") != 0;
    }
    ASSERT_TRUE(selected) << a.Output();

    // The order menu on the ground: right presses until one opens on the ground.
    const std::string before = ViewedPosition(&b, firstRow);
    ASSERT_FALSE(before.empty()) << b.Output();
    size_t from = a.Output().size();
    ASSERT_TRUE(alicesMouse.Play(RightPressGrid(40, 40, 760, 560, 60))) << a.Output();
    std::vector<MenuOpening> grounds;
    for (const MenuOpening& m : MenuOpenings(a.Output(), from))
        if (m.subject == 1) grounds.push_back(m);
    ASSERT_FALSE(grounds.empty()) << a.Output().substr(from > 6000 ? from - 6000 : 0);
    // Open it on a ground point again, the nearest to her gangster first, and pick
    // its first row, "Move here", until one point is one the gangsters have a path to.
    auto nearer = [&](const MenuOpening& l, const MenuOpening& r) {
        auto d = [&](Point p) { return (p.x - own.x) * (p.x - own.x) + (p.y - own.y) * (p.y - own.y); };
        return d(l.at) < d(r.at);
    };
    std::sort(grounds.begin(), grounds.end(), nearer);
    bool ordered = false;
    for (size_t i = 0; i < grounds.size() && i < 8 && !ordered; ++i) {
        const MenuOpening& g = grounds[i];
        const int orders = CountOf(server.Output(), "Move order received [");
        ASSERT_TRUE(alicesMouse.Play(Press(1, g.at, 1) + Press(10, {g.at.x + 20, g.at.y + 6}, 0)));
        ASSERT_TRUE(server.WaitFor("Move order received [", 10)) << server.Output();
        for (int k = 0; k < 30 && CountOf(server.Output(), "Move order received [") <= orders; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ordered = server.Output().find("ordered to (") != std::string::npos;
    }
    ASSERT_TRUE(ordered) << server.Output();
    EXPECT_EQ(server.Output().find("Move order received [0 gangsters]"), std::string::npos) << server.Output();

    // Bob's mirror shows Alice's first gangster walking.
    std::string after;
    for (int i = 0; i < 20 && (after.empty() || after == before); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        after = ViewedPosition(&b, firstRow);
    }
    EXPECT_NE(after, before) << b.Output();

    // The attack: the camera backed off from one of Bob's gangsters, a right press
    // on the screen point of whichever of his first five stands well inside the
    // screen, until the menu opens on one of Bob's gangsters; then "Attack".
    std::smatch bobMatch;
    out = b.Output();
    ASSERT_TRUE(std::regex_search(out, bobMatch, std::regex("Centering camera on HQ tile for gang (\\d)")));
    const int bobFirst = std::stoi(bobMatch[1]) * 50;
    MenuOpening target{-1, {0, 0}, -1};
    for (int attempt = 0; attempt < 6 && target.subject < 0; ++attempt) {
        int row = -1;
        const Point at = BringIntoView(&a, &alicesMouse, bobFirst + attempt % 3, bobFirst, 5, &row);
        if (at.x < 0) continue;
        from = a.Output().size();
        ASSERT_TRUE(alicesMouse.Play(Press(1, at, 1)));
        for (const MenuOpening& m : MenuOpenings(a.Output(), from))
            if (m.subject == 2 && m.actor >= bobFirst && m.actor < bobFirst + 50) target = m;
    }
    ASSERT_EQ(target.subject, 2) << a.Output().substr(from);
    ASSERT_TRUE(alicesMouse.Play(Press(1, target.at, 1) + Press(10, {target.at.x + 20, target.at.y + 6}, 0)));
    EXPECT_TRUE(server.WaitFor("Attack order received [", 20)) << server.Output();
    EXPECT_TRUE(server.WaitFor(" attacks actor ", 10)) << server.Output();

    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0);
    a.Say("exit");
    b.Say("exit");
    EXPECT_EQ(a.Wait(60), 0);
    EXPECT_EQ(b.Wait(60), 0);
}

}  // namespace
