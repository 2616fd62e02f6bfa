// Map scripts ("data\heightmaps\%d.map"): keyword lines that set the number and the
// build settings of the terrain that is loaded next.
#pragma once

#include <cstdint>

struct MapScriptSettings {
    int32_t index;                 // "Index": number of the heightmap, lightmap and AO files
    int32_t theme;                 // "Theme"
    int32_t grassDensity;          // "GrassDensity"
    int32_t foliageDensity;        // "FoliageDensity": trees and foliage items
    int32_t foliageType;           // "FoliageType"
    float terrainTextureModifier;  // "TerrainTextureModifier"
};

// Each setting keeps its value until a script sets it again.
extern MapScriptSettings MapSettings;

// Reads the script at `path` into MapSettings. Returns 1 when the file was read, 0 when
// it could not be opened (every setting keeps its value).
int MapScript(const char* path);
