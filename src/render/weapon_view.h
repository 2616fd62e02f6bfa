// The meshes, textures and icons of the weapon table and the weapon view: the
// first 45 weapons in a row along x on a reflecting floor, seen from in front of
// one of them, shadowed from one light and darkening the floor beneath them.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

#define WEAPON_EFFECT_PATH "data\\shaders\\weapons.fx"

// Loads the full and low-detail mesh of every defined row ("Loading %s", then
// "Loaded %s" or "Failed to load %s" for each file), its colour and specular
// maps and its icon from "data\textures\GUI\"; what fails stays empty.
// Releases what was loaded before first.
void LoadWeaponMeshes();
// Releases the meshes, textures and icons of all rows, the view's effect and its
// shadow and occlusion maps; only what exists.
void ReleaseWeaponResources();
// How many rows have their full-detail mesh.
int32_t LoadedWeaponMeshCount();
// The GUI icon of a row, or null; the table and its files are loaded on the first call.
gfx::Texture* WeaponIcon(int32_t row);
// Draws the weapon row into (x, y, width, height) of the screen, its neighbours
// beside it and their mirror images in the floor; the meshes are loaded on the
// first call. `index` is clamped to the 45 weapons of the view. First the
// weapons' depth from the light goes into a shadow map ("Weapon_Shadow") and
// their occlusion of the floor, seen from above, into an occlusion map
// ("Weapon_SSAO"); then the weapons lit ("Weapon_1_Light"), each row in the
// detail its distance gives it (1 in front of the camera, 2 beside, 5 and the
// low-detail mesh further away), their mirror images, and the floor
// ("WeaponView_Background").
void RenderWeaponView(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height);
