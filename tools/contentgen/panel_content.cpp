/*
 * Generates the pictures, models and textures for the game's panels and appends them to a list of
 * path and bytes. Small painters each return an Image, which AddPanelContent encodes as TGA,
 * run-length encoded where large flat areas make that pay. The dealership is assembled as an
 * Ms3dModel and passed through BuildMs3d, and its materials refer to textures added under matching
 * names. AddWeapons fills the game's weapon table and makes the files its used rows name. Colours,
 * sizes and noise seeds come from fixed numbers, names and table order, so the same table gives
 * the same content.
 */
#include "contentgen/panel_content.h"

#include <cstdint>
#include <set>
#include <string>

#include "base/loading_progress.h"
#include "contentgen/image.h"
#include "contentgen/image_writers.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "contentgen/x_mesh_writer.h"
#include "world/weapon_table.h"

namespace content {

namespace {

constexpr int kCityMapSide = 2048;
constexpr int kCityBlock = 128;
constexpr int kPickerSide = 512;
constexpr int kPointSide = 128;
constexpr int kGameOverWidth = 400;
constexpr int kGameOverHeight = 300;

// A grid of city blocks between roads, some blocks parks and some water.
Image CityMap() {
    Image map(kCityMapSide, kCityMapSide, Argb(255, 70, 70, 76));
    for (int y = 0; y < kCityMapSide; ++y)
        for (int x = 0; x < kCityMapSide; ++x) {
            // The map has 2048 / 128 = 16 blocks a side. The block number picks the kind, while
            // the position inside the block separates the road along its left and top edges from
            // the 112-pixel interior.
            const int bx = x / kCityBlock, by = y / kCityBlock;
            const int ix = x % kCityBlock, iy = y % kCityBlock;
            if (ix < 16 || iy < 16) continue;  // the roads
            // Along a row the kinds repeat every five blocks: in the top row block 0 gives 0, a
            // park, block 1 gives 7 % 5 = 2, a built-up block, and block 3 gives 21 % 5 = 1,
            // water.
            const int kind = (bx * 7 + by * 13) % 5;
            map.At(x, y) = kind == 0   ? Argb(255, 60, 130, 60)
                           : kind == 1 ? Argb(255, 40, 80, 160)
                                       : Argb(255, 150, 140, 120);
        }
    return map;
}

// Twelve 30 x 24 icons in two columns: a coloured tile with a light frame and
// a mark whose place tells the icons apart.
Image WindowList() {
    Image list(60, 144, Argb(255, 20, 22, 28));
    for (int v = 0; v < 12; ++v) {
        // Icons run left to right, then down: icon 5 starts at x 30, y 48. The loops leave a
        // one-pixel margin of background around each.
        const int left = 30 * (v % 2), top = 24 * (v / 2);
        const uint32_t tile = Argb(255, 40 + 15 * v, 90 + 10 * (v % 3), 200 - 12 * v);
        for (int y = 1; y < 23; ++y)
            for (int x = 1; x < 29; ++x) {
                const bool frame = x == 1 || x == 28 || y == 1 || y == 22;
                // The mark moves one pixel to the right per icon. For the last one it covers x 17
                // to 22, still inside the frame.
                const bool mark = x >= 6 + v && x < 12 + v && y >= 8 && y < 16;
                list.At(left + x, top + y) = frame ? Argb(255, 220, 220, 230) : mark ? Argb(255, 250, 240, 200) : tile;
            }
    }
    return list;
}

// An island in bands of green from the shore to the hills, in the sea; the
// flash picture is brighter. Flat bands keep the run-length file small.
Image PickerBackground(bool flash) {
    Image picture(kPickerSide, kPickerSide, Argb(255, 30, 60, 120));
    const float c = kPickerSide / 2.0f;
    const int lift = flash ? 60 : 0;
    for (int y = 0; y < kPickerSide; ++y)
        for (int x = 0; x < kPickerSide; ++x) {
            const float dx = float(x) - c, dy = float(y) - c;
            // This is the squared distance as a fraction of the squared half side, which saves a
            // square root. The shore at 0.9 thus lies at about 0.95 of the half side, some 243
            // pixels from the centre.
            const float r = (dx * dx + dy * dy) / (c * c);
            if (r > 0.9f) continue;
            const int band = r > 0.8f ? 0 : r > 0.5f ? 1 : r > 0.2f ? 2 : 3;
            // The lift reaches only the island; the sea is the same in both pictures. The
            // brightest value, green in band 3 with the lift, is 90 + 75 + 60 = 225, so nothing is
            // clamped.
            picture.At(x, y) = Argb(255, 40 + 20 * band + lift, 90 + 25 * band + lift, 45 + 10 * band + lift);
        }
    return picture;
}

// The key replaces what the glow painted beyond 0.8 * 64 = 51.2 pixels from the centre. It is
// opaque magenta, so the corners are marked by colour and not by alpha.
Image MapPoint() {
    Image icon = RadialGlow(kPointSide, Argb(255, 255, 220, 80), Argb(0, 255, 120, 0));
    KeyOutsideDisc(icon, 0.8f);
    return icon;
}

// A band of the colour across a dark picture, lighter towards its middle.
Image GameOver(uint32_t band) {
    Image picture(kGameOverWidth, kGameOverHeight, Argb(255, 12, 12, 16));
    for (int y = 90; y < 210; ++y) {
        // Falls linearly from 1 at row 150 to 0 at row 90 and 1/60 at row 209, so it stays within
        // 0 to 1. Each row has a single colour, which the run-length writer stores in four
        // packets.
        const float t = 1.0f - float(y > 150 ? y - 150 : 150 - y) / 60.0f;
        for (int x = 0; x < kGameOverWidth; ++x) picture.At(x, y) = Mix(Argb(255, 12, 12, 16), band, t);
    }
    return picture;
}

// The dealership: a floor, fourteen car boxes in two rows of stands, eight
// marker lights high above them; stand i is looked at from joint i + 23 towards
// joint i + 9. Distances suit the preview's camera (it sees 0.9 to 150 units).
Ms3dModel Dealership() {
    constexpr float kStandSpacing = 56, kRowDistance = 60, kCameraBack = 56, kCameraSide = 24, kCameraHeight = 24;
    Ms3dModel model;
    const int floor = AddMaterial(model, "floor", "dealership_floor.tga");
    int paints[6];
    for (int p = 0; p < 6; ++p)
        paints[p] = AddMaterial(model, "paint" + std::to_string(p), "dealership_paint" + std::to_string(p) + ".tga");
    const float floorCorners[4][3] = {{-280, 0, -160}, {-280, 0, 160}, {280, 0, 160}, {280, 0, -160}};
    AddQuad(model, "floor", floor, floorCorners);
    // The order of the joints is a contract, as they are looked up by number: root 0, markers 1 to
    // 8, look points 9 to 22, cameras 23 to 36. Inserting one anywhere but at the end shifts those
    // after it.
    model.joints.push_back(MakeJoint("root", "", 0, 0, 0));
    for (int k = 0; k < 8; ++k)
        model.joints.push_back(MakeJoint("marker" + std::to_string(k), "", -196.0f + 56.0f * float(k), 70, 0));
    float stands[kDealershipStands][3];
    for (int i = 0; i < kDealershipStands; ++i) {
        // Seven stands a row, centred on x = 0 from -168 to 168. Stand 9 is the third of the
        // second row, at x = -56, z = -60.
        stands[i][0] = -3 * kStandSpacing + kStandSpacing * float(i % 7);
        stands[i][1] = 0;
        stands[i][2] = i < 7 ? kRowDistance : -kRowDistance;
        const float min[3] = {stands[i][0] - 9, 1, stands[i][2] - 18};
        const float max[3] = {stands[i][0] + 9, 10 + float(i % 3), stands[i][2] + 18};
        AddBox(model, "car" + std::to_string(i), paints[i % 6], min, max);
        const float roofMin[3] = {min[0] + 1.5f, max[1], min[2] + 8};
        const float roofMax[3] = {max[0] - 1.5f, max[1] + 5, max[2] - 10};
        // An offset of three in six paints means the roof never has the paint of its own car.
        AddBox(model, "roof" + std::to_string(i), paints[(i + 3) % 6], roofMin, roofMax);
    }
    for (int i = 0; i < kDealershipStands; ++i)
        model.joints.push_back(MakeJoint("look" + std::to_string(i), "", stands[i][0], 4, stands[i][2]));
    for (int i = 0; i < kDealershipStands; ++i) {
        // The camera steps back towards the aisle between the rows. For stand 9 it is at (-32, 24,
        // -4), about 64 units from the look point and so well within the preview's range.
        const float back = stands[i][2] > 0 ? -kCameraBack : kCameraBack;
        model.joints.push_back(MakeJoint("camera" + std::to_string(i), "", stands[i][0] + kCameraSide, kCameraHeight,
                                         stands[i][2] + back));
    }
    return model;
}

Image Flat(int side, uint32_t colour) { return Image(side, side, colour); }

// One weapon: a body, a barrel and a grip along x, its length from its name.
std::string WeaponMesh(const std::string& name, bool lowDetail) {
    uint32_t hash = 2166136261u;
    // An FNV-1a hash, which relies on unsigned wrap-around. The cast to uint8_t keeps characters
    // above 127 from being sign-extended into the upper bits.
    for (char c : name) hash = (hash ^ uint8_t(c)) * 16777619u;
    const float length = 1200.0f + float(hash % 1400u);
    const float h = length / 2;
    // With a length of 2000 the body reaches from -1000 to 200, the barrel on to 1000, and the
    // grip hangs below from -600 to -350. The low-detail mesh is the body alone.
    std::vector<XBox> boxes = {{{-h, -150, -60}, {length * 0.1f, 150, 60}}};
    if (!lowDetail) {
        boxes.push_back({{length * 0.1f, -40, -30}, {h, 40, 30}});
        boxes.push_back({{-h * 0.6f, -500, -50}, {-h * 0.35f, -150, 50}});
    }
    return BuildXBoxes(boxes);
}

// A weapon's icon: a light silhouette on the colour key, as long as its name
// makes the mesh.
Image WeaponIcon(const char* name) {
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
    Image icon(64, 32, Argb(255, 255, 0, 255));
    // The length is 30 to 59 pixels. Even 59 covers only x 3 to 60, so the loops, which write
    // without a bounds check, stay inside the 64-pixel icon.
    const int length = 30 + int(hash % 30u);
    for (int y = 12; y < 20; ++y)
        for (int x = 32 - length / 2; x < 32 + length / 2; ++x) icon.At(x, y) = Argb(255, 215, 215, 225);
    for (int y = 20; y < 28; ++y)
        for (int x = 32 - length / 4; x < 32 - length / 4 + 6; ++x) icon.At(x, y) = Argb(255, 170, 170, 180);
    return icon;
}

void AddWeapons(std::vector<GeneratedFile>& files) {
    // The table's rows name the files; the generator has no loading screen to show them on.
    SetLoadingScreenHook([](const char*) {});
    // Must run with the silent hook in place and before the loop below, which reads the rows it
    // fills.
    FillWeaponTable();
    SetLoadingScreenHook(nullptr);
    // Rows may share files. An insert succeeds only for a name not yet seen, so each file is
    // generated once, from the first row that names it.
    std::set<std::string> meshes, textures;
    auto fileName = [](const char* gamePath) {
        std::string path(gamePath);
        const size_t slash = path.find_last_of('\\');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    int shade = 0;
    for (const WeaponRecord& w : WeaponTable) {
        if (!w.used) continue;
        // Mesh paths are reduced to the part after the last backslash, so two paths that differ
        // only in their folder count as one file.
        for (const char* path : {w.modelPath, w.lodModelPath}) {
            const std::string file = fileName(path);
            if (!meshes.insert(file).second) continue;
            const bool low = file.find("_LOD") != std::string::npos;
            const std::string text = WeaponMesh(low ? file.substr(0, file.find("_LOD")) : file, low);
            files.push_back({"models/" + file, std::vector<uint8_t>(text.begin(), text.end())});
        }
        // The gui/ prefix keeps icon names apart from the map names held in the same set.
        if (textures.insert(std::string("gui/") + w.iconFile).second)
            files.push_back({std::string("textures/gui/") + w.iconFile, BuildTga(WeaponIcon(w.name))});
        // Fixed colours and a fixed seed make the specular maps identical in content; only their
        // names differ.
        if (textures.insert(w.specularMap).second)
            files.push_back({std::string("textures/") + w.specularMap,
                             BuildTga(Noise(16, Argb(255, 90, 90, 90), Argb(255, 230, 230, 230), 900u))});
        if (!textures.insert(w.colourMap).second) continue;
        // Counts distinct colour maps, not rows, so a weapon's shade depends on the table order.
        // The colour pairs repeat after 5 * 4 = 20 maps, but the seed still differs.
        ++shade;
        files.push_back({std::string("textures/") + w.colourMap,
                         BuildTga(Noise(16, Argb(255, 40 + shade % 5 * 20, 42, 48),
                                        Argb(255, 120 + shade % 4 * 30, 120, 130), 500 + uint32_t(shade)))});
    }
}

}  // namespace

void AddPanelContent(std::vector<GeneratedFile>& files) {
    // Run-length encoding matters most here: 256 road rows of 80 bytes and 1792 block rows of 160
    // make about 300 KB, against 16 MB uncompressed.
    files.push_back({"textures/gui/CityMap.tga", BuildRleTga(CityMap())});
    files.push_back({"textures/gui/WindowList.tga", BuildTga(WindowList())});
    files.push_back({"textures/gui/GangType1.tga", BuildRleTga(MapPoint())});
    files.push_back({"textures/gui/GangType2.tga", BuildRleTga(PickerBackground(true))});
    files.push_back({"textures/gui/GangType3.tga", BuildRleTga(PickerBackground(false))});
    files.push_back({"textures/gui/GameLost.tga", BuildRleTga(GameOver(Argb(255, 170, 30, 30)))});
    files.push_back({"textures/gui/GameWon.tga", BuildRleTga(GameOver(Argb(255, 220, 180, 40)))});

    GeneratedFile dealership{kDealershipModelFile, {}};
    BuildMs3d(Dealership(), dealership.bytes);
    files.push_back(std::move(dealership));
    files.push_back({"textures/dealership_floor.tga",
                     BuildTga(Checker(64, 8, Argb(255, 200, 200, 205), Argb(255, 120, 120, 130)))});
    // The position in this list is the number in the file name, which the dealership's materials
    // use, so both places must keep six paints.
    const uint32_t paints[6] = {Argb(255, 200, 30, 30), Argb(255, 30, 90, 200), Argb(255, 230, 200, 40),
                                Argb(255, 40, 160, 60), Argb(255, 30, 30, 30),  Argb(255, 220, 220, 220)};
    for (int p = 0; p < 6; ++p)
        files.push_back({"textures/dealership_paint" + std::to_string(p) + ".tga", BuildTga(Flat(16, paints[p]))});
    AddWeapons(files);
}

}  // namespace content
