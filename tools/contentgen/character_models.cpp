/*
 * Generates skinned, animated characters as DirectX .x text, all from one table of bones.
 * AddCharacterModels picks a look for each distinct file name, and BuildCharacterX writes the
 * frame tree, then the body mesh with its skin weights, then the animation sets. Bones are
 * referred to by their index in kBones throughout. The height scale has to be the same in the
 * frames, the mesh, the skin offsets and the position keys, or the skin would come away from the
 * skeleton.
 */
#include "contentgen/character_models.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "models/multi_anim.h"
#include "platform/gfx/math.h"

namespace content {

namespace {

constexpr float PI = 3.14159265358979f;
// Used for the key times and also written into the file header, so that a player reads the times
// at the same rate.
constexpr double TICKS_PER_SECOND = 4800.0;
// Both ends of the period are sampled, which leaves 16 steps. A motion of frequency 4 gets four
// steps per cycle and its sine is seen as 0, 1, 0, -1; at frequency 8 each sample would fall on a
// zero and the motion would disappear.
constexpr int KEYS = 17;

// One bone: its parent, its joint relative to the parent's (z up, centimetres),
// and the box of the body around it (a segment from the joint and a width).
struct Bone {
    const char* name;
    int parent;
    float joint[3];
    // A negative value runs downward, as in the arms and legs.
    float segment;  // along z from the joint; 0 for no box
    float width;
};

// The pelvis's children list the spine before the thighs, and the upper spine's
// the neck before the arms: the order the frame walks rely on.
const Bone kBones[] = {
    {"Bip01", -1, {0, 0, 0}, 0, 0},
    {"Bip01_Pelvis", 0, {0, 0, 95}, 10, 14},
    {"Bip01_Spine", 1, {0, 0, 5}, 15, 15},
    {"Bip01_L_Thigh", 1, {9, 0, 0}, -45, 7},
    {"Bip01_R_Thigh", 1, {-9, 0, 0}, -45, 7},
    {"Bip01_L_Calf", 3, {0, 0, -45}, -48, 6},
    {"Bip01_R_Calf", 4, {0, 0, -45}, -48, 6},
    {"Bip01_Spine1", 2, {0, 0, 15}, 15, 16},
    {"Bip01_Spine2", 7, {0, 0, 15}, 18, 18},
    {"Bip01_Neck", 8, {0, 0, 20}, 6, 5},
    {"Bip01_L_UpperArm", 8, {20, 0, 16}, -30, 5},
    {"Bip01_R_UpperArm", 8, {-20, 0, 16}, -30, 5},
    {"Bip01_Head", 9, {0, 0, 6}, 22, 10},
    {"Bip01_L_Forearm", 10, {0, 0, -30}, -26, 4.5f},
    {"Bip01_R_Forearm", 11, {0, 0, -30}, -26, 4.5f},
    {"Bip01_L_Hand", 13, {0, 0, -26}, -10, 4},
    {"Bip01_R_Hand", 14, {0, 0, -26}, -10, 4},
};
constexpr int kBoneCount = sizeof(kBones) / sizeof(kBones[0]);

// Indices into kBones, so the order must match the table's rows. The two hands at its end have no
// name here because no motion turns them.
enum Bi {
    ROOT,
    PELVIS,
    SPINE,
    L_THIGH,
    R_THIGH,
    L_CALF,
    R_CALF,
    SPINE1,
    SPINE2,
    NECK,
    L_ARM,
    R_ARM,
    HEAD,
    L_FORE,
    R_FORE
};

// A bone's turn about an axis over a set's period: bias + amplitude × sin(2π(f·t + phase)),
// or a ramp from 0 to the amplitude when frequency is 0.
struct Motion {
    int bone;
    int axis;  // 0 x, 1 y, 2 z
    // Bias and amplitude are in degrees, frequency is in cycles per period, and phase is a
    // fraction of a cycle.
    float bias, amplitude, frequency, phase;
};

// A bone may appear in several motions, whose turns are multiplied in list order; a bone with none
// keeps its rest rotation.
struct SetDef {
    const char* name;
    float seconds;
    std::vector<Motion> motions;
};

// The legs run half a cycle apart, and each arm is half a cycle from the leg on its side. A calf's
// bias equals its amplitude, so the knee bends one way only: a stride of 25 gives 12.5 ± 12.5, or
// 0 to 25 degrees. The turn holds the pelvis at a fixed angle.
std::vector<Motion> Walk(float stride, float turn) {
    return {{L_THIGH, 0, 0, stride, 1, 0},
            {R_THIGH, 0, 0, stride, 1, 0.5f},
            {L_CALF, 0, stride * 0.5f, stride * 0.5f, 1, 0.25f},
            {R_CALF, 0, stride * 0.5f, stride * 0.5f, 1, 0.75f},
            {L_ARM, 0, 0, stride * 0.6f, 1, 0.5f},
            {R_ARM, 0, 0, stride * 0.6f, 1, 0},
            {PELVIS, 2, turn, 0, 1, 0}};
}
// Adds a constant bend at hips and knees to whatever the caller's motions do; amplitude 0 leaves
// the bias alone.
std::vector<Motion> Crouch(std::vector<Motion> m) {
    m.push_back({L_THIGH, 0, -60, 0, 1, 0});
    m.push_back({R_THIGH, 0, -60, 0, 1, 0});
    m.push_back({L_CALF, 0, 90, 0, 1, 0});
    m.push_back({R_CALF, 0, 90, 0, 1, 0});
    return m;
}
std::vector<Motion> Aim(float recoil) {
    return {
        {R_ARM, 0, -80, 0, 1, 0}, {L_ARM, 0, -70, 0, 1, 0}, {R_FORE, 0, -10, recoil, 4, 0}, {SPINE1, 0, 0, 2, 4, 0}};
}

std::vector<SetDef> AllSets() {
    // The idle set must stay first, since BuildCharacterX stops after the first set when it is not
    // asked for all.
    std::vector<SetDef> sets = {
        {"Idle_Generic",
         2.0f,
         {{SPINE1, 0, 0, 3, 1, 0}, {HEAD, 2, 0, 5, 1, 0.25f}, {L_ARM, 1, 5, 0, 1, 0}, {R_ARM, 1, -5, 0, 1, 0}}},
    };
    const char* walkNames[8] = {"Walk",     "Walk_45Right",    "WalkRight", "Walk_45RightBack",
                                "WalkBack", "Walk_45LeftBack", "WalkLeft",  "Walk_45Left"};
    // The pelvis turn goes 0, 10, 20, 30, 40 and then -30, -20, -10, so left and right walks
    // mirror each other.
    for (int d = 0; d < 8; ++d) sets.push_back({walkNames[d], 1.0f, Walk(25, d * 10.0f - (d > 4 ? 80.0f : 0.0f))});
    sets.push_back({"Run", 0.7f, Walk(45, 0)});
    sets.push_back({"Run2", 0.6f, Walk(50, 0)});
    sets.push_back({"AK_Fire_Aim", 0.5f, Aim(2)});
    sets.push_back({"Pistol_Fire", 0.4f, Aim(8)});
    sets.push_back({"AK_Fire", 0.5f, Aim(5)});
    sets.push_back({"SwingBat", 0.8f, {{R_ARM, 2, 0, 70, 1, 0}, {L_ARM, 2, 0, 60, 1, 0}, {SPINE1, 2, 0, 20, 1, 0}}});
    sets.push_back({"Crouch_Idle", 2.0f, Crouch({{SPINE1, 0, 10, 2, 1, 0}})});
    sets.push_back({"Crouch_Walk", 1.2f, Crouch({{L_ARM, 0, 0, 10, 1, 0}, {R_ARM, 0, 0, 10, 1, 0.5f}})});
    sets.push_back({"Crouch_Pistol_Fire", 0.4f, Crouch(Aim(8))});
    sets.push_back({"Crouch_AK_Fire", 0.5f, Crouch(Aim(5))});
    // Frequency 0 makes these ramps: the root is at 45 degrees halfway and stays tipped at 90 on
    // the last key, where the sine motions come back to their starting value.
    sets.push_back({"Death1", 1.5f, {{ROOT, 0, 0, 90, 0, 0}, {SPINE1, 0, 0, 20, 0, 0}}});
    sets.push_back({"Drive",
                    1.0f,
                    {{L_THIGH, 0, -90, 0, 1, 0},
                     {R_THIGH, 0, -90, 0, 1, 0},
                     {L_ARM, 0, -50, 3, 1, 0},
                     {R_ARM, 0, -50, 3, 1, 0.5f}}});
    sets.push_back({"Taunt", 1.5f, {{R_ARM, 1, -120, 30, 2, 0}, {HEAD, 0, 0, 10, 2, 0}}});
    sets.push_back({"Female_Walk", 1.0f, Walk(20, 0)});
    sets.push_back({"Female_Run", 0.7f, Walk(40, 0)});
    sets.push_back(
        {"Reload", 1.2f, {{R_ARM, 0, -60, 10, 1, 0}, {L_ARM, 0, -40, 30, 1, 0}, {L_FORE, 0, -30, 20, 1, 0}}});
    sets.push_back({"Knife", 0.6f, {{R_ARM, 0, -50, 40, 1, 0}, {R_FORE, 0, -20, 20, 1, 0.25f}}});
    return sets;
}

// Adds up the offsets along the parent chain, which is enough because the rest pose has no
// rotations. The left calf at height 1 gives 9, 0, 95 - 45 = 50.
void Joint(int bone, float height, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    for (int b = bone; b >= 0; b = kBones[b].parent)
        for (int k = 0; k < 3; ++k) out[k] += kBones[b].joint[k] * height;
}

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(v));
    return text;
}

