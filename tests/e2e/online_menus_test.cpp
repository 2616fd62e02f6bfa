// The online road through the menus only, as separate processes on loopback: a
// dedicated server and two clients driven by scripted mouse and keys.
// "Multiplayer", "Play on LAN Only", "Server Finder", the found server's row,
// "Join Selected Server", then in the lobby a chat line typed and sent with
// Enter, "Vote for City" with a map tile, the gang colour label, the lock and
// the ready boxes: the server starts the game and both clients start it with
// its seed. One client draws offscreen and pictures the server finder and the
// lobby, which are checked by region.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/bmp_picture.h"
#include "support/online_run.h"

namespace {

// Where things sit on an 800 x 600 screen (windows are centred): the main
// menu's "Multiplayer"; "Play on LAN Only" of "Online / Multiplayer"; the LAN
// lobby bar's "Server Finder"; the large "Server Finder" (575 x 454 at
// (112, 73), its list at (120, 143)) with its first row and "Join Selected
// Server"; the "Lobby" (500 x 450 at (150, 75)) with its chat edit, "Vote for
// City", the colour label, the lock and ready boxes; "Map Selection" (400 x 350
// at (200, 125)) with its second tile and its close box.
struct Spot {
    int x, y;
};
constexpr Spot kMultiplayer{400, 320}, kLanOnly{400, 375}, kFinder{53, 36};
constexpr Spot kFirstRow{300, 189}, kJoin{216, 108};
constexpr Spot kChatEdit{258, 501}, kVoteForCity{375, 376}, kColourLabel{333, 329}, kLock{292, 314}, kReady{351, 356};
constexpr Spot kDesertTile{515, 266}, kMapClose{582, 140};

// The frames of the road (at most 30 a second; the offscreen client draws
// slower). The join waits for the LAN answer, the lobby steps for the server's
// table; a close guards the window beneath for 800 ms. The frame limit only
// ends a run that the test has lost: at 30 frames a second it outlasts the
// suite's time-out, since the headless player, ready long before, must still
// be there when the offscreen one (a few frames a second under load) gets ready.
constexpr int kMultiplayerAt = 100, kLanOnlyAt = 130, kFinderAt = 160, kFinderShot = 230, kRowAt = 240, kJoinAt = 260,
              kVoteAt = 300, kTileAt = 330, kMapCloseAt = 350, kColourAt = 420, kLockAt = 460, kFrames = 54000;
// The last steps: the chat line, the lobby's picture, the ready box. The
// offscreen player joins first and draws several times slower than the
// headless one, who starts once the first has joined; the first player's last
// steps come so late that the second is in the lobby by then.
struct LastSteps {
    int chat, shot, ready;
};
constexpr LastSteps kFirstPlayer{1200, 1300, 1400}, kSecondPlayer{800, 900, 1000};

void Click(std::string* s, int frame, Spot at) {
    *s += std::to_string(frame) + " mouse_pos " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" +
          std::to_string(frame + 2) + " button_down 0\n" + std::to_string(frame + 4) + " button_up 0\n";
}

void Shot(std::string* s, int frame) {
    *s += std::to_string(frame) + " key_down F5\n" + std::to_string(frame + 1) + " key_up F5\n";
}

// The whole road for one player, who types `chat` and asks for a gang colour
// `colourSteps` places after its own.
std::string Road(const std::string& chat, int colourSteps, LastSteps last) {
    std::string s;
    Click(&s, kMultiplayerAt, kMultiplayer);
    Click(&s, kLanOnlyAt, kLanOnly);
    Click(&s, kFinderAt, kFinder);
    Shot(&s, kFinderShot);
    Click(&s, kRowAt, kFirstRow);
    Click(&s, kJoinAt, kJoin);
    Click(&s, kVoteAt, kVoteForCity);
    Click(&s, kTileAt, kDesertTile);
    Click(&s, kMapCloseAt, kMapClose);
    for (int i = 0; i < colourSteps; ++i) Click(&s, kColourAt + 10 * i, kColourLabel);
    Click(&s, kLockAt, kLock);
    Click(&s, last.chat, kChatEdit);
    s += std::to_string(last.chat + 10) + " text " + chat + "\n" + std::to_string(last.chat + 20) + " char 13\n";
    Shot(&s, last.shot);
    Click(&s, last.ready, kReady);
    return s;
}

std::vector<std::string> ScreenshotPaths(const GameFolder& folder, const std::string& log) {
    std::vector<std::string> shots;
    const std::string marker = "Writing Screenshot 'data\\screenshots\\";
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        const size_t end = log.find('\'', at + marker.size());
        shots.push_back(folder.File("data/screenshots/" + log.substr(at + marker.size(), end - at - marker.size())));
    }
    return shots;
}

bool White(uint32_t c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) > 200; }
bool Reddish(uint32_t c) { return Red(c) > Green(c) + 50 && Red(c) > Blue(c) + 50; }

}  // namespace

