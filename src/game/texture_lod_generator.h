// The "gen_textures" tool: every image in the full-size texture folder LOD1 is
// scaled to 1/2, 1/4, 1/8 and 1/16 of its size (at least 8 × 8) into the
// folders LOD2 to LOD5, which are emptied first.
#pragma once

// Runs in the game folder; returns the process exit code (0).
int GenerateTextureLods();

// Deletes the regular files directly inside `folder` (creating the folder when
// it is missing); links, sub-folders and a folder that is itself a link are
// left alone. False when the folder can't be opened.
bool EmptyLodFolder(const char* folder);

// Size of level `level` (1 .. 4) of a `width` × `height` image.
void LodSize(int width, int height, int level, int* outWidth, int* outHeight);
