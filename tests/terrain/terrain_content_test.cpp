// The generated terrain content holds every file the terrain build opens, in
// the sizes it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "city/lightmap.h"
#include "city/props.h"
#include "city/terrain_build.h"
#include "contentgen/terrain_content.h"

namespace {

// A game path as the generator names it, folded to lower case: "data\a\B.tga" -> "a/b.tga".
std::string Folded(const std::string& gamePath) {
    // Searching backwards from position 0 can only match at the start, so "data\" is cut as a
    // prefix and left alone elsewhere in the path.
    std::string path = gamePath.rfind("data\\", 0) == 0 ? gamePath.substr(5) : gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    // The character goes in as unsigned because tolower is undefined for negative values.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return path;
}

TEST(TerrainContent, EveryFileTheTerrainOpensIsGenerated) {
    std::vector<content::GeneratedFile> files;
    content::AddTerrainContent(files);
    std::set<std::string> names;
    for (const content::GeneratedFile& file : files) names.insert(Folded(file.path));
    for (const content::GeneratedFile& file : files) {
        // The length test comes first because size() - 4 would wrap around on a shorter name.
        if (file.path.size() > 4 && file.path.compare(file.path.size() - 4, 4, ".raw") == 0) {
            EXPECT_EQ(file.bytes.size(), size_t(HEIGHT_GRID_BYTES)) << file.path;
        }
    }

    std::vector<std::string> wanted = {"heightmaps/1.raw", "heightmaps/1_road.raw", "heightmaps/1.map",
                                       "heightmaps/1_ao.tga", Folded(HEMISPHERE_POINTS_PATH)};
    char path[256];
    for (int theme = 0; theme <= 3; ++theme) {
        // These three qualities reach the three texture folders lod5, lod2 and lod1.
        for (float quality : {0.0f, 1.0f, 2.0f}) {
            for (int slot = 0; slot < TERRAIN_TEXTURE_COUNT; ++slot) {
                TerrainTexturePath(theme, quality, slot, path, sizeof path);
                wanted.push_back(Folded(path));
            }
        }
        wanted.push_back(Folded(TerrainBackgroundPath(theme)));
    }
    for (int foliage = 1; foliage <= 4; ++foliage) {
        const FoliageFiles& foliageFiles = FoliageFilesFor(foliage);
        wanted.push_back(Folded(foliageFiles.imposter));
        for (const char* model : foliageFiles.models) wanted.push_back(Folded(model));
    }
    // Hour and minute are written without leading zeros, so 6:00 would give "1_lm_6_0.tga".
    for (const LightmapTime& time : LightmapTimes)
        wanted.push_back("heightmaps/1_lm_" + std::to_string(time.hour) + "_" + std::to_string(time.minute) + ".tga");
    // The rows are filled by the load and dropped by the delete; Folded returns its own string, so
    // the names remain usable afterwards.
    LoadReferenceProps();
    for (int row = 0; row < REFERENCE_PROP_COUNT; ++row) wanted.push_back(Folded(g_props.rows[row].modelPath));
    DeleteReferenceProps();
    // The check runs one way: generated files that nothing asks for pass, and each missing one is
    // reported by name because EXPECT carries on.
    for (const std::string& name : wanted) EXPECT_TRUE(names.count(name)) << name;
}

}  // namespace
