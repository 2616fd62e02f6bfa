// Collision read from the game's model table: a model file's first group as the
// physics sees it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "models/model.h"
#include "physics/physics_fixture.h"
#include "world/robot_model_table.h"

using namespace physics_test;

namespace {

// The box lies wholly on the positive z side, so a z that was not mirrored on reading shows up as
// a wrong sign.
constexpr float LO[3] = {-1.0f, 0.0f, 0.2f};
constexpr float HI[3] = {1.0f, 2.0f, 0.6f};

// Writes a model file, loads it into a real CModel and hangs that in row 8 of RobotModel, so the
// tests go through the table and not through the models the base fixture serves.
class ModelTableCollision : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        char pattern[] = "/tmp/bx_physics_models_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        content::Ms3dModel bunker;
        const int skin = content::AddMaterial(bunker, "skin", "bunker.tga");
        content::AddBox(bunker, "*collision", skin, LO, HI);
        // The roof reaches from y 2 to 9, above the first group, so a triangle read from it by
        // mistake would break the upper limit of 2.
        const float roofLo[3] = {-1.0f, 2.0f, -1.0f};
        const float roofHi[3] = {1.0f, 9.0f, 1.0f};
        content::AddBox(bunker, "roof", skin, roofLo, roofHi);
        const std::string path = dir + "/bunker.ms3d";
        ASSERT_TRUE(content::SaveMs3d(path, bunker));
        ASSERT_EQ(model.LoadMS3D(path.c_str()), 1);
        RobotModel[8].m_pModel = &model;
        // Has to follow the base SetUp, which installs ServeModel as the source.
        SetModelTrianglesSource(nullptr);  // the game's source: the model table
    }

    void TearDown() override {
        // The row lets go of the model before it is freed below, so the table never points at
        // freed data.
        RobotModel[8].m_pModel = nullptr;
        PhysicsFixture::TearDown();
        model.Free();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string dir;
    CModel model;
};

TEST_F(ModelTableCollision, FirstGroupIsReadInTheDrawnSpace) {
    ModelTriangles out{};
    ASSERT_TRUE(ReadRobotModelTriangles(8, &out));
    EXPECT_STREQ(out.groupName, "*collision");
    ASSERT_EQ(out.triangleCount, 12);
    // 12 triangles of three corners each make 36.
    for (int i = 0; i < 36; ++i) {
        EXPECT_GE(out.corners[i].y, 0.0f);
        EXPECT_LE(out.corners[i].y, 2.0f);   // the second group takes no part
        EXPECT_GE(out.corners[i].z, -0.6f);  // z mirrored, as the model is drawn
        EXPECT_LE(out.corners[i].z, -0.2f);
    }
    // Rows without a model and indices outside the table.
    for (int32_t row : {-1, 9, 64, 127, 5000}) {
        EXPECT_FALSE(ReadRobotModelTriangles(row, &out)) << row;
    }
    // The static collision stands where the drawn model does.
    CHavok::ResetWorld();
    World()->MarkForWrite();
    AddWorldCollisionTriShape(8, phys::Vec3{100.0f, 40.0f, 100.0f}, phys::Vec3{1, 1, 1});
    World()->UnmarkForWrite();
    phys::RayHit hit;
    // The file's z of 0.2 to 0.6 becomes -0.6 to -0.2, so at z 100 the box covers 99.4 to 99.8.
    // The ray at 99.6 meets its top at 40 + 2 = 42.
    ASSERT_TRUE(World()->CastRay(phys::Vec3{100.0f, 90.0f, 99.6f}, phys::Vec3{100.0f, 0.0f, 99.6f}, &hit));
    EXPECT_NEAR(hit.position.y, 42.0f, 0.06f);
    // An unmirrored box would stand here, at 100.4; the ray must pass on to the flat ground at 40.
    ASSERT_TRUE(World()->CastRay(phys::Vec3{100.0f, 90.0f, 100.4f}, phys::Vec3{100.0f, 0.0f, 100.4f}, &hit));
    EXPECT_NEAR(hit.position.y, 40.0f, 0.06f);
}

TEST_F(ModelTableCollision, DamagedIndicesAreRefusedNotFollowed) {
    // The lambdas capture nothing, which lets them convert to plain function pointers. In the
    // first case m_NumTriangles is one past the last valid index.
    struct Case {
        const char* what;
        void (*damage)(CModel&);
    } cases[] = {
        {"group triangle", [](CModel& m) { m.m_pGroups[0].m_pTriangleIndices[5] = m.m_NumTriangles; }},
        {"negative group triangle", [](CModel& m) { m.m_pGroups[0].m_pTriangleIndices[0] = -3; }},
        {"vertex",
         [](CModel& m) { m.m_pTriangles[m.m_pGroups[0].m_pTriangleIndices[2]].m_VertexIndices[1] = 1 << 20; }},
    };
    for (const Case& c : cases) {
        // A fresh load each round keeps the damages from adding up; RobotModel[8] still points at
        // the same object.
        model.Free();
        ASSERT_EQ(model.LoadMS3D((dir + "/bunker.ms3d").c_str()), 1);
        c.damage(model);
        ModelTriangles out{};
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReadRobotModelTriangles(8, &out)) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("CHavok::[Model 8:"), std::string::npos) << c.what;
    }
    // The hull of a damaged model is not made.
    EXPECT_EQ(GetModelConvexShape(8), nullptr);
}

}  // namespace
