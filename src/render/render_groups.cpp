/*
 * Keeps the table of render groups, each a texture with a vertex buffer of triangles, and the two
 * vertex declarations. CreateRenderGroups clears the table and appends the fixed rows, and
 * UpdateRenderGroups decides which rows start again from zero vertices. LockRenderGroup and
 * UnlockRenderGroup then append vertices, and DrawRenderGroup submits them. A row's vertexCount
 * ties these steps together: it is the place where the next fill starts and the amount that is
 * drawn. Fillers and drawers both go through the buffer slot in g_renderGroups.currentBuffer, so
 * it must not change between a lock and its unlock.
 */
#include "render/render_groups.h"

#include "base/loading_progress.h"

#include <cmath>
#include <cstdio>

#include "base/engine_core.h"
#include "base/log.h"
#include "city/city.h"
#include "city/city_update.h"
#include "devices/graphics_device.h"
#include "render/sprite_effects.h"

void SetUpRenderGroupTextures(CEngineCore* engine, RenderGroup* group);

RenderGroupState g_renderGroups{};
RenderGroup g_renderGroupTable[RENDER_GROUP_COUNT]{};
// Rows 0 to count - 1 are in use, and the count is also the index the next row gets.
int32_t g_renderGroupCount = 0;

namespace {

struct FixedRow {
    const char* name;
    int32_t vertexLimit;
    uint8_t dynamic;
    uint8_t mipChain;
    // Receives the new row's index; null when the index is not stored.
    int32_t* kept;
};

// The index is stored even when it is -1 because the table is full.
void CreateFixedRow(CEngineCore* engine, const FixedRow& row) {
    int index = CreateRenderGroup(row.name, engine, row.vertexLimit, row.dynamic, row.mipChain);
    if (row.kept) *row.kept = index;
}

// Resets counters only. The buffer and its old contents stay, and the next lock starts at vertex 0
// and writes over them.
void EmptyRenderGroup(RenderGroup* group) {
    group->vertexCount = 0;
    group->savedCount = 0;
    group->requestedVertices = 0;
}

}  // namespace

// Each axis is tested by itself, so a move of 19 on all three axes, about 33 units in a straight
// line, is not yet enough.
bool RenderGroupRefillDue(const RenderGroupRefill& last, const float camPos[3], float yaw, double now, bool forced) {
    if (std::fabs(yaw - last.yaw) >= RENDER_GROUP_REFILL_TURN) return true;
    for (int axis = 0; axis < 3; axis++)
        if (std::fabs(camPos[axis] - last.camPos[axis]) >= RENDER_GROUP_REFILL_DISTANCE) return true;
    if (now - last.time >= RENDER_GROUP_REFILL_MS) return true;
    return forced;
}

int CreateRenderGroup(const char* textureName, CEngineCore* engine, int32_t vertexLimit, uint8_t dynamic,
                      uint8_t mipChain) {
    int index = g_renderGroupCount;
    if (index < 0 || index >= RENDER_GROUP_COUNT) {
        WriteLog("CGameEngine::[ERROR: Render group table is full (%d groups), '%s' not created]", RENDER_GROUP_COUNT,
                 textureName);
        return -1;
    }
    RenderGroup* group = &g_renderGroupTable[index];
    std::snprintf(group->textureName, sizeof(group->textureName), "%s", textureName);
    group->mipChain = mipChain;
    // Runs after the name and mip flag are stored because it reads both from the record.
    SetUpRenderGroupTextures(engine, group);
    group->requestedVertices = 0;
    group->dynamic = dynamic;
    group->vertexLimit = vertexLimit;
    group->storedVertexLimit = vertexLimit;

    // Cleared first so that a missing device or a limit of 0 leaves null, which the lock and draw
    // functions take as nothing to do. The row still counts as created.
    group->vertexBuffers[0] = nullptr;
    gfx::Device* device = g_direct3d.m_device;
    if (device && vertexLimit > 0)
        device->CreateVertexBuffer(uint32_t(vertexLimit) * sizeof(RenderGroupVertex), gfx::kUsageWriteOnly,
                                   RENDER_GROUP_FVF, gfx::Pool::Managed, &group->vertexBuffers[0]);

    // The limit is given in vertices and logged in triangles: 2000 vertices are reported as 666.
    WriteLog("CGameEngine::[Creating %s render group (%d) bound to '%s' (%ld tri limit)]",
             dynamic ? "dynamic" : "static", index, group->texturePath, long(vertexLimit / 3));
    g_renderGroupCount = index + 1;
    return index;
}

// Walks the whole table, not just the rows in use, and nulls each buffer pointer so that a
// repeated call releases no buffer twice.
void ReleaseTerrainChunkTextures(CEngineCore* engine) {
    for (RenderGroup& group : g_renderGroupTable) {
        group.colourTexture.Clear();
        group.infoTexture.Clear();
        group.normalTexture.Clear();
        group.spareTexture.Clear();
        for (gfx::VertexBuffer*& buffer : group.vertexBuffers) {
            if (buffer) buffer->Release();
            buffer = nullptr;
        }
    }
    g_renderGroupCount = 0;
}

