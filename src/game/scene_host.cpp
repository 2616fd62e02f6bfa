#include "game/scene_host.h"

#include "base/console_variables.h"
#include "city/editor_state.h"
#include "devices/graphics_device.h"
#include "game/cameras.h"
#include "game/engine_frame.h"
#include "game/game_engine.h"
#include "game/overlay.h"
#include "models/actor_figures.h"
#include "models/animated_actor.h"
#include "physics/havok.h"
#include "platform/gfx/math.h"
#include "render/debris_render.h"
#include "render/decal_render.h"
#include "render/editor_overlays.h"
#include "render/hdr.h"
#include "render/infantry_render.h"
#include "render/loose_body_render.h"
#include "render/particles_render.h"
#include "render/path_ribbons.h"
#include "render/projectile_render.h"
#include "render/robot_render.h"
#include "render/scene_services.h"
#include "render/scene_state.h"
#include "render/test_assets.h"
#include "render/vegetation_passes.h"
#include "render/vehicle_render.h"
#include "render/world_overlays.h"
#include "ui/command_textures.h"
#include "ui/hud.h"
#include "ui/orders_panel.h"

namespace {

// The overlay's pass times (imposters: the environment objects' billboards that
// stand for far objects; particles; robots; objects and props: near environment
// objects, grass and debris) and the trees drawn, added up by the installed
// passes over a frame and taken with the scene's own timings.
enum PassTime { PASS_IMPOSTERS, PASS_PARTICLES, PASS_ROBOTS, PASS_OBJECTS, PASS_TIME_COUNT };
double PassMs[PASS_TIME_COUNT] = {};
int32_t TreesDrawn = 0;

template <class Draw>
void Timed(PassTime which, Draw draw) {
    const double start = SceneNow();
    draw();
    PassMs[which] += SceneNow() - start;
}

}  // namespace

void SetViewFromCamera() {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    // The same view the follow camera sets each frame, from the stored camera.
    device->SetTransform(gfx::TransformKind::View, CameraViewMatrix(g_engine.m_camPos, g_engine.m_camAngles));
    g_direct3d.SetProjection();
}

// The scene's passes drawn by the subsystems that own what they draw. Decals,
// tyre tracks and particles draw inside the scene effect's own techniques.
void InstallScenePasses() {
    g_scenePasses.renderRobots = [](int skip, int pass) { Timed(PASS_ROBOTS, [=] { RenderRobots(skip, pass); }); };
    g_scenePasses.renderRobotShadow = [](int index) { RenderRobotShadow(index); };
    g_scenePasses.renderWorldObjectsShadowPass = RenderWorldObjectsShadowPass;
    g_scenePasses.renderIcbmShadows = RenderIcbmShadows;
    g_scenePasses.markerLights = MarkerLights;
    g_scenePasses.renderInfantry = [] { RenderInfantry(0); };
    g_scenePasses.renderPhysicsVehicles = [](int shadow, int post) { CHavok::RenderRigidBodies(shadow, post); };
    g_scenePasses.renderDecals = [] { RenderDecals(g_hdr.effect); };
    g_scenePasses.renderTyreTracks = [] { RenderTyreTracks(g_hdr.effect); };
    g_scenePasses.renderParticles = [] { Timed(PASS_PARTICLES, [] { RenderParticles(g_hdr.effect); }); };
    g_scenePasses.renderWorldOverlays = [] {
        Vec3 area[4];
        RenderPathRibbons(g_direct3d.m_device, CommandTexture(COMMAND_TEXTURE_PATH_RIBBON),
                          DraggedAreaCorners(area) ? area : nullptr);
        RenderWorldOverlays(g_direct3d.m_device);
    };
    g_scenePasses.renderAssets = RenderAssets;
    g_scenePasses.renderEditorOverlays = [] { RenderEditorOverlays(g_direct3d.m_device); };
    g_scenePasses.drawTerrainOverlay = [] { DrawTerrainOverlay(g_direct3d.m_device); };
    g_scenePasses.fogOfWarTexture = []() -> gfx::BaseTexture* { return CurrentFogOverlay(); };
    g_scenePasses.causticTexture = [](int frame) -> gfx::BaseTexture* {
        return frame >= 0 && frame < CAUSTIC_TEXTURE_COUNT ? g_engine.m_caustics[frame].Get() : nullptr;
    };
    InstallCombatPasses();
}

