/*
 * Draws the soldiers in batches from three vertex buffers, one each for the halted, dead and
 * walking pose, every buffer holding INFANTRY_BATCH numbered copies of the posed model.
 * LoadHumanData registers the device steps and loads the gib and soldier models; LoadHumanDataOn
 * makes the buffers and BuildInstanceBuffer fills them from the pose last set on InfantryModel.
 * Each frame RenderInfantry collects the visible soldiers, and DrawSoldiers goes through passes,
 * teams and states while DrawGroup uploads positions and draws. g_humanData holds the device
 * objects, and nothing is drawn from it until all of them exist.
 */
#include "render/infantry_render.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/geometry_triangles.h"
#include "base/log.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "models/milkshape_model.h"
#include "models/model.h"
#include "physics/havok.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/math.h"
#include "platform/os/paths.h"
#include "render/robot_render.h"
#include "world/debris.h"
#include "world/game_world.h"
#include "world/infantry.h"
#include "world/world_links.h"

HumanData g_humanData{};
InfantryDrawSetup InfantryDrawing{};

namespace {

constexpr float MODEL_OFFSET[3] = {-9.75f, 44.0f, -26.3f};
constexpr float MODEL_SCALE = 0.375f;
// A soldier in any other state matches no group in DrawSoldiers and is not drawn from these
// buffers.
constexpr uint8_t DRAWN_STATES[3] = {INFANTRY_HALTED, INFANTRY_ADVANCING, INFANTRY_DEAD};

// Reads the soldier model from a file on disk (the package loader hands over a
// disk path, unpacking to a temporary file when the model lives in the package).
class InfantryModelFile : public CModelTarget {
public:
    void LoadFromFile(const char* diskPath) override {
        FILE* file = os::OpenFile(diskPath, "rb");
        // The loader's call hands back no result here, so this flag is how the caller learns
        // whether the file opened and parsed.
        loaded = file && InfantryModel.Load(file);
    }
    void AdvanceAnimation() override {}
    bool loaded = false;
};

// The debris pieces' gib model, read the same way.
class GibModelFile : public CModelTarget {
public:
    void LoadFromFile(const char* diskPath) override { loaded = GibModel.LoadMS3D(diskPath) == 1; }
    void AdvanceAnimation() override {}
    bool loaded = false;
    // Static because DebrisGibModel goes on pointing at it after the local GibModelFile in
    // LoadGibModel is gone.
    static CModel GibModel;
};
CModel GibModelFile::GibModel;

void LoadGibModel() {
    // Cleared first and set again only after a good load, so a failure leaves null and not a
    // pointer to a freed model.
    DebrisGibModel = nullptr;
    GibModelFile::GibModel.Free();
    GibModelFile file;
    CPackage::LoadModel(DEBRIS_GIB_MODEL_PATH, &g_engineCore.m_package[0], &file);
    if (file.loaded) DebrisGibModel = &GibModelFile::GibModel;
}

void Release(gfx::Resource* resource) {
    if (resource) resource->Release();
}

bool CreateBuffer(gfx::Device* device, gfx::VertexBuffer** out, const char* failure) {
    // Sized for all copies: with 100 triangles, a batch of 32 and the 52-byte vertex of the
    // declaration, 100 * 3 * 32 * 52 = 499200 bytes. BuildInstanceBuffer checks the buffer's
    // length against the same product.
    const uint32_t bytes = static_cast<uint32_t>(g_humanData.triangles) * 3u * INFANTRY_BATCH * sizeof(InfantryVertex);
    if (gfx::Failed(device->CreateVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, out)) || !*out) {
        *out = nullptr;
        WriteLog("CGameEngine::[%s]", failure);
        return false;
    }
    return true;
}

bool PoseInto(float frame, gfx::VertexBuffer* buffer) {
    // The pose lives in the shared InfantryModel, so the frame must be set just before the buffer
    // is built from it.
    InfantryModel.SetFrame(frame);
    return BuildInstanceBuffer(buffer);
}

