/*
 * Runs the package tool as a separate process and judges it by its exit code, its output and the
 * files it leaves. Each test works in its own temporary folder, where sources are put, the tool is
 * run and results are read back. The last test builds an archive by hand, byte by byte, to hold
 * entry names that point outside the target folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// Runs the package tool in a private folder.
class BxpackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("bxpack"));
        dir = temp.Path();
    }

    // Returns the exit code, or -1 if the process did not exit normally. The arguments go to the
    // shell as they are, so callers quote backslashes and wildcards. Each run overwrites out.txt.
    int Run(const std::string& arguments) {
        std::string command =
            "cd '" + dir + "' && '" + BX_BINARY_DIR + "/tools/bxpack/bxpack' " + arguments + " > out.txt 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Put(const std::string& relative, const std::string& bytes) {
        std::filesystem::path p = dir + "/" + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    std::string Read(const std::string& relative) {
        std::ifstream in(dir + "/" + relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir temp;
    std::string dir;
};

// Builds one 136-byte entry: the name padded with zeros, then size and offset at bytes 128 and
// 132, lowest byte first. A name must stay shorter than 128 bytes.
std::string Record(const std::string& name, int32_t size, int32_t offset) {
    std::string r(136, '\0');
    r.replace(0, name.size(), name);
    for (int i = 0; i < 4; ++i) {
        r[128 + i] = char(uint32_t(size) >> (8 * i));
        r[132 + i] = char(uint32_t(offset) >> (8 * i));
    }
    return r;
}

TEST_F(BxpackTest, PackListAndExtractRoundTrip) {
    Put("data/models/Box.ms3d", "box");
    Put("data/shaders/a.fx", "effect");
    ASSERT_EQ(Run("pack my.pkg 'data\\models\\*.*' 'data\\shaders\\a.fx'"), 0) << Read("out.txt");
    ASSERT_EQ(Run("list my.pkg"), 0);
    EXPECT_NE(Read("out.txt").find("data\\shaders\\a.fx"), std::string::npos);
    ASSERT_EQ(Run("extract my.pkg out"), 0) << Read("out.txt");
    EXPECT_EQ(Read("out/data/models/Box.ms3d"), "box");
    EXPECT_EQ(Read("out/data/shaders/a.fx"), "effect");
}

TEST_F(BxpackTest, MissingSourceWritesNoArchive) {
    EXPECT_EQ(Run("pack my.pkg 'data\\none.txt'"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/my.pkg"));
}

TEST_F(BxpackTest, ExtractRefusesNamesThatLeaveTheFolder) {
    std::string header = "PACK001 x 3 9 ";
    // Offsets count from the start of the archive: 14 header bytes and 408 bytes of records put
    // the data at 422. The third entry starts at 428 and so reads "ghi".
    int32_t data = int32_t(header.size()) + 3 * 136;
    std::string archive = header + Record("..\\..\\evil", 3, data) + Record("/abs", 3, data + 3) +
                          Record("ok\\fine.txt", 3, data + 6) + "abcdefghi";
    Put("bad.pkg", archive);
    // The run reports failure, yet the acceptable entry is still extracted.
    EXPECT_EQ(Run("extract bad.pkg sub/out"), 1);
    EXPECT_NE(Read("out.txt").find("refusing entry '..\\..\\evil'"), std::string::npos);
    // Seen from sub/out, two steps up is the test folder itself and one step up is sub, so both
    // places are checked.
    EXPECT_FALSE(std::filesystem::exists(dir + "/evil"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/sub/evil"));
    EXPECT_EQ(Read("sub/out/ok/fine.txt"), "ghi");
}

}  // namespace
