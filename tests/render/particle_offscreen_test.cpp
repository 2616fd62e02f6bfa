// Particles, a decal, a tracer and a grass patch drawn with OpenGL offscreen on
// the generated map's ground, seen from above at an angle, checked by region.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "base/package.h"
#include "city/lightmap.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "city/terrain_vertex.h"
#include "game/world_host.h"
#include "models/model.h"
#include "platform/gfx/math.h"
#include "render/decal_render.h"
#include "render/gpu_particles.h"
#include "render/grass_instancing.h"
#include "render/grass_render.h"
#include "render/light_shafts_render.h"
#include "render/particles.h"
#include "render/particles_render.h"
#include "render/render_fixture.h"
#include "render/robot_models_gpu.h"
#include "render/robot_render.h"
#include "render/shadow_maps.h"
#include "render/sky_colours.h"
#include "render/vegetation_passes.h"
#include "support/offscreen_device.h"
#include "world/decal_ring.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/vegetation_table.h"
#include "world/world_objects.h"

namespace {

// The radii and minimum counts in the tests are in pixels of this 400 by 300 picture, so a new
// size means working all of them out again.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Positions through the view-projection; vertex colours only, so the checks see
// exactly what was batched.
const char kSceneEffect[] = R"(param float4x4 worldViewProjectionMatrix
param float4 gInstancedPositions[64]

technique RenderParticle
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    in vec4 inColor0;
    out vec4 colour;
    void main() { gl_Position = worldViewProjectionMatrix * vec4(inPosition, 1.0); colour = inColor0; }
    >>>
    fragment
    <<<
    in vec4 colour;
    void main() { outColor = vec4(colour.rgb, 1.0); }
    >>>
    state CullMode none
    state ZEnable false
  end
end

technique InstancedGrass
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    in vec2 inTexCoord1;
    void main() {
      vec3 at = inPosition + gInstancedPositions[int(inTexCoord1.x)].xyz;
      gl_Position = worldViewProjectionMatrix * vec4(at, 1.0);
    }
    >>>
    fragment
    <<<
    void main() { outColor = vec4(0.0, 1.0, 0.0, 1.0); }
    >>>
    state CullMode none
    state ZEnable false
  end
end
)";

// One pixel's channels, 0 to 255, unpacked by Around for the colour tests below.
struct Rgb {
    int r, g, b;
};

