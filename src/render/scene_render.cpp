/*
 * Draws a whole frame and turns it into the final picture in the back buffer. CHDR::Render picks
 * the scene's target, lets RenderGameScene or RenderMenuScene fill it, and passes the result to
 * PostProcess. A game frame goes through RenderScene twice: first from EarlyZPassPostProcessing
 * with the _Post techniques, then for the colour scene. Many passes are reached through function
 * pointers in g_scenePasses, which may be null. CHDR::SetEffectSwitches raises the adaptation
 * request that PostProcess uses up, and g_scene carries the camera matrices and timings between
 * the steps.
 */
#include "render/scene_render.h"

#include <cmath>
#include <cstdio>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "city/map_file.h"
#include "city/terrain_build.h"
#include "devices/cue_player.h"
#include "devices/graphics_device.h"
#include "render/environment_map.h"
#include "render/hdr.h"
#include "render/projective_textures.h"
#include "render/render_group_pass.h"
#include "render/render_groups.h"
#include "render/scene_hdr_chain.h"
#include "render/scene_light_map.h"
#include "render/scene_saved_targets.h"
#include "render/scene_state.h"
#include "render/scene_sun_mesh.h"
#include "render/shadow_maps.h"
#include "render/sky_colours.h"
#include "render/sky_dome.h"
#include "render/sky_render_groups.h"
#include "render/static_shadow_map.h"
#include "render/water_surface.h"
#include "world/game_world.h"

namespace {

constexpr uint32_t SAFE_MODE_CLEAR = 0x00FF0000;
constexpr uint32_t MENU_CLEAR = 0xFF151515;
constexpr double UNDERWATER_CUE_MS = 250.0;
const Vec4 kUnderwaterFog{0.121569f, 0.239216f, 0.243137f, 1.0f};

// An index outside the table gives null, so callers test the result before they use it.
RenderGroup* Row(int32_t index) {
    return index >= 0 && index < g_renderGroupCount ? &g_renderGroupTable[index] : nullptr;
}

// Draws a group's triangles in the current pass: the texture as
// "diffuseTexture", a triangle list of 52-byte vertices.
void DrawGroupInPass(gfx::Device* device, gfx::Effect* effect, RenderGroup* group) {
    // A group has several vertex buffers, and currentBuffer says which one to draw from. A slot
    // out of range or an empty group draws nothing.
    int slot = g_renderGroups.currentBuffer;
    gfx::VertexBuffer* buffer = slot >= 0 && slot < RENDER_GROUP_BUFFER_SLOTS ? group->vertexBuffers[slot] : nullptr;
    if (!buffer || group->vertexCount < 1) return;
    effect->SetTexture("diffuseTexture", group->colourTexture.Get());
    // The texture is set while a pass is open, and the effect passes such a change on only when it
    // is committed. Without this the group would be drawn with the previous texture.
    effect->CommitChanges();
    device->SetFvf(RENDER_GROUP_FVF);
    device->SetStreamSource(0, buffer, 0, sizeof(RenderGroupVertex));
    // The integer division drops one or two leftover vertices that make no full triangle.
    device->DrawPrimitive(gfx::Primitive::TriangleList, 0, group->vertexCount / 3);
}

// Returns the name itself or the text written to the buffer, as in "RenderSkydome" becoming
// "RenderSkydome_Post". Callers reuse one buffer, so the result must be used before the next call;
// RunTechnique hands it to the effect straight away.
const char* Technique(const char* name, uint8_t postPass, char* buffer, size_t size) {
    if (!postPass) return name;
    std::snprintf(buffer, size, "%s_Post", name);
    return buffer;
}

// Every pass of one technique; `body` draws inside each pass.
template <class Body>
int RunTechnique(gfx::Effect* effect, const char* technique, Body body) {
    effect->SetTechnique(technique);
    uint32_t passes = 0;
    // A failed Begin returns its code without End, because nothing was opened.
    int result = effect->Begin(&passes, 0);
    if (gfx::Failed(result)) return result;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        // The body runs once for each pass of the technique, so its side effects repeat. A return
        // inside it leaves only the body, and EndPass still follows.
        body();
        effect->EndPass();
    }
    effect->End();
    return gfx::kOk;
}

float DaySkyFade() { return DayLightFactor; }

