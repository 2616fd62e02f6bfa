/*
 * Picks the grass cells and vegetation rows near and ahead of the camera and draws them in batches
 * of INSTANCE_COPIES. Each draw function checks the effect and device, collects positions into an
 * array, sets the technique, matrices and textures, binds the vertex buffer and passes the array
 * to DrawBatches. The buffers come from g_terrain and the triangle counts from g_instancedModels,
 * so nothing appears until BuildInstancedBuffers has filled them.
 */
#include "render/grass_render.h"

#include <cmath>

#include "base/console_variables.h"
#include "base/log.h"
#include "city/terrain.h"
#include "city/terrain_build.h"
#include "city/terrain_vertex.h"
#include "devices/graphics_device.h"
#include "platform/gfx/math.h"
#include "render/grass_instancing.h"
#include "render/robot_render.h"
#include "render/scene_state.h"
#include "render/sky_render_groups.h"
#include "world/game_world.h"
#include "world/robot_model_table.h"
#include "world/vegetation_table.h"

namespace {

constexpr float GRASS_TEXTURE_DRIFT = 0.001f;
constexpr int32_t GRASS_ROW = 13;
constexpr int32_t FIRST_OBJECT_ROW = 10;  // bush, tree, rock follow in rows 10 .. 12
constexpr float LIGHT_DAY_FADE = 0.05f;

// The plane is evaluated at the negated point, and a negative result means in front. With plane
// (0, 0, 1, 5), a point at z = 8 gives -3 and is kept, while z = 3 gives 2 and is dropped. A point
// exactly on the plane is dropped too.
bool InFront(const InstanceView& view, float x, float y, float z) {
    const float* p = view.viewPlane;
    return p[0] * -x + p[1] * -y + p[2] * -z + p[3] < 0.0f;
}

// The flag belongs to the caller, so grass and objects each log their own message once.
bool Ready(gfx::Effect* effect, bool* told, const char* what) {
    if (effect && g_direct3d.m_device) return true;
    if (!*told) WriteLog("CGameEngine::[%s skipped: no robot effect or device]", what);
    *told = true;
    return false;
}

// The matrices every instanced technique reads, from the device's view and projection.
void SetMatrices(gfx::Effect* effect, gfx::Device* device) {
    gfx::Matrix identity{}, view{}, projection{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    // The pass must have put its camera into the device's transforms before the draw, since they
    // are read back here.
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    effect->SetMatrix("rotationWorldMatrix", identity);
    effect->SetMatrix("worldMatrix", identity);
    effect->SetMatrix("viewMatrix", view);
    effect->SetMatrix("projectionMatrix", projection);
    effect->SetMatrix("worldInverseTransposeMatrix", identity);  // the world matrix is the identity
    // View times projection is the complete product only while the world matrix is the identity; a
    // real world transform would have to be multiplied in first.
    effect->SetMatrix("worldViewProjectionMatrix", gfx::MatrixMultiply(view, projection));
    effect->SetVector("gWorldPos", Vec4{0.0f, 0.0f, 0.0f, 0.0f});
}

// Draws the instances in batches of 64 in every pass; the whole 64-slot array is sent each time.
int32_t DrawBatches(gfx::Effect* effect, gfx::Device* device, const float (*positions)[4], int32_t count,
                    int32_t trianglesPerCopy) {
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        // For example, 150 instances go out as batches of 64, 64 and 22.
        for (int32_t first = 0; first < count; first += INSTANCE_COPIES) {
            const int32_t batch = count - first < INSTANCE_COPIES ? count - first : INSTANCE_COPIES;
            // Slots past the batch stay zero and are not drawn, because the triangle count below
            // covers just the batch's copies.
            Vec4 slots[INSTANCE_COPIES]{};
            for (int32_t k = 0; k < batch; ++k)
                slots[k] = Vec4{positions[first + k][0], positions[first + k][1], positions[first + k][2],
                                positions[first + k][3]};
            effect->SetVectorArray("gInstancedPositions", slots, INSTANCE_COPIES);
            // Parameters changed between BeginPass and EndPass reach the device only through
            // CommitChanges; without it a batch would be drawn with earlier positions.
            effect->CommitChanges();
            // Copies 0 to batch - 1 lie at the start of the buffer, so a batch of 22 copies with
            // 100 triangles each draws the first 2,200 triangles.
            device->DrawPrimitive(gfx::Primitive::TriangleList, 0, trianglesPerCopy * batch);
        }
        effect->EndPass();
    }
    effect->End();
    return count;
}

// The shadow pass lays the objects flat on the ground along the light: the
// negated light direction, or straight down the diagonal while it is dark or a
// menu holds the world.
gfx::Matrix ShadowFlattening() {
    gfx::Vec3 along{-1.0f, -1.0f, -1.0f};
    if (DayLightFactor >= LIGHT_DAY_FADE && !g_sceneInputs.menuActive)
        along = gfx::Vec3{-g_sky.lightDirection[0], -g_sky.lightDirection[1], -g_sky.lightDirection[2]};
    // Normalised before the clamp, so the 0.05 limit is measured against a unit vector.
    along = gfx::Vec3Normalize(along);
    // Keeps the divisions below away from zero while preserving the sign. An almost horizontal
    // light can then shift a point by at most 20 units per unit of height.
    if (std::fabs(along.y) < 0.05f) along.y = along.y < 0.0f ? -0.05f : 0.05f;
    gfx::Matrix flat = gfx::MatrixIdentity();
    // Row 1 scales with height, so each point slides along the light until its height is 0. With
    // the default diagonal both ratios are -1, and (10, 6, 0) lands on (4, 0, -6).
    flat.m[1][0] = -along.x / along.y;
    flat.m[1][1] = 0.0f;
    flat.m[1][2] = -along.z / along.y;
    return flat;
}

// The shadow pass binds just the first texture of the row as colour map; the lit passes hand the
// whole record to SetMaterialTextures. The row is not range-checked here.
void SetRowTextures(gfx::Effect* effect, int32_t row, bool shadow) {
    const RobotModelRecord& record = RobotModel[row];
    if (shadow)
        effect->SetTexture("colorMapTexture", record.m_Textures[0].nearLevel);
    else
        SetMaterialTextures(0, 0, &record);
}

}  // namespace

