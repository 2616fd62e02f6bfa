// The ".x" reader: the three-bone fixture read back field by field, the skin
// converted for palette drawing, and hostile files refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "contentgen/character_models.h"
#include "contentgen/x_mesh_writer.h"
#include "x_fixture.h"

namespace {

using XFileRead = CharacterFixture;

// Compares the parsed data with the fixture text before any conversion for drawing, so a failure
// here points at the parser and not at the model setup.
TEST_F(XFileRead, TheThreeBoneFixtureKeepsItsHierarchyMeshSkinAndSets) {
    const XFileData data = Parse(ThreeBoneText());
    ASSERT_EQ(data.frames.size(), 3u);
    EXPECT_EQ(data.frames[0].name, "Root");
    // Links between frames are indices into the frames array, with a parent stored before its
    // child here.
    EXPECT_EQ(data.frames[0].firstChild, 1);
    EXPECT_EQ(data.frames[1].name, "Bip01");
    EXPECT_EQ(data.frames[1].parent, 0);
    EXPECT_EQ(data.frames[1].firstChild, 2);
    EXPECT_EQ(data.frames[2].name, "Bip01_Spine1");
    // Transforms stay relative to the parent, with the translation in the last row: the spine
    // reads 5 here, not its summed height of 15.
    EXPECT_FLOAT_EQ(data.frames[1].transform.m[3][1], 10.0f);
    EXPECT_FLOAT_EQ(data.frames[2].transform.m[3][1], 5.0f);

    ASSERT_EQ(data.meshes.size(), 1u);
    const XMesh& mesh = data.meshes[0];
    EXPECT_EQ(mesh.frame, 0);
    EXPECT_EQ(mesh.positions.size(), 4u);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_FALSE(mesh.normalsRead);  // computed: unit length, across the flat mesh's plane
    for (const gfx::Vec3& n : mesh.normals) {
        EXPECT_NEAR(gfx::Vec3Length(n), 1.0f, 1e-5f);
        // The absolute value accepts a normal on either side of the plane, so the test doesn't
        // depend on the winding convention.
        EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-5f);
    }
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_FLOAT_EQ(mesh.materials[0].diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh.materials[0].power, 5.0f);
    ASSERT_EQ(mesh.bones.size(), 3u);
    EXPECT_EQ(mesh.bones[1].name, "Bip01");
    EXPECT_EQ(mesh.bones[1].vertices, (std::vector<uint32_t>{1, 2}));
    EXPECT_FLOAT_EQ(mesh.bones[1].weights[0], 0.75f);
    // The offset takes a mesh vertex into the bone's own space, so it undoes the bone's rest
    // height of 10 + 5 = 15.
    EXPECT_FLOAT_EQ(mesh.bones[2].offset.m[3][1], -15.0f);

    ASSERT_EQ(data.sets.size(), 2u);
    EXPECT_EQ(data.sets[0].name, "Bend");
    // The period is the last key time over the tick rate: 100 / 100 is one second here, and 200 /
    // 100 is two for Lift.
    EXPECT_DOUBLE_EQ(data.sets[0].PeriodSeconds(), 1.0);
    EXPECT_EQ(data.sets[1].name, "Lift");
    EXPECT_DOUBLE_EQ(data.sets[1].PeriodSeconds(), 2.0);
    // Tracks keep the file's order, and Bend lists the spine before Bip01.
    EXPECT_EQ(data.sets[0].tracks[0].frameName, "Bip01_Spine1");
}

