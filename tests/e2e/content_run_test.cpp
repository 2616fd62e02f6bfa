// The real executable, headless, on private copies of the built game folder:
// a start that finds every file it opens, the same check catching files taken
// away, and a start from Pack001.pkg alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The lines the loaders write when a file they open is missing or unreadable,
// each with the file it names: the first capture, or `file` when the line
// names none.
struct MissingFileLine {
    const char* pattern;
    const char* file;
};

const MissingFileLine kMissingFileLines[] = {
    // Package loaders: textures, effects, models that exist but do not read.
    {R"(ERROR: Failed to load texture '([^']+)' \[DOES NOT EXIST\]!)", nullptr},
    {R"(ERROR: Failed to load texture '([^']+)' from HD!)", nullptr},
    {R"(ERROR: Failed to load texture '([^']+)' from Package!)", nullptr},
    {R"(CTextureSlot::\[Unable to read the image '([^']+)'\])", nullptr},
    {R"(CPackage::\[ERROR! '([^']+)' not found in package, or on hard drive!\])", nullptr},
    {R"(CGameEngine::\[ERROR! Failed to load '([^']+)' FX file!\])", nullptr},
    {R"(CModel::\[Refused model '([^']+)')", nullptr},
    {R"(CMilkshapeModel::\[Refused model: (.+)\])", nullptr},
    {R"(CMultiAnim::\[Refused character model '([^']+)')", nullptr},
    {R"(CGameEngine::\[ERROR: FAILED TO LOAD CUBE MAP!\])", "data\\textures\\cubemap.dds"},
    {R"(gfx: can't open '([^']+)')", nullptr},
    {R"(gfx: [A-Za-z]+ '([^']+)' refused: )", nullptr},
    // Audio: the global settings, the banks and their waves.
    {R"(CXAudio::ERROR! Loading \.xwb!)", "data\\audio\\Brontax.xwb"},
    {R"(CXAudio::ERROR! Loading \.xsb!)", "data\\audio\\Brontax.xsb"},
    {R"(audio: no global settings)", "data\\audio\\Brontax.xgs"},
    {R"(audio: can't open [a-z ]+ '([^']+)')", nullptr},
    {R"(audio: wave '([^']+)' (refused|stays silent))", nullptr},
    {R"(audio: [a-z ]+ '([^']+)' (is too large|could not be read))", nullptr},
    // Lua, the console's files, map scripts, city and terrain files, images.
    {R"(ERROR! CLua::\[(.+)\])", nullptr},
    {R"(CLua::\[ERROR! Loading Lua script '([^']+)')", nullptr},
    {R"(CConsole::\[Unable to read config file '([^']+)'\])", nullptr},
    {R"(\*ERROR FAILED TO LOAD MAP SCRIPT '([^']+)')", nullptr},
    {R"(\*ERROR FAILED TO LOAD MAP '([^']+)')", nullptr},
    {R"(\*ERROR FAILED TO LOAD HEMISPHERE POINT DATA! '([^']+)')", nullptr},
    {R"(\*ERROR FAILED TO LOAD [A-Za-z ]+ '([^']+)')", nullptr},
    {R"(\*ERROR [A-Za-z ]+ '([^']+)' IS SHORT)", nullptr},
    {R"(CDevilInterface::\[CONVERSION FAILED TO LOAD SOURCE IMAGE!\])", "data\\gangsymbols\\dollar.tga"},
    {R"(video: can't open movie '([^']+)')", nullptr},
};

class ContentRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("content_run"));
        dir = temp.Path();
    }
    // A private copy of the game folder's loose content: Config.cfg and data/,
    // without the archive and without the built game's logs.
    void CopyLooseContent() {
        const fs::path game = BX_GAME_DIR;
        fs::copy_file(game / "Config.cfg", fs::path(dir) / "Config.cfg");
        fs::create_directories(fs::path(dir) / "data" / "LogFiles");
        for (const auto& entry : fs::directory_iterator(game / "data")) {
            if (entry.path().filename() == "LogFiles") continue;
            fs::copy(entry.path(), fs::path(dir) / "data" / entry.path().filename(), fs::copy_options::recursive);
        }
    }

    // Runs the game in the private folder for a few frames; true when it ended normally.
    bool Run() {
        std::string command = "cd '" + dir +
                              "' && env BX_DISPLAY=headless BX_AUDIO=recording BX_CLOCK=virtual BX_FRAME_LIMIT=5 '" +
                              std::string(BX_GAME_DIR) + "/BrontaxOnline' play > output.txt 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The run's log lines without their time and memory prefix, then the
    // lines the game wrote to its standard output and error.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        auto add = [&lines](const std::string& text) {
            std::istringstream in(text);
            std::string line;
            while (std::getline(in, line)) {
                size_t bar = line.find("| ");
                lines.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
            }
        };
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) add(Read(entry.path()));
        add(Read(fs::path(dir) / "output.txt"));
        return lines;
    }

    // Every file a missing-file line names, each once.
    std::set<std::string> MissingFiles() {
        static const std::vector<std::regex> patterns = [] {
            std::vector<std::regex> list;
            for (const MissingFileLine& line : kMissingFileLines) list.emplace_back(line.pattern);
            return list;
        }();
        std::set<std::string> missing;
        for (const std::string& line : Lines()) {
            for (size_t i = 0; i < patterns.size(); ++i) {
                std::smatch match;
                if (!std::regex_search(line, match, patterns[i])) continue;
                missing.insert(kMissingFileLines[i].file ? kMissingFileLines[i].file : match[1].str());
                break;
            }
        }
        return missing;
    }

    static std::string Join(const std::set<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += "\n  " + name;
        return text;
    }

    bool Logged(const std::string& text) {
        const std::vector<std::string> lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    TempDir temp;
    std::string dir;
};

