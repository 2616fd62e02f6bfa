/*
 * Loads models through LoadPackageModel, once from a loose file and once from an archive, and
 * checks that the result is already posed. Paths are relative to the working directory, so the
 * fixture changes into its temporary folder and back again. Archives are found through the global
 * g_engine, which outlives a test and therefore has to be reset.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/package.h"
#include "game/game_engine.h"
#include "model_fixture.h"
#include "models/model.h"
#include "models/model_loading.h"

namespace {

// Runs inside the temporary folder, as the game runs inside its game folder.
class ModelLoadingTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // With a null buffer getcwd allocates the string itself, so it has to be freed here.
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        previousDir = cwd;
        std::free(cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::filesystem::create_directories(dir + "/data/models");
    }
    void TearDown() override {
        // An archive left loaded would still be there for the next test.
        g_engine.m_package[0].Reset();
        ASSERT_EQ(chdir(previousDir.c_str()), 0);
        ModelFixture::TearDown();
    }
    std::string previousDir;
};

content::Ms3dModel AnimatedArm() {
    content::Ms3dModel m = RichModel(4);
    // A single key at time 0 already turns the root, so a model that was read but never posed
    // would show up.
    m.joints[0].rotationKeys = {MakeKeyframe(0, 0.5f, 0, 0)};
    return m;
}

TEST_F(ModelLoadingTest, LooseFileIsReadAndPosed) {
    WriteModel("data/models/Arm.ms3d", AnimatedArm());
    CModel model;
    // Backslashes and the lower-case 'a' differ from the name on disk, so the loader has to
    // resolve both.
    LoadPackageModel("data\\models\\arm.ms3d", &model);
    ASSERT_EQ(model.m_NumJoints, 3);
    // Posed once: the root's key turns it by 0.5 radian about x.
    EXPECT_NEAR(model.m_pJoints[0].m_Final.m[1][2], std::sin(0.5f), 1e-5);
}

TEST_F(ModelLoadingTest, ArchivedModelIsReadAndLeavesNoFileBehind) {
    WriteModel("data/models/packed.ms3d", AnimatedArm());
    CPackage writer;
    ASSERT_TRUE(writer.AddFile("data\\models\\packed.ms3d"));
    ASSERT_TRUE(writer.Save(PACKAGE_FILE_NAME));
    // With the loose file gone, the archive is the only source left.
    std::filesystem::remove(dir + "/data/models/packed.ms3d");
    ASSERT_TRUE(g_engine.m_package[0].Load(PACKAGE_FILE_NAME));

    CModel model;
    LoadPackageModel("data\\models\\packed.ms3d", &model);
    EXPECT_EQ(model.m_NumGroups, 2);
    EXPECT_NEAR(model.m_pJoints[0].m_Final.m[1][2], std::sin(0.5f), 1e-5);
    int files = 0;
    // The iterator does not descend into data, so an extracted copy left beside the archive would
    // raise the count to 2.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "only the archive";

    CModel missing;
    LoadPackageModel("data\\models\\none.ms3d", &missing);
    EXPECT_EQ(missing.m_NumTriangles, 0);
}

}  // namespace
