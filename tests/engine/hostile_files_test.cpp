// Files an attacker plants in the game folder (a link where the game writes,
// a named pipe where it reads) change nothing outside the folder and never
// hang the game.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/crash_log.h"
#include "devices/devil_interface.h"
#include "platform/os/paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Plant { LINK, FIFO };

bool WriteWhole(const std::string& path) { return os::WriteWholeFile(path.c_str(), "game", 4); }

bool OpenAndWrite(const std::string& path, const char* mode) {
    FILE* file = os::OpenFile(path.c_str(), mode);
    if (!file) return false;
    std::fputs("game", file);
    return std::fclose(file) == 0;
}
bool OpenForWriting(const std::string& path) { return OpenAndWrite(path, "wb"); }
bool OpenForAppending(const std::string& path) { return OpenAndWrite(path, "a+"); }

bool CrashLog(const std::string& path) {
    SetupCrashReporter(path.c_str());
    bool written = WriteCrashLog();
    CloseCrashReporter();
    return written;
}

bool SaveImage(const std::string& path) {
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(4, 4, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, nullptr);
    bool saved = SaveBoundImage(path.c_str());
    ilDeleteImages(1, &image);
    return saved;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(HostileFilesTest, PlantedLinksAndPipesNeitherRedirectNorHang) {
    struct {
        const char* what;
        Plant plant;
        const char* plantedAt;  // appended to the file's name
        bool (*act)(const std::string& path);
        bool succeeds;  // the game's own file is then a regular file
    } cases[] = {
        {"whole file over a link", Plant::LINK, "", WriteWhole, true},
        {"whole file beside a link at its old part name", Plant::LINK, ".part", WriteWhole, true},
        {"file opened for writing", Plant::LINK, "", OpenForWriting, false},
        {"log opened for appending", Plant::LINK, "", OpenForAppending, false},
        {"crash log", Plant::LINK, "", CrashLog, false},
        {"converted image", Plant::LINK, "", SaveImage, true},
        {"file opened for writing into a pipe", Plant::FIFO, "", OpenForWriting, false},
        {"crash log into a pipe", Plant::FIFO, "", CrashLog, false},
    };
    for (const auto& c : cases) {
        TempDir dir("hostile_files");
        const std::string outside = dir.File("outside.txt");
        std::ofstream(outside) << "outside";
        fs::create_directories(dir.Path() + "/game");
        const std::string path = dir.Path() + "/game/file.bmp";
        const std::string planted = path + c.plantedAt;
        if (c.plant == Plant::LINK) {
            fs::create_symlink(outside, planted);
        } else {
            ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0) << c.what;
        }
        EXPECT_EQ(c.act(path), c.succeeds) << c.what;
        EXPECT_EQ(Contents(outside), "outside") << c.what;
        if (c.succeeds) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << c.what;
            EXPECT_FALSE(Contents(path).empty()) << c.what;
        }
        size_t left = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path() + "/game")) left += entry.path() != path;
        EXPECT_EQ(left, c.plantedAt[0] ? 1u : 0u) << c.what << ": no temporary file is left";
    }
}

}  // namespace
