/*
 * Builds the light map by drawing flat squares and shadow casters into one texture under changing
 * colour write masks, so that separate layers share its channels. GenerateShadows drives the work:
 * GatherLights fills the shared Lights array, BuildLightVertices expands it into LightVertices,
 * and DrawLightTriangles submits the result. The draw helper reads view and projection back from
 * the device, so SetViewProjection has to run before it. The light passes come first with blending
 * on, and the shadow passes follow with blending off, first over the region near the camera and
 * then over the whole world.
 */
#include "render/scene_light_map.h"

#include <cmath>

#include "base/console.h"
#include "base/console_variables.h"
#include "base/engine_core.h"
#include "city/terrain_build.h"
#include "devices/graphics_device.h"
#include "render/hdr.h"
#include "render/projective_textures.h"
#include "render/scene_saved_targets.h"
#include "render/scene_state.h"
#include "world/game_world.h"

namespace {

constexpr float kPiF = 3.14159265f;
constexpr float FLARE_SIDE = 500.0f, BEAM_SIDE = 55.0f, MARKER_SIDE = 24.0f;
constexpr float BEAM_AHEAD = 38.0f;
constexpr int MARKER_LIMIT = 64;
constexpr int FLARE_KIND = 4;
constexpr float BLOB_SIDE = 2.5f;

// Created on first use by Declaration and kept until ReleaseLightMapDeclaration. Null means there
// is none yet, or that the last attempt to create it failed.
gfx::VertexDeclaration* LightMapDeclaration = nullptr;
// Scratch space refilled for each light pass, so a pass must be drawn before the next one gathers.
// The two limits agree, as 6000 lights of six vertices make 36000. At 28 bytes a vertex the second
// array takes about 1 MB, which is too much to put on the stack.
LightMapLight Lights[LIGHT_MAP_LIGHT_LIMIT];
LightMapVertex LightVertices[LIGHT_MAP_VERTEX_LIMIT];
// Room for six vertices per infantry record. Render2DShadows clamps its count to
// WORLD_INFANTRY_COUNT to stay inside it.
LightMapVertex BlobVertices[WORLD_INFANTRY_COUNT * 6];

// Six vertices of a flat square of side `side` centred on (x, y, z).
void BlobQuad(float x, float y, float z, float side, LightMapVertex* out) {
    // The second field of these vertices holds the height, where the light squares store their
    // first colour component. A side of 2.5 gives corners 1.25 from the centre.
    const float half = side * 0.5f;
    const LightMapVertex quad[6] = {
        {x - half, y, z - half, 0, 0, 1, 1}, {x + half, y, z - half, 1, 0, 1, 1}, {x + half, y, z + half, 1, 1, 1, 1},
        {x - half, y, z - half, 0, 0, 1, 1}, {x + half, y, z + half, 1, 1, 1, 1}, {x - half, y, z + half, 0, 1, 1, 1},
    };
    for (int i = 0; i < 6; ++i) out[i] = quad[i];
}

gfx::VertexDeclaration* Declaration(gfx::Device* device) {
    if (LightMapDeclaration) return LightMapDeclaration;
    // The offsets must follow LightMapVertex: x, c0 and z fill bytes 0 to 11 as the position, u
    // and v start at 12, c1 and c2 at 20, which ends at 28.
    static const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
        {0, 20, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 1},
    };
    // Resetting the pointer after a failure makes the next call try again.
    if (gfx::Failed(device->CreateVertexDeclaration(elements, 3, &LightMapDeclaration))) LightMapDeclaration = nullptr;
    return LightMapDeclaration;
}

// Looks straight down from a height of 256. The target lies 0.001 to one side because a view
// exactly parallel to the up vector would give the look-at matrix no sideways axis. A non-zero
// offset moves the view along x and z together.
gfx::Matrix WholeWorldView(float offset) {
    return gfx::MatrixLookAtLH({offset, 256.0f, offset}, {-0.001f + offset, 0.1f, offset}, {0.0f, 1.0f, 0.0f});
}

