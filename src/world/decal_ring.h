// The world's ring of 250 ground decals and its ring of 700 tyre-track points.
#pragma once

#include <cstdint>

struct Decal;
struct TyreTrackPoint;

// Clears every decal and tyre-track point and both write indexes.
void ResetDecals();
// Places a decal of `kind` around a ground point.
void BuildDecalGeometry(Decal* decal, const float position[3], float sizeX, float sizeZ, int32_t kind);
// Builds a decal at the ring's write index and advances it (0 after 249); only
// once start-up has begun.
void AddDecal(float x, float y, float z, float sizeX, float sizeZ, int32_t kind);
// Adds a tyre-track point after `previous` (null starts a new strip) at the ring's
// write index (0 after 699) and returns it; null while tyre tracks are off.
TyreTrackPoint* AddTyreTrack(TyreTrackPoint* previous, float x, float y, float z);
