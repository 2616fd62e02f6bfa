// What the scene hands the city and the terrain: the sky fill, the terrain's
// per-frame rebuild (with the water cells), and the effect its minimap draws
// with. The terrain itself draws with the robot effect.
#pragma once

class CModel;

// Puts the scene's links into the city's table; the sky is filled from `skyDome`.
void InstallSceneServices(const CModel* skyDome);
// The terrain's minimap draws with the scene effect ("RenderTerrainMinimap").
void UseSceneEffectForMinimap();
// Releases what the scene made for itself (declarations) and lets go of the
// minimap's effect.
void ReleaseSceneResources();
// The city's per-frame terrain step: rebuilds a stale terrain, and the water
// cells with it.
void RenderTerrainChunks();
