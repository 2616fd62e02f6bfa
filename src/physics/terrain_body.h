// The terrain's fixed body, built from the ground height grid.
#pragma once

struct HeightGrid;

constexpr int TERRAIN_SAMPLES = 512;            // samples along x and z (grid rows 0 .. 511)
constexpr float TERRAIN_SAMPLE_SPACING = 8.0f;  // world units between samples
constexpr float TERRAIN_HEIGHT_SCALE = 255.0f;  // a sample of 1.0 stands 255 units high
constexpr float TERRAIN_ORIGIN = -2052.0f;      // world x and z of sample (0, 0)
constexpr float TERRAIN_FRICTION = 0.55f;

// Adds the terrain body to the world; the caller holds the write mark.
void AddTerrainBody(const HeightGrid& grid);
