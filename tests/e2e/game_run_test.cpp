// The real executable, headless, in a private game folder: the version switch,
// a whole start-to-quit run with its log order, and a scripted quit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a private folder to run the real executable in. SetUp fills the folder, a test
// may then add a console script or config lines, Run starts the game and waits for it, and the
// readers look at what it left behind. Configuration and scripts must be written before Run, and
// the log helpers are of use only after it.
class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test works with an empty
        // `dir`.
        ASSERT_TRUE(temp.Make("e2e"));
        dir = temp.Path();
        // The game's content is linked in; the log folder is the run's own.
        const fs::path game = BX_GAME_DIR;
        // Copied, not linked, because tests append lines to it; through a link they would change
        // the game folder's own Config.cfg.
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        // Made before the linking loop, so the log helpers can iterate the folder even after a run
        // that logs nothing, as "version" does.
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        fs::create_directories(fs::path(dir) / "data" / "cities");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            // The folders the game writes into are the run's own.
            if (entry.path().filename() == "LogFiles" || entry.path().filename() == "cities") continue;
            // The link's target is the path under BX_GAME_DIR, so that must be absolute: a
            // relative target would be looked up from the run's data folder. create_symlink throws
            // when the name already exists, which is why the two folders made above are skipped.
            fs::create_symlink(entry.path(), fs::path(dir) / "data" / entry.path().filename());
        }
    }
    // Runs the game in the private folder; returns its exit code.
    int Run(const std::string& arguments, const std::string& environment) {
        // The cd makes the folder current, so scripts are named by bare file name. `environment`
        // follows the defaults, and env lets the last setting of a name win: passing
        // BX_DISPLAY=offscreen replaces headless. Both output streams go to output.txt, which each
        // run overwrites.
        std::string command = "cd '" + dir + "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual " +
                              environment + " '" + std::string(BX_GAME_DIR) + "/BrontaxOnline' " + arguments +
                              " > output.txt 2>&1";
        int status = std::system(command.c_str());
        // A shell that did not exit normally counts as -1, so it can't be mistaken for a
        // successful run's 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Read(const fs::path& path) {
        // A missing file reads as an empty string, just like an empty one. A check that some text
        // is absent therefore holds for a missing file too, so pair it with a check that the run
        // succeeded.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The log file's lines without their time and memory prefix.
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        // Lines keep their order within one file, but directory_iterator promises no order between
        // files. Checks of log order therefore count on the lines in question being in the same
        // file.
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) {
            std::istringstream text(Read(entry.path()));
            std::string line;
            while (std::getline(text, line)) {
                size_t bar = line.find("| ");
                // Cuts after the first bar and space, so "[1.5 Seconds] [0.2 GBytes RAM Used]|
                // text" becomes "text". A line without a bar is kept whole.
                lines.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
            }
        }
        return lines;
    }

    // Adds bytes to the end of the run's Config.cfg.
    void AppendToConfig(const std::string& bytes) {
        // Appending starts right after the last byte of the copied file, so callers begin with a
        // newline to keep their first command off the file's last line.
        std::ofstream config(fs::path(dir) / "Config.cfg", std::ios::binary | std::ios::app);
        config << bytes;
    }

    void WriteScript(const std::string& text) {
        // Replaces any earlier script, and is flushed and closed on return, before the game reads
        // it. A script line is a frame number and a console command; the run uses it only when
        // given BX_CONSOLE_SCRIPT=script.txt.
        std::ofstream script(fs::path(dir) / "script.txt", std::ios::binary);
        script << text;
    }

    // Whether any log line starts with `prefix`.
    bool Logged(const std::string& prefix) {
        // The log is read afresh on each call. rfind with position 0 tries only the start of the
        // line, so a prefix found further in does not count.
        for (const std::string& line : LogLines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // The memory figure (GBytes) of the first log line whose text starts with
    // `text`, or -1 when there is none.
    double MemoryAt(const std::string& text) {
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) {
            std::istringstream lines(Read(entry.path()));
            std::string line;
            while (std::getline(lines, line)) {
                size_t bar = line.find("| ");
                double gigabytes = 0;
                // The text is compared after the bar, while the figure is scanned from the start
                // of the line. The seconds are read but not stored, so sscanf returns 1 once the
                // gigabytes are in. compare can't throw here, since the bar and its space were
                // found within the line.
                if (bar != std::string::npos && line.compare(bar + 2, text.size(), text) == 0 &&
                    std::sscanf(line.c_str(), "[%*f Seconds] [%lf GBytes RAM Used]", &gigabytes) == 1)
                    return gigabytes;
            }
        }
        return -1;
    }

    // Runs 3,000 frames at the main menu and compares the resident size at
    // frame 600 with the one at the end: a run must not grow with its length.
    void ExpectFlatMemory(const char* display) {
        {
            // Opening the two streams is enough to create empty config files. Executing one
            // changes nothing but leaves a log line, whose prefix carries the memory figure at
            // that moment. The inner block closes all three files before the game starts.
            std::ofstream(fs::path(dir) / "mark300.cfg");
            std::ofstream(fs::path(dir) / "mark1500.cfg");
            std::ofstream script(fs::path(dir) / "script.txt");
            script << "300 exec mark300.cfg\n1499 exec mark1500.cfg\n";
        }
        // The sanitizer's quarantine of freed blocks would grow the figures by itself.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        // Options already set are kept, and the quarantine size is put last so that it overrides
        // an earlier one. With none set the value just starts with the separating colon.
        std::string asan = std::string("ASAN_OPTIONS='") + (sanitizer ? sanitizer : "") + ":quarantine_size_mb=16' ";
        ASSERT_EQ(Run("play", asan + "BX_DISPLAY=" + display + " BX_FRAME_LIMIT=1500 BX_CONSOLE_SCRIPT=script.txt"), 0)
            << Read(fs::path(dir) / "output.txt");
        const double early = MemoryAt("CConsole::[Executing config file 'mark300.cfg']");
        const double late = MemoryAt("CConsole::[Executing config file 'mark1500.cfg']");
        // MemoryAt gives -1 for a missing mark. Without these two checks a missing late mark would
        // pass the comparison below, as -1 is under any limit.
        ASSERT_GT(early, 0);
        ASSERT_GT(late, 0);
        // The 15 percent leaves room for ordinary variation: 0.200 GB at the first mark allows up
        // to 0.230 GB at the second.
        EXPECT_LE(late, early * 1.15) << display << ": " << early << " GB at frame 300, " << late << " GB at 1500";
    }

    TempDir temp;
    std::string dir;
};

