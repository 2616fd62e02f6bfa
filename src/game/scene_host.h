// The top's side of the scene: the view from the engine's camera, and what the
// frame hands the scene each frame.
#pragma once

class CGameEngine;

// Installs the camera view and the sky model into the scene's links.
void InstallSceneHost(CGameEngine* engine);
// The frame's values for the scene (menu, camera, screen, zoom, timings back).
void FillSceneInputs(CGameEngine* engine);
// Copies the scene's pass timings into the engine's timing slots and what the
// frame drew (robots, humans, robot draw calls, instanced trees) into the
// frame-rate line's counters, and starts the next frame's from 0.
void TakeSceneTimings(CGameEngine* engine);
// The device view of the engine's camera: from the camera position (stored
// negated) along pitch and yaw in degrees.
void SetViewFromCamera();
// Puts the character, billboard, environment-object and grass passes into the
// scene's hooks.
void InstallEffectAndCharacterPasses();
// Puts the rockets, the debris pieces and the loose bodies into the scene's
// hooks and the physics' body drawer.
void InstallCombatPasses();