// The same downward view with the same small tilt, centred on the camera region.
gfx::Matrix RegionView(const CameraRegion& r) {
    return gfx::MatrixLookAtLH({r.centreX, 256.0f, r.centreZ}, {r.centreX - 0.001f, 0.1f, r.centreZ},
                               {0.0f, 1.0f, 0.0f});
}

// Light and blob vertices are already in world space, so the world transform is the identity and
// DrawLightTriangles leaves it out of gWVP.
void SetViewProjection(gfx::Device* device, const gfx::Matrix& view, const gfx::Matrix& projection) {
    device->SetTransform(gfx::TransformKind::View, view);
    device->SetTransform(gfx::TransformKind::Projection, projection);
    device->SetTransform(gfx::TransformKind::World, gfx::MatrixIdentity());
}

// One technique pass of triangles from memory, with the light-map declaration.
void DrawLightTriangles(gfx::Device* device, gfx::Effect* effect, const char* technique, gfx::BaseTexture* texture,
                        const LightMapVertex* vertices, int vertexCount) {
    // The matrices come from the device and not from parameters, so the caller decides the area
    // covered by what it set last. The effect values are set before BeginPass and therefore need
    // no CommitChanges.
    gfx::Matrix view{}, projection{};
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    effect->SetMatrix("gWVP", gfx::MatrixMultiply(view, projection));
    effect->SetTexture("diffuseTexture", texture);
    effect->SetTechnique(technique);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetVertexDeclaration(Declaration(device));
    device->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::kAddressClamp);
    device->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::kAddressClamp);
    uint32_t passes = 0;
    if (gfx::Failed(effect->Begin(&passes, 0))) return;
    if (passes > 0) {
        effect->BeginPass(0);
        // Fewer than three vertices make no triangle, and the pass is still ended properly.
        if (vertexCount >= 3)
            device->DrawPrimitiveUP(gfx::Primitive::TriangleList, vertexCount / 3, vertices, sizeof(LightMapVertex));
        effect->EndPass();
    }
    effect->End();
}

// Gathers the lights of one pass: 0 flares, 1 robot beams, 2 markers.
int GatherLights(int pass) {
    // Counting starts again at zero on each call, so the lights of the previous pass are
    // overwritten. Lights over the limit are dropped, with a console line for each.
    int count = 0;
    auto add = [&](float x, float z, float r, float g, float b, float a, float side, int32_t source) {
        if (count >= LIGHT_MAP_LIGHT_LIMIT) {
            ConsolePrint(&g_engineCore.m_console, "ERROR! continue; generating projectile lighting");
            return;
        }
        Lights[count++] = LightMapLight{x, z, {r, g, b, a}, side, source};
    };
    if (pass == 0) {
        // A flare lights the ground once its speed has fallen to zero or below. The source of -1
        // tells BuildLightVertices not to turn or shift the square.
        for (const Projectile& p : g_world.m_projectiles)
            if (p.m_bInUse && p.m_iKind == FLARE_KIND && p.m_fSpeed <= 0.0f)
                add(p.m_vPosition[0], p.m_vPosition[2], 0.588235f, 0.0f, 0.0f, 1.0f, FLARE_SIDE, -1);
    } else if (pass == 1) {
        // The robot's index goes along as the source, so that BuildLightVertices can look up its
        // heading.
        for (int i = 0; i < WORLD_ROBOT_COUNT; ++i) {
            const CRobot& r = g_world.m_robots[i];
            if (r.m_bInUse == 1 && r.m_bLightOn == 1)
                add(r.m_vPosition.x, r.m_vPosition.z, 0.196078f, 1.0f, 1.0f, 0.501961f, BEAM_SIDE, i);
        }
    } else if (g_scenePasses.markerLights) {
        // The loop is bounded by the array size as well as by the returned count, so a larger
        // count can't lead to reads past the array.
        float markers[MARKER_LIMIT][2];
        int n = g_scenePasses.markerLights(markers, MARKER_LIMIT);
        for (int i = 0; i < n && i < MARKER_LIMIT; ++i)
            add(markers[i][0] + 2.0f, markers[i][1] + 2.0f, 0.196078f, 1.0f, 1.0f, 0.501961f, MARKER_SIDE, -1);
    }
    return count;
}

}  // namespace