void SetFog(gfx::Effect* effect, const Vec4& colour, const Vec4& skyboxColour, float multiplier) {
    // Callers also pass the terrain's effect, which may be null.
    if (!effect) return;
    effect->SetVector("g_FogColor", colour);
    effect->SetVector("g_SkyboxFogColor", skyboxColour);
    effect->SetFloat("g_FogMultiplier", multiplier);
}

// A null hook is reported by name instead of being called, so the rest of the frame goes on.
// CallPass and CallTwo do the same for hooks with arguments.
void Call(void (*hook)(), const char* name) {
    if (hook)
        hook();
    else
        NoteMissingPass(name);
}

void CallPass(void (*hook)(int), int pass, const char* name) {
    if (hook)
        hook(pass);
    else
        NoteMissingPass(name);
}

void CallTwo(void (*hook)(int, int), int a, int b, const char* name) {
    if (hook)
        hook(a, b);
    else
        NoteMissingPass(name);
}

void UpdateFollowCamera() { Call(g_scenePasses.updateFollowCamera, "follow camera"); }

// Later steps replace the device's transforms, the light map's downward views among them, so the
// camera's matrices are kept in g_scene. RenderGameScene calls this after the follow camera has
// had its turn.
void TakeSceneTransforms(gfx::Device* device) {
    device->GetTransform(gfx::TransformKind::View, &g_scene.view);
    device->GetTransform(gfx::TransformKind::Projection, &g_scene.projection);
}

double Timed(double start) { return SceneNow() - start; }

// The colour scene of a frame in the game.
void RenderGameScene(gfx::Device* device) {
    UpdateFollowCamera();
    TakeSceneTransforms(device);
    // Safe mode shows a plain clear and skips the scene. CHDR::Render still runs its
    // post-processing afterwards.
    if (ConsoleVariables[GV_RENDERING_SAFE_MODE].value != 0.0f) {
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, SAFE_MODE_CLEAR, 1.0f, 0);
        return;
    }
    // Whatever the sky and the backdrop leave uncovered shows the fog's colour,
    // never the previous frame.
    const float* fog = g_skyColours.currentFog;
    // Fog components from 0 to 1 become bytes, so 0.5 gives 127. Depth is left alone here because
    // it is cleared just before the colour scene.
    device->Clear(0, nullptr, gfx::kClearTarget,
                  gfx::MakeArgb(255, int(fog[0] * 255.0f), int(fog[1] * 255.0f), int(fog[2] * 255.0f)), 1.0f, 0);
    double start = SceneNow();
    // The light map comes first because the terrain and the decals drawn later in the frame read
    // it.
    GenerateShadows(0);
    if (g_shadowMaps.staticDue) GenerateStaticShadowMap(&g_engineCore);
    g_scene.timings[SCENE_TIMING_SHADOWS] = Timed(start);
    start = SceneNow();
    EarlyZPassPostProcessing(0);
    g_scene.timings[SCENE_TIMING_EARLY_DEPTH] = Timed(start);
    // The early pass binds a colour target but no depth surface of its own. Clearing here keeps
    // the colour scene from being tested against depths left by earlier drawing.
    device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
    RenderScene(0);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    // The second argument is 0 for the colour scene. EarlyZPassPostProcessing calls the same hook
    // with 1.
    CallTwo(g_scenePasses.renderRobots, -1, 0, "robot");
    start = SceneNow();
    RenderWaterPass();
    g_scene.timings[SCENE_TIMING_ENVIRONMENT] = Timed(start);
    // The groups no pass of their own draws: ours to place, after the water so
    // the rain sheet falls in front of it.
    g_hdr.effect->SetMatrix("g_mObjectToView", g_scene.view);
    RenderGroupPass(device, g_hdr.effect, g_world.m_clock.isNight);
    CallPass(g_scenePasses.renderGpuParticles, 0, "GPU particle");
    CallPass(g_scenePasses.renderInstancedTrees, 0, "tree");
    CallTwo(g_scenePasses.renderGibModels, -1, 0, "gib model");
    Call(g_scenePasses.renderInfantry, "infantry");
    CallTwo(g_scenePasses.renderCharacters, 0, 0, "character");
    CallPass(g_scenePasses.renderGangVehicles, 0, "gang vehicle");
    Call(g_scenePasses.renderInstancedGrass, "grass");
    RenderSceneMeshes();
    // Tried in each game frame until minimapReady is set, provided the texture exists.
    if (!g_terrain.minimapReady && g_miniMapRenderTexture) GenerateTerrainMinimap(g_miniMapRenderTexture);
    Call(g_scenePasses.renderWorldOverlays, "world overlay");
    if (g_sceneInputs.editor) {
        if (!g_sceneInputs.editorPanel && g_sceneInputs.terrainOverlay && g_scenePasses.drawTerrainOverlay)
            g_scenePasses.drawTerrainOverlay();
        if (g_scenePasses.renderEditorOverlays) g_scenePasses.renderEditorOverlays();
    }
}