// The loading screen moves on once the first nine rows are made.
constexpr int RENDER_GROUP_FIRST_LATE_ROW = 9;

void CreateRenderGroups(CEngineCore* engine) {
    RenderGroupState& s = g_renderGroups;
    // The order must match the RenderGroupRow enum, because GroupPassDraws relies on its fixed
    // numbers as well as on the kept indices. A path containing "environment" is used as it
    // stands, while a bare name such as water.tga becomes data\textures\LOD1\water.tga.
    const FixedRow rows[RENDER_GROUP_FIXED_COUNT] = {
        {"reference.bmp", 24000, 1, 0, nullptr},
        {"explosion1.bmp", 600, 1, 0, nullptr},
        {"sprites.tga", 2000, 1, 0, nullptr},
        {"particles.tga", 2000, 1, 0, nullptr},
        {"reference.bmp", 1, 1, 0, nullptr},
        {"enterbuildingtexture.tga", 1000, 1, 0, &s.enterBuildingGroup},
        {"data\\textures\\environment\\sky.tga", 700, 1, 1, &s.skyGroup},
        {"data\\textures\\environment\\clouds.tga", 5000, 1, 1, nullptr},
        {"Grass_Tile.tga", 25000, 0, 1, &s.grassGroup},
        {"water.tga", 25000, 0, 1, &s.waterGroup},
        {"water.tga", 1000, 0, 1, &s.smallWaterGroup},
        {"reference.bmp", 1600, 1, 1, &s.backgroundGroup},
        {"raingroundwater.tga", 3000, 1, 1, &s.rainGroundWaterGroup},
        {"data\\textures\\environment\\lightning.tga", 2000, 1, 1, &s.lightningGroup},
        {"data\\textures\\environment\\rainsheet.tga", 2000, 1, 1, &s.rainSheetGroup},
        {"burnedmetal.tga", 80000, 1, 1, &s.burnedMetalGroup},
        {"data\\textures\\environment\\clouds_scrolling_sky.tga", 120, 1, 1, &s.scrollingSkyGroup},
        {"data\\textures\\environment\\clouds_scrolling.tga", 100, 1, 1, &s.scrollingCloudsGroup},
        {"data\\textures\\environment\\nightsky.tga", 6000, 1, 1, &s.nightSkyGroup},
        {"Env_grass.tga", 100, 0, 1, &s.distantGrassGroup},
    };
    // New rows are appended at the count, so it must be back at 0 for the fixed rows to get
    // indices 0 to 19.
    ReleaseTerrainChunkTextures(engine);
    ShowLoadingProgress("[6%] Creating Render Groups...");
    for (int i = 0; i < RENDER_GROUP_FIXED_COUNT; ++i) {
        if (i == RENDER_GROUP_FIRST_LATE_ROW) ShowLoadingProgress("[7%] Creating Render Groups...");
        CreateFixedRow(engine, rows[i]);
    }
    ShowLoadingProgress("[11%] Finished Creating Render Groups...");
}

void UpdateRenderGroups(CEngineCore* engine) {
    RenderGroupState& s = g_renderGroups;
    double now = GetEngineTime(engine);
    float yaw = engine->m_camAngles[1];
    // forceRefill is read here and rewritten below from the zoom alone, so a request made by a
    // camera jump causes one refill and is then spent.
    bool refill = RenderGroupRefillDue(s.lastRefill, engine->m_camPos, yaw, now, s.forceRefill != 0);
    if (refill) {
        s.staticRefill = 1;
        // Time, position and yaw are stored together whatever caused the refill, so all three
        // limits are measured from the same moment.
        s.lastRefill.time = now;
        for (int axis = 0; axis < 3; axis++) s.lastRefill.camPos[axis] = engine->m_camPos[axis];
        s.lastRefill.yaw = yaw;
    } else {
        s.staticRefill = 0;
    }
    // While the zoom moves, every frame refills.
    s.forceRefill = (s.zoomValue > 0.0f && s.zoomValue < 1.0f) ? 1 : 0;

    for (int i = 0; i < g_renderGroupCount; i++) {
        RenderGroup* group = &g_renderGroupTable[i];
        // Dynamic groups are emptied on every call except the tile-mesh group; static groups only
        // on a refill, and the water group not even then. Vertices added before this loop would be
        // dropped with the count, so filling has to come after it.
        if (group->dynamic ? i != s.tileMeshGroup : (refill && i != s.waterGroup)) EmptyRenderGroup(group);
    }
    s.currentBuffer = 0;
    UpdateCityAtCamera(&g_city);
    FillSpriteEffectVB(engine);
}

void ResizeVBs() { GetEngineTime(&g_engineCore); }