TEST_F(ContentRunTest, StartUpFindsEveryFileItOpens) {
    CopyLooseContent();
    ASSERT_TRUE(Run()) << Read(fs::path(dir) / "output.txt");
    ASSERT_TRUE(Logged("CGameEngine::['BrontaxOnline.exe' stopped]"));
    const std::set<std::string> missing = MissingFiles();
    EXPECT_TRUE(missing.empty()) << "start-up could not open:" << Join(missing);
}

// The same check names files taken away from a good game folder, or cut
// short, whichever loader opens them.
TEST_F(ContentRunTest, FilesTakenAwayOrCutShortAreNamed) {
    struct Case {
        const char* file;   // relative to the game folder
        bool cut;           // cut to its first bytes instead of taken away
        const char* named;  // as the missing-file lines name it
    };
    const Case cases[] = {
        {"data/scripts/ArtificialIntelligence_Base.lua", false, "ArtificialIntelligence_Base.lua"},
        {"data/audio/Brontax.xwb", false, "data\\audio\\Brontax.xwb"},
        {"Config.cfg", false, "Config.cfg"},
        {"data/models/referencesphere.ms3d", true, "referencesphere.ms3d"},
        {"data/models/BlackA.x", true, "BlackA.x"},
    };
    CopyLooseContent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = fs::path(dir) / c.file;
        const fs::path aside = fs::path(dir) / "aside";
        fs::copy_file(file, aside);
        if (c.cut)
            fs::resize_file(file, 20);
        else
            fs::remove(file);
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) fs::remove(entry.path());
        ASSERT_TRUE(Run()) << Read(fs::path(dir) / "output.txt");
        const std::set<std::string> missing = MissingFiles();
        EXPECT_TRUE(std::any_of(missing.begin(), missing.end(),
                                [&c](const std::string& name) { return name.find(c.named) != std::string::npos; }))
            << "named instead:" << Join(missing);
        fs::rename(aside, file);
    }
}

// A BMP whose header claims 100000 x 100000 pixels, met at start-up as a loose
// file and from the archive: refused by name before decoding, and the run goes on.
TEST_F(ContentRunTest, ImageHeaderClaimingHugeSidesIsRefusedAtStartUp) {
    CopyLooseContent();
    const fs::path bmp = fs::path(dir) / "data" / "textures" / "LOD1" / "reference.bmp";
    ASSERT_TRUE(fs::exists(bmp));
    {
        std::fstream file(bmp, std::ios::in | std::ios::out | std::ios::binary);
        const int32_t side = 100000;
        file.seekp(18);
        file.write(reinterpret_cast<const char*>(&side), 4);
        file.write(reinterpret_cast<const char*>(&side), 4);
    }
    ASSERT_TRUE(Run()) << Read(fs::path(dir) / "output.txt");
    EXPECT_TRUE(Logged("reference.bmp' refused: its header claims 100000 x 100000 pixels"));
    EXPECT_TRUE(Logged("CGameEngine::['BrontaxOnline.exe' stopped]"));

    // The same file from Pack001.pkg, with the loose copy gone.
    const std::string pack =
        "cd '" + dir + "' && '" + std::string(BX_BINARY_DIR) +
        "/tools/bxpack/bxpack' pack Pack001.pkg 'data\\textures\\lod1\\reference.bmp' > pack.txt 2>&1";
    ASSERT_EQ(std::system(pack.c_str()), 0) << Read(fs::path(dir) / "pack.txt");
    fs::remove(bmp);
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / "data" / "LogFiles")) fs::remove(entry.path());
    ASSERT_TRUE(Run()) << Read(fs::path(dir) / "output.txt");
    EXPECT_TRUE(Logged("CPackage::[ Unpacking texture 'data\\textures\\lod1\\reference.bmp' ]"));
    EXPECT_TRUE(Logged("reference.bmp' refused: its header claims 100000 x 100000 pixels"));
    EXPECT_TRUE(Logged("CGameEngine::['BrontaxOnline.exe' stopped]"));
}

