// The meshes of the weapon table and the weapon view: the first 45 weapons in a
// row along x on a reflecting floor, seen from in front of one of them.
#pragma once

#include <cstdint>

// Loads the full and low-detail mesh of every defined row ("Loading %s", then
// "Loaded %s" or "Failed to load %s" for each file); a mesh that fails stays
// empty. Releases what was loaded before first.
void LoadWeaponMeshes();
// Releases the meshes and textures of all rows; only what exists.
void ReleaseWeaponResources();
// How many rows have their full-detail mesh.
int32_t LoadedWeaponMeshCount();
// Draws the weapon row into (x, y, width, height) of the screen, its neighbours
// beside it and their mirror images in the floor; the meshes are loaded on the
// first call. `index` is clamped to the 45 weapons of the view.
void RenderWeaponView(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height);