// The scene behind an open menu window: a dark clear and the menu's models.
void RenderMenuScene(gfx::Device* device) {
    // With a menu open, these two calls just clear their textures, so nothing from the last game
    // frame is left for the final pass to pick up.
    GenerateShadows(1);
    EarlyZPassPostProcessing(1);
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, MENU_CLEAR, 1.0f, 0);
    // Fixed grey light and fog, about 0.39 per component, replace the colours of the sky. They go
    // into the shared sky colours, not into a copy.
    for (int i = 0; i < 3; ++i) g_skyColours.currentAmbient[i] = g_skyColours.currentFog[i] = 100.0f / 255.0f;
    g_skyColours.currentAmbient[3] = g_skyColours.currentFog[3] = 1.0f;
    if (g_sceneInputs.testAssetView)
        Call(g_scenePasses.renderAssets, "test asset");
    else
        CallTwo(g_scenePasses.renderGibModels, -1, 0, "gib model");
}

// "g_LightScreenSpace" from the sun's position.
void SetLightShafts(gfx::Device* device, gfx::Effect* effect) {
    // LightScreenSpace divides by the screen size, so a size that isn't set yet falls back to 1.
    const int w = g_sceneInputs.screenWidth > 0 ? g_sceneInputs.screenWidth : 1;
    const int h = g_sceneInputs.screenHeight > 0 ? g_sceneInputs.screenHeight : 1;
    const float* sun = g_sky.sunPosition;
    gfx::Viewport viewport{0, 0, w, h, 0.0f, 1.0f};
    gfx::Matrix view{}, projection{};
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    // Gives the sun's place in pixels. The world transform is the identity because the sun's
    // position is already in world space.
    Vec3 screen = gfx::Vec3Project({sun[0], sun[1], sun[2]}, viewport, projection, view, gfx::MatrixIdentity());
    const float* plane = g_sceneInputs.cameraPlane;
    // The camera plane is positive in front; the shafts take the sun's distance
    // with the sign turned, negative while the sun is ahead.
    float d = -(plane[0] * sun[0] + plane[1] * sun[1] + plane[2] * sun[2] + plane[3]);
    Vec2 light = LightScreenSpace(screen.x, screen.y, w, h, d);
    effect->SetValue("g_LightScreenSpace", &light, sizeof light);
}