void RegisterDeviceSteps() {
    g_resetReleaseSteps[RESET_HUMAN_DATA] = ReleaseHumanData;
    g_shutdownReleaseSteps[SHUTDOWN_HUMAN_DATA] = ReleaseHumanData;
    // The restore step runs the whole load again, which writes these same slots once more with the
    // same functions. It returns 1 whatever the load did.
    g_restoreSteps[RESTORE_HUMAN_DATA] = [] {
        LoadHumanData();
        return 1;
    };
}

gfx::VertexBuffer* BufferFor(uint8_t state) {
    if (state == INFANTRY_HALTED) return g_humanData.halted;
    if (state == INFANTRY_DEAD) return g_humanData.dead;
    // Any state but halted and dead gets the walk buffer; of the drawn states that leaves
    // INFANTRY_ADVANCING.
    return g_humanData.walk;
}

int32_t DrawGroup(gfx::Device* device, gfx::Effect* effect, const int32_t* visible, int32_t count, int32_t team,
                  uint8_t state) {
    Vec4 positions[INFANTRY_BATCH];
    int32_t batch = 0, draws = 0;
    gfx::VertexBuffer* buffer = BufferFor(state);
    // Draws the first `batch` copies in the buffer. Each copy's vertices carry its number, which
    // matches an index in gInstancedPositions, so copy 0 goes with the first soldier gathered. The
    // array changes inside an open pass and needs CommitChanges before the draw.
    auto flush = [&]() {
        if (batch == 0) return;
        effect->SetVectorArray("gInstancedPositions", positions, batch);
        effect->CommitChanges();
        device->SetStreamSource(0, buffer, 0, sizeof(InfantryVertex));
        device->DrawPrimitive(gfx::Primitive::TriangleList, 0, batch * g_humanData.triangles);
        ++draws;
        batch = 0;
    };
    for (int32_t k = 0; k < count; ++k) {
        const InfantryRecord& s = g_world.m_infantry[visible[k]];
        if (s.m_iTeam != team || s.m_iState != state) continue;
        // The fourth component is the heading in eighths of a turn, the spacing of the matrices
        // DrawSoldiers uploads: 90 degrees becomes 2, and matrix 2 is the turn of 90 degrees.
        positions[batch++] = {s.m_vPosition[0], s.m_vPosition[1], s.m_vPosition[2], s.m_fHeading / 360.0f * 8.0f};
        // Flushing at the limit keeps the next write inside the array. For a batch of 32, 70
        // matching soldiers make draws of 32, 32 and 6, the last from the flush after the loop.
        if (batch == INFANTRY_BATCH) flush();
    }
    flush();
    return draws;
}

// The soldiers of both teams in the three drawn states, batch by batch.
int32_t DrawSoldiers(gfx::Device* device, gfx::Effect* effect, const int32_t* visible, int32_t count) {
    int32_t draws = 0;
    // Only the drawing re-poses the walk buffer, when the update moved the frame on.
    if (g_humanData.walkFrame != InfantryWalkFrame) {
        PoseInto(static_cast<float>(InfantryWalkFrame), g_humanData.walk);
        g_humanData.walkFrame = InfantryWalkFrame;
    }
    effect->SetTechnique(ConsoleVariables[GV_O_SHADER_QUALITY].value == 0.0f ? "InstancedHumansLow"
                                                                             : "InstancedHumans");
    const gfx::Matrix identity = gfx::MatrixIdentity();
    gfx::Matrix view = identity, projection = identity;
    device->GetTransform(gfx::TransformKind::View, &view);
    device->GetTransform(gfx::TransformKind::Projection, &projection);
    effect->SetMatrix("worldMatrix", identity);
    effect->SetMatrix("worldInverseTransposeMatrix", identity);
    // The world matrix is the identity, so view times projection is already the full product; each
    // soldier's place comes from gInstancedPositions instead.
    effect->SetMatrix("worldViewProjectionMatrix", gfx::MatrixMultiply(view, projection));
    effect->SetMatrix("viewMatrix", view);
    effect->SetVector("gWorldPos", gfx::Vec4{0, 0, 0, 0});
    effect->SetVector("gTexCoordAnimation", gfx::Vec4{0, 0, 0, 0});
    gfx::Matrix turns[8];
    for (int k = 0; k < 8; ++k) turns[k] = gfx::MatrixRotationY(static_cast<float>(k) * 45.0f * 3.14159265f / 180.0f);
    effect->SetMatrixArray("worldAnimationMatrices", turns, 8);
    device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    device->SetVertexDeclaration(g_humanData.declaration);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        for (int32_t team = 0; team < 2; ++team) {
            // Set once per team for its three states. The CommitChanges in DrawGroup carries it to
            // the device together with the positions.
            effect->SetTexture("colorMapTexture", InfantryDrawing.teamColour[team]);
            for (uint8_t state : DRAWN_STATES) draws += DrawGroup(device, effect, visible, count, team, state);
        }
        effect->EndPass();
    }
    effect->End();
    // The colour texture was set here, not through the robots' material cache.
    ForgetMaterialTextures();
    return draws;
}

}  // namespace