CameraRegion CameraRegionFor(const float cameraValue[3], float zoomOffset, const gfx::Matrix& view) {
    // The camera value is the negated position, so dividing by -20 gives a positive h. At height
    // 100 with no zoom offset, h is 5 and the side 2275; the floor of 1 keeps the side at 475 or
    // more.
    float h = (cameraValue[1] + zoomOffset) / -20.0f;
    if (h < 1.0f) h = 1.0f;
    CameraRegion region{-cameraValue[0], -cameraValue[2], h * 450.0f + 25.0f};
    gfx::Matrix inverse = gfx::MatrixIdentity();
    gfx::MatrixInverse(view, &inverse);
    // The inverse view carries the forward axis into world space. It is transformed as a
    // direction, so the camera's position plays no part, and the length of 5000 vanishes in the
    // normalising.
    Vec3 ahead = gfx::Vec3TransformNormal({0.0f, 0.0f, 5000.0f}, inverse);
    ahead = gfx::Vec3Normalize(ahead);
    // The direction keeps its vertical part, so a camera looking steeply down moves the centre
    // very little. Looking level moves it by 0.45 of the side, which is less than half, so the
    // camera stays just inside the region: for a side of 2275 that is 1023.75 against 1137.5.
    region.centreX += ahead.x * region.side * 0.45f;
    region.centreZ += ahead.z * region.side * 0.45f;
    return region;
}

int BuildLightVertices(const LightMapLight* lights, int count, LightMapVertex* out, int maxVertices) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const LightMapLight& l = lights[i];
        // Room is checked for a whole square, so a partial one is not written.
        if (written + 6 > maxVertices) {
            ConsolePrint(&g_engineCore.m_console, "ERROR! continue; generating 2D light vertices!");
            continue;
        }
        const float half = l.side * 0.5f;
        const float corners[6][4] = {{-half, -half, 0, 0}, {half, -half, 1, 0}, {half, half, 1, 1},
                                     {-half, -half, 0, 0}, {half, half, 1, 1},  {-half, half, 0, 1}};
        // These defaults leave a light without a robot source unturned and in place.
        float c = 1.0f, s = 0.0f, aheadX = 0.0f, aheadZ = 0.0f;
        if (l.source >= 0 && l.source < WORLD_ROBOT_COUNT) {
            const CRobot& robot = g_world.m_robots[l.source];
            // The heading is turned by half a circle and converted to radians. At rotation 0 the
            // cosine is -1, so the corner (-27.5, -27.5) of a 55-wide beam lands at (27.5, 27.5).
            float turn = (robot.m_vRotation.y + 180.0f) * kPiF / 180.0f;
            c = std::cos(turn);
            s = std::sin(turn);
            float fx = robot.m_vForward.x, fz = robot.m_vForward.z;
            // Only the horizontal part of the forward vector counts. If it has no length the shift
            // stays zero, which avoids a division by zero; otherwise the beam's centre moves 38
            // units ahead.
            float length = std::sqrt(fx * fx + fz * fz);
            if (length > 0.0f) {
                aheadX = fx / length * BEAM_AHEAD;
                aheadZ = fz / length * BEAM_AHEAD;
            }
        }
        for (const float* k : corners) {
            // The corner is rotated about the light's own centre before the centre and the forward
            // shift are added, so the square turns in place instead of swinging round the world
            // origin.
            float dx = k[0] * c - k[1] * s, dz = k[0] * s + k[1] * c;
            out[written++] =
                LightMapVertex{l.x + dx + aheadX, l.colour[0], l.z + dz + aheadZ, k[2], k[3], l.colour[1], l.colour[2]};
        }
    }
    return written;
}

