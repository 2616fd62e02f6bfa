// Files an attacker plants in the game folder (a link where the game writes,
// a named pipe where it reads) change nothing outside the folder and never
// hang the game.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/crash_log.h"
#include "devices/devil_interface.h"
#include "devices/lua_engine.h"
#include "models/model_file.h"
#include "platform/audio/file_bytes.h"
#include "platform/gfx/image_check.h"
#include "platform/os/paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Plant { LINK, FIFO };

bool WriteWhole(const std::string& path) { return os::WriteWholeFile(path.c_str(), "game", 4); }

bool ReadSoundFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    // The third argument is a limit of 1 MiB. These wrappers turn the different loaders into one
    // signature, so that the table below can hold them as plain function pointers.
    return audio::ReadFileBytes(path.c_str(), 1 << 20, "wave", &bytes);
}

bool ReadImage(const std::string& path) {
    std::vector<uint8_t> bytes;
    return gfx::ReadCheckedImageFile(path.c_str(), bytes, nullptr);
}

bool ReadModel(const std::string& path) {
    std::vector<uint8_t> bytes;
    // ReadModelFile reports success as a null pointer, the reverse of the other readers.
    return ReadModelFile(path.c_str(), bytes) == nullptr;
}

// The AI script is read from the game folder the path lies in.
bool StartLua(const std::string& path) {
    // Cutting the script's fixed tail off the path leaves the game folder. CLuaEngine::Init is
    // given no path, so the folder is passed on as the working directory. That directory belongs
    // to the whole process and has to be put back at the end.
    const std::string folder =
        path.substr(0, path.size() - std::strlen("/data/scripts/ArtificialIntelligence_Base.lua"));
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.c_str()) != 0) return false;
    lua_State* state = nullptr;
    CLuaEngine::Init(&state);
    // The stack has to be checked first, because the lookup below pushes a value onto it.
    const bool started = state != nullptr && lua_gettop(state) == 0;
    // Lua gives nil for a global nobody defined, so this shows whether start-up got as far as
    // defining SetRandPosition.
    lua_getglobal(state, "SetRandPosition");
    const bool scriptRan = !lua_isnil(state, -1);
    CLuaEngine::Close(&state);
    return chdir(previous) == 0 && started && scriptRan;
}

bool OpenAndWrite(const std::string& path, const char* mode) {
    FILE* file = os::OpenFile(path.c_str(), mode);
    if (!file) return false;
    std::fputs("game", file);
    // Writes are buffered, so an error may show up only when fclose flushes them.
    return std::fclose(file) == 0;
}
bool OpenForWriting(const std::string& path) { return OpenAndWrite(path, "wb"); }
bool OpenForAppending(const std::string& path) { return OpenAndWrite(path, "a+"); }

bool CrashLog(const std::string& path) {
    // The reporter is given the path at set-up and WriteCrashLog takes none, so the three calls
    // must stay in this order. Closing it lets the next table row set up its own path.
    SetupCrashReporter(path.c_str());
    bool written = WriteCrashLog();
    CloseCrashReporter();
    return written;
}

bool SaveImage(const std::string& path) {
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    // SaveBoundImage is told only the path and saves whichever image is bound. The pixel values do
    // not matter here, so none are supplied.
    ilBindImage(image);
    ilTexImage(4, 4, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, nullptr);
    bool saved = SaveBoundImage(path.c_str());
    ilDeleteImages(1, &image);
    return saved;
}

// A file that cannot be opened gives an empty string, which the check for a non-empty result
// relies on. Links are followed.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each row gets its own folder, plants a link or pipe at the file's name or beside it, runs one
// action and looks at what is left. Code that replaces the whole file succeeds and leaves a
// regular file in place of the link. Code that opens the name itself must refuse. A reader that
// waited on a pipe would show as a test that does not end.
TEST(HostileFilesTest, PlantedLinksAndPipesNeitherRedirectNorHang) {
    struct {
        const char* what;
        Plant plant;
        const char* name;       // the game's file, in the game folder
        const char* plantedAt;  // appended to the file's name
        bool (*act)(const std::string& path);
        bool succeeds;  // the game's own file is then a regular file
    } cases[] = {
        {"whole file over a link", Plant::LINK, "file.bmp", "", WriteWhole, true},
        {"whole file beside a link at its old part name", Plant::LINK, "file.bmp", ".part", WriteWhole, true},
        {"file opened for writing", Plant::LINK, "file.bmp", "", OpenForWriting, false},
        {"log opened for appending", Plant::LINK, "file.txt", "", OpenForAppending, false},
        {"crash log", Plant::LINK, "crash.txt", "", CrashLog, false},
        {"converted image", Plant::LINK, "file.jpg", "", SaveImage, true},
        {"file opened for writing into a pipe", Plant::FIFO, "file.bmp", "", OpenForWriting, false},
        {"crash log into a pipe", Plant::FIFO, "crash.txt", "", CrashLog, false},
        {"wave read from a pipe", Plant::FIFO, "data/sounds/shot.wav", "", ReadSoundFile, false},
        {"cue bank read from a pipe", Plant::FIFO, "data/sounds/bank.xsb", "", ReadSoundFile, false},
        {"image read from a pipe", Plant::FIFO, "data/textures/wall.tga", "", ReadImage, false},
        {"model read from a pipe", Plant::FIFO, "data/models/box.ms3d", "", ReadModel, false},
        {"AI script read from a pipe", Plant::FIFO, "data/scripts/ArtificialIntelligence_Base.lua", "", StartLua,
         false},
    };
    for (const auto& c : cases) {
        TempDir dir("hostile_files");
        const std::string outside = dir.File("outside.txt");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the action runs.
        std::ofstream(outside) << "outside";
        const std::string path = dir.Path() + "/game/" + c.name;
        fs::create_directories(fs::path(path).parent_path());
        const std::string planted = path + c.plantedAt;
        if (c.plant == Plant::LINK) {
            fs::create_symlink(outside, planted);
        } else {
            // Mode 0600 lets the owner read and write, so a refusal comes from the file being a
            // pipe and not from its permissions.
            ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0) << c.what;
        }
        EXPECT_EQ(c.act(path), c.succeeds) << c.what;
        EXPECT_EQ(Contents(outside), "outside") << c.what;
        if (c.succeeds) {
            // symlink_status looks at the entry itself. Plain status would follow a link and call
            // its target a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << c.what;
            EXPECT_FALSE(Contents(path).empty()) << c.what;
        }
        size_t left = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) left += entry.path() != path;
        // A link planted at ".part" must still be there, which makes one other entry. In the other
        // rows the plant has the game file's own name and is not counted.
        EXPECT_EQ(left, c.plantedAt[0] ? 1u : 0u) << c.what << ": no temporary file is left";
    }
}

}  // namespace