// Draws into an offscreen picture and counts pixels near projected world points. A test places its
// objects in the engine's globals, calls Look, draws between BeginScene and EndScene, copies the
// picture into `pixels` and then asks Around. Look has to come before drawing and checking,
// because both use its matrices. The globals outlive the fixture, so whatever a test puts there
// must be taken out again by the test or by TearDown.
class ParticlesOffscreen : public RenderFixture {
protected:
    bool MakeDevice() override {
        device = CreateOffscreenDevice(&driver, kWidth, kHeight, gfx::Format::D16);
        return device != nullptr;
    }
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it is tested here
        // before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        InstallWorldHost(&g_engine);
        const std::string map = std::string(BX_GAME_DIR) + "/data/heightmaps/1.raw";
        FILE* f = std::fopen(map.c_str(), "rb");
        ASSERT_NE(f, nullptr) << map;
        // Elements of one byte make the count comparable with sizeof, so a file shorter than the
        // grid fails instead of leaving part of the ground unset.
        ASSERT_EQ(std::fread(g_heightGrid.heights, 1, sizeof(g_heightGrid.heights), f), sizeof(g_heightGrid.heights));
        std::fclose(f);
        char* errors = nullptr;
        // The length leaves out the literal's terminating zero.
        ASSERT_EQ(device->CreateEffect(kSceneEffect, sizeof kSceneEffect - 1, "scene", &effect, &errors), gfx::kOk)
            << (errors ? errors : "");
        if (errors) gfx::FreeEffectErrors(errors);
        ResetParticles(&g_particlePool);
        ResetDecals();
        // The projectile array is global, so shots left by an earlier test would otherwise be
        // drawn into this picture.
        for (Projectile& p : g_world.m_projectiles) p = Projectile{};
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed part way, so each of these may still be
        // null. They are released before the base class's TearDown, and the globals that referred
        // to test objects are reset with them.
        if (effect) effect->Release();
        if (grassBuffer) grassBuffer->Release();
        if (declaration) declaration->Release();
        g_terrain.environment[ENVIRONMENT_GRASS] = nullptr;
        g_instancedModels = InstancedModels{};
        g_effectDrawTextures = EffectDrawTextures{};
        RenderFixture::TearDown();
    }

    // Looks at `target` from `up` above and `back` behind; the eye also goes to the engine's camera.
    void Look(const gfx::Vec3& target, float up = 120.0f, float back = 120.0f) {
        // With the defaults the eye is as far above the target as behind it, which gives a 45
        // degree downward view along +z; points with a larger z appear higher in the picture.
        const gfx::Vec3 eye{target.x, target.y + up, target.z - back};
        view = gfx::MatrixLookAtLH(eye, target, gfx::Vec3{0.0f, 1.0f, 0.0f});
        projection = gfx::MatrixPerspectiveFovLH(0.8f, float(kWidth) / kHeight, 1.0f, 1000.0f);
        device->SetTransform(gfx::TransformKind::View, view);
        device->SetTransform(gfx::TransformKind::Projection, projection);
        // Screen multiplies the same two matrices in the same order, which keeps the checked pixel
        // on the drawn point.
        effect->SetMatrix("worldViewProjectionMatrix", gfx::MatrixMultiply(view, projection));
        // The engine's camera position holds the negated eye coordinates, unlike `eye`, which
        // keeps the plain ones.
        g_engine.m_camPos[0] = -eye.x;
        g_engine.m_camPos[1] = -eye.y;
        g_engine.m_camPos[2] = -eye.z;
        this->eye = eye;
    }
    // The pixel a world point lands on.
    void Screen(float x, float y, float z, int* sx, int* sy) const {
        // Dividing by w gives -1 to 1 on both axes. A point at the centre gives 0 and lands on
        // pixel (200, 150); y is flipped because row 0 is the top. The point must lie in front of
        // the eye, as w is not checked.
        const gfx::Vec4 clip = gfx::Vec4Transform(gfx::Vec4{x, y, z, 1.0f}, gfx::MatrixMultiply(view, projection));
        *sx = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        *sy = int((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    }
    // Pixels within `r` of a world point's pixel that pass the test.
    template <class F>
    int Around(float x, float y, float z, int r, F test) const {
        // The square has 2r + 1 pixels a side: 25 for r = 2, 49 for 3, 81 for 4, 169 for 6 and 441
        // for 10. The minimum counts in the tests are to be read against these totals.
        int sx, sy, n = 0;
        Screen(x, y, z, &sx, &sy);
        for (int py = sy - r; py <= sy + r; ++py)
            for (int px = sx - r; px <= sx + r; ++px) {
                // Pixels off the picture are skipped, so a point outside the view counts 0. A
                // check that expects 0 therefore means something only while its point is in view.
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                // Rows are stored top first without padding, each pixel with red in bits 16 to 23,
                // green in 8 to 15 and blue in 0 to 7.
                const uint32_t p = pixels[size_t(py) * kWidth + px];
                if (test(Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)})) ++n;
            }
        return n;
    }
    // Runs `draw` inside the technique's first pass only. A plain function pointer takes only
    // lambdas without captures, which is why the fixture is handed over as an argument.
    void Pass(const char* technique, void (*draw)(ParticlesOffscreen*)) {
        effect->SetTechnique(technique);
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        draw(this);
        effect->EndPass();
        effect->End();
    }
    // Builds a one-triangle model, its instanced vertex buffer and the matching declaration. The
    // triangle spans z from -3 to 4, so its middle is 0.5 beyond its origin; hence the checks at
    // 40.5 and treeZ + 0.5.
    void MakeGrass(float height) {
        CModel* model = &grassModel;
        model->m_NumVertices = 3;
        model->m_pVertices = new ModelVertex[3]{{-1, {-3, height, -3}}, {-1, {3, height, -3}}, {-1, {0, height, 4}}};
        model->m_NumTriangles = 1;
        model->m_pTriangles = new ModelTriangle[1]{};
        for (int c = 0; c < 3; ++c) model->m_pTriangles[0].m_VertexIndices[c] = c;
        model->m_NumGroups = 1;
        model->m_pGroups = new ModelGroup[1]{};
        model->m_pGroups[0].m_NumTriangles = 1;
        model->m_pGroups[0].m_pTriangleIndices = new int32_t[1]{0};
        // The buffer has room for INSTANCE_COPIES copies of the three vertices. A failed ASSERT
        // here leaves only this helper, and the calling test goes on.
        ASSERT_EQ(device->CreateVertexBuffer(3 * INSTANCE_COPIES * sizeof(TerrainVertex), 0, 0, gfx::Pool::Managed,
                                             &grassBuffer),
                  gfx::kOk);
        g_instancedModels.grassTriangles = BuildInstancedGrass(model, grassBuffer);
        g_terrain.environment[ENVIRONMENT_GRASS] = grassBuffer;
        // The offsets follow from the sizes: 12 + 8 + 12 + 16 + 8 bytes make 56, and they have to
        // agree with TerrainVertex. The second texture coordinate at 48 is the one the
        // InstancedGrass shader uses to index gInstancedPositions.
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
            {0, 12, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
            {0, 20, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
            {0, 32, gfx::DeclType::Float4, gfx::DeclUsage::Tangent, 0},
            {0, 48, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 1},
        };
        ASSERT_EQ(device->CreateVertexDeclaration(elements, 5, &declaration), gfx::kOk);
    }

public:
    // Public because the lambdas given to Pass reach it through a ParticlesOffscreen pointer, and
    // a derived test class may not use protected members through a base pointer.
    gfx::Effect* effect = nullptr;

protected:
    gfx::VertexBuffer* grassBuffer = nullptr;
    gfx::VertexDeclaration* declaration = nullptr;
    CModel grassModel;
    gfx::Matrix view{}, projection{};
    gfx::Vec3 eye{};
    // Filled by each test after EndScene. Around indexes it without a size check, so the tests
    // assert its size first.
    std::vector<uint32_t> pixels;
};

