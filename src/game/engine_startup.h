// Start-up of the engine object, entering the game behind the loading screen,
// and the engine object's clean-up at exit.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

class CGameEngine;

constexpr int VERSION_MAJOR = 0;
constexpr int VERSION_MINOR = 101;

// The material the drawing code sets before fixed-function drawing; filled by start-up.
extern gfx::Material DefaultMaterial;
void FillDefaultMaterial(gfx::Material* material);

#define CUBE_MAP_PATH "data\\textures\\cubemap.dds"
// The reference texture of the world; the console draws it as its backdrop.
#define REFERENCE_BACKDROP_PATH "data\\textures\\lod1\\reference.bmp"

// Everything done once before the main loop; ends by entering the game.
void EngineStartup(CGameEngine* engine);
// Loads the game's resources behind the loading screen and opens the main menu.
void EnterGame(CGameEngine* engine);
// Loads the environment cube map into the engine object: 1 when a cube texture
// was made, 0 (slot empty) otherwise.
int LoadCubeMap(CGameEngine* engine);
// Gives the cameras and the script functions the terrain's height under a point
// (start-up does it once the terrain services are in place).
void InstallGroundHeight();
// Gives the script's "ReturnControllerState" the 64 physics vehicle slots.
void InstallScriptVehicles();
// The resolution row for the game: the last 800 x 600 row, overridden by the last
// row equal to gv_screenwidth x gv_screenheight; `current` when neither exists.
int32_t ChooseResolutionRow(int32_t current);
// The engine object's clean-up, run once at exit: registered by start-up to run
// before the other long-lived objects are torn down, and by the destructor.
void EngineShutdown(CGameEngine* engine);