void PostProcess(gfx::Device* device, gfx::Surface* backBuffer, gfx::Surface* backDepth, gfx::Surface* sceneSurface) {
    gfx::Effect* effect = g_hdr.effect;
    // The switch is also kept in g_scene, where CHDR::SetEffectSwitches reads it.
    g_scene.bloomAndStar = ConsoleVariables[GV_DO_BLOOM_STAR].value != 0.0f ? 1 : 0;
    effect->SetBool("g_bEnableBloomStar", g_scene.bloomAndStar != 0);
    effect->SetFloat("gDOFCutoffValue", ConsoleVariables[GV_DOF_CUTOFF_VALUE].value);
    // The scene was drawn into the float target if there is one, while the final pass samples
    // g_hdr.scene, so the picture is copied across first. Without a float target it is already in
    // the scene's surface.
    if (g_hdr.floatTarget && sceneSurface) {
        device->StretchRect(g_hdr.floatTarget, nullptr, sceneSurface, nullptr, gfx::TextureFilter::None);
        device->SetRenderTarget(0, sceneSurface);
        device->SetDepthStencilSurface(backDepth);
    }
    SceneToSceneScaled();
    MeasureLuminance();
    // SetEffectSwitches raises the request and it is cleared here, so adaptation advances once per
    // request however often a frame is rendered.
    if (g_scene.adaptationRequested) {
        g_scene.adaptationRequested = 0;
        CalculateAdaptation();
    }
    SceneScaledToBrightPass();
    BrightPassToStarSource();
    StarSourceToBloomSource();
    RenderBloom();

    effect->SetTechnique("FinalScenePassBloom");
    effect->SetFloat("g_fMiddleGray", g_scene.middleGrey);
    // The back buffer is bound for the final pass, after the steps that prepare its inputs.
    device->SetRenderTarget(0, backBuffer);
    device->SetDepthStencilSurface(backDepth);
    // The position in this array is the texture stage, so the order must match the samplers of the
    // final technique. Stage 4 is the texture filled by EarlyZPassPostProcessing.
    gfx::BaseTexture* stages[6] = {g_hdr.scene,          g_hdr.blooms[0],
                                   g_hdr.stars[0],       g_hdr.adaptedLuminanceCurrent,
                                   g_hdr.postProcessing, g_hdr.scaledScene};
    for (int i = 0; i < 6; ++i) device->SetTexture(i, stages[i]);
    SetLightShafts(device, effect);
    // The exposure follows daylight: 0.079 at a factor of 1, half that at 0.5 and nothing at 0.
    effect->SetFloat("g_Crepuscular_Exposure", DaySkyFade() * 0.079f);
    for (int i = 0; i <= 6; ++i) {
        device->SetSamplerState(i, gfx::SamplerState::MagFilter, gfx::kFilterLinear);
        device->SetSamplerState(i, gfx::SamplerState::MinFilter, gfx::kFilterLinear);
        device->SetSamplerState(i, gfx::SamplerState::AddressU, gfx::kAddressClamp);
        device->SetSamplerState(i, gfx::SamplerState::AddressV, gfx::kAddressClamp);
    }
    uint32_t passes = 0;
    if (!gfx::Failed(effect->Begin(&passes, 0))) {
        for (uint32_t pass = 0; pass < passes; ++pass) {
            effect->BeginPass(pass);
            DrawFullScreenQuad(device, CoordRect{0.0f, 0.0f, 1.0f, 1.0f}, effect);
            effect->EndPass();
        }
        effect->End();
    }
    // Every stage lets go of the chain's textures: a device reset needs the
    // default-pool textures free.
    for (int i = 0; i < 6; ++i) device->SetTexture(i, nullptr);
}

}  // namespace

// The water surface lies at oscillator - 9.05 plus the offset. With both at zero, a camera at -10
// is under water and one at -9 is not. The height is the real one, so the caller negates the
// stored camera value.
bool CameraUnderWater(float cameraHeight, float oscillator, float waterLevelOffset) {
    return cameraHeight < oscillator - 9.05f + waterLevelOffset;
}

float SkyTextureXPosition(int32_t hour, int32_t minute) { return SkyDayFraction(hour, minute); }

Vec2 LightScreenSpace(float screenX, float screenY, int width, int height, float d) {
    // Maps pixels to the range -1 to 1 across the screen: x = 640 on a width of 1280 gives 0.
    Vec2 s{2.0f * screenX / float(width) - 1.0f, 2.0f * screenY / float(height) - 1.0f};
    // A strength from the signed distance, where negative means ahead. At -160 or beyond it is 1,
    // at -80 it is 0.5, and for a positive distance the next line makes it 0.
    float v = d <= -160.0f ? 1.0f : std::fmin(std::fabs(d) / 160.0f, 1.0f);
    if (d > 0.0f) v = 0.0f;
    if (s.y < -1.0f) s.y = -1.0f;
    if (s.y > 1.0f) s.y = 1.0f;
    // As the strength falls, the point slides towards (0, -1) instead of jumping there. With
    // strength 0.5 and a sun at (0.4, 0.2) the result is (0.2, -0.4).
    return {v * s.x, v * s.y - (1.0f - v)};
}