// Finds each expected line, as a prefix, after the previous one.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // `at` only moves forward. Lines between two expected ones are skipped, so a list names just
    // the lines whose order matters.
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
        // Reports only the first line not found, since the search has then used up the log. The
        // assertion leaves this function alone; the calling test goes on with its next statement.
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << want;
        // Steps past the match, so one log line can't serve two entries: a text listed twice must
        // be logged twice.
        ++at;
    }
}

}  // namespace

TEST_F(GameRunTest, VersionWritesTheFileAndStartsNothing) {
    EXPECT_EQ(Run("version", ""), 0);
    // The whole file is compared, so even a trailing newline would fail.
    EXPECT_EQ(Read(fs::path(dir) / "ver.txt"), "0 101");
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(Read(fs::path(dir) / "output.txt").find("CGameEngine::"), std::string::npos);
}

TEST_F(GameRunTest, PlayWinsOverVersion) {
    EXPECT_EQ(Run("play version", "BX_FRAME_LIMIT=1"), 0);
    EXPECT_FALSE(fs::exists(fs::path(dir) / "ver.txt"));
    EXPECT_FALSE(LogLines().empty());
}

TEST_F(GameRunTest, HeadlessRunStartsEntersTheGameAndStops) {
    ASSERT_EQ(Run("play", "BX_FRAME_LIMIT=10"), 0);
    // The entries are prefixes, and many stop before a part that may vary, such as the root
    // directory or a size.
    ExpectInOrder(LogLines(), {
                                  "CGameEngine::['BrontaxOnline.exe' (v0.101) started]",
                                  "----------------------------------------------------------",
                                  "CGameEngine::[Root directory, ",
                                  "CGameEngine::[Initializing game engine]",
                                  "CPackage::[Loading package",
                                  "CWindowsInterface::[Creating window",
                                  "CDirect3D::[Creating D3D9 Interface]",
                                  "CLuaEngine::[Initializing Lua script support.]",
                                  "CClient::[Initializing RakNet Client...]",
                                  "CGameEngine::[Initializing materials...]",
                                  "CGameEngine::[Loading basic shapes...]",
                                  "CGameEngine::[Loading basic models...]",
                                  "CGameEngine::[Loading skydome/background...]",
                                  "}",
                                  "CGameEngine::[Entering game]",
                                  "{",
                                  "CGameEngine::[Engine state changed to '1']",
                                  "-SetResolution",
                                  "CPackage::[ Loading texture 'data\\textures\\lod1\\reference.bmp'",
                                  "[1%] Seting up shadows/weather...",
                                  "CGameEngine::[Initializing Projective Textures...]",
                                  "Creating HDR Surfaces...",
                                  "Resetting HDR Surfaces...",
                                  "CGameEngine::[Creating cubemap...]",
                                  "CPackage::[ Loading texture 'data\\textures\\cubemap.dds'",
                                  "CPackage::[ Loading texture 'data\\textures\\lod1\\NoLuminance.tga'",
                                  "[6%] Creating Render Groups...",
                                  "CGameEngine::[Creating static render group (8) ",
                                  "[7%] Creating Render Groups...",
                                  "CGameEngine::[Creating static render group (9) ",
                                  "[11%] Finished Creating Render Groups...",
                                  "CPackage::[ Loading texture 'data\\textures\\lod1\\lightflare.tga'",
                                  "[15%] Setting up skybox...",
                                  "CPackage::[ Loading texture 'data\\textures\\environment\\suncolor.tga'",
                                  "[17%] Loading GPU particle system...",
                                  "CGameEngine::[Created GPU Particle Render Vertex Buffer [98304 verts / 2688 KB]",
                                  "CGameEngine::[Created GPU Particle Data Vertex Buffer [16384 verts / 448 KB]",
                                  "[25%] Loading robots...",
                                  "[80%] Loading human data...",
                                  "CGameEngine::[Setting up render to environment map interface...]",
                                  "CGameEngine::[Setting up ocean water...]",
                                  "CGameEngine::[Ocean water setup successful!]",
                                  "CPackage::[ Loading texture 'data\\textures\\lod1\\MicroDetail.tga'",
                                  "[95%] Un-Caching textures...",
                                  "CConsole::[Entering Main Menu...]",
                                  "CConsole::[Finished entering Main Menu...]",
                                  "[100%] Loading Complete...",
                                  "CGameEngine::[Engine state changed to '-1']",
                                  "CLuaEngine::[Closing Lua.",
                                  // The exit-time list: the world is released before the engine's
                                  // own shutdown, which still finds the device standing.
                                  "CGameWorld::[Releasing the robots' paths and shadow maps and the city's lists...]",
                                  "CClient::[Deleting RakNet Client...]",
                                  "CGameEngine::['BrontaxOnline.exe' stopped]",
                                  "CDirect3D::[Deleting all Direct3D memory]",
                              });
    // Every device object made on the way was released before the device.
    EXPECT_EQ(Read(fs::path(dir) / "output.txt").find("still held when the device went away"), std::string::npos);
}

