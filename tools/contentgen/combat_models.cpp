#include "contentgen/combat_models.h"

#include <string>

#include "contentgen/image.h"
#include "contentgen/image_writers.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "physics/ragdolls.h"

namespace content {

namespace {

constexpr int kSide = 64;

// A model row's file, the texture its material names and the row's colour suffix.
struct CombatModel {
    const char* file;
    const char* texture;
    const char* colourSuffix;
    uint32_t dark, light;
};

void Add(std::vector<GeneratedFile>& files, const std::string& path, const Ms3dModel& model) {
    GeneratedFile file{path, {}};
    BuildMs3d(model, file.bytes);
    files.push_back(std::move(file));
}

// The colour, normal and specular maps of a material in every level folder.
void AddMaterialTextures(std::vector<GeneratedFile>& files, const CombatModel& row, uint32_t seed) {
    const Image colour = Noise(kSide, row.dark, row.light, seed);
    const Image normal(kSide, kSide, Argb(255, 128, 128, 255));
    const Image specular(kSide, kSide, Argb(255, 60, 60, 60));
    for (int level = 1; level <= kLevelOfDetailFolders; ++level) {
        const std::string folder = "textures/LOD" + std::to_string(level) + "/" + row.texture;
        files.push_back({folder + row.colourSuffix, BuildTga(Downscale(colour, level - 1, 8))});
        files.push_back({folder + "_n.tga", BuildTga(Downscale(normal, level - 1, 8))});
        files.push_back({folder + "_s.tga", BuildTga(Downscale(specular, level - 1, 8))});
    }
}

// The ragdoll figure: one box per bone, each bound to its own joint at the
// origin, so the physics' bone matrices place the boxes where the bodies are.
Ms3dModel Ragdoll(const char* texture) {
    Ms3dModel m;
    const int mat = AddMaterial(m, texture, texture);
    for (int bone = 0; bone < RAGDOLL_BODY_COUNT; ++bone) {
        const std::string name = "bone" + std::to_string(bone);
        m.joints.push_back(MakeJoint(name, "", 0.0f, 0.0f, 0.0f));
        float half[3];
        RagdollBoneHalfExtents(bone, RAGDOLL_HEIGHT, half);
        const float min[3] = {-half[0], -half[1], -half[2]};
        AddBox(m, name, mat, min, half, bone);
    }
    return m;
}

// The drawn rocket: its nose along -x, all of it on one "body" joint, which the
// drawing turns to the rocket's heading.
Ms3dModel Rocket() {
    Ms3dModel m;
    const int mat = AddMaterial(m, "Rocket", "Rocket", 0.7f, 0.7f, 0.7f);
    m.joints.push_back(MakeJoint("body", "", 0.0f, 0.0f, 0.0f));
    const float body[2][3] = {{-0.7f, -0.12f, -0.12f}, {0.9f, 0.12f, 0.12f}};
    const float fins[2][3] = {{0.5f, -0.02f, -0.35f}, {0.9f, 0.02f, 0.35f}};
    AddBox(m, "body", mat, body[0], body[1], 0);
    AddBox(m, "fins", mat, fins[0], fins[1], 0);
    const float tip[3] = {-0.75f, 0.0f, 0.0f};
    AddSphere(m, "tip", mat, tip, 0.13f, 8, 4, 0);
    return m;
}

// A small lump: one box on a "body" joint (the loose body's rotation turns it),
// for the loose gibs thrown by blasts.
Ms3dModel Lump(const char* texture, float size) {
    Ms3dModel m;
    const int mat = AddMaterial(m, texture, texture);
    m.joints.push_back(MakeJoint("body", "", 0.0f, 0.0f, 0.0f));
    const float min[3] = {-size, -size * 0.6f, -size * 0.8f};
    const float max[3] = {size, size * 0.6f, size * 0.8f};
    AddBox(m, "gib", mat, min, max, 0);
    return m;
}

// The debris pieces of a gibbed gangster: 13 groups, each a small box around
// its own joint and bound to it; a joint's position is where its piece starts
// from, and the piece is drawn around its own position.
Ms3dModel GangsterGibs() {
    Ms3dModel m;
    const int mat = AddMaterial(m, "GangsterGibs", "GangsterGibs.tga", 0.6f, 0.2f, 0.2f);
    const float spots[kDebrisGibPieces][3] = {
        {0, 1.7f, 0},       {0, 1.3f, 0},       {0, 1.0f, 0},        {0.3f, 1.4f, 0},   {-0.3f, 1.4f, 0},
        {0.45f, 1.1f, 0},   {-0.45f, 1.1f, 0},  {0.15f, 0.7f, 0},    {-0.15f, 0.7f, 0}, {0.15f, 0.35f, 0},
        {-0.15f, 0.35f, 0}, {0.1f, 1.2f, 0.1f}, {-0.1f, 1.2f, -0.1f}};
    for (int i = 0; i < kDebrisGibPieces; ++i) {
        const std::string name = "piece" + std::to_string(i);
        m.joints.push_back(MakeJoint(name, "", spots[i][0], spots[i][1], spots[i][2]));
        const float* at = spots[i];
        const float min[3] = {at[0] - 0.1f, at[1] - 0.1f, at[2] - 0.1f};
        const float max[3] = {at[0] + 0.1f, at[1] + 0.1f, at[2] + 0.1f};
        AddBox(m, name, mat, min, max, i);
    }
    return m;
}

}  // namespace

void AddCombatContent(std::vector<GeneratedFile>& files) {
    const CombatModel rows[] = {
        {"models/MarineBlueRagdoll.ms3d", "MarineBlue", "_c.tga", Argb(255, 30, 40, 120), Argb(255, 70, 90, 200)},
        {"models/MarineRedRagdoll.ms3d", "MarineRed", "_c.tga", Argb(255, 120, 30, 30), Argb(255, 200, 70, 60)},
        {"models/Rocket.ms3d", "Rocket", "_d.tga", Argb(255, 90, 90, 90), Argb(255, 170, 170, 160)},
        {"models/HumanGib.ms3d", "HumanGib", "_c.tga", Argb(255, 90, 10, 10), Argb(255, 170, 40, 40)},
        {"models/DirtGib.ms3d", "DirtGib", "_c.tga", Argb(255, 70, 50, 30), Argb(255, 130, 100, 60)},
        {"models/RobotGib.ms3d", "RobotGib", "_c.tga", Argb(255, 50, 50, 55), Argb(255, 120, 120, 130)},
    };
    Add(files, rows[0].file, Ragdoll(rows[0].texture));
    Add(files, rows[1].file, Ragdoll(rows[1].texture));
    Add(files, rows[2].file, Rocket());
    Add(files, rows[3].file, Lump(rows[3].texture, 0.25f));
    Add(files, rows[4].file, Lump(rows[4].texture, 0.3f));
    Add(files, rows[5].file, Lump(rows[5].texture, 0.4f));
    uint32_t seed = 300;
    for (const CombatModel& row : rows) AddMaterialTextures(files, row, seed++);
    Add(files, kDebrisGibModelFile, GangsterGibs());
    files.push_back(
        {"textures/LOD1/GangsterGibs.tga", BuildTga(Noise(kSide, Argb(255, 90, 15, 15), Argb(255, 160, 50, 45), 320))});
}

}  // namespace content