void CHDR::SetEffectSwitches() {
    gfx::Device* device = g_direct3d.m_device;
    if (g_sceneInputs.menuActive && device) {
        UpdateFollowCamera();
        // Unless freelook is on, the view left by the follow camera is replaced by an orbit around
        // the origin, 13 units out and 5 up. An angle of 90 degrees puts the eye at (0, 5, 13).
        if (!g_sceneInputs.freelook) {
            const float angle = g_scene.menuCameraAngle * 3.14159265f / 180.0f;
            Vec3 eye{std::cos(angle) * 13.0f, 5.0f, std::sin(angle) * 13.0f};
            device->SetTransform(gfx::TransformKind::View,
                                 gfx::MatrixLookAtLH(eye, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
        }
        // Must follow the change of view, since the light position below is transformed with
        // g_scene.view.
        TakeSceneTransforms(device);
        // The angle is in degrees and advances with the frame factor, so the orbit's speed follows
        // elapsed frame time. It also advances during freelook.
        g_scene.menuCameraAngle += static_cast<float>(g_sceneInputs.frameFactor);
    }
    g_scene.adaptationRequested = 1;
    gfx::Effect* effect = g_hdr.effect;
    if (!effect) return;
    effect->SetBool("g_bEnableToneMap", true);
    effect->SetBool("g_bEnableBlueShift", g_scene.blueShift != 0);
    effect->SetBool("g_bEnableBloomStar", g_scene.bloomAndStar != 0);
    const float* p = g_hdr.lightPosition;
    // RenderScene stores this position with a fourth component of 1, so the view's translation
    // applies to it as to a point.
    Vec4 position = gfx::Vec4Transform({p[0], p[1], p[2], p[3]}, g_scene.view);
    effect->SetVector("g_avLightPositionView", position);
    const float* i = g_hdr.lightIntensity;
    effect->SetVector("g_avLightIntensity", {i[0], i[1], i[2], i[3]});
}

void CHDR::Render(gfx::Device* device) {
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return;
    g_hdr.device = device;
    // The projection has to be in place before the scene starts, because TakeSceneTransforms
    // copies it from the device.
    g_direct3d.SetProjection();
    // One console value scales the four shadow biases together and keeps their proportions. At 2
    // the soft near bias is 0.00004 and the soft far bias 0.0005.
    const float bias = ConsoleVariables[GV_SHADOW_BIAS_SCALE].value;
    effect->SetFloat("g_fBloomScale", 1.75f);
    effect->SetFloat("g_fStarScale", 1.0f);
    effect->SetFloat("gSoftShadowBiasNear", bias * 0.00002f);
    effect->SetFloat("gSoftShadowBiasFar", bias * 0.00025f);
    effect->SetFloat("gHardShadowBiasNear", bias * 0.00015f);
    effect->SetFloat("gHardShadowBiasFar", bias * 0.001f);
    // SceneNow counts in milliseconds; the effect receives seconds.
    effect->SetFloat("gTime", static_cast<float>(SceneNow() * 0.001));
    effect->SetFloat("gScanlineIntensity", g_sceneInputs.zoomView ? 0.3f : g_sceneInputs.scanLineIntensity);

    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    // Getting a surface adds a reference, which is given back at the end of the function. The
    // pointers start as null so that a surface that wasn't obtained is skipped there.
    gfx::Surface* backBuffer = nullptr;
    gfx::Surface* backDepth = nullptr;
    gfx::Surface* sceneSurface = nullptr;
    device->GetRenderTarget(0, &backBuffer);
    device->GetDepthStencilSurface(&backDepth);
    if (g_hdr.scene) g_hdr.scene->GetSurfaceLevel(0, &sceneSurface);

    // The float target brings its own depth surface, while the scene texture shares the depth
    // already bound. With neither, the back buffer stays bound and takes the scene directly, since
    // PostProcess is skipped without a scene surface.
    if (g_hdr.floatTarget) {
        device->SetRenderTarget(0, g_hdr.floatTarget);
        device->SetDepthStencilSurface(g_hdr.floatTargetDepth);
    } else if (sceneSurface) {
        device->SetRenderTarget(0, sceneSurface);
    }

    if (!g_sceneInputs.menuActive)
        RenderGameScene(device);
    else
        RenderMenuScene(device);

    double start = SceneNow();
    if (sceneSurface && backBuffer) PostProcess(device, backBuffer, backDepth, sceneSurface);
    g_scene.timings[SCENE_TIMING_POST_PROCESSING] = Timed(start);

    // The scene may have left another target bound if PostProcess was skipped, so the back buffer
    // and its depth are bound again before their references are released.
    device->SetRenderTarget(0, backBuffer);
    device->SetDepthStencilSurface(backDepth);
    if (backBuffer) backBuffer->Release();
    if (backDepth) backDepth->Release();
    if (sceneSurface) sceneSurface->Release();
}

int RenderScene(uint8_t postPass) {
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_hdr.effect;
    if (!effect) {
        ConsolePrint(&g_engineCore.m_console, "Error in RenderScene(), NULL gpEffect ptr");
        return -1;
    }
    if (!device) return -1;
    gfx::Effect* terrainEffect = g_terrain.effect;
    // Drawing the light map and the final pass both leave stage 0 clamped, and the sky and scene
    // textures drawn here need to repeat.
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressWrap);
    device->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::kAddressWrap);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    effect->SetMatrix("g_mObjectToView", g_scene.view);

    const float storm = g_world.m_stormIntensity;
    // The stored camera position is negated, so the minus sign gives the real height.
    if (CameraUnderWater(-g_engineCore.m_camPos[1], g_sceneInputs.cameraOscillator, WaterLevelOffset)) {
        const Vec4 sky{kUnderwaterFog.x * 1.5f, kUnderwaterFog.y * 1.5f, kUnderwaterFog.z * 1.5f, 1.5f};
        SetFog(effect, kUnderwaterFog, sky, 0.00545f);
        SetFog(terrainEffect, kUnderwaterFog, sky, 0.00545f);
        const double now = SceneNow();
        // The cue repeats at most once every 250 ms while the camera is under water. As this
        // function runs twice in a game frame, the time check also keeps the second run from
        // playing it again.
        if (now >= g_scene.nextUnderwaterCue && g_audio.m_ready) {
            g_audio.PlayCue("Underwater");
            g_scene.lastUnderwaterCue = now;
            g_scene.nextUnderwaterCue = now + UNDERWATER_CUE_MS;
        }
    } else {
        const float* fog = g_skyColours.currentFog;
        const Vec4 colour{fog[0], fog[1], fog[2], 1.0f};
        // Fog thickens with the storm, from 0.000165 in calm weather to 0.004715 at an intensity
        // of 1. The fog under water, at 0.00545, is denser than both.
        SetFog(effect, colour, {1.0f, 1.0f, 1.0f, 1.0f}, storm * 0.00455f + 0.000165f);
        SetFog(terrainEffect, colour, {1.0f, 1.0f, 1.0f, 1.0f}, storm * 0.00455f + 0.000165f);
    }

    gfx::Matrix projection{};
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    effect->SetMatrix("g_mProjection", projection);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    const float fade = DaySkyFade();
    effect->SetFloat("g_DaySkyFade", fade);
    // The fog follows the weather, as the sky's colours do.
    effect->SetVector("gFog", SceneFogVector(storm));

    float& windows = g_scene.windowLightBrightness;
    // The brightness moves by 0.1 per call and stops at 0 and 1, so windows fade in and out. Two
    // calls per game frame make a full change take about five frames.
    windows = g_world.m_clock.isNight ? std::fmin(windows + 0.1f, 1.0f) : std::fmax(windows - 0.1f, 0.0f);
    effect->SetFloat("gWindowLuminanceBrightness", windows);

    char name[64];
    const bool sky = g_scene.skyDome != 0;
    int result = RunTechnique(effect, Technique("RenderSkydome", postPass, name, sizeof name), [&] {
        effect->SetVector("g_vEmissive", {1.0f, 1.0f, 1.0f, 1.0f});
        effect->SetFloat("g_AlphaClip", 0.0f);
        // The day dome is drawn from a fade of 0.1 upwards and the night group up to 0.9, so
        // between those values both are drawn, with the night sky second. The technique itself
        // still runs when nothing is drawn.
        if (sky && fade >= 0.1f) RenderSkydome(device, effect, false);
    });
    // A technique that can't begin ends the function here, and the terrain is then not drawn
    // either.
    if (gfx::Failed(result)) return result;

    result = RunTechnique(effect, Technique("RenderNightSkydome", postPass, name, sizeof name), [&] {
        effect->SetVector("g_vEmissive", {1.0f, 1.0f, 1.0f, 1.0f});
        effect->SetFloat("g_AlphaClip", 0.0f);
        RenderGroup* night = Row(g_renderGroups.nightSkyGroup);
        if (night && sky && fade <= 0.9f) DrawGroupInPass(device, effect, night);
    });
    if (gfx::Failed(result)) return result;

    // The sun.
    gfx::Matrix view{};
    device->GetTransform(gfx::TransformKind::View, &view);
    effect->SetMatrix("g_mObjectToView", view);
    // Keeps the light position for CHDR::SetEffectSwitches, which transforms it into view space.
    for (int i = 0; i < 3; ++i) g_hdr.lightPosition[i] = g_sky.lightDirection[i];
    g_hdr.lightPosition[3] = 1.0f;
    // Unlike its neighbours, this technique is run by the same name in both kinds of pass. The
    // early pass sets the same values, but the mesh is held back by the postPass check at the end.
    result = RunTechnique(effect, "RenderSun", [&] {
        effect->SetVector("g_vEmissive", {0.0f, 0.0f, 0.0f, 0.0f});
        effect->SetBool("g_bEnableTexture", true);
        device->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::kFilterLinear);
        device->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::kFilterLinear);
        // Leaves just this pass's body, so the pass and the technique are still closed by
        // RunTechnique.
        if (fade < 0.3f || !sky) return;
        const float* sun = g_skyColours.currentSun;
        effect->SetVector("g_SunColor", {sun[0], sun[1], sun[2], 1.0f});
        effect->SetVector("g_AmbientColor", {sun[0], sun[1], sun[2], 1.0f});
        effect->SetFloat("g_fPhongExponent", 5.0f);
        effect->SetFloat("g_fPhongCoefficient", 1.0f);
        effect->SetFloat("g_fDiffuseCoefficient", 1.0f);
        effect->SetTexture("diffuseTexture", Row(0) ? Row(0)->colourTexture.Get() : nullptr);
        const float* at = g_sky.sunPosition;
        // Scaling comes before the move. In the opposite order the position would be scaled too,
        // and a sun at x = 100 would land at 250.
        gfx::Matrix place =
            gfx::MatrixMultiply(gfx::MatrixScaling(2.5f, 2.5f, 2.5f), gfx::MatrixTranslation(at[0], at[1], at[2]));
        effect->SetMatrix("g_mObjectToView", gfx::MatrixMultiply(place, g_scene.view));
        effect->SetVector("g_vEmissive", {75.0f, 75.0f, 75.0f, 1.0f});
        effect->CommitChanges();
        if (!postPass) DrawSunMesh(device);
    });
    if (gfx::Failed(result)) return result;

    effect->SetMatrix("g_mProjection", projection);
    // The sun's body leaves its own placement in this matrix, so the plain view is put back for
    // the clouds and the background.
    effect->SetMatrix("g_mObjectToView", view);
    result = RunTechnique(effect, Technique("RenderBackgroundClouds", postPass, name, sizeof name), [&] {
        effect->SetVector("g_vEmissive", {1.0f, 1.0f, 1.0f, 1.0f});
        effect->SetFloat("g_AlphaClip", 0.0f);
        // The scrolling sky is drawn before the clouds. A missing or empty group is passed over
        // without affecting the other.
        for (int32_t index : {g_renderGroups.scrollingSkyGroup, g_renderGroups.scrollingCloudsGroup}) {
            RenderGroup* group = Row(index);
            if (!group || group->vertexCount < 1) continue;
            device->SetRenderState(gfx::RenderState::AlphaRef, 0);
            DrawGroupInPass(device, effect, group);
        }
    });
    if (gfx::Failed(result)) return result;

    result = RunTechnique(effect, Technique("RenderBackgroundScene", postPass, name, sizeof name), [&] {
        RenderGroup* background = Row(g_renderGroups.backgroundGroup);
        device->SetRenderState(gfx::RenderState::AlphaRef, 255);
        if (background) DrawGroupInPass(device, effect, background);
    });
    if (gfx::Failed(result)) return result;

    const double start = SceneNow();
    // The terrain gets the light map and the cube map through these fields, so they must be set
    // before RenderTerrain.
    g_terrain.dynamicLighting = g_projective.lightMap;
    g_terrain.cubeMap = g_environmentMap.cubeTexture;
    RenderTerrain(false, postPass != 0, gfx::MatrixIdentity());
    device->SetRenderState(gfx::RenderState::FogEnable, 0);
    // Both runs of a game frame write this slot, so the value left at the end is that of the
    // colour pass.
    g_scene.timings[SCENE_TIMING_TERRAIN] = Timed(start);
    return gfx::kOk;
}

