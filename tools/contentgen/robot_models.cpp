/*
 * Builds box models with named joints for the rows of the robot model table and appends them to
 * the list of generated files, together with their textures. BuildRobotModel picks the shape from
 * the row's kind, with a few row numbers changing sizes or parts. AddRobotContent writes the full
 * and the simpler variant of each row, then its colour, normal and specular pictures for every
 * level of detail. It must run after the generators whose models should win, because it skips rows
 * whose main file is already in the list.
 */
#include "contentgen/robot_models.h"

#include <set>
#include <string>

#include "contentgen/image.h"
#include "contentgen/image_writers.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "world/robot_model_table.h"

namespace content {

namespace {

constexpr int kRobotTextureSize = 32;

// Files the terrain's content already writes (its vegetation).
const std::set<std::string> kTerrainFiles = {"Environment_DesertBush1.ms3d", "Environment_DesertTree1.ms3d",
                                             "Environment_DesertRock1.ms3d"};

// Cuts at the first dot, and returns the whole name when there is none, since substr then gets
// npos as its length.
std::string Stem(const std::string& file) { return file.substr(0, file.find('.')); }

void Box(Ms3dModel& m, const std::string& group, int material, float x0, float y0, float z0, float x1, float y1,
         float z1, int bone = -1) {
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    AddBox(m, group, material, lo, hi, bone);
}

// Returns the new joint's index, which callers pass to Box as the bone. A joint therefore has to
// be made before the box that follows it.
int Joint(Ms3dModel& m, const std::string& name, const std::string& parent, float x, float y, float z) {
    m.joints.push_back(MakeJoint(name, parent, x, y, z));
    return int(m.joints.size()) - 1;
}

// Row 7 has no wheels, row 5 has six and the other rows four; row 4 names its wheel joints "tr1"
// and so on instead of "wheel1".
void Chassis(Ms3dModel& m, int material, int row, bool lowDetail) {
    // The body joint is the chassis's origin, where the physics body's centre sits and
    // the renderer places the hull; the weapon mount "slot0" lies on the hull's roof,
    // so the turret sits on the hull and the muzzle (a unit above the mount) clears it.
    const int body = Joint(m, "body", "", 0.0f, 0.0f, 0.0f);
    Joint(m, "slot0", "body", -1.3f, 0.6f, 0.0f);
    Box(m, "hull", material, -2.0f, -0.6f, -1.2f, 2.0f, 0.6f, 1.2f, body);
    if (row == 7) return;  // the hovercraft floats on its skirt
    const int wheels = row == 5 ? 6 : 4;
    for (int w = 0; w < wheels; ++w) {
        // Wheels come in pairs, w / 2 being the axle. Four wheels give x = -1.5 and 1.5, six give
        // -1.5, 0 and 1.5. The divisor would be zero with a single axle, so there must be at least
        // two.
        const float x = -1.5f + 3.0f * float(w / 2) / float(wheels / 2 - 1);
        const float z = (w % 2 == 0) ? -1.4f : 1.4f;
        const std::string name = (row == 4 ? "tr" : "wheel") + std::to_string(w + 1);
        // The joint is made in both variants, and just the wheel's box is left out of the simpler
        // one, so the two share the same joints in the same order. Its height of 0.5 is the middle
        // of the wheel box.
        const int bone = Joint(m, name, "", x, 0.5f, z);
        if (!lowDetail) Box(m, name, material, x - 0.5f, 0.0f, z - 0.2f, x + 0.5f, 1.0f, z + 0.2f, bone);
    }
}

void Weapon(Ms3dModel& m, int material, int row) {
    const int turret = Joint(m, "turret", "", 0.0f, 0.0f, 0.0f);
    // Low enough that the gun view, which looks from a unit above the mount, sees over it.
    const int barrel = Joint(m, "barrel", "turret", 0.0f, 0.25f, 0.0f);
    Box(m, "turret", material, -0.6f, 0.0f, -0.6f, 0.6f, 0.45f, 0.6f, turret);
    // The barrel starts at x 0.4, inside the turret's box, and ends at 2.0 for the short kind and
    // 2.6 for the others.
    const float length = row == 18 || row == 2 ? 1.6f : 2.2f;
    Box(m, "barrel", material, 0.4f, 0.15f, -0.12f, 0.4f + length, 0.35f, 0.12f, barrel);
}

}  // namespace

// Finds the row by its index field, not by its position in the table. A row that is not found
// still gives a valid model: texture "robot" and the small box of the default case.
Ms3dModel BuildRobotModel(int row, bool lowDetail) {
    Ms3dModel m;
    const RobotModelRow* source = row == TITLE_TEXT_MODEL ? &TitleTextModelRow : nullptr;
    for (const RobotModelRow& r : RobotModelRows) {
        if (r.index == row) source = &r;
    }
    const std::string texture = source ? Stem(source->file) : "robot";
    const int material = AddMaterial(m, texture, texture);
    const int kind = source ? source->kind : ROBOT_KIND_GIB;
    switch (kind) {
        case ROBOT_KIND_CHASSIS:
            Chassis(m, material, row, lowDetail);
            break;
        case ROBOT_KIND_WEAPON:
            Weapon(m, material, row);
            break;
        case ROBOT_KIND_BUNKER: {
            // The interior's ten lights are the joints after the first.
            Joint(m, "root", "", 0.0f, 0.0f, 0.0f);
            // The lights run from x = -20 to 16 in steps of 4, at height 8 under the roof that
            // starts at 10.
            for (int light = 0; light < 10; ++light)
                Joint(m, "light" + std::to_string(light), "", -20.0f + 4.0f * float(light), 8.0f, 0.0f);
            Box(m, "floor", material, -25.0f, 0.0f, -60.0f, 25.0f, 0.5f, 60.0f);
            Box(m, "wall", material, -25.0f, 0.0f, -60.0f, -23.0f, 10.0f, 60.0f);
            Box(m, "roof", material, -25.0f, 10.0f, -60.0f, 25.0f, 11.0f, 60.0f);
            break;
        }
        case ROBOT_KIND_FORCE_FIELD:
            Box(m, "field", material, -22.0f, 0.0f, -0.3f, 22.0f, 9.0f, 0.3f);
            break;
        case ROBOT_KIND_BUILDING: {
            const float height = row == 32 ? 30.0f : 14.0f;
            // The simpler variant is a unit narrower on each side but keeps the height, so the
            // turbine joint below sits equally high in both.
            const float half = lowDetail ? 5.0f : 6.0f;
            Box(m, "walls", material, -half, 0.0f, -half, half, height, half);
            if (row == 30) {
                // Made whether or not the blades are, so both variants have the turbine joint.
                const int blades = Joint(m, "turbine", "", 0.0f, height, half + 0.5f);
                if (!lowDetail)
                    Box(m, "blades", material, -6.0f, height - 0.5f, half, 6.0f, height + 0.5f, half + 1.0f, blades);
            }
            break;
        }
        case ROBOT_KIND_MISSILE: {
            const int bone = Joint(m, "icbm", "", 0.0f, 0.0f, 0.0f);
            Box(m, "icbm", material, -1.0f, 0.0f, -1.0f, 1.0f, lowDetail ? 16.0f : 18.0f, 1.0f, bone);
            break;
        }
        case ROBOT_KIND_FLAG: {
            const int pole = Joint(m, "flgpole", "", 0.0f, 0.0f, 0.0f);
            // The cloth follows its own joint, apart from the pole's, so it can be moved without
            // the pole.
            const int flag = Joint(m, "flag", "", 0.0f, 8.0f, 0.0f);
            Box(m, "pole", material, -0.1f, 0.0f, -0.1f, 0.1f, 10.0f, 0.1f, pole);
            Box(m, "cloth", material, 0.1f, 7.0f, -0.02f, 3.0f, 9.5f, 0.02f, flag);
            break;
        }
        case ROBOT_KIND_DEBRIS:
            for (int piece = 0; piece < 6; ++piece) {
                // Half widths grow from 0.3 to 0.8. All six pieces are centred on the origin and
                // told apart by their group names.
                const float s = 0.3f + 0.1f * float(piece);
                Box(m, "piece" + std::to_string(piece), material, -s, -s * 0.5f, -s, s, s * 0.5f, s);
            }
            break;
        case ROBOT_KIND_VEGETATION:
        case ROBOT_KIND_GRASS:
            Box(m, "plant", material, -0.8f, 0.0f, -0.8f, 0.8f, 1.2f, 0.8f);
            break;
        case ROBOT_KIND_TITLE:
            for (int letter = 0; letter < 7; ++letter) {
                // Seven letters of width 1.5 at a spacing of 2, from x = -7 to 6.5, which leaves
                // gaps of half a unit.
                const float x = -7.0f + 2.0f * float(letter);
                Box(m, "letter" + std::to_string(letter), material, x, 0.0f, 0.0f, x + 1.5f, 2.0f, 0.4f);
            }
            break;
        default: {
            // The width is twice s and the height is s: 24 by 12 for row 43, 1.8 by 0.9 for a
            // ragdoll and 0.5 by 0.25 for everything else that lands here.
            const float s = row == 43 ? 12.0f : (kind == ROBOT_KIND_RAGDOLL ? 0.9f : 0.25f);
            Box(m, "part", material, -s, 0.0f, -s * 0.5f, s, s, s * 0.5f);
            break;
        }
    }
    return m;
}

void AddRobotContent(std::vector<GeneratedFile>& files) {
    std::set<std::string> textures;
    std::set<std::string> made;  // models an earlier generator already wrote keep their own shape and textures
    // Taken once before anything is added, so it holds the earlier generators' paths and none of
    // this function's own.
    for (const GeneratedFile& file : files) made.insert(file.path);
    auto addModel = [&](const RobotModelRow& row) {
        // The test looks at the main file alone; a match also skips the row's simpler variant and
        // its textures.
        if (made.count(std::string("models/") + row.file)) return;
        struct Variant {
            const char* file;
            bool lowDetail;
        } variants[2] = {{row.file, false}, {row.lodFile, true}};
        for (const Variant& v : variants) {
            // A row without a simpler variant has a null lodFile. The null test must come first,
            // as count would build a string from the pointer.
            if (!v.file || kTerrainFiles.count(v.file)) continue;
            std::vector<uint8_t> bytes;
            BuildMs3d(BuildRobotModel(row.index, v.lowDetail), bytes);
            files.push_back({std::string("models/") + v.file, std::move(bytes)});
        }
        if (kTerrainFiles.count(row.file)) return;
        const std::string stem = Stem(row.file);
        const std::string suffixes[3] = {row.colourSuffix, "_n.tga", "_s.tga"};
        for (const std::string& suffix : suffixes) {
            // Rows that share a file stem share their pictures; insert reports false for a name
            // already made, so each is written once.
            if (!textures.insert(stem + suffix).second) continue;
            // A stem of 10 letters with suffix "_d.tga" gives 10 * 31 + 100 = 410. Stems of equal
            // length get the same seed for the same suffix, and so the same noise.
            const uint32_t seed = uint32_t(stem.size() * 31 + suffix[1]);
            // Normal maps are flat, (128, 128, 255) being the vector straight out of the surface,
            // and specular maps are an even grey. Only the colour map uses the seed.
            Image full = suffix == "_n.tga" ? Image(kRobotTextureSize, kRobotTextureSize, Argb(255, 128, 128, 255))
                         : suffix == "_s.tga"
                             ? Image(kRobotTextureSize, kRobotTextureSize, Argb(255, 90, 90, 90))
                             : Noise(kRobotTextureSize, Argb(255, 90, 95, 80), Argb(255, 170, 175, 150), seed);
            for (int level = 1; level <= kLevelOfDetailFolders; ++level)
                files.push_back({"textures/LOD" + std::to_string(level) + "/" + stem + suffix,
                                 BuildTga(Downscale(full, level - 1, 4))});
        }
    };
    for (const RobotModelRow& row : RobotModelRows) addModel(row);
    // The terrain's vegetation models name the reference texture.
    for (const char* suffix : {"_d.tga", "_c.tga", "_n.tga", "_s.tga"}) {
        // Nothing here depends on the suffix, so all four names get the same picture. Both colour
        // suffixes are written.
        const Image plain = Noise(kRobotTextureSize, Argb(255, 110, 100, 70), Argb(255, 160, 150, 110), 5);
        for (int level = 1; level <= kLevelOfDetailFolders; ++level)
            files.push_back({"textures/LOD" + std::to_string(level) + "/reference" + suffix,
                             BuildTga(Downscale(plain, level - 1, 4))});
    }
    // The title text has a row of its own outside the table, so the loop above does not reach it.
    addModel(TitleTextModelRow);
}

}  // namespace content