// Names of the files a run's loaders read, from lines such as
// "CPackage::[Loading model 'data\models\a.ms3d'...]": the text between the
// line's start and the next quote.
std::set<std::string> NamesAfter(const std::vector<std::string>& lines, const std::string& start) {
    std::set<std::string> names;
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) != 0) continue;
        const size_t end = line.find('\'', start.size());
        if (end != std::string::npos) names.insert(line.substr(start.size(), end - start.size()));
    }
    return names;
}

// Whether the package generator packs a file: it lies directly in one of the
// packed folders (sub-folders are not entered).
bool InPackedFolder(const std::string& name) {
    static const char* const folders[] = {
        "data\\textures\\caustics\\",
        "data\\textures\\gui\\",
        "data\\textures\\menu\\",
        "data\\textures\\decals\\",
        "data\\textures\\fire\\",
        "data\\textures\\environment\\",
        "data\\textures\\lod1\\",
        "data\\textures\\lod2\\",
        "data\\textures\\lod3\\",
        "data\\textures\\lod4\\",
        "data\\textures\\lod5\\",
        "data\\models\\",
        "data\\audio\\",
        "data\\shaders\\",
        "data\\scripts\\",
        "data\\heightmaps\\",
    };
    std::string folded = name;
    for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* folder : folders) {
        const std::string prefix = folder;
        if (folded.rfind(prefix, 0) == 0 && folded.find('\\', prefix.size()) == std::string::npos) return true;
    }
    return false;
}

// With only Config.cfg and Pack001.pkg in the game folder, every model and
// texture of a packed folder that a normal start reads from the disk comes out
// of the archive instead.
TEST_F(ContentRunTest, ArchiveAloneSuppliesWhatStartUpReadsFromPackedFolders) {
    CopyLooseContent();
    ASSERT_TRUE(Run()) << Read(fs::path(dir) / "output.txt");
    const std::vector<std::string> loose = Lines();
    std::set<std::string> models, textures;
    for (const std::string& name : NamesAfter(loose, "CPackage::[Loading model '"))
        if (InPackedFolder(name)) models.insert(name);
    for (const std::string& name : NamesAfter(loose, "CPackage::[ Loading texture '"))
        if (InPackedFolder(name)) textures.insert(name);
    ASSERT_FALSE(models.empty()) << "start-up reads no model from a packed folder";

    fs::remove_all(fs::path(dir) / "data");
    fs::remove(fs::path(dir) / "output.txt");
    fs::create_directories(fs::path(dir) / "data" / "LogFiles");
    fs::copy_file(fs::path(BX_GAME_DIR) / "Pack001.pkg", fs::path(dir) / "Pack001.pkg");
    ASSERT_TRUE(Run()) << Read(fs::path(dir) / "output.txt");
    const std::vector<std::string> packed = Lines();

    EXPECT_TRUE(Logged("CPackage::[Successfully loaded 'Pack001.pkg' with "));
    const std::set<std::string> unpackedModels = NamesAfter(packed, "CPackage::[Unpacking model '");
    const std::set<std::string> unpackedTextures = NamesAfter(packed, "CPackage::[ Unpacking texture '");
    for (const std::string& name : models) EXPECT_EQ(unpackedModels.count(name), 1u) << name;
    for (const std::string& name : textures) EXPECT_EQ(unpackedTextures.count(name), 1u) << name;
    for (const std::string& line : packed) {
        EXPECT_EQ(line.find("from Package!"), std::string::npos) << line;
        EXPECT_EQ(line.find("CModel::[Refused model"), std::string::npos) << line;
    }

    // Nothing unpacked is left behind in the start directory.
    std::set<std::string> unpacked = unpackedModels;
    unpacked.insert(unpackedTextures.begin(), unpackedTextures.end());
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        EXPECT_NE(file, "temp.tmp");
        for (const std::string& name : unpacked) {
            const std::string base = name.substr(name.rfind('\\') + 1);
            EXPECT_FALSE(file.size() >= base.size() && file.compare(file.size() - base.size(), base.size(), base) == 0)
                << file << " was left behind";
        }
    }
}

}  // namespace