int32_t CollectGrassCells(const uint8_t* grassMap, const InstanceView& view, float out[][4]) {
    // Written as a negated less-than so that a NaN height also gives no grass.
    if (!(std::fabs(view.eye[1] - view.groundUnderCamera) < GRASS_CAMERA_HEIGHT)) return 0;
    int32_t count = 0;
    for (int x = view.camCell[0] - GRASS_CELL_REACH; x <= view.camCell[0] + GRASS_CELL_REACH; ++x) {
        for (int z = view.camCell[1] - GRASS_CELL_REACH; z <= view.camCell[1] + GRASS_CELL_REACH; ++z) {
            if (x < 0 || z < 0 || x >= GRASS_MAP_SIZE || z >= GRASS_MAP_SIZE) continue;
            if (grassMap[x * GRASS_MAP_SIZE + z] != 1) continue;
            // Cells are 8 units wide and cell 256 lies at the world origin, so cell 300 stands at
            // 352.
            const float px = float((x - 256) * 8), pz = float((z - 256) * 8);
            // Tested at height 0, because the ground height is looked up later, for the chosen
            // cells only.
            if (!InFront(view, px, 0.0f, pz)) continue;
            out[count][0] = px;
            out[count][1] = 0.0f;
            out[count][2] = pz;
            out[count][3] = 1.0f;
            // The caller's array needs room for INSTANCE_COPIES rows; the search stops as soon as
            // it is full.
            if (++count == INSTANCE_COPIES) return count;
        }
    }
    return count;
}