int RenderSceneMeshes() {
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return -1;
    gfx::Matrix projection{};
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    effect->SetFloat("gAdditiveMultValue", 2.5f);
    effect->SetMatrix("g_mProjection", projection);
    const float* ambient = g_skyColours.currentAmbient;
    effect->SetVector("g_AmbientColor", {ambient[0], ambient[1], ambient[2], 1.0f});
    effect->SetMatrix("g_mObjectToView", g_scene.view);
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
    effect->SetVector("g_vEmissive", {0.0f, 0.0f, 0.0f, 0.0f});
    effect->SetFloat("gReflectionAmount", 3.85f);
    const float* cam = g_engineCore.m_camPos;
    // The camera value is negated back into a real position.
    effect->SetVector("gEyePosition", {-cam[0], -cam[1], -cam[2], 0.0f});
    effect->SetTexture("SkyColorTexture", g_environmentTextures[SKY_TEXTURE_SKY].Get());
    const WorldClock& clock = g_world.m_clock;
    effect->SetFloat("gSkyTextureXPosition", SkyTextureXPosition(clock.gameHour, clock.gameMinute));
    effect->SetTexture("cubeMapTexture", g_environmentMap.cubeTexture);
    effect->SetTexture("detailMapTexture", Row(0) ? Row(0)->colourTexture.Get() : nullptr);
    // The texture comes from a hook, and without one the effect is given null.
    effect->SetTexture("FOWTexture", g_scenePasses.fogOfWarTexture ? g_scenePasses.fogOfWarTexture() : nullptr);
    effect->SetTexture("DynamicLightingTexture", g_projective.lightMap);
    effect->SetVector("gFogOfWarConstants", {2052.0f, 2052.0f, 1.0f / 4096.0f, -1.0f / 4096.0f});
    effect->SetFloat("g_fPhongExponent", 15.0f);
    effect->SetFloat("g_fPhongCoefficient", 3.25f);
    effect->SetFloat("g_fDiffuseCoefficient", 1.2f);

    uint32_t savedFvf = 0;
    // The hooks draw with the render group format, and the format that was active before is put
    // back at the end of each pass.
    device->GetFvf(&savedFvf);
    int result = RunTechnique(effect, "RenderDecals", [&] {
        device->SetFvf(RENDER_GROUP_FVF);
        Call(g_scenePasses.renderDecals, "decal");
        Call(g_scenePasses.renderTyreTracks, "tyre track");
        device->SetFvf(savedFvf);
    });
    // If the decals can't begin, the particles are skipped and the error goes back to the caller.
    if (gfx::Failed(result)) return result;
    return RunTechnique(effect, "RenderParticle", [&] {
        device->SetFvf(RENDER_GROUP_FVF);
        effect->CommitChanges();
        Call(g_scenePasses.renderParticles, "particle");
        device->SetFvf(savedFvf);
    });
}