void GenerateShadows(uint8_t menuMode) {
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_hdr.effect;
    ProjectiveTextures& p = g_projective;
    if (!device || !effect || !p.lightMap) return;
    SavedTargets saved(device, true);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device->SetViewport({0, 0, LIGHT_MAP_SIZE, LIGHT_MAP_SIZE, 0.001f, 1.0f});

    gfx::Matrix view{};
    // The camera's view has to be read here, because SetViewProjection replaces it further down.
    device->GetTransform(gfx::TransformKind::View, &view);
    const CameraRegion region = CameraRegionFor(g_engineCore.m_camPos, g_sceneInputs.cameraZoomOffset, view);
    // The terrain lighting gets the same centre and side as the projection used for the green
    // channel below. The two must agree, or the near shadows would be looked up in the wrong
    // place.
    float* cameraRegion = g_terrain.lighting.cameraRegion;
    cameraRegion[0] = region.centreX;
    cameraRegion[1] = region.centreZ;
    cameraRegion[2] = cameraRegion[3] = region.side;

    gfx::Surface* surface = nullptr;
    if (gfx::Failed(p.lightMap->GetSurfaceLevel(0, &surface)) || !surface) {
        ConsolePrint(
            &g_engineCore.m_console,
            "Error - CGameEngine::[m_pProjectedLightingTexture FAILED GetSurfaceLevel() in GenerateShadows()]");
        return;
    }
    const bool targetSet = !gfx::Failed(device->SetRenderTarget(0, surface));
    // The device holds its own reference to a bound target, so this one can go at once, whether or
    // not the call succeeded.
    surface->Release();
    if (!targetSet) {
        ConsolePrint(&g_engineCore.m_console,
                     "Error - CGameEngine::[pLightingRenderSurface FAILED GetRenderTarget() in GenerateShadows()]");
        return;
    }
    if (!p.lightMapDepth || gfx::Failed(device->SetDepthStencilSurface(p.lightMapDepth))) {
        ConsolePrint(&g_engineCore.m_console,
                     "Error - CGameEngine::[m_pProjectedZBuffer2k2k FAILED SetDepthStencilSurface() in "
                     "GenerateShadows()]");
        return;
    }
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    // In ARGB order this value sets alpha and green to full and red and blue to zero. Lights then
    // add up from nothing, and the shadow channels start out unshadowed.
    device->Clear(0, nullptr, gfx::kClearTarget, LIGHT_MAP_CLEAR, 1.0f, 0);

    // 4096 world units across 2048 texels come to two units per texel.
    const gfx::Matrix wholeWorld = gfx::MatrixOrthoLH(4096.0f, 4096.0f, 0.01f, 1000.0f);
    if (!menuMode) {
        // Both tables are indexed by the pass number that GatherLights takes, so the three must
        // keep the same order. Flares and beams share red; markers get blue to themselves.
        static const uint32_t masks[3] = {COLOUR_WRITE_RED, COLOUR_WRITE_RED, COLOUR_WRITE_BLUE};
        static const int textures[3] = {0, 2, 3};
        for (int pass = 0; pass < 3; ++pass) {
            device->SetRenderState(gfx::RenderState::ColorWriteEnable, masks[pass]);
            int lights = GatherLights(pass);
            int vertices = BuildLightVertices(Lights, lights, LightVertices, LIGHT_MAP_VERTEX_LIMIT);
            SetViewProjection(device, WholeWorldView(0.0f), wholeWorld);
            if (vertices > 0)
                DrawLightTriangles(device, effect, "Render2DLight", p.textures[textures[pass]].Get(), LightVertices,
                                   vertices);
        }
    }
    device->SetVertexDeclaration(nullptr);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendZero);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendOne);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    // From here the map covers the camera region instead of the world. At the smallest side of 475
    // a texel is about 0.23 units wide, against two for the whole world.
    SetViewProjection(device, RegionView(region), gfx::MatrixOrthoLH(region.side, region.side, 0.01f, 1000.0f));

    // With less daylight than this, the green and alpha channels keep their clear value, which
    // means no shadows.
    if (DayLightFactor >= 0.05f && !g_sceneInputs.menuActive) {
        device->SetRenderState(gfx::RenderState::ColorWriteEnable, COLOUR_WRITE_GREEN);
        for (int i = 0; i < WORLD_ROBOT_COUNT; ++i) {
            const CRobot& robot = g_world.m_robots[i];
            if (robot.m_bInUse != 1 || robot.m_bVisible != 1) continue;
            if (g_scenePasses.renderRobotShadow)
                g_scenePasses.renderRobotShadow(i);
            else
                NoteMissingPass("robot shadow");
        }
        // Draws with the mask and transforms now in force, so it has to stay ahead of the switch
        // to alpha below.
        Render2DShadows();
        if (g_scenePasses.renderWorldObjectsShadowPass) g_scenePasses.renderWorldObjectsShadowPass();
        if (g_scenePasses.renderProjectileLights) g_scenePasses.renderProjectileLights();
        device->SetRenderState(gfx::RenderState::ColorWriteEnable, COLOUR_WRITE_ALPHA);
        // Moving the view by -2.5 on x and z places these shadows 2.5 units along both axes from
        // where the unshifted view would put them.
        SetViewProjection(device, WholeWorldView(-2.5f), wholeWorld);
        if (g_scene.warmUpCounter > SCENE_WARM_UP_VEHICLES && g_scenePasses.renderPhysicsVehicles)
            g_scenePasses.renderPhysicsVehicles(1, 0);
        if (g_scenePasses.renderIcbmShadows) g_scenePasses.renderIcbmShadows();
        if (g_scenePasses.renderGpuParticles) g_scenePasses.renderGpuParticles(1);
        if (g_scenePasses.renderInstancedTrees) g_scenePasses.renderInstancedTrees(1);
        if (g_scenePasses.renderCharacters) g_scenePasses.renderCharacters(1, 0);
    }
    // The mask must be opened again, since later drawing would otherwise reach only the last
    // channel selected. The early returns above happen before the mask is touched.
    device->SetRenderState(gfx::RenderState::ColorWriteEnable, 0xF);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::kBlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 1);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
}

void Render2DShadows() {
    gfx::Device* device = g_direct3d.m_device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return;
    // The clamp protects both the infantry array and BlobVertices. A count of zero or less writes
    // nothing and ends at the check below.
    int count = g_world.m_infantryCount;
    if (count > WORLD_INFANTRY_COUNT) count = WORLD_INFANTRY_COUNT;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const InfantryRecord& r = g_world.m_infantry[i];
        if (r.m_iState == 4 || r.m_iState == 5) continue;
        BlobQuad(r.m_vPosition[0], r.m_vPosition[1], r.m_vPosition[2], BLOB_SIDE, &BlobVertices[written]);
        written += 6;
    }
    if (written == 0) return;
    // Uses whatever target, write mask and transforms the caller has set. GenerateShadows calls it
    // with the green mask and the camera region.
    DrawLightTriangles(device, effect, "Render2DShadow", g_projective.textures[4].Get(), BlobVertices, written);
    device->SetVertexDeclaration(nullptr);
}

void ReleaseLightMapDeclaration() {
    // Clearing the pointer lets a second call do nothing, and lets a later draw create the
    // declaration again.
    if (LightMapDeclaration) LightMapDeclaration->Release();
    LightMapDeclaration = nullptr;
}
