// The online services against local stand-ins of the internet servers, each
// started by the test on a free loopback port: our stand-in master server
// (tests/support/stand_in_master.h), Python's http.server for the master page
// and the news picture, pyftpdlib for the gang-symbol upload. Headless clients
// and a dedicated server run as separate processes driven through their consoles.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/online_run.h"
#include "support/silent_host.h"
#include "support/stand_in_master.h"
#include "support/stand_in_web.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Named once because the fixture gives them to the master's accounts, the tests type them at the
// console, and the first test then searches the clients' output for them. Each must be a text that
// can't turn up in a log by chance.
constexpr const char* kAlicePassword = "Alice-Secret-9";
constexpr const char* kBobPassword = "Bob-Secret-8";

// A 4 x 2 true-colour TGA.
std::string SmallTga() {
    // The TGA header is 18 bytes, and zeros stand for no image ID, no colour map and no offsets.
    // Only the low bytes of width and height are set, which is enough for sizes under 256.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 4;
    tga[14] = 2;
    tga[16] = 24;
    // Three bytes a pixel: 4 * 2 * 3 = 24, and with the header 42 bytes in all, the size the first
    // test expects in "File download success! 42 Bytes". A change of the picture's size must
    // change that line too.
    tga += std::string(4 * 2 * 3, char(0x7F));
    return tga;
}

// Starts the page host and the master afresh for each test. The FTP host is left to the test that
// uploads. A test changes what the hosts serve through SetPage and SetNews while its client runs,
// and reads results from the processes' output and the master's log.
class OnlineServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here ends SetUp, and gtest then skips the test's body, so no test runs
        // against hosts that didn't start.
        ASSERT_TRUE(web.Make("web_root"));
        // The folders must exist before SetPage and SetNews: an ofstream creates a file but not
        // its folder, and neither helper checks that the file opened.
        fs::create_directories(web.Path() + "/www/brontax");
        fs::create_directories(web.Path() + "/www/GAME_news");
        fs::create_directories(web.Path() + "/ftp/gang_symbols");
        SetPage("127.0.0.1\n");
        SetNews(SmallTga());
        ASSERT_TRUE(StartWebStandIn(&http, web.Path() + "/www", &httpPort));
        masterPort = FreeUdpPort();
        // Checked before the cast below, which would turn -1 into port 65535.
        ASSERT_GT(masterPort, 0);
        ASSERT_TRUE(master.Start(uint16_t(masterPort)));
        // These figures come back in the first test: 41 as the database ID and as the uploaded
        // symbol's file name, then 1500 respect, 12 kills and 3 deaths.
        master.AddAccount({"alice", kAlicePassword, 41, {0, 1500, 12, 3}});
        master.AddAccount({"bob", kBobPassword, 42, {0, 900, 2, 7}});
        master.SetRankings({{"alice", 0, 1500, 12, 3}, {"bob", 0, 900, 2, 7}});
    }

    // Opening truncates the old page and the temporary stream closes at the end of the statement,
    // so a short body leaves nothing of a longer one before it.
    void SetPage(const std::string& body) const {
        std::ofstream(web.Path() + "/www/brontax/MasterServer.html") << body;
    }
    void SetNews(const std::string& body) const {
        std::ofstream(web.Path() + "/www/GAME_news/Current_News.tga", std::ios::binary) << body;
    }

    // Formats the ports as they are at the call, so every host a run needs must be started before
    // StartServer or StartClient. While no FTP host runs, ftpPort is still -1 and goes into the
    // setting as that.
    std::vector<std::string> WebSettings() const {
        const std::string host = "http://127.0.0.1:" + std::to_string(httpPort);
        return {"BX_MASTER_WEB_HOST=" + host, "BX_NEWS_WEB_HOST=" + host,
                "BX_MASTER_PORT=" + std::to_string(masterPort),
                "BX_FTP_HOST=ftp://127.0.0.1:" + std::to_string(ftpPort)};
    }

    // The folder and the run belong to the caller and are filled through pointers, because gtest's
    // ASSERT macros need a function that returns void.
    void StartServer(GameFolder* folder, BackgroundRun* run, int port) {
        ASSERT_TRUE(folder->Make("services_server"));
        folder->Write("server.cfg", "port " + std::to_string(port) + "\nserver_name Stand-in Box\nmaster 1\n");
        ASSERT_TRUE(run->Start(*folder, WebSettings(), "server"));
        ASSERT_TRUE(run->WaitFor("running with 7 player slots", 60)) << run->Output();
    }

    // A client with the stand-ins' settings, or with `web` in their place.
    void StartClient(GameFolder* folder, BackgroundRun* run, const char* name,
                     const std::vector<std::string>& web = {}) {
        ASSERT_TRUE(folder->Make(name));
        std::vector<std::string> settings = {"BX_DISPLAY=headless", "BX_AUDIO=recording", "BX_FONT=fixed",
                                             "BX_FRAME_PACE=1", "BX_CONSOLE_STDIN=1"};
        // The parameter hides the fixture's folder of the same name here, while WebSettings()
        // still reads the folder's hosts. A given list replaces the defaults whole, so a host it
        // doesn't name gets no setting.
        for (const std::string& s : web.empty() ? WebSettings() : web) settings.push_back(s);
        ASSERT_TRUE(run->Start(*folder, settings, "play"));
        // Returning only after loading means the console lines a test sends next reach a loaded
        // game. The long limit leaves room for a slow machine.
        ASSERT_TRUE(run->WaitFor("[100%] Loading Complete", 300)) << run->Output();
    }

    // Members are destroyed in reverse order, so the master and both host processes go before the
    // folder the hosts serve from.
    TempDir web;
    StandInProcess http, ftp;
    StandInMaster master;
    int httpPort = -1, ftpPort = -1, masterPort = -1;
};

}  // namespace

