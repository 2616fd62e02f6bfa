// Finding a render group by its texture's file name, and the links through which
// the city reaches the render-group table.
#pragma once

#include <cstdint>

class CEngineCore;

// Index of the first created render group whose texture file name equals the
// file-name part of `name` (folders dropped, letters compared without case);
// 0 when none does. Names are taken up to 127 characters.
int32_t FindTileMeshByName(CEngineCore* engine, const char* name);

// Points the city's render-group links (the tile-mesh lookup and the per-group
// values that map files carry) at the engine's table.
void LinkCityToRenderGroups();