TEST_F(XFileRead, TheSkinBecomesAnIndexedBlendWithItsBonePointers) {
    ASSERT_EQ(Load(0, ThreeBoneText()), 0);
    const CMultiAnim& model = CharacterModels[0];
    ASSERT_EQ(model.m_meshes.size(), 1u);
    const SkinnedMesh& mesh = model.m_meshes[0];
    EXPECT_EQ(mesh.paletteSize, 3u);
    // Vertex 1 is the only one with two bones, and it sets the count for the whole mesh.
    EXPECT_EQ(mesh.maxInfluences, 2u);
    // Each palette slot holds the index of the frame that drives it. The two orders agree here
    // only because the skin lists its bones in frame order.
    EXPECT_EQ(mesh.boneFrames, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_GE(model.m_workingPalette.size(), 3u);
    // Vertex 1: Bip01 (palette 1) first with 0.75, then Root (palette 0) with 0.25.
    const SkinnedVertex& shared = mesh.vertices[1];
    // Root's weights come first in the file, so this order shows that the heavier influence is
    // moved to the front.
    EXPECT_EQ(shared.indices[0], 1);
    EXPECT_EQ(shared.indices[1], 0);
    EXPECT_FLOAT_EQ(shared.weights[0], 0.75f);
    EXPECT_FLOAT_EQ(shared.weights[1], 0.25f);
    EXPECT_EQ(mesh.vertices[3].indices[0], 2);
    EXPECT_FLOAT_EQ(mesh.vertices[3].weights[0], 1.0f);
    EXPECT_TRUE(ConsoleHas("Model has 2 bones influencing each vertex."));
    // The mesh reaches from (0, 0) to (1, 15), about 15.03 apart, so a sphere around it needs a
    // radius of at least 7.5.
    EXPECT_GT(model.GetBoundingRadius(), 7.0f);
}

TEST_F(XFileRead, TheGeneratedContentReadsBack) {
    // The sun's sphere (a mesh alone) and a character with every named set.
    const std::string sphere = content::BuildXSphere(1.0f, 8, 4);
    const XFileData sun = Parse(sphere);
    ASSERT_EQ(sun.meshes.size(), 1u);
    EXPECT_TRUE(sun.meshes[0].normalsRead);
    // 8 by 4 cells, two triangles each and three indices per triangle, give 192.
    EXPECT_EQ(sun.meshes[0].indices.size(), size_t(8 * 4 * 2 * 3));

    const XFileData body = Parse(content::BuildCharacterX(content::CharacterLook{1, 1, {1, 1, 1}}, true));
    EXPECT_EQ(body.sets.size(), 26u);
    for (int kind = 0; kind < ANIMATION_KIND_COUNT; ++kind) {
        // A kind without a name has no set to look for.
        if (!AnimationKindNames[kind]) continue;
        bool found = false;
        for (const XAnimationSet& set : body.sets) found = found || set.name == AnimationKindNames[kind];
        EXPECT_TRUE(found) << AnimationKindNames[kind];
    }
    for (const char* bone : {"Bip01", "Bip01_Spine1", "Bip01_Spine2", "Bip01_Head", "Bip01_R_Hand", "Bip01_L_Thigh"})
        EXPECT_GE(body.FindFrame(bone), 0) << bone;
}

// Changes the first match only. A missing pattern fails the test, because the case would otherwise
// go on with an undamaged file.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(XFileRead, HostileFilesAreRefusedWithAReason) {
    const std::string good = ThreeBoneText();
    // The 200 frames are all closed again, which leaves the depth as the only reason to refuse the
    // text.
    std::string deep = "xof 0303txt 0032\n";
    for (int i = 0; i < 200; ++i) deep += "Frame f" + std::to_string(i) + " {\n";
    for (int i = 0; i < 200; ++i) deep += "}\n";
    std::string manyBones = "xof 0303txt 0032\nFrame Root { }\nMesh M { 1; 0;0;0;; 0;\n";
    // Every entry names an existing frame and a valid vertex, so the number of bones is what gets
    // refused.
    for (int i = 0; i < 300; ++i)
        manyBones += "SkinWeights { \"Root\"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n";
    manyBones += "}\n";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    // Most cases make one small change to the good text. The mesh has vertices 0 to 3, so 4 is the
    // first bad skin index. The quoted spine name occurs only in the skin, so renaming it leaves
    // the frame in place and the bone without one. Moving the first Lift key to 300 puts it after
    // the key at 200. The cut in the numbers ends at "0;1", in the middle of the value 10.
    const std::vector<Case> cases = {
        {"not a .x file", "hello world, this is text", "not a .x file"},
        {"the binary form", "xof 0303bin 0032 binary", "text form"},
        {"huge vertex count", Replace(good, "    4;\n", "    4000000000;\n"), "count"},
        {"face index past the vertices", Replace(good, "3;1,3,2;", "3;1,9,2;"), "index"},
        {"skin vertex past the vertices", Replace(good, "\"Bip01_Spine1\"; 1; 3;", "\"Bip01_Spine1\"; 1; 4;"), "index"},
        {"bone without a frame", Replace(good, "\"Bip01_Spine1\"", "\"Bip01_Tail\""), "names no frame"},
        {"material index past the list", Replace(good, "0,0;; Material", "0,3;; Material"), "index"},
        {"key of the wrong width", Replace(good, "0;4;1,0,0,0;;", "0;5;1,0,0,0;;"), "values in a key"},
        {"key times out of order", Replace(good, "0;3;0,10,0;;, 200;", "300;3;0,10,0;;, 200;"), "out of order"},
        {"unknown key type", Replace(good, "AnimationKey { 0;", "AnimationKey { 7;"), "key type"},
        {"truncated in a frame", good.substr(0, good.find("Mesh Body")), "ends inside"},
        {"truncated in the numbers", good.substr(0, good.find("0;10;0;,") + 3), "ends inside"},
        {"unfinished string", Replace(good, "\"Root\";", "\"Root;"), ""},
        {"unfinished string in a template", "xof 0303txt 0032\ntemplate Frame { \"Bip01 }\n", "unfinished template"},
        {"nesting too deep", deep, "nested deeper"},
        {"more bones than a vertex can index", manyBones, "bones"},
    };
    for (const Case& c : cases) {
        XFileData data;
        char reason[256] = {};
        EXPECT_EQ(ParseXFile(c.text.data(), c.text.size(), &data, reason, sizeof reason), -1) << c.name;
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.name << ": " << reason;
        // A refusal must hand back nothing, not the frames or meshes read before the error.
        EXPECT_TRUE(data.frames.empty() && data.meshes.empty() && data.sets.empty()) << c.name;
    }
    // Every cut of the good file is refused or read, never read past its end.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        XFileData data;
        // The result is ignored because a cut between two top-level objects may still leave a
        // readable file. The null reason with size 0 also covers a caller that wants no message.
        ParseXFile(good.data(), cut, &data, nullptr, 0);
    }
}

