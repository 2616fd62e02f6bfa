// The engine object: one static instance that holds the program's long-lived state.
// The top reads and writes its members directly. Members the base and the subsystems
// also use live in their own static objects (g_engineCore, the render, city and ui
// objects); the engine object holds references of the same names to them.
#pragma once

#include <cstdint>

#include "base/engine_core.h"
#include "city/height_grid.h"
#include "render/projective_textures.h"
#include "render/render_group.h"
#include "render/shadow_maps.h"
#include "render/sky_colours.h"
#include "render/texture_font.h"
#include "render/texture_slot.h"
#include "ui/gui.h"

class CModel;

constexpr int ENGINE_TEXT_BUFFER_LENGTH = 1024;

// Gang colours (red, green, blue, alpha in 0..1) by gang colour index, filled once when
// the engine object is built.
constexpr int GANG_COLOUR_COUNT = 7;
extern float GangColourTable[GANG_COLOUR_COUNT][4];

// The models start-up loads, in their load order.
enum EngineModel {
    MODEL_REFERENCE_BOX,
    MODEL_REFERENCE_SPHERE,
    MODEL_SHELL_CASINGS,
    MODEL_BIRD,
    MODEL_BIRD_2,
    MODEL_CAMERA,
    MODEL_ENVIRONMENT_GRASS,
    MODEL_SKY_DOME,
    MODEL_BACKGROUND,
    MODEL_SPRITE,
    ENGINE_MODEL_COUNT
};

// The textures entering the game loads into the engine object, in load order.
enum EngineTexture {
    ENGINE_TEXTURE_REFERENCE,  // also the console's backdrop
    ENGINE_TEXTURE_NO_LUMINANCE,
    ENGINE_TEXTURE_BEAM,
    ENGINE_TEXTURE_BEAM_ARROW,
    ENGINE_TEXTURE_TRACER,
    ENGINE_TEXTURE_LASER_TRACER_BLUE,
    ENGINE_TEXTURE_LASER_TRACER_RED,
    ENGINE_TEXTURE_RAIN_PARTICLE,
    ENGINE_TEXTURE_RAIN_DROP_SPLAT,
    ENGINE_TEXTURE_FLARE_STAGE_1,
    ENGINE_TEXTURE_FLARE_STAGE_2,
    ENGINE_TEXTURE_BULLET_HOLE,
    ENGINE_TEXTURE_BLOOD,
    ENGINE_TEXTURE_SCORCH,
    ENGINE_TEXTURE_BULLET_GLASS,
    ENGINE_TEXTURE_DUST_CLOUD,
    ENGINE_TEXTURE_DETAIL_1,
    ENGINE_TEXTURE_DETAIL_2,
    ENGINE_TEXTURE_DETAIL_3,
    ENGINE_TEXTURE_LIGHT_FLARE,
    ENGINE_TEXTURE_MICRO_DETAIL,
    ENGINE_TEXTURE_COUNT
};
constexpr int CAUSTIC_TEXTURE_COUNT = 32;

// Timing slots in milliseconds: live values written during the frame and the copy
// the overlay shows, refreshed every 250 ms.
enum TimingSlot {
    TIMING_ENGINE_RENDER,
    TIMING_ENGINE_UPDATE,
    TIMING_GUI_RENDER,
    TIMING_POST_PROCESS_RENDER,
    TIMING_GROUND_SKY_RENDER,
    TIMING_WATER_RENDER,
    TIMING_POST_PROCESS_GEN,
    TIMING_LIGHTING_GEN,
    TIMING_IMPOSTER_RENDER,
    TIMING_PARTICLE_RENDER,
    TIMING_ROBOT_RENDER,
    TIMING_OBJECT_RENDER,
    TIMING_SLOT_COUNT
};

struct FrameTimings {
    double live[TIMING_SLOT_COUNT];
    double shown[TIMING_SLOT_COUNT];
    double frameDuration;
    double shownFrameDuration;
    double lastFrameEnd;
    double lastSnapshot;  // network clock milliseconds
};

class CGameEngine {
public:
    CGameEngine();
    ~CGameEngine();

    CGameEngine(const CGameEngine&) = delete;
    CGameEngine& operator=(const CGameEngine&) = delete;

    // Stores the state and logs the change.
    void SetEngineState(int32_t state) { g_engineCore.SetEngineState(state); }

    CConsole& m_console = g_engineCore.m_console;
    // The package archive; the second one is only reset and released.
    CPackage (&m_package)[2] = g_engineCore.m_package;

