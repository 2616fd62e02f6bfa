/*
 * Generates the terrain's files: height and road grids, map descriptions, previews, light and
 * occlusion maps, textures, and the models of plants, rocks and props. AddTerrainContent appends
 * them all to the list, taking the grids from BuildTerrainHeights and BuildTerrainRoads. Both
 * grids are square, one byte per cell, with cell (i, j) at i * kTerrainGridSize + j. Their
 * builders take no input, so each call gives the same bytes and the two maps share one landscape.
 * Pictures of noise get fixed seeds, which follow from the order of the tables.
 */
#include "contentgen/terrain_content.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "contentgen/image.h"
#include "contentgen/image_writers.h"
#include "contentgen/ms3d_writer.h"
#include "contentgen/shapes.h"
#include "contentgen/terrain_lighting.h"

namespace content {

namespace {

constexpr int kGroundTextureSize = 32;
constexpr int kLightmapSize = 64;    // calc_lightmaps writes the full-size maps
constexpr int kOcclusionSize = 128;  // likewise

// The twelve times of day that have lightmaps.
const int kLightmapTimes[12][2] = {{6, 0},  {6, 30}, {7, 0},   {7, 30}, {8, 0},   {8, 30},
                                   {15, 0}, {16, 0}, {16, 30}, {17, 0}, {17, 30}, {18, 0}};

// The name is the stem of the texture's files, and the two colours are the ends between which its
// noise varies.
struct GroundTexture {
    const char* name;
    uint32_t dark;
    uint32_t light;
};

const GroundTexture kGroundTextures[] = {
    {"Grass_moss", Argb(255, 40, 95, 35), Argb(255, 85, 150, 60)},
    {"Sand_Ripple", Argb(255, 170, 150, 100), Argb(255, 215, 195, 145)},
    {"Rock_Tile", Argb(255, 90, 85, 80), Argb(255, 140, 135, 125)},
    {"Snow_Tile", Argb(255, 210, 215, 225), Argb(255, 250, 250, 255)},
    {"shale", Argb(255, 70, 70, 75), Argb(255, 115, 115, 120)},
    {"desert_stones", Argb(255, 160, 120, 80), Argb(255, 205, 170, 120)},
    {"wasteland_tile", Argb(255, 90, 80, 60), Argb(255, 130, 115, 85)},
    {"Road_Tile1", Argb(255, 45, 45, 48), Argb(255, 75, 75, 80)},
    {"Road_Tile2", Argb(255, 120, 100, 75), Argb(255, 150, 130, 100)},
};

const char* const kImposters[] = {"Grassland_Tree_Imposter.tga", "Snow_Tree_Imposter.tga",
                                  "Wasteland_Tree_Imposter.tga", "Desert_Tree_Imposter.tga"};

// The names also choose the shapes: AddTerrainContent searches them for "Tree", "Fence", "Rock"
// and "Hedgehog", and whatever matches none becomes a bush.
const char* const kEnvironmentModels[] = {
    "Environment_GrasslandBush1",  "Environment_GrasslandTree1", "Environment_GrasslandRock1",
    "Environment_SnowBush1",       "Environment_SnowTree1",      "Environment_SnowRock1",
    "Environment_DesertBush1",     "Environment_DesertTree1",    "Environment_DesertRock1",
    "Environment_BarbedWireFence", "Environment_TankHedgehog",
};

// The position in this list sets the size of the prop's box, so inserting a name changes the boxes
// of those after it.
const char* const kPropFiles[] = {
    "bagcrs1",  "bagcrs1a", "bagpp1",    "bagpp2",       "bin1",        "binBag1",    "binBag2",    "binBag3",
    "bollard1", "btBeer2",  "btWine1",   "bxcrdb1",      "bxcrdb1a",    "bxcrdb1b",   "bxcrdb2",    "bxcrdb2a",
    "bxcrdb3",  "bxcrdb3a", "bxcrdb3b",  "cgtpkt1",      "crate1",      "crate2",     "crate3",     "cup1",
    "cup2",     "dumpster", "dumpster2", "hydrant",      "milk",        "newspapera", "newspaperb", "oj",
    "paper1",   "paper2",   "paper3",    "paper4",       "paper5",      "paper6",     "paper7",     "plate",
    "wood",     "wood2",    "wood3",     "shotgunshell", "pistolbrass", "riflebrass",
};
// Named by every prop's material and written once by AddTerrainContent, into the LOD5 folder.
constexpr const char* kPropTexture = "prop_objects.tga";

void AddModelFile(std::vector<GeneratedFile>& files, const std::string& path, const Ms3dModel& model) {
    std::vector<uint8_t> bytes;
    BuildMs3d(model, bytes);
    files.push_back({path, std::move(bytes)});
}

// A trunk and a crown, a low mound or a flat slab: enough shape to tell the kinds apart.
Ms3dModel BuildEnvironmentModel(int kind, const std::string& texture) {
    Ms3dModel model;
    int material = AddMaterial(model, "environment", texture);
    if (kind == 1) {
        const float trunkMin[3] = {-0.5f, 0.0f, -0.5f}, trunkMax[3] = {0.5f, 6.0f, 0.5f};
        AddBox(model, "trunk", material, trunkMin, trunkMax);
        // The crown reaches from height 5 to 11 and so overlaps the top of the trunk, which ends
        // at 6.
        const float crown[3] = {0.0f, 8.0f, 0.0f};
        AddSphere(model, "crown", material, crown, 3.0f, 6, 4);
    } else if (kind == 2) {
        // With radius 2 around height 0.5 the sphere reaches from -1.5 to 2.5; the part below zero
        // is what makes it look like a mound.
        const float centre[3] = {0.0f, 0.5f, 0.0f};
        AddSphere(model, "rock", material, centre, 2.0f, 6, 4);
    } else {
        const float centre[3] = {0.0f, 1.0f, 0.0f};
        AddSphere(model, "bush", material, centre, 1.5f, 6, 3);
    }
    return model;
}

// A small box, sized a little differently for each prop.
Ms3dModel BuildPropModel(int index) {
    Ms3dModel model;
    int material = AddMaterial(model, "prop", kPropTexture);
    // The two sizes repeat every 7 and every 5 props, so a pair comes back after 35. Prop 8 gets
    // 0.3 + 0.05 * 1 = 0.35 and 0.4 + 0.1 * 3 = 0.7.
    const float half = 0.3f + 0.05f * float(index % 7);
    const float height = 0.4f + 0.1f * float(index % 5);
    const float lo[3] = {-half, 0.0f, -half}, hi[3] = {half, half, height};
    AddBox(model, "prop", material, lo, hi);
    return model;
}

// The bytes are the text alone, without a closing zero.
std::vector<uint8_t> TextBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Evenly spread directions over the upper hemisphere, not of unit length.
std::string HemispherePoints() {
    // The first line is the number of points that follow, 1 straight up plus rings of 6 and 12. It
    // is written by hand and must change with the rings.
    std::string text = "19\n";
    char line[96];
    std::snprintf(line, sizeof line, "%f %f %f\n", 0.0, 2.0, 0.0);
    text += line;
    for (int ring = 0; ring < 2; ++ring) {
        const int count = ring == 0 ? 6 : 12;
        // Height over a circle of radius 1: the inner ring stands at 45 degrees, the outer one at
        // about 19.
        const double elevation = ring == 0 ? 1.0 : 0.35;
        for (int k = 0; k < count; ++k) {
            // The outer ring is turned by half a step, so it starts at 15 degrees while the inner
            // one starts at 0.
            double a = 2.0 * 3.14159265358979 * (k + 0.5 * ring) / count;
            std::snprintf(line, sizeof line, "%f %f %f\n", std::cos(a), elevation, std::sin(a));
            text += line;
        }
    }
    return text;
}

}  // namespace

std::vector<uint8_t> BuildTerrainHeights() {
    std::vector<uint8_t> bytes(size_t(kTerrainGridSize) * kTerrainGridSize);
    for (int i = 0; i < kTerrainGridSize; ++i) {
        for (int j = 0; j < kTerrainGridSize; ++j) {
            // Cell 256 is the middle of the hill and cell 0 lies at -1, whatever the grid's size.
            double x = (i - 256) / 256.0, z = (j - 256) / 256.0;
            double r = std::sqrt(x * x + z * z);
            // Two waves of different length and direction, together at most 65 up or down.
            double hills = 40.0 * std::sin(i * 0.045) * std::cos(j * 0.037) + 25.0 * std::sin((i + 2 * j) * 0.021);
            // A round hill: 180 in the middle, falling to about 40 at distance 1.
            double rise = 180.0 * std::exp(-r * r * 1.5);
            double h = 70.0 + rise + hills;
            // Clamped before the cast, because converting a double outside the byte's range is
            // undefined. This does happen: at the middle cell the sum is about 274, stored as 255.
            bytes[size_t(i) * kTerrainGridSize + j] = uint8_t(h < 0.0 ? 0.0 : h > 255.0 ? 255.0 : h);
        }
    }
    return bytes;
}

// A cell is 1 on a road and 0 elsewhere.
std::vector<uint8_t> BuildTerrainRoads() {
    std::vector<uint8_t> bytes(size_t(kTerrainGridSize) * kTerrainGridSize, 0);
    // Two straight roads, one cell wide, cross at cell (256, 256) and end 40 cells short of the
    // border.
    for (int i = 40; i < kTerrainGridSize - 40; ++i) {
        bytes[size_t(i) * kTerrainGridSize + 256] = 1;
        bytes[size_t(256) * kTerrainGridSize + i] = 1;
    }
    for (int a = 0; a < 720; ++a) {
        // Half a degree per step, so step 180 is a right angle and lands on cell (256, 406). Steps
        // are about 1.3 cells apart at this radius, and a cell hit twice is simply set again. The
        // grid must reach beyond cell 406.
        double t = a * 3.14159265358979 / 360.0;
        int i = 256 + int(std::lround(150.0 * std::cos(t)));
        int j = 256 + int(std::lround(150.0 * std::sin(t)));
        bytes[size_t(i) * kTerrainGridSize + j] = 1;
    }
    return bytes;
}

// Appends without looking at what the list already holds, so calling it twice on one list would
// enter every path twice.
void AddTerrainContent(std::vector<GeneratedFile>& files) {
    const std::string map = "heightmaps/" + std::to_string(kTerrainMapIndex);
    files.push_back({map + ".raw", BuildTerrainHeights()});
    files.push_back({map + "_Road.raw", BuildTerrainRoads()});
    files.push_back({map + ".map", TextBytes("Index 1\nTheme 0\nGrassDensity 4\nFoliageDensity 800\nFoliageType 2\n"
                                             "TerrainTextureModifier 1.0\n")});
    // The same text is parsed again for the occlusion map further down, so the file and that map
    // use the same directions.
    files.push_back({"heightmaps/HemispherePoints19.txt", TextBytes(HemispherePoints())});
    // The first offline map: the map picker's first point opens "data\heightmaps\2.map",
    // which names its own heightmap and road map.
    const std::string offline = "heightmaps/" + std::to_string(kOfflineMapIndex);
    files.push_back({offline + ".raw", BuildTerrainHeights()});
    files.push_back({offline + "_Road.raw", BuildTerrainRoads()});
    files.push_back({offline + ".map", TextBytes("Index " + std::to_string(kOfflineMapIndex) +
                                                 "\nTheme 0\nGrassDensity 4\nFoliageDensity 800\nFoliageType 2\n"
                                                 "TerrainTextureModifier 1.0\n")});
    // The "Map Selection" window's previews of its four maps, "data\heightmaps\2.jpg" to "5.jpg":
    // the road layout seen from above on a ground of the map's own tint.
    const std::vector<uint8_t> roads = BuildTerrainRoads();
    const uint32_t grounds[kMapPreviewCount] = {Argb(255, 70, 120, 60), Argb(255, 150, 130, 90),
                                                Argb(255, 90, 110, 130), Argb(255, 120, 120, 120)};
    // Each preview has its own ground tint but the same roads.
    for (int k = 0; k < kMapPreviewCount; ++k) {
        Image preview(kMapPreviewSize, kMapPreviewSize, grounds[k]);
        for (int y = 0; y < kMapPreviewSize; ++y)
            for (int x = 0; x < kMapPreviewSize; ++x) {
                // Scales the pixel up to the grid cell at the corner of the area it stands for.
                const size_t i = size_t(y) * kTerrainGridSize / kMapPreviewSize;
                const size_t j = size_t(x) * kTerrainGridSize / kMapPreviewSize;
                bool road = false;
                // Looks at a block of 4 x 4 cells, since a road one cell wide would often fall
                // between single samples. The grid has to be more than three times the preview's
                // size, or the block of the last row or column would run over the edge. The loops
                // stop at the first road cell.
                for (size_t di = 0; di < 4 && !road; ++di)
                    for (size_t dj = 0; dj < 4 && !road; ++dj) road = roads[(i + di) * kTerrainGridSize + j + dj] != 0;
                if (road) preview.argb[size_t(y) * kMapPreviewSize + size_t(x)] = Argb(255, 40, 40, 40);
            }
        // The numbering starts at the offline map's own index, so the first preview belongs to
        // that map.
        files.push_back({"heightmaps/" + std::to_string(k + kOfflineMapIndex) + ".jpg", BuildJpeg(preview)});
    }
    // Hour and minute go into the name without padding, so {6, 0} becomes "_LM_6_0.tga". Each
    // picture is plain white.
    for (const auto& time : kLightmapTimes) {
        files.push_back({map + "_LM_" + std::to_string(time[0]) + "_" + std::to_string(time[1]) + ".tga",
                         BuildTga(Image(kLightmapSize, kLightmapSize, Argb(255, 255, 255, 255)))});
    }
    // Both maps stand on the same generated heights: one computed occlusion map serves both.
    const std::vector<uint8_t> occlusion =
        BuildTga(AmbientOcclusionMap(BuildTerrainHeights(), ParseHemispherePoints(HemispherePoints()), kOcclusionSize));
    files.push_back({map + "_AO.tga", occlusion});
    files.push_back({offline + "_AO.tga", occlusion});

    // Two seeds are used per texture: Grass_moss takes 300 and 301, Sand_Ripple 302 and 303, and
    // the ninth 316 and 317. Inserting a texture into the table shifts the noise of all that
    // follow.
    uint32_t seed = 300;
    for (const GroundTexture& texture : kGroundTextures) {
        const Image colour = Noise(kGroundTextureSize, texture.dark, texture.light, seed++);
        // Red and green stay within 10 of the neutral 128 and blue is full, so the surface is
        // nearly flat with slight bumps.
        const Image normal = Noise(kGroundTextureSize, Argb(255, 118, 118, 255), Argb(255, 138, 138, 255), seed++);
        const Image specular(kGroundTextureSize, kGroundTextureSize, Argb(255, 40, 40, 40));
        // In the same order as the suffixes below, since one index m picks from both.
        const Image* maps[3] = {&colour, &normal, &specular};
        static const char* const suffixes[3] = {"_c.tga", "_n.tga", "_s.tga"};
        for (int level = 1; level <= kLevelOfDetailFolders; ++level) {
            for (int m = 0; m < 3; ++m) {
                files.push_back({"textures/LOD" + std::to_string(level) + "/" + texture.name + suffixes[m],
                                 BuildTga(Downscale(*maps[m], level - 1, 4))});
            }
        }
    }
    for (const char* imposter : kImposters) {
        // The first colour is opaque and the second has alpha 0.
        Image image = RadialGlow(kGroundTextureSize, Argb(255, 40, 100, 40), Argb(0, 20, 60, 20));
        files.push_back({std::string("textures/LOD2/") + imposter, BuildTga(image)});
    }
    files.push_back({std::string("textures/LOD5/") + kPropTexture,
                     BuildTga(Checker(kGroundTextureSize, 4, Argb(255, 150, 120, 80), Argb(255, 110, 90, 60)))});
    const char* const backgrounds[] = {"hillsbackground.tga", "mountainbackground.tga", "desertbackground.tga"};
    const uint32_t tints[] = {Argb(255, 70, 110, 70), Argb(255, 120, 120, 140), Argb(255, 190, 160, 110)};
    // One index picks the file, its tint and its seed, so both arrays need the same order and
    // length. The light end of the noise is the tint moved 30 per cent towards white, and seeds
    // 400 to 402 stay clear of those of the ground textures.
    for (int k = 0; k < 3; ++k) {
        files.push_back({std::string("textures/environment/") + backgrounds[k],
                         BuildTga(Noise(kGroundTextureSize, tints[k], Mix(tints[k], Argb(255, 255, 255, 255), 0.3f),
                                        400 + uint32_t(k)))});
    }

    for (const char* name : kEnvironmentModels) {
        std::string file = name;
        // The fence is given the tree's shape and the hedgehog the rock's. The search is
        // case-sensitive, so a new name must spell these words the same way to match.
        int kind = file.find("Tree") != std::string::npos || file.find("Fence") != std::string::npos      ? 1
                   : file.find("Rock") != std::string::npos || file.find("Hedgehog") != std::string::npos ? 2
                                                                                                          : 0;
        // The pictures for this texture name, reference with its four suffixes, are written by
        // AddRobotContent. It also relies on the three desert models coming from here and leaves
        // them out.
        AddModelFile(files, "models/" + file + ".ms3d", BuildEnvironmentModel(kind, "reference.bmp"));
    }
    // The count comes from the array itself, so a new name needs no other change here.
    for (size_t k = 0; k < sizeof kPropFiles / sizeof kPropFiles[0]; ++k) {
        AddModelFile(files, std::string("models/objects/") + kPropFiles[k] + ".ms3d", BuildPropModel(int(k)));
    }
}

}  // namespace content