// The limits leave room for rounding and edge pixels but keep the colours apart, so one object
// cannot be counted as another.
bool Red(Rgb c) { return c.r > 200 && c.g < 40 && c.b < 40; }
bool White(Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }
// The range encloses 128, the value the first test gives the laser's m_fAlpha.
bool MidGrey(Rgb c) { return c.r > 100 && c.r < 160 && c.r == c.g && c.g == c.b; }
bool Green(Rgb c) { return c.g > 200 && c.r < 40 && c.b < 40; }
bool Black(Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }

TEST_F(ParticlesOffscreen, ParticlesADecalATracerAndGrassShowWhereTheyStand) {
    const float ground = GetTerrainHeight(0.0f, 0.0f);
    Look(gfx::Vec3{0.0f, ground, 0.0f});

    // This slot lives on the test's stack; TearDown replaces g_effectDrawTextures, so the pointer
    // does not outlast it.
    CTextureSlot empty;
    g_effectDrawTextures.scorch = &empty;
    AddDecal(0.0f, ground, 0.0f, 16.0f, 16.0f, 1);  // white, on the ground at the centre
    // SetUp emptied the ring, so the first decal has to be in slot 0.
    ASSERT_EQ(g_world.m_decals[0].active, 1);

    ParticleDesc smoke{};
    smoke.position[0] = 40.0f;
    smoke.position[1] = GetTerrainHeight(40.0f, 0.0f) + 8.0f;
    // Only red is set and alpha stays 0. The particle still shows because the scene effect's
    // fragment shader writes alpha 1.
    smoke.colour[0] = 1.0f;
    smoke.kind = PARTICLE_KIND_SMOKE;
    smoke.size = 14.0f;
    EmitParticle(&g_particlePool, smoke);

    Projectile& laser = g_world.m_projectiles[0];
    laser.m_bInUse = 1;
    laser.m_iKind = PROJECTILE_KIND_LASER_BLUE;
    laser.m_fAlpha = 128.0f;
    laser.m_vPosition[0] = -40.0f;
    laser.m_vPosition[1] = GetTerrainHeight(-40.0f, 0.0f) + 4.0f;
    laser.m_vPosition[2] = 10.0f;
    // The laser heads along +z from z = 10, and the check below samples z = 5, on the stretch
    // behind its position.
    laser.m_vDirection[2] = 1.0f;

    MakeGrass(0.0f);                                     // the draw stands the patch on the ground
    // Index 256 stands for coordinate 0 on both axes, and 5 cells further along z is 40 units, so
    // a cell is 8 units wide.
    g_terrain.grassMap[256 * GRASS_MAP_SIZE + 261] = 1;  // the cell at (0, 40)

    // Clearing the colour is enough here, since both techniques of the scene effect turn the depth
    // test off and later draws simply cover earlier ones.
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    // Decals and particles use this vertex format; the grass needs its own declaration, set after
    // them.
    device->SetFvf(0x352);
    Pass("RenderParticle", [](ParticlesOffscreen* t) { RenderDecals(t->effect); });
    Pass("RenderParticle", [](ParticlesOffscreen* t) { RenderParticles(t->effect); });
    device->SetVertexDeclaration(declaration);
    InstanceView instanceView{};
    // Reads x, y and z of the eye as three consecutive floats.
    for (int k = 0; k < 3; ++k) instanceView.eye[k] = (&eye.x)[k];
    instanceView.camCell[0] = 256;
    instanceView.camCell[1] = 256;
    // The eye is 120 above the ground, so this puts it 60 above the ground the view reports, the
    // same height the next test uses to have grass drawn.
    instanceView.groundUnderCamera = ground + 60.0f;
    // With the other three terms 0 the plane gives -1 at every point, so its result does not
    // depend on where the cell lies.
    instanceView.viewPlane[3] = -1.0f;
    EXPECT_EQ(RenderInstancedGrass(effect, instanceView), 1);
    device->EndScene();
    pixels = ReadBackBuffer(device, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);

    // More than 100 of 169 pixels must match, which tolerates a ragged edge but not a misplaced
    // object.
    EXPECT_GT(Around(0.0f, ground, 0.0f, 6, White), 100);                         // the decal
    EXPECT_GT(Around(40.0f, smoke.position[1], 0.0f, 6, Red), 100);               // the smoke
    EXPECT_GT(Around(-40.0f, laser.m_vPosition[1], 5.0f, 2, MidGrey), 3);         // the tracer
    EXPECT_GT(Around(0.0f, GetTerrainHeight(0.0f, 40.0f), 40.5f, 3, Green), 20);  // the grass
    // At most 40 of the 441 pixels may be something other than black.
    EXPECT_GT(Around(0.0f, ground, -60.0f, 10, Black), 400);                      // bare ground stays dark
}

