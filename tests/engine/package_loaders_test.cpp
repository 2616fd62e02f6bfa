/*
 * Checks how CPackage's static loaders find a texture, effect or model and hand it to a target,
 * using recording targets in place of real devices. Most archive tests pack files into
 * Pack001.pkg, delete the originals and load the archive, so a later load can be served from disk
 * only where the test puts a copy back. The recording targets read the file during the callback,
 * because an unpacked copy is gone once the loader returns. Each test then judges the result by
 * the recorded contents, the console or log lines and the names left in the folder. The crash test
 * runs the loaders in child processes, which die by a signal inside the target.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "base/crash_log.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "package_fixture.h"

namespace {

// Reads in binary, so the bytes compare exactly. A file that can't be opened gives an empty
// string, so a bad path shows up as wrong contents in the comparison.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records what the loaders hand over, and what the file held at that moment.
struct RecordingTexture : CTextureTarget {
    // Resets the flag alone; paths and contents keep growing over calls on the same target.
    void Clear() override { made = false; }
    long CreateFromFile(const char* diskPath, int mipLevels, uint32_t colourKey) override {
        paths.push_back(diskPath);
        // The file has to be read now: for an archive entry the path stops existing when the
        // loader returns.
        contents.push_back(Slurp(diskPath));
        mips = mipLevels;
        key = colourKey;
        made = result == TEXTURE_CREATED;
        // Returns whatever code the test put in `result`, which drives the loader's failure
        // branches without a graphics device.
        return result;
    }
    void SetLevelOfDetail(int value) override { lod = value; }

    long result = TEXTURE_CREATED;
    std::vector<std::string> paths, contents;
    int mips = 0;
    uint32_t key = 0;
    // -1 means that no level was set, which keeps it apart from a real level 0.
    int lod = -1;
    bool made = false;
};

struct RecordingEffect : CEffectTarget {
    // Appending keeps the order of several loads through one target, and a load that finds nothing
    // adds no element.
    void CreateFromFile(const char* diskPath) override { contents.push_back(Slurp(diskPath)); }
    std::vector<std::string> contents;
};

struct RecordingModel : CModelTarget {
    void LoadFromFile(const char* diskPath) override { contents.push_back(Slurp(diskPath)); }
    // Counted rather than flagged, since the loader must pose the model once per call even when
    // there was no file to load.
    void AdvanceAnimation() override { ++advanced; }
    std::vector<std::string> contents;
    int advanced = 0;
};

// Tests that skip PackAndRemove hand the loaders a package with nothing loaded, so only the disk
// can supply the file.
class PackageLoadersTest : public PackageFixture {
protected:
    // Packs the given files into Pack001.pkg, removes them from the disk and
    // loads the archive into `package`.
    void PackAndRemove(const std::vector<std::pair<std::string, std::string>>& files) {
        // A separate writer makes sure that `package` gets its entries from the saved archive
        // through Load, not from AddFile.
        auto writer = std::make_unique<CPackage>();
        for (const auto& [path, bytes] : files) {
            std::string disk = path;
            // Entry names use backslashes, but the disk needs forward slashes: data\textures\a.tga
            // is written as data/textures/a.tga, while AddFile still gets the backslash form.
            std::replace(disk.begin(), disk.end(), '\\', '/');
            Put(disk, bytes);
            ASSERT_TRUE(writer->AddFile(path.c_str()));
        }
        ASSERT_TRUE(writer->Save());
        // The originals may go only after Save, which reads them again and fails if one is
        // missing.
        for (const auto& file : files) {
            std::string disk = file.first;
            std::replace(disk.begin(), disk.end(), '\\', '/');
            std::filesystem::remove(Path(disk));
        }
        ASSERT_TRUE(package->Load());
    }

    std::unique_ptr<CPackage> package = std::make_unique<CPackage>();
};

TEST_F(PackageLoadersTest, DiskCopyWinsOverTheArchive) {
    // Disk and archive hold different bytes under one name, so the recorded contents tell which of
    // them was used.
    PackAndRemove({{"data\\textures\\a.tga", "packed"}});
    Put("data/textures/a.tga", "on disk");
    RecordingTexture texture;
    // The level is cut to a whole number, not rounded: 2.7 must reach the target as 2.
    ConsoleVariables[GV_TEXTURE_LOD].value = 2.7f;
    // The request says A.tga while the file is a.tga: the lookup ignores case, and the log line
    // keeps the caller's spelling.
    EXPECT_TRUE(CPackage::LoadTexture("data\\textures\\A.tga", package.get(), &texture, TEXTURE_FULL_MIP_CHAIN,
                                      TEXTURE_COLOUR_KEY_MAGENTA));
    ASSERT_EQ(texture.contents, std::vector<std::string>{"on disk"});
    EXPECT_EQ(texture.key, TEXTURE_COLOUR_KEY_MAGENTA);
    EXPECT_EQ(texture.lod, 2);
    EXPECT_NE(Log().find("CPackage::[ Loading texture 'data\\textures\\A.tga' from HDD ]"), std::string::npos);
}

TEST_F(PackageLoadersTest, ArchiveTextureIsUnpackedPrivatelyAndLeavesNothingBehind) {
    PackAndRemove({{"data\\textures\\a.tga", "packed"}});
    // An unrelated file with the entry's file name must survive the unpacking.
    Put("a.tga", "unrelated");
    // Taken after the setup, so the archive, the log and the unrelated a.tga count as expected
    // names.
    auto before = FolderNames();
    // Both outcomes are run because the unpacked copy must be removed when the target refuses it
    // as well as when it accepts it.
    for (long result : {long(TEXTURE_CREATED), long(TEXTURE_INVALID_CALL)}) {
        RecordingTexture texture;
        texture.result = result;
        bool loaded = CPackage::LoadTexture("data\\textures\\a.tga", package.get(), &texture, 1, 0);
        EXPECT_EQ(loaded, result == TEXTURE_CREATED);
        ASSERT_EQ(texture.contents, std::vector<std::string>{"packed"});
        EXPECT_FALSE(Exists(texture.paths[0]));
        EXPECT_EQ(ReadFile(Path("a.tga")), "unrelated");
        EXPECT_EQ(FolderNames(), before);
    }
    // The newest line belongs to the second round, the one whose target returned a failure.
    auto lines = ConsoleLines();
    EXPECT_EQ(lines.back(), "ERROR: Failed to load texture 'data\\textures\\a.tga' from Package!");
}

TEST_F(PackageLoadersTest, ReferenceTextureReplacesEveryTextureWithMipLevels) {
    Put("data/textures/reference_texture.tga", "reference");
    Put("data/textures/gui.tga", "gui image");
    ConsoleVariables[GV_USE_REF_TEXTURE].value = 1.0f;
    // The same image is requested twice and differs only in mip levels: the full chain gets the
    // reference, while a single level, as used here for the GUI image, keeps its own file.
    RecordingTexture full, single;
    EXPECT_TRUE(CPackage::LoadTexture("data\\textures\\gui.tga", package.get(), &full, TEXTURE_FULL_MIP_CHAIN, 0));
    EXPECT_TRUE(CPackage::LoadTexture("data\\textures\\gui.tga", package.get(), &single, 1, 0));
    EXPECT_EQ(full.contents, std::vector<std::string>{"reference"});
    EXPECT_EQ(single.contents, std::vector<std::string>{"gui image"});

    // A reference texture that can't be made is no success.
    std::filesystem::remove(Path("data/textures/reference_texture.tga"));
    RecordingTexture missing;
    // With a failure code set, the load has to report false whether or not the loader gets as far
    // as calling the target.
    missing.result = TEXTURE_NOT_AVAILABLE;
    EXPECT_FALSE(CPackage::LoadTexture("data\\textures\\gui.tga", package.get(), &missing, 0, 0));
}

TEST_F(PackageLoadersTest, TextureFoundNowherePrintsOneLine) {
    RecordingTexture texture;
    EXPECT_FALSE(CPackage::LoadTexture("data\\textures\\none.tga", package.get(), &texture, 1, 0));
    // The target must not be called at all when neither disk nor archive has the file.
    EXPECT_TRUE(texture.paths.empty());
    EXPECT_FALSE(texture.made);
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"ERROR: Failed to load texture 'data\\textures\\none.tga' "
                                                       "[DOES NOT EXIST]!"});
}

TEST_F(PackageLoadersTest, DiskCreationFailurePrintsTheResult) {
    // -77 is a code without a text of its own, so it takes the fallback line, which prints the
    // number.
    struct Case {
        long result;
        const char* line;
    } cases[] = {
        {TEXTURE_OUT_OF_VIDEO_MEMORY, "    OUT OF VIDEO MEMORY!!!"},
        {TEXTURE_OUT_OF_SYSTEM_MEMORY, "    OUT OF SYSTEM MEMORY!!!"},
        {TEXTURE_INVALID_CALL, "    INVALID CALL!!!"},
        {TEXTURE_NOT_AVAILABLE, "    NOT AVAILABLE!!!"},
        {-77, "    UNKNOWN ERROR! -77!!!"},
    };
    // The file does exist, so each failure below comes from the target's result and not from the
    // lookup.
    Put("t.tga", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The whole console is compared, so lines from the previous case have to go first.
        g_engine.m_console.Clear();
        RecordingTexture texture;
        texture.result = c.result;
        EXPECT_FALSE(CPackage::LoadTexture("t.tga", package.get(), &texture, 1, 0));
        EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"ERROR: Failed to load texture 't.tga' from HD!", c.line}));
    }
}

TEST_F(PackageLoadersTest, EffectComesFromDiskThenArchiveAndReportsWhenMissing) {
    PackAndRemove({{"data\\shaders\\sky.fx", "packed effect"}});
    Put("data/shaders/water.fx", "disk effect");
    RecordingEffect effect;
    CPackage::LoadEffect("data\\shaders\\water.fx", package.get(), &effect);
    CPackage::LoadEffect("data\\shaders\\sky.fx", package.get(), &effect);
    // LoadEffect's result isn't used here; the missing file shows only in the console line and in
    // the absence of a third recorded content.
    CPackage::LoadEffect("data\\shaders\\none.fx", package.get(), &effect);
    EXPECT_EQ(effect.contents, (std::vector<std::string>{"disk effect", "packed effect"}));
    EXPECT_EQ(ConsoleLines().back(),
              "CPackage::[ERROR! 'data\\shaders\\none.fx' not found in package, or on hard drive!]");
    // Names are sorted by byte value, which puts the capital P before the lower-case names.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Pack001.pkg", "data", "test_log.txt"}));
}

TEST_F(PackageLoadersTest, ModelIsPosedWhetherFoundOrNot) {
    PackAndRemove({{"data\\models\\box.ms3d", "packed model"}});
    RecordingModel model;
    CPackage::LoadModel("data\\models\\box.ms3d", package.get(), &model);
    CPackage::LoadModel("data\\models\\none.ms3d", package.get(), &model);
    EXPECT_EQ(model.contents, std::vector<std::string>{"packed model"});
    // Two loads give two calls, though only the first one found a file.
    EXPECT_EQ(model.advanced, 2);
    EXPECT_EQ(ConsoleLines().back(),
              "CPackage::[ERROR! 'data\\models\\none.ms3d' not found in package, or on hard drive!]");
}

TEST_F(PackageLoadersTest, ContentPathsNeverLeaveTheGameFolder) {
    // A file that exists: without the rule each path below would reach it.
    Put("secret.tga", "outside");
    // Creates the real folders that the first path below walks through before it climbs.
    Put("data/textures/lod1/wall.tga", "inside");
    const std::string folder = std::filesystem::path(Path("")).parent_path().filename().string();
    // The first path goes three folders down and four up, so it steps above the game folder and
    // comes back in by name. It is refused although it ends at a file inside, as is the second;
    // the last two are an absolute path and one with a drive letter.
    const std::string escapes[] = {
        "data\\textures\\lod1\\..\\..\\..\\..\\" + folder + "\\secret.tga",
        "..\\" + folder + "\\secret.tga",
        Path("secret.tga"),
        "C:\\secret.tga",
    };
    for (const std::string& path : escapes) {
        RecordingTexture texture;
        RecordingEffect effect;
        RecordingModel model;
        EXPECT_FALSE(CPackage::LoadTexture(path.c_str(), package.get(), &texture, 1, 0)) << path;
        CPackage::LoadEffect(path.c_str(), package.get(), &effect);
        CPackage::LoadModel(path.c_str(), package.get(), &model);
        EXPECT_TRUE(texture.paths.empty() && effect.contents.empty() && model.contents.empty()) << path;
        EXPECT_EQ(model.advanced, 1) << "the model is posed all the same";
        // LoadModel ran last, so this line is its refusal, with the path quoted as it was given.
        EXPECT_EQ(ConsoleLines().back(),
                  "ERROR: Refusing '" + path + "': a content path must stay inside the game folder");
    }
}

// The process ends by the signal, or in sanitizer builds by the sanitizer's
// report of it, which the crash handler hands the signal on to.
bool DiedOfTheCrash(int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); }

// Targets that die of a fatal signal while the unpacked file is being read.
struct CrashingTexture : CTextureTarget {
    void Clear() override {}
    long CreateFromFile(const char*, int, uint32_t) override {
        std::raise(SIGSEGV);
        // Needed for the return type; the raise above is meant to end the process first.
        return TEXTURE_CREATED;
    }
    void SetLevelOfDetail(int) override {}
};
struct CrashingEffect : CEffectTarget {
    void CreateFromFile(const char*) override { std::raise(SIGSEGV); }
};
struct CrashingModel : CModelTarget {
    void LoadFromFile(const char*) override { std::raise(SIGSEGV); }
    void AdvanceAnimation() override {}
};

TEST_F(PackageLoadersTest, CrashWhileLoadingAnUnpackedFileLeavesNoTemporaryFile) {
    PackAndRemove({{"data\\textures\\a.tga", "packed texture"},
                   {"data\\shaders\\a.fx", "packed effect"},
                   {"data\\models\\a.ms3d", "packed model"}});
    const std::string temporary = dir + "/tmp";
    std::filesystem::create_directories(temporary);
    // Temporary files are directed to an otherwise empty folder, where a leftover can't be missed.
    // The child processes inherit the variable.
    ASSERT_EQ(setenv("TMPDIR", temporary.c_str(), 1), 0);
    const std::string crashLog = dir + "/crash.txt";
    const struct {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the package is passed
        // as a parameter.
        void (*load)(CPackage* package);
    } cases[] = {
        {"texture",
         [](CPackage* p) {
             CrashingTexture t;
             CPackage::LoadTexture("data\\textures\\a.tga", p, &t, 1, 0);
         }},
        {"effect",
         [](CPackage* p) {
             CrashingEffect e;
             CPackage::LoadEffect("data\\shaders\\a.fx", p, &e);
         }},
        {"model",
         [](CPackage* p) {
             CrashingModel m;
             CPackage::LoadModel("data\\models\\a.ms3d", p, &m);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The block runs in a child process: the crash handler is installed there and the signal
        // ends only that child, while the parent goes on to check the files.
        EXPECT_EXIT(
            {
                SetupCrashReporter(crashLog.c_str());
                c.load(package.get());
            },
            DiedOfTheCrash, "");
        // A process killed by a signal runs no destructors, so the removal can't depend on one
        // running after the crash.
        EXPECT_TRUE(std::filesystem::is_empty(temporary));
        EXPECT_NE(ReadFile(crashLog).find("Entering main() function"), std::string::npos);
        // rfind with position 0 matches only at the very start, so the signal line must open the
        // report.
        EXPECT_EQ(ReadFile(crashLog).rfind("Fatal signal 11 (SIGSEGV)", 0), 0u);
        // Otherwise the next case could pass on this case's report.
        std::filesystem::remove(crashLog);
    }
    unsetenv("TMPDIR");
}

}  // namespace