// The rockets in flight, the debris pieces and the loose bodies; the rockets
// also cast their shadows in the light map's shadow section.
void InstallCombatPasses() {
    g_scenePasses.renderGibModels = [](int, int pass) {
        Timed(PASS_OBJECTS, [=] {
            RenderRockets(0, uint8_t(pass));
            RenderGibModels();
        });
    };
    g_scenePasses.renderProjectileLights = [] { RenderRockets(1, 0); };
    PhysicsDrawers.drawBody = DrawLooseBody;
}

// The gang characters (their distance from the camera picks the technique),
// the environment objects' billboards, the near environment objects and the grass.
void InstallEffectAndCharacterPasses() {
    g_scenePasses.renderCharacters = [](int shadow, int depthPass) {
        const float eye[3] = {-g_engine.m_camPos[0], -g_engine.m_camPos[1], -g_engine.m_camPos[2]};
        RenderAnimatedActors(shadow != 0, depthPass != 0, eye);
        RenderActorFigures(shadow != 0, depthPass != 0, eye);
    };
    g_scenePasses.renderGangVehicles = [](int pass) { DrawVehicles(g_direct3d.m_device, pass); };
    g_scenePasses.renderGpuParticles = [](int pass) { Timed(PASS_IMPOSTERS, [=] { RenderGpuParticlePass(pass); }); };
    g_scenePasses.renderInstancedTrees = [](int pass) {
        Timed(PASS_OBJECTS, [=] {
            const int32_t drawn = RenderInstancedTreePass(pass);
            if (pass == VEGETATION_PASS_SCENE) TreesDrawn += drawn;
        });
    };
    g_scenePasses.renderInstancedGrass = [] { Timed(PASS_OBJECTS, [] { RenderInstancedGrassPass(); }); };
}

void InstallSceneHost(CGameEngine* engine) {
    g_scenePasses.updateFollowCamera = SetViewFromCamera;
    InstallScenePasses();
    InstallEffectAndCharacterPasses();
    InstallSceneServices(engine->m_models[MODEL_SKY_DOME]);
}

void FillSceneInputs(CGameEngine* engine) {
    SceneFrameInputs& in = g_sceneInputs;
    in.menuActive = engine->m_gui.m_menuActive;
    in.freelook = ConsoleVariables[GV_FREELOOK].value != 0.0f ? 1 : 0;
    in.frameFactor = engine->m_frameFactor;
    in.scanLineIntensity = ScanLineIntensity;
    in.zoomView = g_zoom;
    in.cameraOscillator = 0.0f;
    in.cameraZoomOffset = 0.0f;
    for (int i = 0; i < 4; ++i) in.cameraPlane[i] = engine->m_viewPlanes[0][i];
    int32_t row = engine->m_resIndex;
    bool known = row >= 0 && row < RESOLUTION_ROW_COUNT && g_resolutions[row].width > 0;
    in.screenWidth = known ? g_resolutions[row].width : g_direct3d.m_backBufferWidth;
    in.screenHeight = known ? g_resolutions[row].height : g_direct3d.m_backBufferHeight;
    in.editor = engine->m_editorMode;
    in.editorPanel = g_cityEditor.physicsEditor;
    in.terrainOverlay = g_cityEditor.showGrid;
}

void TakeSceneTimings(CGameEngine* engine) {
    double* live = engine->m_timing.live;
    live[TIMING_LIGHTING_GEN] = g_scene.timings[SCENE_TIMING_SHADOWS];
    live[TIMING_POST_PROCESS_GEN] = g_scene.timings[SCENE_TIMING_EARLY_DEPTH];
    live[TIMING_WATER_RENDER] = g_scene.timings[SCENE_TIMING_ENVIRONMENT];
    live[TIMING_POST_PROCESS_RENDER] = g_scene.timings[SCENE_TIMING_POST_PROCESSING];
    live[TIMING_GROUND_SKY_RENDER] = g_scene.timings[SCENE_TIMING_TERRAIN];
    live[TIMING_IMPOSTER_RENDER] = PassMs[PASS_IMPOSTERS];
    live[TIMING_PARTICLE_RENDER] = PassMs[PASS_PARTICLES];
    live[TIMING_ROBOT_RENDER] = PassMs[PASS_ROBOTS];
    live[TIMING_OBJECT_RENDER] = PassMs[PASS_OBJECTS];
    for (double& ms : PassMs) ms = 0.0;
    // What the frame drew, for the frame-rate line.
    g_overlayCounters.robotsDrawn = RobotDrawCount.robots;
    g_overlayCounters.robotDrawCalls = RobotDrawCount.drawCalls;
    RobotDrawCount = RobotDrawCounts{};
    g_overlayCounters.humansDrawn = InfantryDrawnCount;
    g_overlayCounters.instancedTrees = TreesDrawn;
    TreesDrawn = 0;
}