// The first closing semicolon ends the array of numbers, the second ends the matrix.
std::string MatrixText(const float m[16]) {
    std::string out;
    for (int i = 0; i < 16; ++i) out += Number(m[i]) + (i < 15 ? "," : ";;");
    return out;
}

// Children are written inside their parent's braces, in table order, so the order of the rows in
// kBones becomes the order of siblings in the file.
void WriteFrames(std::string& out, int bone, float height, int depth) {
    const std::string pad(size_t(depth) * 2, ' ');
    out += pad + "Frame " + kBones[bone].name + " {\n";
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Row-vector layout: the translation sits in elements 12 to 14.
    for (int k = 0; k < 3; ++k) m[12 + k] = kBones[bone].joint[k] * height;
    out += pad + "  FrameTransformMatrix { " + MatrixText(m) + " }\n";
    for (int c = 0; c < kBoneCount; ++c)
        if (kBones[c].parent == bone) WriteFrames(out, c, height, depth + 1);
    out += pad + "}\n";
}

void WriteBody(std::string& out, const CharacterLook& look) {
    std::vector<std::array<float, 3>> positions;
    std::vector<int> owner;
    for (int b = 0; b < kBoneCount; ++b) {
        // Only the root has no box, so box number b belongs to bone b + 1.
        if (kBones[b].segment == 0) continue;
        float j[3];
        Joint(b, look.height, j);
        const float w = kBones[b].width * look.bulk, d = w * 0.6f;
        const float z0 = j[2], z1 = j[2] + kBones[b].segment * look.height;
        // The bits of the corner number choose the side: 1 for x, 2 for y, 4 for the far end of
        // the segment. The width is applied to both sides of the joint, so it is half the box's
        // full width.
        for (int corner = 0; corner < 8; ++corner) {
            positions.push_back(
                {j[0] + ((corner & 1) ? w : -w), j[1] + ((corner & 2) ? d : -d), (corner & 4) ? z1 : z0});
            owner.push_back(b);
        }
    }
    static const int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    const size_t boxes = positions.size() / 8;
    out += "Frame Body {\n  FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n  Mesh BodyMesh {\n";
    out += "  " + std::to_string(positions.size()) + ";\n";
    for (size_t i = 0; i < positions.size(); ++i)
        out += "  " + Number(positions[i][0]) + ";" + Number(positions[i][1]) + ";" + Number(positions[i][2]) + ";" +
               (i + 1 < positions.size() ? ",\n" : ";\n");
    out += "  " + std::to_string(boxes * 12) + ";\n";
    for (size_t b = 0; b < boxes; ++b)
        for (int f = 0; f < 12; ++f) {
            const size_t base = b * 8;
            out += "  3;" + std::to_string(base + size_t(kFaces[f][0])) + "," +
                   std::to_string(base + size_t(kFaces[f][1])) + "," + std::to_string(base + size_t(kFaces[f][2])) +
                   ";" + (b + 1 < boxes || f < 11 ? ",\n" : ";\n");
        }
    out += "  MeshMaterialList {\n    1;\n    1;\n    0;;\n    Material Skin {\n      " + Number(look.colour[0]) + ";" +
           Number(look.colour[1]) + ";" + Number(look.colour[2]) +
           ";1.0;;\n      8.0;\n      0.1;0.1;0.1;;\n      0.0;0.0;0.0;;\n    }\n  }\n";
    out += "  MeshTextureCoords {\n  " + std::to_string(positions.size()) + ";\n";
    // Each box has eight vertices, so the low three bits of i are still the corner number.
    for (size_t i = 0; i < positions.size(); ++i)
        out += std::string("  ") + ((i & 1) ? "1.0" : "0.0") + ";" + ((i & 4) ? "1.0" : "0.0") + ";" +
               (i + 1 < positions.size() ? ",\n" : ";\n");
    out += "  }\n";
    std::set<int> used(owner.begin(), owner.end());
    // At most one bone per vertex and three per triangle, then the number of SkinWeights blocks
    // that follow, which must agree with the loop below.
    out += "  XSkinMeshHeader {\n    1;\n    3;\n    " + std::to_string(used.size()) + ";\n  }\n";
    for (int b : used) {
        std::vector<size_t> vertices;
        for (size_t i = 0; i < owner.size(); ++i)
            if (owner[i] == b) vertices.push_back(i);
        out += "  SkinWeights {\n    \"" + std::string(kBones[b].name) + "\";\n    " + std::to_string(vertices.size()) +
               ";\n    ";
        for (size_t i = 0; i < vertices.size(); ++i)
            out += std::to_string(vertices[i]) + (i + 1 < vertices.size() ? "," : ";\n    ");
        for (size_t i = 0; i < vertices.size(); ++i)
            out += std::string("1.000000") + (i + 1 < vertices.size() ? "," : ";\n    ");
        float j[3];
        Joint(b, look.height, j);
        // Takes a vertex from model space into the bone's own space. The rest transform is a pure
        // translation, so its inverse is just the negated joint position.
        const float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -j[0], -j[1], -j[2], 1};
        out += MatrixText(offset) + "\n  }\n";
    }
    out += "  }\n}\n";
}