void LoadHumanData() {
    // Registered before loading, so the restore step exists even if this load fails.
    RegisterDeviceSteps();
    LoadGibModel();
    LoadHumanDataOn(g_direct3d.m_device);
}

int32_t LoadHumanDataOn(gfx::Device* device) {
    // Also clears m_humanDataReady, so each early return below leaves the infantry marked as not
    // ready.
    ReleaseHumanData();
    if (!device) return 0;
    InfantryModelFile file;
    CPackage::LoadModel(INFANTRY_MODEL_PATH, &g_engineCore.m_package[0], &file);
    if (!file.loaded) {
        WriteLog("CGameEngine::[No human model: the infantry are not drawn]");
        return 0;
    }
    CConsole* console = &g_engineCore.m_console;
    ConsolePrint(console, "Loaded human model...");
    ConsolePrint(console, "--------------------------------------------");
    ConsolePrint(console, "   %d triangles, %d vertices", InfantryModel.GetTriangleCount(),
                 InfantryModel.GetVertexCount());
    ConsolePrint(console, "   %d groups, %d joints", InfantryModel.GetGroupCount(), InfantryModel.GetJointCount());
    ConsolePrint(console, "   %d frames of animation data", InfantryModel.GetTotalFrames());
    ConsolePrint(console, "Setting up human model's tangents and joints...");
    InfantryModel.SetupJoints();
    InfantryModel.SetFrame(-1.0f);
    g_humanData.device = device;
    g_humanData.triangles = InfantryModel.GetTriangleCount();

    // Offsets and types must match InfantryVertex: 12 bytes of position, 8 of texture coordinates,
    // 12 of normal, 16 of tangent and 4 of copy number, 52 in all.
    const gfx::VertexElement elements[5] = {
        {0, 0, gfx::DeclType::Float3, gfx::DeclUsage::Position, 0},
        {0, 12, gfx::DeclType::Float2, gfx::DeclUsage::TexCoord, 0},
        {0, 20, gfx::DeclType::Float3, gfx::DeclUsage::Normal, 0},
        {0, 32, gfx::DeclType::Float4, gfx::DeclUsage::Tangent, 0},
        {0, 48, gfx::DeclType::Float1, gfx::DeclUsage::TexCoord, 1},
    };
    // A failure here leaves the infantry undrawn rather than ending the game.
    if (gfx::Failed(device->CreateVertexDeclaration(elements, 5, &g_humanData.declaration)) ||
        !g_humanData.declaration) {
        g_humanData.declaration = nullptr;
        WriteLog("CGameEngine::[Failed to create human vertex declaration.]");
        ReleaseHumanData();
        return 0;
    }
    // Stops at the first failure, and ReleaseHumanData then frees whatever was already made. The
    // triangle count is tested first so that no buffer of zero bytes is asked for, and the poses
    // come last because they need all three buffers.
    if (g_humanData.triangles <= 0 ||
        !CreateBuffer(device, &g_humanData.halted, "Failed to create human vertex buffer 1.") ||
        !CreateBuffer(device, &g_humanData.dead, "Failed to create human vertex buffer 2.") ||
        !CreateBuffer(device, &g_humanData.walk, "Failed to create human vertex buffer 4.") ||
        !PoseInto(INFANTRY_DEAD_FRAME, g_humanData.dead) || !PoseInto(INFANTRY_HALTED_FRAME, g_humanData.halted) ||
        !PoseInto(static_cast<float>(INFANTRY_FIRST_WALK_FRAME), g_humanData.walk)) {
        ReleaseHumanData();
        return 0;
    }
    // Records which frame the walk buffer holds; DrawSoldiers rebuilds it when InfantryWalkFrame
    // differs.
    g_humanData.walkFrame = INFANTRY_FIRST_WALK_FRAME;
    g_world.m_humanDataReady = 1;
    return 1;
}