int32_t CollectNearObjects(int32_t type, const InstanceView& view, float out[][4]) {
    // The count is clamped to the table's limits so the loop cannot read outside VegetationRows.
    int32_t rows = VegetationRowCount;
    if (rows < 0) rows = 0;
    if (rows > VEGETATION_ROW_LIMIT) rows = VEGETATION_ROW_LIMIT;
    int32_t count = 0;
    for (int32_t n = 0; n < rows && count < NEAR_OBJECT_LIMIT; ++n) {
        const float* row = VegetationRows[n];
        // A row holds x, y, z and then the type as a float.
        if (int32_t(row[3]) != type) continue;
        const float dx = row[0] - view.eye[0], dz = row[2] - view.eye[2];
        // The limit itself counts as near: offsets of 96 and 128 give exactly 160 and are kept. A
        // NaN distance is dropped.
        if (!(std::sqrt(dx * dx + dz * dz) <= NEAR_OBJECT_RANGE)) continue;
        if (!InFront(view, row[0], row[1], row[2])) continue;
        // The fourth float sent to the effect is therefore the type here, whereas grass sends 1.
        for (int k = 0; k < 4; ++k) out[count][k] = row[k];
        ++count;
    }
    return count;
}

int32_t RenderInstancedGrass(gfx::Effect* effect, const InstanceView& view) {
    static bool told = false;
    if (!Ready(effect, &told, "Instanced grass")) return 0;
    gfx::VertexBuffer* buffer = g_terrain.environment[ENVIRONMENT_GRASS];
    if (!buffer || g_instancedModels.grassTriangles < 1) return 0;
    float cells[INSTANCE_COPIES][4];
    const int32_t count = CollectGrassCells(g_terrain.grassMap, view, cells);
    if (count < 1) return 0;
    // Each patch stands on the ground at its cell's corner.
    for (int32_t k = 0; k < count; ++k) cells[k][1] = GetTerrainHeight(cells[k][0], cells[k][2]);
    gfx::Device* device = g_direct3d.m_device;
    effect->SetTechnique("InstancedGrass");
    SetMatrices(effect, device);
    SetRowTextures(effect, GRASS_ROW, false);
    effect->SetVector("gTexCoordAnimation", Vec4{GRASS_TEXTURE_DRIFT, 0.0f, 0.0f, 0.0f});
    effect->SetTexture("TerrainTexture", g_terrain.textures[TERRAIN_GROUND_COLOUR].Get());
    // Nothing here restores this state, so the alpha reference is still 0 after the draw.
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    // The stride has to match the vertex layout that FillInstancedModel wrote.
    device->SetStreamSource(0, buffer, 0, sizeof(TerrainVertex));
    return DrawBatches(effect, device, cells, count, g_instancedModels.grassTriangles);
}

int32_t RenderInstancedTrees(gfx::Effect* effect, const InstanceView& view, bool post, bool shadow) {
    static bool told = false;
    if (!Ready(effect, &told, "Instanced environment objects")) return 0;
    gfx::Device* device = g_direct3d.m_device;
    const EnvironmentBuffer buffers[3] = {ENVIRONMENT_BUSHES, ENVIRONMENT_TREES, ENVIRONMENT_ROCKS};
    // Static to keep 16 KB off the stack. Each type overwrites it after the previous type has been
    // drawn.
    static float objects[NEAR_OBJECT_LIMIT][4];
    int32_t drawn = 0;
    for (int32_t type = 0; type < 3; ++type) {
        gfx::VertexBuffer* buffer = g_terrain.environment[buffers[type]];
        const int32_t triangles = g_instancedModels.objectTriangles[type];
        // A type without a buffer or triangles is passed over, and the others are still drawn.
        if (!buffer || triangles < 1) continue;
        const int32_t count = CollectNearObjects(type, view, objects);
        if (count < 1) continue;
        // Shadow is tested first, so post has no effect when both are set. A quality of exactly 1
        // still takes the low technique.
        const char* technique = shadow                                               ? "InstancedShadowing"
                                : post                                               ? "InstancedDirLighting_Post"
                                : ConsoleVariables[GV_O_SHADER_QUALITY].value > 1.0f ? "InstancedDirLighting"
                                                                                     : "InstancedDirLightingLow";
        effect->SetTechnique(technique);
        SetMatrices(effect, device);
        if (shadow) effect->SetMatrix("shadowMatrix", ShadowFlattening());
        SetRowTextures(effect, FIRST_OBJECT_ROW + type, shadow);
        device->SetStreamSource(0, buffer, 0, sizeof(TerrainVertex));
        drawn += DrawBatches(effect, device, objects, count, triangles);
    }
    return drawn;
}