TEST_F(GameRunTest, ConsoleScriptQuitsAtItsFrame) {
    {
        std::ofstream script(fs::path(dir) / "script.txt");
        // The second line has no frame number. It must be reported without stopping the valid exit
        // before it from being carried out.
        script << "2 exit\n";
        script << "not a line\n";
    }
    ASSERT_EQ(Run("play", "BX_CONSOLE_SCRIPT=script.txt BX_FRAME_LIMIT=500"), 0);
    EXPECT_NE(Read(fs::path(dir) / "output.txt").find("CGameEngine::[Console script: bad line 'not a line"),
              std::string::npos);
    ExpectInOrder(LogLines(), {"CGameEngine::[Entering game]", "CGameEngine::[Engine state changed to '-1']",
                               "CGameEngine::['BrontaxOnline.exe' stopped]"});
}

TEST_F(GameRunTest, DeviceCommandsRunTheirTargets) {
    // Four commands share frame 1 and must run in the order written, because the expected log
    // lists them that way.
    WriteScript("1 reload_shaders\n1 uncache_textures\n1 resize_vbs\n1 resetdevice\n2 exit\n");
    ASSERT_EQ(Run("play", "BX_CONSOLE_SCRIPT=script.txt BX_FRAME_LIMIT=50"), 0);
    // Character 35 is listed twice: once while loading, and again after the device reset, which
    // shows that the models were deleted and loaded anew.
    ExpectInOrder(LogLines(), {
                                  "CConsole::[-Loading character 35 / data\\models\\LatinC.x]",
                                  "CConsole::[Caching use animations...]",
                                  "[100%] Loading Complete...",
                                  "CConsole::[reload_shaders]",
                                  "CConsole::[Loading Effect file 'data\\shaders\\HDRLighting.fx']",
                                  "CGameEngine::[Loaded 'data/shaders/HDRLighting.fx' FX file]",
                                  "CConsole::[Loading Effect file 'data\\shaders\\planarreflectivewater.fx']",
                                  "CGameEngine::[Loaded 'data/shaders/planarreflectivewater.fx' FX file]",
                                  "CConsole::[uncache_textures]",
                                  "CPackage::[ Loading texture 'data\\textures\\LOD4\\Grass_Tile.tga'",
                                  "CConsole::[resize_vbs]",
                                  "CConsole::[resetdevice]",
                                  "CDirect3D::[Attempting device reset...]",
                                  "CDirect3D::[Device reset completed succesfully.]",
                                  "Deleting Character models...",
                                  "CConsole::[-Loading character 35 / data\\models\\LatinC.x]",
                                  "CConsole::[exit]",
                                  "CGameEngine::[Engine state changed to '-1']",
                              });
    // The ordered search passes over lines it was not asked for, so error lines need a scan of the
    // whole log.
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("which this build does not have yet"), std::string::npos) << line;
        EXPECT_EQ(line.find("ERROR! Unable to load character"), std::string::npos) << line;
    }
}