// The scene's grass and environment-object passes with the shipped robot effect:
// a grass patch on its cell and a tree near the camera show lit on the ground.
TEST_F(ParticlesOffscreen, TheRobotEffectDrawsGrassAndATreeThroughTheScenePasses) {
    std::ifstream in(std::string(BX_SOURCE_DIR) + "/data/shaders/robots.fx", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    gfx::Effect* robotEffect = nullptr;
    char* errors = nullptr;
    ASSERT_EQ(device->CreateEffect(source.c_str(), source.size(), "robots", &robotEffect, &errors), gfx::kOk)
        << (errors ? errors : "");
    if (errors) gfx::FreeEffectErrors(errors);
    robotEffect->SetVector("light.dir", {1.0f, 1.0f, 1.0f, 0.0f});  // as the game loads it
    gfx::Texture* white = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &white), gfx::kOk);
    gfx::LockedRect locked{};
    ASSERT_EQ(white->LockRect(0, &locked, nullptr, 0), gfx::kOk);
    // A row is 4 pixels of 4 bytes, hence 16; the step between rows is the pitch, which can be
    // larger.
    for (int y = 0; y < 4; ++y) std::memset(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, 0xFF, 16);
    white->UnlockRect(0);
    // These rows only borrow the texture, so they are set back to null below before it is
    // released.
    for (int row : {11, 13}) RobotModel[row].m_Textures[0].nearLevel = white;
    ForgetMaterialTextures();
    g_robotEffect = robotEffect;

    const float ground = GetTerrainHeight(0.0f, 0.0f);
    Look(gfx::Vec3{0.0f, ground, 0.0f}, 60.0f, 100.0f);  // low enough for grass to be drawn
    MakeGrass(0.0f);
    g_terrain.grassMap[256 * GRASS_MAP_SIZE + 261] = 1;  // the cell at (0, 40)
    gfx::VertexBuffer* treeBuffer = nullptr;
    ASSERT_EQ(
        device->CreateVertexBuffer(3 * INSTANCE_COPIES * sizeof(TerrainVertex), 0, 0, gfx::Pool::Managed, &treeBuffer),
        gfx::kOk);
    // The tree reuses the grass triangle, so MakeGrass must already have filled grassModel.
    g_instancedModels.objectTriangles[1] = BuildInstancedTreeVB(&grassModel, treeBuffer);
    g_terrain.environment[ENVIRONMENT_TREES] = treeBuffer;
    VegetationRowCount = 1;
    const float treeX = -30.0f, treeZ = 20.0f, treeY = GetTerrainHeight(treeX, treeZ);
    VegetationRows[0][0] = treeX;
    VegetationRows[0][1] = treeY;
    VegetationRows[0][2] = treeZ;
    VegetationRows[0][3] = 1.0f;
    // The declaration belongs to the fixture; the global is cleared at the end, before TearDown
    // releases it.
    g_robotDeclaration = declaration;

    // Depth is cleared too, because these passes draw with the shipped effect and not with the
    // scene effect that disables the depth test.
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    RenderInstancedGrassPass();
    RenderInstancedTreePass(VEGETATION_PASS_SCENE);
    device->EndScene();
    pixels = ReadBackBuffer(device, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // Only asks for something clearly brighter than the black background, so the exact lighting
    // result is left open.
    auto lit = [](Rgb c) { return c.r > 30 && c.g > 30 && c.b > 30; };
    EXPECT_GT(Around(0.0f, GetTerrainHeight(0.0f, 40.0f), 40.5f, 3, lit), 20);      // the grass on its cell
    EXPECT_GT(Around(treeX, treeY, treeZ + 0.5f, 3, lit), 20);                      // the tree on its row
    EXPECT_GT(Around(35.0f, GetTerrainHeight(35.0f, 0.0f), 0.0f, 10, Black), 400);  // bare ground stays dark

    // The globals are cleared first and the objects released last, so none of them is left holding
    // a released pointer.
    g_robotDeclaration = nullptr;
    g_robotEffect = nullptr;
    for (int row : {11, 13}) RobotModel[row].m_Textures[0].nearLevel = nullptr;
    ForgetMaterialTextures();
    VegetationRowCount = 0;
    g_terrain.environment[ENVIRONMENT_TREES] = nullptr;
    g_terrain.grassMap[256 * GRASS_MAP_SIZE + 261] = 0;
    treeBuffer->Release();
    white->Release();
    robotEffect->Release();
}

