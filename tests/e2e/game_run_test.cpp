// The real executable, headless, in a private game folder: the version switch,
// a whole start-to-quit run with its log order, and a scripted quit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bx_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The game's content is linked in; the log folder is the run's own.
        const fs::path game = BX_GAME_DIR;
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            if (entry.path().filename() == "LogFiles") continue;
            fs::create_symlink(entry.path(), fs::path(dir) / "data" / entry.path().filename());
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the game in the private folder; returns its exit code.
    int Run(const std::string& arguments, const std::string& environment) {
        std::string command = "cd '" + dir + "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual " +
                              environment + " '" + std::string(BX_GAME_DIR) + "/BrontaxOnline' " + arguments +
                              " > output.txt 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The log file's lines without their time and memory prefix.
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) {
            std::istringstream text(Read(entry.path()));
            std::string line;
            while (std::getline(text, line)) {
                size_t bar = line.find("| ");
                lines.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
            }
        }
        return lines;
    }

    std::string dir;
};

// Finds each expected line, as a prefix, after the previous one.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << want;
        ++at;
    }
}

}  // namespace

TEST_F(GameRunTest, VersionWritesTheFileAndStartsNothing) {
    EXPECT_EQ(Run("version", ""), 0);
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
        script << "2 exit\n";
        script << "not a line\n";
    }
    ASSERT_EQ(Run("play", "BX_CONSOLE_SCRIPT=script.txt BX_FRAME_LIMIT=500"), 0);
    EXPECT_NE(Read(fs::path(dir) / "output.txt").find("CGameEngine::[Console script: bad line 'not a line"),
              std::string::npos);
    ExpectInOrder(LogLines(), {"CGameEngine::[Entering game]", "CGameEngine::[Engine state changed to '-1']",
                               "CGameEngine::['BrontaxOnline.exe' stopped]"});
}
