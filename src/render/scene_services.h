// What the scene hands the city and the terrain: the sky fill, the terrain's
// per-frame rebuild (with the water cells), and the effect the terrain draws
// with until the robot effect carries the terrain techniques.
#pragma once

class CModel;

#define TERRAIN_EFFECT_PATH "data\\shaders\\terrain.fx"

// Puts the scene's links into the city's table; the sky is filled from `skyDome`.
void InstallSceneServices(const CModel* skyDome);
// Loads the terrain effect when no other effect draws the terrain.
void LoadTerrainEffect();
// Releases what the scene made for itself (the terrain effect, declarations).
void ReleaseSceneResources();
// The city's per-frame terrain step: rebuilds a stale terrain, and the water
// cells with it.
void RenderTerrainChunks();