    float (&m_camPos)[3] = g_engineCore.m_camPos;        // camera position, stored negated
    float (&m_camAngles)[3] = g_engineCore.m_camAngles;  // pitch, yaw, roll in degrees
    float m_camPrevPos[3]{};                             // position before the last free-camera move
    int32_t m_camCell[2]{};                              // grid cell x, z of the camera (0..511)
    int32_t m_prevCamCell[2]{};
    float m_groundUnderCamera = 0;
    float m_viewWedge[3][2]{};   // apex and two far corners (x, z)
    float m_viewPlanes[2][4]{};  // normal and distance: through the camera, and 5 units ahead

    CGUI m_gui{};
    SkyColours& m_sky = g_skyColours;
    CModel* m_models[ENGINE_MODEL_COUNT]{};
    float m_followCamera[4]{};

    uint8_t& m_windowed = g_engineCore.m_windowed;
    // Sky, cloud, ambient, fog and sun colour by time of day (SkyTexture order).
    CTextureSlot (&m_environmentTextures)[SKY_TEXTURE_COUNT] = g_environmentTextures;
    CTextureSlot m_cubeMap;  // the environment cube map
    // The sky quad: four 52-byte vertices, and its size value.
    gfx::VertexBuffer*& m_skyQuad = g_skyQuad;
    float& m_skyQuadSize = g_skyQuadSize;
    CTextureSlot m_textures[ENGINE_TEXTURE_COUNT];
    CTextureSlot m_caustics[CAUSTIC_TEXTURE_COUNT];
    ProjectiveTextures& m_projective = g_projective;
    ShadowMaps& m_shadowMaps = g_shadowMaps;
    HeightGrid& m_heightGrid = g_heightGrid;  // the ground of the whole world
    int32_t& m_resIndex = g_engineCore.m_resIndex;
    uint8_t& m_paused = g_engineCore.m_paused;
    uint8_t& m_logging = g_engineCore.m_logging;  // 1 once start-up has begun: log lines reach the file
    Win32Timer*& m_pTimer = g_engineCore.m_pTimer;
    int32_t& m_state = g_engineCore.m_state;
    char (&m_startDir)[ENGINE_PATH_LENGTH] = g_engineCore.m_startDir;
    char (&m_logPath)[ENGINE_PATH_LENGTH + 64] = g_engineCore.m_logPath;
    uint8_t m_vsync = 0;
    uint8_t m_gameOver = 0;
    int32_t& m_fps = g_engineCore.m_fps;
    int32_t m_frameCount = 0;
    double m_frameTime = 0;
    int32_t m_presentedFrames = 0;  // presented frames since the last whole second
    int32_t m_passesPerSecond = 0;
    int32_t m_smoothedFps = 0;
    double m_lastSecondTime = 0;
    double m_frameFactor = 0;  // elapsed ms since the previous update / 33.333332
    double m_lastUpdateTime = 0;
    uint32_t m_drawnTotal = 0;
    FrameTimings m_timing{};
    uint8_t m_sceneBegun = 0;
    uint8_t m_shutDown = 0;
    double m_loadStartTime = 0;

    float m_editorUpdateRate = 0;
    uint8_t m_editorMode = 0;
    float& m_animTime = g_engineCore.m_animTime;
    float m_pulse = 0;
    int32_t m_pulseDirection = 0;
    uint8_t m_basementLoaded = 0;

    // Memory figures (SampleMemory).
    int32_t& m_memoryLoad = g_engineCore.m_memoryLoad;  // percent of physical memory in use
    double& m_freePhysicalGB = g_engineCore.m_freePhysicalGB;
    os::ProcessMemory& m_processMemory = g_engineCore.m_processMemory;
    uint64_t& m_ramUsed = g_engineCore.m_ramUsed;  // working-set bytes at the last sample
    double (&m_memoryHistory)[MEMORY_HISTORY_LENGTH] = g_engineCore.m_memoryHistory;  // gigabytes, index 0 newest
    int32_t& m_memoryHistoryCount = g_engineCore.m_memoryHistoryCount;
    double& m_lastMemoryPointTime = g_engineCore.m_lastMemoryPointTime;

    // One process-wide buffer that drawing code formats its texts into; every user
    // overwrites it.
    char m_textBuffer[ENGINE_TEXT_BUFFER_LENGTH]{};

    // Render groups: created in order, released all together.
    RenderGroup (&m_renderGroups)[RENDER_GROUP_COUNT] = g_renderGroupTable;
    int32_t& m_renderGroupCount = g_renderGroupCount;

    // The small font of the diagnostics ("Arial", 8 points).
    CTextureFont*& m_pFont = g_pFont;
};

extern CGameEngine g_engine;
