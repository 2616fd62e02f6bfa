// Small routines on the city's lists, the unit pools and the view that the menu
// commands, the draw-list builder and the HUD call.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

class CCity;
class CModel;

// The counts of the city's five lists, its smoke points and its world counter
// become 0; the storage stays allocated.
void ClearCityArrays(CCity* city);
// The illegal-business and streetlight counts and one world counter become 0; the
// walkability table stays as the terrain build made it.
void ResetVisibility(CCity* city);

// Gives each traffic node the lane axis and direction of the cell it lies on:
// bridges run across their rotation, other roads along it, intersections get
// axis 2 (their direction is left as it was). Nodes on cells outside the grid
// are left alone.
void AssignRoadNodeLanes(CCity* city);

// Comparators for the standard sort over pool indexes, nearest to the camera first.
int CompareActorDistance(const void* a, const void* b);
int CompareVehicleDistance(const void* a, const void* b);

// The actor row under the cursor: -1 or 0 .. 4, written by RayTestWorldModels.
extern int32_t HoveredActor;

// Tests the ray against the box of each living actor near it (the hit becomes
// HoveredActor) and against the building tiles around it (a triangle counts only
// when it lies wholly ahead of the ray's start); returns where the ray meets the
// nearest hit building triangle's plane, or the ground plane y = 0.
Vec3 RayTestWorldModels(const CCity* city, const CModel* box, Vec3 origin, Vec3 direction);

// Four pre-transformed vertices covering the screen as a triangle strip.
struct ScreenQuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
void BuildScreenQuad(float width, float height, ScreenQuadVertex out[4]);