TEST_F(GameRunTest, LanSearchSettingsAreReadAtStartUp) {
    // The port range runs backwards and the broadcast address is set but empty. Each must be
    // refused with a log line while the game still starts and exits with 0.
    ASSERT_EQ(Run("play", "BX_FRAME_LIMIT=2 BX_LAN_PORTS=9000-80 BX_LAN_BROADCAST="), 0);
    ExpectInOrder(LogLines(), {"CClient::[Initializing RakNet Client...]",
                               "CClient::[BX_LAN_BROADCAST '' ignored: empty or too long]",
                               "CClient::[BX_LAN_PORTS '9000-80' ignored: expected first-last within 1-65535]",
                               "CGameEngine::[Entering game]"});
}

TEST_F(GameRunTest, ConfigLinesEndAtAnyLineEndAndAZeroByteCostsOnlyItsOwnLine) {
    // Covers a lone \r, \r\n and the end of the file as line ends. The length is passed because a
    // string built from the pointer alone would stop at the zero byte; the minus one drops the
    // literal's terminator.
    const char bytes[] = "\nrcon two\rrcon th\0ree\rrcon four\r\nrcon five";
    AppendToConfig(std::string(bytes, sizeof(bytes) - 1));
    ASSERT_EQ(Run("play", "BX_FRAME_LIMIT=2"), 0);
    for (const char* word : {"two", "four", "five"})
        EXPECT_TRUE(Logged(std::string("CConsole::[Executing remote console command '") + word + "']")) << word;
    // The prefix has no closing quote, so it catches the command whether it was cut at the zero
    // byte or run in full.
    EXPECT_FALSE(Logged("CConsole::[Executing remote console command 'th"));
    std::vector<std::string> lines = LogLines();
    size_t refused = 0;
    for (const std::string& line : lines)
        if (line.find("of 'Config.cfg': it holds a zero byte") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 1u);
}