TEST_F(OnlineServicesTest, TwoPlayersLogInChatFindAListedServerJoinItAndUploadTheGangSymbol) {
    // Must come before the first StartServer or StartClient, which copy ftpPort into the settings.
    ASSERT_TRUE(StartFtpStandIn(&ftp, web.Path() + "/ftp", "BX_Client", "klebrund", &ftpPort));
    const int gamePort = FreeUdpPort();
    GameFolder serverFolder, alice, bob;
    BackgroundRun server, a, b;
    StartServer(&serverFolder, &server, gamePort);
    ASSERT_TRUE(master.WaitFor("server listed Stand-in Box", 60)) << server.Output() << master.Log();

    StartClient(&alice, &a, "services_alice");
    StartClient(&bob, &b, "services_bob");
    // Both orders go out before either answer is awaited, so the two logins run side by side. The
    // chat and the count of two players below need both accepted.
    a.Say(std::string("online login alice ") + kAlicePassword);
    b.Say(std::string("online login bob ") + kBobPassword);
    ASSERT_TRUE(a.WaitFor("Login Accepted", 60)) << a.Output();
    ASSERT_TRUE(b.WaitFor("Login Accepted", 60)) << b.Output();
    EXPECT_TRUE(a.WaitFor("Client Database ID = 41 | Username = 'alice'", 5));
    EXPECT_TRUE(a.WaitFor("[1500 Respect] [12 Kills] [3 Deaths]", 10));

    // The news picture arrives and is shown.
    EXPECT_TRUE(a.WaitFor("File download success! 42 Bytes", 30)) << a.Output();
    EXPECT_TRUE(a.WaitFor("News picture shown", 30)) << a.Output();

    // Global chat goes through the master to both.
    a.Say("say hello from the global lobby");
    EXPECT_TRUE(b.WaitFor("(CHAT) <alice> hello from the global lobby", 30)) << b.Output();
    // The sender's own line is checked as well, since it also comes back by way of the master.
    EXPECT_TRUE(a.WaitFor("(CHAT) <alice> hello from the global lobby", 30));

    // Who's online and the rankings.
    a.Say("online whos");
    EXPECT_TRUE(a.WaitFor("2 Players Online", 30)) << a.Output();
    a.Say("online ranks");
    EXPECT_TRUE(a.WaitFor("Received Statistics Response [2 stats]", 30)) << a.Output();

    // The gang symbol is converted and uploaded under the account's number, byte for byte.
    a.Say("online symbol");
    ASSERT_TRUE(a.WaitFor("IMAGE CONVERSION SUCCESS", 30)) << a.Output();
    a.Say("online upload");
    ASSERT_TRUE(a.WaitFor("CGameEngine::[Upload success!]", 60)) << a.Output();
    const std::string local = ReadWholeFile(alice.File("data/cache/gangsymbols/1.jpg"));
    // Without a minimum size, two empty reads would pass the comparison below as equal.
    EXPECT_GT(local.size(), 100u);
    EXPECT_EQ(ReadWholeFile(web.Path() + "/ftp/gang_symbols/41.jpg"), local);

    // The internet list shows the listed server; joining its row reaches it.
    const std::string listed = "1: Stand-in Box | 127.0.0.1:" + std::to_string(gamePort);
    // The row may already stand in the output from an earlier list, so a plain search could be
    // satisfied by the old one. Only a count above this one proves that the request brought a new
    // list.
    const int listsBefore = CountOf(a.Output(), listed);
    a.Say("online internet");
    // At most 300 waits of 100 ms, so 30 s. The ASSERT after the loop tells a new row from a
    // timeout.
    for (int i = 0; i < 300 && CountOf(a.Output(), listed) == listsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GT(CountOf(a.Output(), listed), listsBefore) << a.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the rows take the list on the next frame
    a.Say("online join 0");
    // On failure only the last 6000 characters of the client's output are printed. The size test
    // keeps substr's start from wrapping below zero for a shorter output.
    ASSERT_TRUE(server.WaitFor("*alice has connected*", 30))
        << server.Output() << a.Output().substr(a.Output().size() > 6000 ? a.Output().size() - 6000 : 0);

    // The server delists itself when it stops.
    server.Say("exit");
    EXPECT_EQ(server.Wait(30), 0) << ReadWholeFile(serverFolder.File("output.txt"));
    // The master's log is awaited first, so that the count of listed servers is read after the
    // delisting and doesn't race with it.
    EXPECT_TRUE(master.WaitFor("server delisted port " + std::to_string(gamePort), 10)) << master.Log();
    EXPECT_EQ(master.ListedServers(), 0u);

    a.Say("exit");
    b.Say("exit");
    // Both clients must have ended before their output is searched, or lines written during
    // shutdown would be missed.
    a.Wait(30);
    b.Wait(30);
    for (const GameFolder* folder : {&alice, &bob}) {
        // Each client's output is searched for both players' passwords, so one that reached the
        // other player would show too, and then for the upload account's.
        const std::string all = AllOutput(*folder);
        EXPECT_EQ(all.find(kAlicePassword), std::string::npos) << "a log-in password reached an output";
        EXPECT_EQ(all.find(kBobPassword), std::string::npos) << "a log-in password reached an output";
        EXPECT_EQ(all.find("klebrund"), std::string::npos);
    }
}

TEST_F(OnlineServicesTest, AWrongPasswordIsRefusedAndAStoppedMasterLeavesTheGameRunning) {
    GameFolder folder;
    BackgroundRun run;
    StartClient(&folder, &run, "services_login");
    // This password is refused, yet it must stay out of the output just like a right one; the last
    // line of the test checks that.
    run.Say("online login alice not-her-password");
    ASSERT_TRUE(run.WaitFor("Login response packet received...INVALID LOGIN", 60)) << run.Output();
    EXPECT_TRUE(master.WaitFor("login refused alice", 5));

    // Same process, second try: a refusal must leave the client able to log in again.
    run.Say(std::string("online login alice ") + kAlicePassword);
    ASSERT_TRUE(run.WaitFor("Login Accepted", 60)) << run.Output();
    master.Stop();
    ASSERT_TRUE(run.WaitFor("Master server connection lost!", 60)) << run.Output();
    // The answer shows that the console still works after the loss, and the exit code 0 below that
    // the game also ends normally.
    run.Say("online status");
    EXPECT_TRUE(run.WaitFor("Master: not connected", 20)) << run.Output();
    run.Say("exit");
    EXPECT_EQ(run.Wait(30), 0) << ReadWholeFile(folder.File("output.txt"));
    EXPECT_EQ(AllOutput(folder).find("not-her-password"), std::string::npos);
}

TEST_F(OnlineServicesTest, HostilePagesPicturesAndMasterMessagesAreRefused) {
    // Set before the login order, so the first fetch already meets the HTML page. That one order
    // serves the whole chain below: the client has to fetch the page again by itself to meet each
    // new body.
    SetPage("<html><body>Not Found</body></html>");
    GameFolder folder;
    BackgroundRun run;
    StartClient(&folder, &run, "services_hostile");
    run.Say(std::string("online login alice ") + kAlicePassword);
    ASSERT_TRUE(run.WaitFor("the page is HTML, not an address", 60)) << run.Output();
    SetPage("");
    ASSERT_TRUE(run.WaitFor("the page is empty", 30)) << run.Output();
    SetPage(std::string(5000, '1'));
    ASSERT_TRUE(run.WaitFor("the answer is longer than allowed", 30)) << run.Output();
    // Replaced while the address is still unusable. Once the good address is up, login can go
    // through at any moment, and the news fetched after it must already be the bad one.
    SetNews("this is no picture at all, but long enough to be read");
    SetPage("127.0.0.1");
    ASSERT_TRUE(run.WaitFor("Login Accepted", 60)) << run.Output();
    ASSERT_TRUE(run.WaitFor("not a TGA picture", 30)) << run.Output();
    {
        std::ofstream huge(web.Path() + "/www/GAME_news/Current_News.tga", std::ios::binary);
        // Seeking to the last byte and writing one zero makes a file of 50 MiB (52,428,800 bytes)
        // without writing the rest. The enclosing block closes the stream before the wait.
        huge.seekp(50 * 1024 * 1024 - 1);
        huge.put('\0');
    }
    ASSERT_TRUE(run.WaitFor("ERROR! - News download failed: the answer is longer than allowed", 30)) << run.Output();
    // A refused download must not leave its temporary file behind.
    EXPECT_FALSE(fs::exists(folder.File("data/cache/tempnews.tga")));

    // A hostile master: counts beyond the tables, a text longer than its message, an unknown id.
    std::vector<uint8_t> whos = {MASTER_WHOS_ONLINE_LIST, 0xFF, 0xFF, 0xFF, 0x7F, 'x'};
    // The length byte announces 250 characters and only two follow.
    std::vector<uint8_t> chat = {MASTER_GLOBAL_CHAT_RELAY, 250, 'a', 'b'};
    // Four 0xFF bytes are 4294967295 as an unsigned count and -1 as a signed one, and no row
    // follows, so both readings must be refused.
    std::vector<uint8_t> ranks = {MASTER_RANKINGS, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> list = {MASTER_UPDATE_SERVERS, 0x00, 0xFF, 0xFF};
    master.SendToAll(whos);
    master.SendToAll(chat);
    master.SendToAll(ranks);
    master.SendToAll(list);
    master.SendToAll({201, 1, 2, 3});
    EXPECT_TRUE(run.WaitFor("Refused message 92 from the master server: fewer rows than its count", 30))
        << run.Output();
    EXPECT_TRUE(run.WaitFor("Refused message 94 from the master server", 10));
    EXPECT_TRUE(run.WaitFor("Refused message 97 from the master server", 10));
    EXPECT_TRUE(run.WaitFor("Refused message 201 from the master server", 10));
    // Refusing a message must cost only that message: the connection to the master stays up.
    run.Say("online status");
    EXPECT_TRUE(run.WaitFor("Master: connected", 20)) << run.Output();
    run.Say("exit");
    EXPECT_EQ(run.Wait(30), 0) << ReadWholeFile(folder.File("output.txt"));
}

// A page host that takes the request and never answers, then a master that
// never answers: for 30 s each the game goes on, and the master client's step of
// the frame (the address fetch, the connection, its messages) never takes 50 ms.
// The longest frame itself ("online frames" reports both) is printed: on a
// loaded machine a frame of an idle client can take longer than that on its own.
TEST_F(OnlineServicesTest, ASilentPageHostOrMasterLeavesEveryFrameShort) {
    SilentHost silentPage, silentMaster;
    // A stream socket for the page, since HTTP runs over TCP, and a datagram socket for the
    // master, which is reached over UDP.
    ASSERT_TRUE(silentPage.Start(SOCK_STREAM));
    ASSERT_TRUE(silentMaster.Start(SOCK_DGRAM));
    const std::string page = "http://127.0.0.1:" + std::to_string(silentPage.Port());
    const std::string http = "http://127.0.0.1:" + std::to_string(httpPort);
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        const char* waiting;  // what the client says while it waits
    };
    // In each case one host is silent and the other works, so the waiting text shows which step
    // the client is held at.
    const Case cases[] = {
        {"services_silent_page",
         {"BX_MASTER_WEB_HOST=" + page, "BX_NEWS_WEB_HOST=" + page, "BX_MASTER_PORT=" + std::to_string(masterPort)},
         "*Resolving Master IP"},
        {"services_silent_master",
         {"BX_MASTER_WEB_HOST=" + http, "BX_NEWS_WEB_HOST=" + http,
          "BX_MASTER_PORT=" + std::to_string(silentMaster.Port())},
         "Connecting to Master Server..."},
    };
    const std::regex report("Online frames: (\\d+), longest ([0-9.]+) ms, longest online step ([0-9.]+) ms");
    for (const Case& c : cases) {
        GameFolder folder;
        BackgroundRun run;
        StartClient(&folder, &run, c.name, c.settings);
        run.Say(std::string("online login alice ") + kAlicePassword);
        ASSERT_TRUE(run.WaitFor(c.waiting, 30)) << run.Output();
        run.Say("online frames");
        ASSERT_TRUE(run.WaitFor("Online frames:", 20)) << run.Output();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        run.Say("online frames");
        // The first report already stands in the output, so the second is found by counting, for
        // up to 200 * 100 ms = 20 s.
        for (int i = 0; i < 200 && CountOf(run.Output(), "Online frames:") < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The matches keep iterators into this string, so it must be a named copy that outlives
        // them. Matching on the temporary that Output() returns would leave them dangling.
        const std::string out = run.Output();
        std::vector<std::smatch> reports;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), report); it != std::sregex_iterator(); ++it)
            reports.push_back(*it);
        // Must hold before reports[1], the report taken after the 30 s, is read below.
        ASSERT_EQ(reports.size(), 2u) << out;
        const int frames = std::stoi(reports[1][1].str());
        const double longest = std::stod(reports[1][2].str()), step = std::stod(reports[1][3].str());
        std::printf("%s: %d frames in 30 s, longest frame %.1f ms, longest online step %.1f ms\n", c.name, frames,
                    longest, step);
        // 300 frames in 30 s are ten a second, a low bar that a loaded machine can still clear
        // while a blocked loop can't.
        EXPECT_GT(frames, 300) << out;
        EXPECT_LT(step, 50.0) << out;
        // Proves that the silent host really held the client back; with a login the timings would
        // say nothing about waiting.
        EXPECT_EQ(CountOf(out, "Login Accepted"), 0);
        run.Say("exit");
        EXPECT_EQ(run.Wait(30), 0) << ReadWholeFile(folder.File("output.txt"));
    }
}