void EarlyZPassPostProcessing(uint8_t menuMode) {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    // Created before the target changes and alive until the function returns by any path. The
    // colour scene that follows binds no target of its own, so it depends on the frame's target
    // being back in place by then.
    SavedTargets saved(device, false);
    gfx::Surface* surface = nullptr;
    // The texture is tested first, so a null one is not dereferenced; all three failures share one
    // message.
    if (!g_hdr.postProcessing || gfx::Failed(g_hdr.postProcessing->GetSurfaceLevel(0, &surface)) || !surface) {
        ConsolePrint(&g_engineCore.m_console,
                     "Error - CGameEngine::[g_pPostProcessingTexture FAILED GetSurfaceLevel() in "
                     "EarlyZPassPostProcessing()]");
        return;
    }
    device->SetRenderTarget(0, surface);
    // The bound target keeps its own reference, so the one from GetSurfaceLevel is released
    // straight away.
    surface->Release();
    // The final pass samples this texture in menu frames too, so it is filled with opaque black
    // and no geometry is drawn.
    if (menuMode) {
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
        return;
    }
    device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
    // Runs the same sky and terrain steps as the colour scene, with the _Post techniques where
    // they exist.
    RenderScene(1);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    CallTwo(g_scenePasses.renderRobots, -1, 1, "robot");
    CallTwo(g_scenePasses.renderGibModels, -1, 1, "gib model");
    CallTwo(g_scenePasses.renderCharacters, 0, 1, "character");
    // These hooks take a pass number: 0 in the colour scene, 1 for the light map's shadows and 2
    // here.
    CallPass(g_scenePasses.renderGpuParticles, 2, "GPU particle");
    CallPass(g_scenePasses.renderInstancedTrees, 2, "tree");
    // Vehicles wait for the same warm-up count as in GenerateShadows. The arguments are the other
    // way round there: 1, 0 for the shadows and 0, 1 for this pass.
    if (g_scene.warmUpCounter > SCENE_WARM_UP_VEHICLES && g_scenePasses.renderPhysicsVehicles)
        g_scenePasses.renderPhysicsVehicles(0, 1);
}
