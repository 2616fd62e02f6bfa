// The client side of the world's outputs (world/world_outputs.h): particles into
// the particle ring, cues into the audio device, texts into the HUD's tables,
// gang characters into the animated figures, the robots' AI into the Lua engine.
#pragma once

// Installs every hook of g_worldOutputs; the engine object's constructor runs it.
void InstallWorldOutputs();
// Installs the Lua world hooks (driver input, waypoints, ground height) the script's
// functions reach; run at start-up.
void InstallRobotScriptHooks();