TEST_F(GameRunTest, ExitInConfigEndsTheRunOnceStartUpIsDone) {
    AppendToConfig("\nexit\n");
    // Set for frame 0, so even a single frame would leave this command in the log.
    WriteScript("0 rcon a frame ran\n");
    ASSERT_EQ(Run("play", "BX_CONSOLE_SCRIPT=script.txt BX_FRAME_LIMIT=50"), 0);
    ExpectInOrder(LogLines(), {"CGameEngine::[Engine state changed to '-1']", "CGameEngine::[Entering game]",
                               "CGameEngine::[Quit asked for during start-up: the game stops once it is loaded]",
                               "[100%] Loading Complete...", "CGameEngine::['BrontaxOnline.exe' stopped]"});
    EXPECT_FALSE(Logged("CGameEngine::[Engine state changed to '1']"));
    EXPECT_FALSE(Logged("CConsole::[Executing remote console command 'a frame ran']")) << "no frame runs";
}

TEST_F(GameRunTest, ConsoleKeepsPasswordsAndControlBytesOutOfTheLogAndTheTerminal) {
    WriteScript(
        "1 rcon_password topsecret\n"
        "1 rcon rcon_password s3cret\n"
        "1 rcon \x1b]0;title\x07\x1b[2Jred\n"
        "2 exit\n");
    ASSERT_EQ(Run("play", "BX_CONSOLE_SCRIPT=script.txt BX_FRAME_LIMIT=50"), 0);
    std::string output = Read(fs::path(dir) / "output.txt");
    std::string log;
    for (const std::string& line : LogLines()) log += line + "\n";
    // The terminal output and the log are checked separately, since a secret masked in one could
    // still show in the other.
    for (const std::string* text : {&output, &log}) {
        EXPECT_EQ(text->find("topsecret"), std::string::npos);
        EXPECT_EQ(text->find("s3cret"), std::string::npos);
        EXPECT_EQ(text->find('\x1b'), std::string::npos);
        EXPECT_EQ(text->find('\x07'), std::string::npos);
    }
    EXPECT_TRUE(Logged("CConsole::[rcon_password ********]"));
    EXPECT_TRUE(Logged("CConsole::[Executing remote console command 'rcon_password ********']"));
    // Each control byte turns into one question mark and the rest stays: the escape before
    // "]0;title" gives one, the bell and the second escape give the two before "[2Jred".
    EXPECT_TRUE(Logged("CConsole::[Executing remote console command '?]0;title??[2Jred']"));
}

TEST_F(GameRunTest, SavemapWritesAnOrdinaryFileIntoTheGameFoldersCities) {
    EXPECT_TRUE(fs::is_directory(fs::path(BX_GAME_DIR) / "data" / "cities")) << "the game folder holds data/cities";
    WriteScript("1 savemap town.map2\n2 exit\n");
    // The game inherits this mask, so an ordinary file created with 0666 ends up as 0644 whatever
    // the caller's own mask. It is restored before the first assertion, which could otherwise
    // return with the mask still changed for later tests.
    mode_t old = umask(022);
    int code = Run("play", "BX_CONSOLE_SCRIPT=script.txt BX_FRAME_LIMIT=50");
    umask(old);
    ASSERT_EQ(code, 0);
    const fs::path saved = fs::path(dir) / "data" / "cities" / "town.map2";
    ASSERT_TRUE(fs::is_regular_file(saved)) << Read(fs::path(dir) / "output.txt");
    struct stat st {};
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(Logged("CConsole::[*ERROR FAILED TO SAVE MAP"));
    for (const auto& entry : fs::directory_iterator(saved.parent_path()))
        EXPECT_EQ(entry.path().filename(), "town.map2") << "no temporary file is left";
}

TEST_F(GameRunTest, LongHeadlessRunKeepsItsMemoryFlat) { ExpectFlatMemory("headless"); }

TEST_F(GameRunTest, LongOffscreenRunKeepsItsMemoryFlat) {
    // A one-frame trial decides whether this machine can draw offscreen. It shares the folder with
    // the real run but executes no script, so it leaves no mark lines for MemoryAt to find.
    if (Run("play", "BX_DISPLAY=offscreen BX_FRAME_LIMIT=1") != 0) GTEST_SKIP() << "no offscreen OpenGL here";
    ExpectFlatMemory("offscreen");
}