// Here the text parses, since Load expects that of Parse, and the refusal comes from the model
// setup. The 80 bones are spread over three vertices by b % 3, so a single triangle needs all of
// them: 27 + 27 + 26.
TEST_F(XFileRead, AMeshBeyondOnePaletteIsRefusedWhole) {
    std::string text = "xof 0303txt 0032\nFrame Root {\n";
    for (int b = 0; b < 80; ++b) text += "Frame B" + std::to_string(b) + " { }\n";
    text += "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n";
    for (int b = 0; b < 80; ++b)
        text += "SkinWeights { \"B" + std::to_string(b) + "\"; 1; " + std::to_string(b % 3) +
                "; 0.1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n";
    // The animation set is valid, yet the model must end with neither controller nor meshes: the
    // setup may not keep the half that worked.
    text += "}\n}\nAnimationSet Idle_Generic { Animation { {B0} AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n";
    EXPECT_NE(Load(0, text), 0);
    EXPECT_FALSE(CharacterModels[0].HasController());
    EXPECT_TRUE(CharacterModels[0].m_meshes.empty());
}

TEST_F(XFileRead, AFileThatCannotBeReadLeavesTheModelEmpty) {
    // Creating an instance after a failed setup must fail with -1 and a console line.
    EXPECT_NE(CharacterModels[3].Setup("data\\models\\NoSuchCharacter.x", CHARACTER_EFFECT_PATH, 3, 0), 0);
    EXPECT_FALSE(CharacterModels[3].HasController());
    uint32_t index = 99;
    EXPECT_EQ(CharacterModels[3].CreateNewInstance(&index), -1);
    EXPECT_TRUE(ConsoleHas("Error. CMultiAnim::CreateInstance() m_pAC == NULL"));
}

}  // namespace