void WriteSet(std::string& out, const SetDef& set, float height) {
    const double period = set.seconds * TICKS_PER_SECOND;
    out += "AnimationSet " + std::string(set.name) + " {\n";
    for (int b = 0; b < kBoneCount; ++b) {
        out += "  Animation {\n    {" + std::string(kBones[b].name) + "}\n    AnimationKey {\n      0;\n      " +
               std::to_string(KEYS) + ";\n";
        for (int k = 0; k < KEYS; ++k) {
            const float t = float(k) / float(KEYS - 1);
            gfx::Quat q = gfx::QuatIdentity();
            for (const Motion& m : set.motions) {
                if (m.bone != b) continue;
                const float degrees =
                    m.bias + (m.frequency == 0.0f ? m.amplitude * t
                                                  : m.amplitude * std::sin(2 * PI * (m.frequency * t + m.phase)));
                const Vec3 axis{m.axis == 0 ? 1.0f : 0.0f, m.axis == 1 ? 1.0f : 0.0f, m.axis == 2 ? 1.0f : 0.0f};
                q = gfx::QuatMultiply(q, gfx::QuatRotationAxis(axis, degrees * PI / 180.0f));
            }
            // Adding 0.5 rounds to the nearest tick. For Run, 0.7f times 4800 comes out just under
            // 3360, and plain truncation would put the last key at 3359. The quaternion is written
            // with w first.
            out += "      " + std::to_string(long(period * t + 0.5)) + ";4;" + Number(q.w) + "," + Number(q.x) + "," +
                   Number(q.y) + "," + Number(q.z) + ";;" + (k + 1 < KEYS ? ",\n" : ";\n");
        }
        // Key type 2 is position. Two equal keys hold the joint at its offset from the parent,
        // because the animation replaces the frame's matrix, translation included.
        out += "    }\n    AnimationKey {\n      2;\n      2;\n";
        for (int k = 0; k < 2; ++k)
            out += "      " + std::to_string(long(period * k + 0.5)) + ";3;" + Number(kBones[b].joint[0] * height) +
                   "," + Number(kBones[b].joint[1] * height) + "," + Number(kBones[b].joint[2] * height) + ";;" +
                   (k == 0 ? ",\n" : ";\n");
        out += "    }\n  }\n";
    }
    out += "}\n";
}

}  // namespace