TEST(OnlineMenusTest, TwoPlayersFindJoinChatVoteGetReadyAndStartThroughTheMenus) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    GameFolder serverFolder, alice, bob;
    BackgroundRun server, a, b;
    ASSERT_TRUE(StartOnlineServer(&serverFolder, &server, port, "server_name Menu Box\n")) << server.Output();
    const std::string limit = "BX_FRAME_LIMIT=" + std::to_string(kFrames);
    // The scripts are written before the runs start; each run's folder is made by its start.
    const std::string aliceInput = "/tmp/bx_online_menus_alice_" + std::to_string(port) + ".txt";
    const std::string bobInput = "/tmp/bx_online_menus_bob_" + std::to_string(port) + ".txt";
    std::ofstream(aliceInput) << Road("hello from alice", 2, kFirstPlayer);
    std::ofstream(bobInput) << Road("hello from bob", 2, kSecondPlayer);
    // Standard input only takes the last "exit"; the road is all mouse and keys.
    ASSERT_TRUE(StartOnlineClient(
        &alice, &a, port, "Alice",
        {"BX_DISPLAY=offscreen", "BX_INPUT_SCRIPT=" + aliceInput, limit, "BX_CONSOLE_STDIN=1"}, true));
    ASSERT_TRUE(ClientLoaded(a)) << a.Output();
    ASSERT_TRUE(server.WaitFor("*Alice has connected*", 240)) << server.Output() << a.Output();
    // (Its folder keeps its own screenshot folder too: the road presses F5.)
    ASSERT_TRUE(StartOnlineClient(&bob, &b, port, "Bob",
                                  {"BX_DISPLAY=headless", "BX_INPUT_SCRIPT=" + bobInput, limit, "BX_CONSOLE_STDIN=1"},
                                  true));
    ASSERT_TRUE(ClientLoaded(b)) << b.Output();
    ASSERT_TRUE(server.WaitFor("*Bob has connected*", 90)) << server.Output() << b.Output();
    // The map tile clicked is the vote; the colour label moves each into another
    // gang (which ones depends on the order of the joins), whose boss locks it.
    EXPECT_TRUE(server.WaitFor("Alice voted for map 'Desert'", 60)) << server.Output();
    EXPECT_TRUE(server.WaitFor("Bob voted for map 'Desert'", 60)) << server.Output();
    EXPECT_TRUE(server.WaitFor("Alice has joined the ", 60)) << server.Output();
    EXPECT_TRUE(server.WaitFor("Bob has joined the ", 60)) << server.Output();
    EXPECT_TRUE(server.WaitFor("Alice's gang is now LOCKED.", 60)) << server.Output();
    EXPECT_TRUE(server.WaitFor("Bob's gang is now LOCKED.", 60)) << server.Output();
    // Each sees the other's line (the first player's last steps come late).
    EXPECT_TRUE(a.WaitFor("(CHAT) <Bob> hello from bob", 120)) << a.Output();
    EXPECT_TRUE(b.WaitFor("(CHAT) <Alice> hello from alice", 400)) << b.Output();

    // Both ready boxes: the server starts and both clients start with its seed.
    ASSERT_TRUE(server.WaitFor("Starting Game...", 300)) << server.Output();
    const std::string serverOut = server.Output();
    EXPECT_NE(serverOut.find("Votes = { 0 2 0 0 } Winner = 1 [Desert]"), std::string::npos) << serverOut;
    std::smatch seed;
    ASSERT_TRUE(std::regex_search(serverOut, seed, std::regex("Random map seed \\((\\d+)\\)")));
    const std::string started = "Starting game...[MAP 'Map Name'(1) | SEED " + seed[1].str() + "]";
    ASSERT_TRUE(a.WaitFor(started, 60)) << a.Output();
    ASSERT_TRUE(b.WaitFor(started, 60)) << b.Output();
    for (BackgroundRun* run : {&a, &b}) {
        run->Say("exit");
        EXPECT_EQ(run->Wait(120), 0);
    }
    EXPECT_EQ(CountOf(a.Output(), "(CHAT) <Bob> hello from bob"), 1);
    EXPECT_EQ(CountOf(b.Output(), "(CHAT) <Alice> hello from alice"), 1);

    // The pictures: the server finder's header and its selected first row with
    // the server's address; the lobby's gang-type title, the two players' names
    // in their slots (the server picks which) and the slots' frames. Each region would show the bare
    // dark window body without its panel.
    const std::vector<std::string> shots = ScreenshotPaths(alice, a.Output());
    ASSERT_EQ(shots.size(), 2u) << a.Output();
    BmpPicture finder, lobby;
    ASSERT_TRUE(ReadBmpPicture(shots[0], &finder));
    ASSERT_TRUE(ReadBmpPicture(shots[1], &lobby));
    EXPECT_GT(CountPixels(finder, 260, 144, 440, 157, White), 30) << "\"Showing LAN Servers (1 Found)\"";
    EXPECT_GT(CountPixels(finder, 124, 180, 660, 198, Reddish), 5000) << "the selected row";
    EXPECT_GT(CountPixels(finder, 330, 182, 430, 196, White), 20) << "the row's address";
    EXPECT_LT(CountPixels(finder, 124, 210, 660, 500, Reddish), 100) << "no second row";
    EXPECT_GT(CountPixels(lobby, 185, 101, 480, 116, White), 30) << "the gang-type title";
    int named = 0;
    for (int slot = 0; slot < 6; ++slot)
        named += CountPixels(lobby, 530, 102 + 65 * slot, 600, 117 + 65 * slot, White) > 10;
    EXPECT_EQ(named, 2) << "the players' names in their slots";
    EXPECT_GT(CountPixels(lobby, 476, 100, 643, 490, [](uint32_t c) { return Red(c) > 150 && Green(c) > 150; }), 500)
        << "the slots' frames";
    std::remove(aliceInput.c_str());
    std::remove(bobInput.c_str());
}