void ReleaseHumanData() {
    Release(g_humanData.halted);
    Release(g_humanData.dead);
    Release(g_humanData.walk);
    Release(g_humanData.declaration);
    // Release leaves the pointers as they were, so this reset is what makes a second call
    // harmless. It also nulls the device, which stops RenderInfantry from drawing.
    g_humanData = HumanData{};
    g_world.m_humanDataReady = 0;
}

bool BuildInstanceBuffer(gfx::VertexBuffer* buffer) {
    const int32_t triangles = InfantryModel.GetTriangleCount();
    const uint32_t copyBytes = static_cast<uint32_t>(triangles) * 3u * sizeof(InfantryVertex);
    if (!buffer || triangles <= 0 || buffer->GetLength() < copyBytes * INFANTRY_BATCH) return false;
    void* data = nullptr;
    if (gfx::Failed(buffer->Lock(0, 0, &data, 0)) || !data) {
        WriteLog("CGameEngine::[Failed to lock human vertex buffer.]");
        return false;
    }
    InfantryVertex* out = static_cast<InfantryVertex*>(data);
    int32_t written = 0;
    for (int32_t g = 0; g < InfantryModel.GetGroupCount(); ++g) {
        for (uint16_t t : InfantryModel.GetGroup(g).triangleIndices) {
            // Skips a triangle number outside the model, and stops groups that list more triangles
            // than the model has from writing past the first copy.
            if (t >= triangles || written + 3 > triangles * 3) continue;
            const MilkshapeTriangle& triangle = InfantryModel.GetTriangle(t);
            InfantryVertex* corners = out + written;
            Vec3 p[3];
            Vec2 uv[3];
            for (int c = 0; c < 3; ++c) {
                InfantryVertex& v = corners[c];
                // The zeroes also give the first copy its instance number, 0; only the later
                // copies have theirs written.
                std::memset(&v, 0, sizeof(v));
                const int index = triangle.vertexIndices[c];
                if (index >= InfantryModel.GetVertexCount()) continue;
                const MilkshapeVertex& vertex = InfantryModel.GetVertex(index);
                float skinned[3];
                InfantryModel.GetSkinnedVertex(vertex, skinned);
                // The offset is in model units and is added before scaling: a skinned y of -44
                // lands at 0, and one of -36 at 8 * 0.375 = 3.
                for (int k = 0; k < 3; ++k) v.position[k] = (skinned[k] + MODEL_OFFSET[k]) * MODEL_SCALE;
                InfantryModel.GetSkinnedNormal(vertex, triangle.vertexNormals[c], v.normal);
                v.uv[0] = triangle.s[c];
                v.uv[1] = triangle.t[c];
                p[c] = {v.position[0], v.position[1], v.position[2]};
                uv[c] = {v.uv[0], v.uv[1]};
            }
            const Vec3 normal{corners[0].normal[0], corners[0].normal[1], corners[0].normal[2]};
            Vec4 tangent{};
            // One tangent per triangle, worked out from its three corners and the first corner's
            // normal, then written to all three.
            ComputeTangentBinormal(&p[0], &p[1], &p[2], &uv[0], &uv[1], &uv[2], &normal, &tangent);
            for (int c = 0; c < 3; ++c) {
                corners[c].tangent[0] = tangent.x;
                corners[c].tangent[1] = tangent.y;
                corners[c].tangent[2] = tangent.z;
                corners[c].tangent[3] = tangent.w;
            }
            written += 3;
        }
    }
    // The 31 further copies differ only in their instance number.
    const int32_t perCopy = triangles * 3;
    // Copy k starts at vertex k * perCopy: with 100 triangles, copy 2 fills vertices 600 to 899.
    // DrawGroup draws a part batch as a run from the start of the buffer, so the copies must stay
    // in number order.
    for (int32_t copy = 1; copy < INFANTRY_BATCH; ++copy) {
        InfantryVertex* target = out + copy * perCopy;
        std::memcpy(target, out, copyBytes);
        for (int32_t i = 0; i < perCopy; ++i) target[i].instance = static_cast<float>(copy);
    }
    buffer->Unlock();
    return true;
}