std::string BuildCharacterX(const CharacterLook& look, bool allAnimations) {
    std::string out = "xof 0303txt 0032\n\n";
    out += "AnimTicksPerSecond {\n  " + std::to_string(long(TICKS_PER_SECOND)) + ";\n}\n\n";
    WriteFrames(out, 0, look.height, 0);
    WriteBody(out, look);
    const std::vector<SetDef> sets = AllSets();
    for (const SetDef& set : sets) {
        WriteSet(out, set, look.height);
        if (!allAnimations) break;  // "Idle_Generic" alone
    }
    return out;
}

void AddCharacterModels(std::vector<GeneratedFile>& files) {
    // Each file of the game's character table once, in the table's order.
    std::set<std::string> written;
    int i = 0;
    for (const char* name : CharacterModelFiles) {
        // A repeated name is skipped before i advances, so it does not shift the looks of later
        // files.
        if (!written.insert(name).second) continue;
        // The remainders vary the looks without randomness, so each run gives the same files. For
        // i = 7 the first two values are 0.9 + 0.06 = 0.96 and 0.95 + 0.06 = 1.01.
        const CharacterLook look{
            0.9f + 0.03f * float(i % 5),
            0.95f + 0.02f * float(i % 4),
            {0.3f + 0.02f * float(i % 10), 0.25f + 0.05f * float(i % 7), 0.2f + 0.04f * float(i % 9)}};
        // Only the first file written carries the full list of animation sets; the others get the
        // idle set alone.
        const std::string text = BuildCharacterX(look, i == 0);
        files.push_back({std::string("models/") + name, std::vector<uint8_t>(text.begin(), text.end())});
        ++i;
    }
}

}  // namespace content