// The billboards with the shipped "gpuparticles.fx" through the scene's pass:
// each stands on the ground the heightmap picture holds at its own x and z
// (raised ground for x > 0 only), lit and clear of the fog at this distance.
TEST_F(ParticlesOffscreen, BillboardsStandOnTheHeightmapGroundAtTheirPlace) {
    for (int i = 0; i < HEIGHT_GRID_SIZE; ++i)
        for (int j = 0; j < HEIGHT_GRID_SIZE; ++j) g_heightGrid.heights[i * HEIGHT_GRID_SIZE + j] = i > 256 ? 200 : 20;
    // The picture must be written after the grid is changed and before it is loaded, or the
    // billboards would stand on other heights.
    WriteHeightmapTexture();
    CPackage::LoadTexture("heightmap.bmp", &g_engineCore.m_package[0], &g_terrain.heightmapTexture, 1, 0);
    ASSERT_NE(g_terrain.heightmapTexture.Get(), nullptr);
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir) / "data" / "models");
    fs::copy_file(fs::path(BX_GAME_DIR) / "data" / "models" / "particle.ms3d",
                  fs::path(dir) / "data" / "models" / "particle.ms3d");
    WriteTga("data/textures/lod1/particletexture.tga", 16, 16, 0xFFFFFFFFu);
    std::ifstream in(std::string(BX_SOURCE_DIR) + "/data/shaders/gpuparticles.fx", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char* errors = nullptr;
    ASSERT_EQ(
        device->CreateEffect(source.c_str(), source.size(), "gpuparticles", &g_shadowMaps.gpuParticleEffect, &errors),
        gfx::kOk)
        << (errors ? errors : "");
    if (errors) gfx::FreeEffectErrors(errors);
    InitGPUParticles();
    // One object over the raised ground, one over the low ground; both at z = -100,
    // so a lookup with x and z swapped would put the first on the low ground.
    const float objects[2][2] = {{100.0f, -100.0f}, {-100.0f, -100.0f}};
    VegetationRowCount = 2;
    for (int n = 0; n < 2; ++n) {
        // Element 1, the height, is not set here: the billboard's height has to come from the
        // heightmap picture.
        VegetationRows[n][0] = objects[n][0];
        VegetationRows[n][2] = objects[n][1];
        VegetationRows[n][3] = 1.0f;
    }
    ASSERT_EQ(BuildTerrainParticleVB(), 2);
    for (int k = 0; k < 4; ++k) {
        // Fog would take green and blue away from a white billboard, so a fogged one fails the
        // White test.
        g_skyColours.currentFog[k] = k == 0 || k == 3 ? 1.0f : 0.0f;  // red fog
        g_skyColours.currentAmbient[k] = 0.0f;
    }
    // Looks level from z = -350 at y = 125, midway between the checked heights 35 and 215. At
    // distance 250 the view reaches about 105 up and down, so both heights, 90 away, are inside.
    Look(gfx::Vec3{0.0f, 125.0f, -100.0f}, 0.0f, 250.0f);

    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    RenderGpuParticlePass(VEGETATION_PASS_SCENE);
    device->EndScene();
    pixels = ReadBackBuffer(device, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // The checked heights lie 15 above the ground values: 200 + 15 and 20 + 15. Each object is
    // tested at both, so a swap of the two grounds fails.
    EXPECT_GT(Around(100.0f, 215.0f, -100.0f, 4, White), 40);  // on the raised ground
    EXPECT_EQ(Around(100.0f, 35.0f, -100.0f, 4, White), 0);    // not sunk to the low ground
    EXPECT_GT(Around(-100.0f, 35.0f, -100.0f, 4, White), 40);  // on the low ground
    EXPECT_EQ(Around(-100.0f, 215.0f, -100.0f, 4, White), 0);  // not lifted

    VegetationRowCount = 0;
    ReleaseSharedTextures();
    g_terrain.heightmapTexture.Clear();
    g_shadowMaps.gpuParticleEffect->Release();
    g_shadowMaps.gpuParticleEffect = nullptr;
}

// The light shafts over the first two command points land on the picture where
// those points stand, hanging from row 8's joint, turned toward the camera.
TEST_F(ParticlesOffscreen, LightShaftsHangOverTheCommandPointsInThePicture) {
    CModel building;
    building.m_NumJoints = 2;
    building.m_pJoints = new ModelJoint[2];
    building.m_pJoints[1].m_LocalPosition = Vec3{0.0f, 40.0f, 0.0f};
    // The table is about to point at a local model, so the whole record is kept and put back at
    // the end.
    const RobotModelRecord saved = RobotModel[LIGHT_SHAFT_MODEL_ROW];
    RobotModel[LIGHT_SHAFT_MODEL_ROW].m_pModel = &building;
    const float xs[2] = {30.0f, -30.0f};
    for (int i = 0; i < 2; ++i) CommandPoints[i].position = Vec3{xs[i], GetTerrainHeight(xs[i], 0.0f), 0.0f};
    const float ground = GetTerrainHeight(0.0f, 0.0f);
    // The eye ends up 50 above the ground and 150 back, a flatter view that shows the shafts from
    // the side.
    Look(gfx::Vec3{0.0f, ground + 20.0f, 0.0f}, 30.0f, 150.0f);

    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    device->SetFvf(0x352);
    // No particle was emitted and SetUp cleared the projectiles, which leaves the shafts for this
    // call to draw.
    Pass("RenderParticle", [](ParticlesOffscreen* t) { RenderParticles(t->effect); });
    device->EndScene();
    pixels = ReadBackBuffer(device, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    auto shaft = [](Rgb c) { return c.b > 240 && c.r > 190 && c.r < 230 && c.g > 190 && c.g < 230; };
    for (int i = 0; i < 2; ++i) {
        const Vec3& p = CommandPoints[i].position;
        // The joint is 40 above the point and the middle of the shaft 17.5 lower, at 22.5, so the
        // shaft is 35 long and ends 5 above the point.
        EXPECT_GT(Around(p.x, p.y + 40.0f - 17.5f, p.z, 4, shaft), 60) << i;  // half way down the shaft
        EXPECT_EQ(Around(p.x, p.y + 60.0f, p.z, 4, shaft), 0) << i;           // nothing above the joint
    }
    EXPECT_EQ(Around(0.0f, ground + 22.5f, 0.0f, 4, shaft), 0);  // nor between the points

    RobotModel[LIGHT_SHAFT_MODEL_ROW] = saved;
    for (CommandPoint& point : CommandPoints) point = CommandPoint{};
}

}  // namespace