// Writes the indices of soldiers within range and in front of the view plane, whatever their
// state. The caller's array must have room for all active soldiers.
int32_t CollectVisibleInfantry(int32_t* out) {
    const float* camera = WorldCameraPosition();
    const float* plane = WorldViewPlane();
    int32_t count = 0;
    const int32_t soldiers = ActiveInfantryCount();
    for (int32_t i = 0; i < soldiers; ++i) {
        InfantryRecord& s = g_world.m_infantry[i];
        if (!camera) continue;
        // The camera vector is added, not subtracted, so the sum is an offset from the eye when
        // that vector holds the negated eye position.
        const float dx = s.m_vPosition[0] + camera[0];
        const float dy = s.m_vPosition[1] + camera[1];
        const float dz = s.m_vPosition[2] + camera[2];
        // This is twice the distance, not its square: an offset of (30, 0, 40) gives 100.
        // INFANTRY_DRAW_DISTANCE2 is compared on that scale. The field is written for soldiers
        // that are then left out as well.
        s.m_fCameraDistance2 = 2.0f * std::sqrt(dx * dx + dy * dy + dz * dz);
        // Tests the soldier's position only, not its extent; a point on the plane counts as in
        // front, and without a plane everyone does.
        const bool inFront =
            !plane ||
            plane[0] * s.m_vPosition[0] + plane[1] * s.m_vPosition[1] + plane[2] * s.m_vPosition[2] + plane[3] >= 0.0f;
        if (s.m_fCameraDistance2 <= INFANTRY_DRAW_DISTANCE2 && inFront) out[count++] = i;
    }
    return count;
}

int32_t InfantryDrawnCount = 0;

// Returns the number of draw calls, not of soldiers. With GV_O_HUMANS at 0 it leaves before the
// ragdolls too.
int32_t RenderInfantry(int32_t) {
    InfantryDrawnCount = 0;
    if (ConsoleVariables[GV_O_HUMANS].value == 0.0f) return 0;
    static int32_t visible[INFANTRY_RECORD_COUNT];
    // Runs before the device objects are checked, so camera distances are refreshed even in a
    // frame that draws no soldiers.
    const int32_t count = CollectVisibleInfantry(visible);
    gfx::Effect* effect = InfantryDrawing.effect;
    gfx::Device* device = g_humanData.device;
    int32_t draws = 0;
    if (effect && device && g_humanData.declaration && g_humanData.halted && g_humanData.dead && g_humanData.walk &&
        PhysicsPassCount >= PHYSICS_PASSES_BEFORE_DRAWING)
        draws = DrawSoldiers(device, effect, visible, count);
    // Counts all visible soldiers, those in states without a buffer included, and stays 0 when no
    // draw call was made.
    if (draws > 0) InfantryDrawnCount = count;
    // Outside the condition above, so ragdolls are drawn even when the soldier buffers are not
    // ready.
    CHavok::RenderRagdolls();
    return draws;
}
