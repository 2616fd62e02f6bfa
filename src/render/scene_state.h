// The frame's scene: the values it keeps between frames, what the frame hands
// it each frame, and the passes of other subsystems it draws through hooks.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

enum SceneTiming {
    SCENE_TIMING_SHADOWS,
    SCENE_TIMING_EARLY_DEPTH,
    SCENE_TIMING_ENVIRONMENT,
    SCENE_TIMING_POST_PROCESSING,
    SCENE_TIMING_TERRAIN,
    SCENE_TIMING_COUNT
};

// What the frame gives the scene before each CHDR::SetEffectSwitches.
struct SceneFrameInputs {
    uint8_t menuActive;       // a menu window holds the world
    uint8_t freelook;         // gv_freelook is 0 (menu camera circles) when clear
    double frameFactor;       // elapsed ms / 33.333332
    float scanLineIntensity;  // 0 .. 0.75
    uint8_t zoomView;         // the zoomed view is on
    float cameraOscillator;   // the camera's height oscillator
    float cameraZoomOffset;   // added to the camera height by the light map
    float cameraPlane[4];     // through the camera, normal along the view
    int32_t screenWidth;      // of the current resolution
    int32_t screenHeight;
    uint8_t testAssetView;   // the menu shows the test assets
    uint8_t editor;          // the city editor draws this frame
    uint8_t editorPanel;     // the editor's panel flag
    uint8_t terrainOverlay;  // the editor's terrain-overlay switch
};

// The passes other subsystems own, drawn by the scene in its order. An empty
// hook is skipped; the first skip of each is logged as not yet drawn.
struct ScenePassHooks {
    // Places the camera and sets the device's view and projection.
    void (*updateFollowCamera)();
    void (*renderRobots)(int skipIndex, int pass);
    void (*renderRobotShadow)(int robotIndex);
    void (*renderGibModels)(int index, int pass);
    void (*renderInfantry)();
    // The skinned characters: shadow selects the shadow technique, depthPass the
    // early depth pass's; neither draws them lit into the scene.
    void (*renderCharacters)(int shadow, int depthPass);
    // The gang vehicles with their lights, in the lit pass.
    void (*renderGangVehicles)(int pass);
    void (*renderGpuParticles)(int pass);
    void (*renderInstancedTrees)(int pass);
    void (*renderInstancedGrass)();
    void (*renderPhysicsVehicles)(int shadow, int information);
    void (*renderWorldObjectsShadowPass)();
    // The projectiles in flight as casters into the light map's shadow channel.
    void (*renderProjectileLights)();
    void (*renderIcbmShadows)();
    void (*renderDecals)();
    void (*renderTyreTracks)();
    void (*renderParticles)();
    void (*renderWorldOverlays)();
    void (*renderEditorOverlays)();
    void (*drawTerrainOverlay)();
    void (*renderAssets)();
    // The (x, z) of the world objects that carry a marker light; returns the count.
    int (*markerLights)(float (*positions)[2], int max);
    // The fog-of-war texture the HUD finished last; null draws with no fog.
    gfx::BaseTexture* (*fogOfWarTexture)();
    // Caustic texture 0..31 of the engine's set; null draws the water without.
    gfx::BaseTexture* (*causticTexture)(int frame);
};

struct SceneState {
    gfx::Matrix view;
    gfx::Matrix projection;
    uint8_t adaptationRequested;
    uint8_t bloomAndStar;
    uint8_t blueShift;
    uint8_t skyDome;  // the sky-dome switch the editor toggles
    float windowLightBrightness;
    double lastUnderwaterCue;
    double nextUnderwaterCue;
    float menuCameraAngle;  // degrees
    double timings[SCENE_TIMING_COUNT];
    int32_t warmUpCounter;
    float middleGrey;
    uint8_t minimapDue;  // the terrain minimap waits for the next scene
};

extern SceneFrameInputs g_sceneInputs;
extern ScenePassHooks g_scenePasses;
extern SceneState g_scene;

// The values a new run starts with.
void ResetSceneState();
// Physics vehicles join the early depth and shadow passes once the warm-up
// counter is above this.
constexpr int32_t SCENE_WARM_UP_VEHICLES = 99;

// The warm-up counter's steps for this frame, taken by the frame whether or not
// anything is drawn: the early depth pass's and, by day, the shadow pass's; none
// while a menu holds the world or in safe mode.
void AdvanceSceneWarmUp(uint8_t menuActive, uint8_t safeMode, float daySkyFade);
// Logs once that a pass is skipped because no drawer is installed for it (the
// game installs every pass; a program that draws the scene alone may not).
void NoteMissingPass(const char* name);

// Milliseconds of the engine timer, 0 before it exists.
double SceneNow();