// Can be called again, since each old declaration is released before its replacement is made. If
// the first cannot be made, the skinned one is left as it was.
void CreateVertexDeclarations(CEngineCore* engine) {
    using gfx::DeclType;
    using gfx::DeclUsage;
    // The second number is the byte offset in the vertex. The last pair starts at 44 and takes 8
    // bytes, which gives 52; the offsets must follow the layout of RenderGroupVertex.
    static const gfx::VertexElement groupVertex[] = {
        {0, 0, DeclType::Float3, DeclUsage::Position, 0},  {0, 12, DeclType::Float3, DeclUsage::Normal, 0},
        {0, 24, DeclType::Color, DeclUsage::Color, 0},     {0, 28, DeclType::Float2, DeclUsage::TexCoord, 0},
        {0, 36, DeclType::Float2, DeclUsage::TexCoord, 1}, {0, 44, DeclType::Float2, DeclUsage::TexCoord, 2},
    };
    // The four bone indices travel packed in one 4-byte colour at offset 24. The last element
    // starts at 48 and takes 16 bytes, which gives 64.
    static const gfx::VertexElement skinnedVertex[] = {
        {0, 0, DeclType::Float3, DeclUsage::Position, 0},     {0, 12, DeclType::Float3, DeclUsage::BlendWeight, 0},
        {0, 24, DeclType::Color, DeclUsage::BlendIndices, 0}, {0, 28, DeclType::Float3, DeclUsage::Normal, 0},
        {0, 40, DeclType::Float2, DeclUsage::TexCoord, 0},    {0, 48, DeclType::Float4, DeclUsage::TexCoord, 1},
    };
    gfx::Device* device = g_direct3d.m_device;
    RenderGroupState& s = g_renderGroups;
    if (s.vertDecl) s.vertDecl->Release();
    s.vertDecl = nullptr;
    if (!device || gfx::Failed(device->CreateVertexDeclaration(groupVertex, 6, &s.vertDecl))) {
        s.vertDecl = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to create m_pVertDecl shader declaration!]");
        return;
    }
    if (s.skinnedMeshDecl) s.skinnedMeshDecl->Release();
    s.skinnedMeshDecl = nullptr;
    if (gfx::Failed(device->CreateVertexDeclaration(skinnedVertex, 6, &s.skinnedMeshDecl))) {
        s.skinnedMeshDecl = nullptr;
        WriteLog("CGameEngine::[ERROR: Failed to create m_pSkinnedMeshDecl shader declaration!]");
    }
}

// The pointers are nulled so that neither a second call nor CreateVertexDeclarations releases the
// same objects again.
void ReleaseVertexDeclarations() {
    RenderGroupState& s = g_renderGroups;
    if (s.vertDecl) s.vertDecl->Release();
    if (s.skinnedMeshDecl) s.skinnedMeshDecl->Release();
    s.vertDecl = nullptr;
    s.skinnedMeshDecl = nullptr;
}

RenderGroupVertex* LockRenderGroup(RenderGroup* group, int32_t* room) {
    *room = 0;
    int slot = g_renderGroups.currentBuffer;
    gfx::VertexBuffer* buffer = (slot >= 0 && slot < RENDER_GROUP_BUFFER_SLOTS) ? group->vertexBuffers[slot] : nullptr;
    // A count equal to the limit means full, so a non-null result has room for at least one
    // vertex, though perhaps not for a whole triangle.
    if (!buffer || group->vertexCount < 0 || group->vertexCount >= group->vertexLimit) return nullptr;
    void* data = nullptr;
    // The lock starts behind the vertices already there: with 1500 of 2000 used the offset is 1500
    // * 52 = 78000 bytes and the room is 500.
    if (buffer->Lock(uint32_t(group->vertexCount) * sizeof(RenderGroupVertex), 0, &data, 0) != gfx::kOk || !data)
        return nullptr;
    *room = group->vertexLimit - group->vertexCount;
    return static_cast<RenderGroupVertex*>(data);
}

// Call it only after LockRenderGroup has returned a pointer, because the slot and buffer are used
// without a check. A part triangle at the end is not counted: 8 vertices written add 6, and the
// next lock writes over the last two.
void UnlockRenderGroup(RenderGroup* group, int32_t written) {
    group->vertexBuffers[g_renderGroups.currentBuffer]->Unlock();
    group->vertexCount += written - written % 3;
}

void DrawRenderGroup(gfx::Device* device, RenderGroup* group) {
    int slot = g_renderGroups.currentBuffer;
    gfx::VertexBuffer* buffer = (slot >= 0 && slot < RENDER_GROUP_BUFFER_SLOTS) ? group->vertexBuffers[slot] : nullptr;
    if (!device || !buffer || group->vertexCount < 1) return;
    device->SetStreamSource(0, buffer, 0, sizeof(RenderGroupVertex));
    device->SetTexture(0, group->colourTexture.Get());
    // The draw is held to what the buffer can contain: a count of 2400 with a limit of 2000 draws
    // 666 triangles.
    int32_t count = group->vertexCount < group->vertexLimit ? group->vertexCount : group->vertexLimit;
    device->DrawPrimitive(gfx::Primitive::TriangleList, 0, count / 3);
}
