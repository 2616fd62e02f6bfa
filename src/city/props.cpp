/*
 * Keeps the table of props and the graphics resources made from it. AddProp fills the row at the
 * current count and loads its model; AllocPropsBuffers later bakes the rows in use into vertex
 * buffers, which needs a graphics device. ReleasePropBuffers drops the device resources but keeps
 * the models, so the same rows can be baked again after a device reset. DeleteReferenceProps frees
 * everything and empties the table.
 */
#include "city/props.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/log.h"
#include "base/package.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "models/model_vertex_copy.h"

// Starts zeroed, so the null checks and deletes below also work on rows that were never filled.
PropTable g_props{};

namespace {

struct ReferenceProp {
    const char* name;
    // Bare file name; LoadReferenceProps adds folder and extension, so "bin1" becomes
    // "data\models\objects\bin1.ms3d".
    const char* file;
    uint8_t propClass;
    uint8_t group;
    float value;
};

// The order here is the order of the table's rows, so moving an entry changes prop indices. An
// entry too many does not compile, but one too few leaves null strings that LoadReferenceProps
// would still read.
const ReferenceProp ReferenceProps[REFERENCE_PROP_COUNT] = {
    {"Small Bag", "bagcrs1", 1, 0, 1.0f},
    {"Small Bag", "bagcrs1a", 1, 0, 1.0f},
    {"Paper Bag", "bagpp1", 1, 1, 1.0f},
    {"Paper Bag", "bagpp2", 1, 1, 1.0f},
    {"Garbage Bin", "bin1", 3, 2, 15.0f},
    {"Garbage Bag", "binBag1", 1, 3, 3.0f},
    {"Garbage Bag", "binBag2", 1, 3, 3.0f},
    {"Garbage Bag", "binBag3", 1, 3, 3.0f},
    {"Plastic Cone", "bollard1", 2, 4, 3.0f},
    {"Beer Bottle", "btBeer2", 1, 5, 1.2f},
    {"Wine Bottle", "btWine1", 1, 5, 1.3f},
    {"Cardboard box", "bxcrdb1", 1, 6, 2.0f},
    {"Cardboard box", "bxcrdb1a", 1, 6, 2.0f},
    {"Cardboard box", "bxcrdb1b", 1, 6, 2.0f},
    {"Cardboard box", "bxcrdb2", 1, 6, 2.0f},
    {"Cardboard box", "bxcrdb2a", 1, 6, 2.0f},
    {"Cardboard box", "bxcrdb3", 1, 6, 2.0f},
    {"Cardboard box", "bxcrdb3a", 1, 6, 2.0f},
    {"Cardboard box", "bxcrdb3b", 1, 6, 2.0f},
    {"Box of smokes", "cgtpkt1", 1, 7, 1.0f},
    {"Plastic Crate", "crate1", 1, 8, 2.2f},
    {"Plastic Crate", "crate2", 1, 8, 2.2f},
    {"Plastic Crate", "crate3", 1, 8, 2.2f},
    {"Cup", "cup1", 1, 9, 1.0f},
    {"Cup", "cup2", 1, 9, 1.0f},
    {"Dumpster", "dumpster", 4, 10, 40.0f},
    {"Dumpster", "dumpster2", 4, 10, 40.0f},
    {"Fire Hydrant", "hydrant", 3, 11, 30.0f},
    {"Milk Carton", "milk", 1, 9, 1.0f},
    {"Newspaper Dispenser", "newspapera", 3, 2, 18.0f},
    {"Newspaper Dispenser", "newspaperb", 3, 2, 18.0f},
    {"Orange Juice Carton", "oj", 1, 9, 1.0f},
    {"Newspaper", "paper1", 0, 10, 1.0f},
    {"Newspaper", "paper2", 0, 10, 1.0f},
    {"Newspaper", "paper3", 0, 10, 1.0f},
    {"Newspaper", "paper4", 0, 10, 1.0f},
    {"Newspaper", "paper5", 0, 10, 1.0f},
    {"Newspaper", "paper6", 0, 10, 1.0f},
    {"Newspaper", "paper7", 0, 10, 1.0f},
    {"Plastic Plate", "plate", 1, 8, 2.0f},
    {"Wood Pallete", "wood", 1, 13, 3.0f},
    {"Wood Pallete", "wood2", 1, 13, 3.0f},
    {"Wood Pallete", "wood3", 1, 13, 3.0f},
    {"Shotgun Shell", "shotgunshell", 1, 14, 0.8f},
    {"Pistol Brass", "pistolbrass", 1, 15, 0.8f},
    {"Rifle Brass", "riflebrass", 1, 15, 0.8f},
};

constexpr int PROP_TEXTURE_LEVEL = 5;

// Bakes one row: the model's triangles turned upright, scaled, measured from the
// origin and lowered by half their height.
void BakeProp(gfx::Device* device, int index) {
    PropRecord& row = g_props.rows[index];
    const int32_t triangles = row.model ? row.model->m_NumTriangles : 0;
    WriteLog("Allocating buffers for city prop (index[%d]), '%s' %d triangles, %d materials/textures", index, row.name,
             triangles, int(row.materialCount));
    // A row without geometry keeps no buffer and a baked count of 0.
    if (triangles <= 0) return;
    std::vector<RenderGroupVertex> vertices(size_t(triangles) * 3);
    int written = 0;
    Matrix4x4 rotation;
    // A quarter turn backwards about the x axis.
    const Vec3 angles{-3.14159265358979f / 2.0f, 0.0f, 0.0f};
    MatrixRotationEuler(&rotation, &angles);
    CopyModelToVertexArray(row.model, vertices.data(), &written, int(vertices.size()), 0.0f, 0.0f, 0.0f,
                           PROP_BAKE_SCALE, PROP_BAKE_SCALE, PROP_BAKE_SCALE, -1, 0, &rotation, 1.0f, 1.0f, 1.0f, 1.0f);
    // Both corners start at the origin, so the box always includes it. Vertices with y from 2 to 5
    // give a height of 5, not 3.
    float lowest[3] = {0.0f, 0.0f, 0.0f}, highest[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < written; ++k) {
        const float position[3] = {vertices[k].x, vertices[k].y, vertices[k].z};
        for (int a = 0; a < 3; ++a) {
            lowest[a] = std::fmin(lowest[a], position[a]);
            highest[a] = std::fmax(highest[a], position[a]);
        }
    }
    for (int a = 0; a < 3; ++a) row.boxSize[a] = std::fabs(highest[a] - lowest[a]);
    // A model standing on the origin with height 3 ends up from -1.5 to 1.5, centred on its own
    // middle.
    for (int k = 0; k < written; ++k) vertices[k].y -= row.boxSize[1] / 2.0f;
    WriteLog("     Added %d triangles to VB, Bounding Box Size(%f,%f,%f)", written / 3, row.boxSize[0], row.boxSize[1],
             row.boxSize[2]);

    void* data = nullptr;
    const uint32_t bytes = uint32_t(triangles) * 3 * sizeof(RenderGroupVertex);
    if (gfx::Failed(
            device->CreateVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::Pool::Managed, &row.vertexBuffer))) {
        // Nulling the pointer lets the next test handle a failed creation and a failed lock
        // together.
        row.vertexBuffer = nullptr;
    }
    if (!row.vertexBuffer || gfx::Failed(row.vertexBuffer->Lock(0, 0, &data, gfx::kLockDiscard))) {
        WriteLog("ERROR! AllocPropsBuffers VBLock(m_pModelVB) %d failed", index);
        if (row.vertexBuffer) row.vertexBuffer->Release();
        row.vertexBuffer = nullptr;
        // Leaves the baked count at the 0 set by ReleasePropBuffers, though boxSize already holds
        // the new measurements.
        return;
    }
    // Vertices a group could not fit are never drawn: the count is what was written.
    std::memcpy(data, vertices.data(), size_t(written) * sizeof(RenderGroupVertex));
    row.vertexBuffer->Unlock();
    row.bakedTriangles = written / 3;

    // Each prop has one texture, taken from the model's first material.
    const char* textureName = row.model->GetMaterial(0).m_pTextureFilename;
    if (textureName && textureName[0]) {
        char path[256];
        std::snprintf(path, sizeof path, "data\\textures\\LOD%d\\%s", PROP_TEXTURE_LEVEL, textureName);
        // The slot object outlives a release, which only clears it, so a second bake reuses it.
        if (!row.texture) row.texture = new CTextureSlot();
        CPackage::LoadTexture(path, &g_engineCore.m_package[0], row.texture, TEXTURE_FULL_MIP_CHAIN,
                              TEXTURE_COLOUR_KEY_MAGENTA);
    }
}

void ReleaseAtShutdown() { ReleasePropBuffers(); }

}  // namespace

void LoadReferenceProps() {
    // Only the count is reset; the rows keep their old contents until AddProp overwrites them.
    g_props.count = 0;
    char path[PROP_PATH_LENGTH];
    for (const ReferenceProp& prop : ReferenceProps) {
        std::snprintf(path, sizeof path, "data\\models\\objects\\%s.ms3d", prop.file);
        AddProp(prop.name, path, prop.propClass, prop.group, prop.value);
    }
}

bool AddProp(const char* name, const char* modelPath, uint8_t propClass, uint8_t group, float value) {
    const int index = g_props.count;
    if (index < 0 || index >= PROP_ROW_COUNT) {
        WriteLog("CGameEngine::[ERROR: Prop table is full (%d rows), '%s' not added]", PROP_ROW_COUNT, name);
        return false;
    }
    WriteLog("Loading prop index[%d], %s, model path '%s'...", index, name, modelPath);
    // Names and paths longer than their fields are cut short, but the model is loaded from the
    // full path passed in.
    PropRecord& row = g_props.rows[index];
    std::snprintf(row.name, sizeof row.name, "%s", name);
    std::snprintf(row.modelPath, sizeof row.modelPath, "%s", modelPath);
    row.propClass = propClass;
    row.group = group;
    row.value = value;
    // The row may still own a model from an earlier load, because resetting the count frees
    // nothing. Its vertex buffer is left alone here and replaced by the next AllocPropsBuffers.
    delete row.model;
    row.model = new CModel();
    row.model->RestartAnimation();
    LoadPackageModel(modelPath, row.model);
    row.materialCount = int8_t(row.model->m_NumMaterials);
    // Raised last, once the row is filled, so loops over the rows in use do not reach a half-made
    // one.
    g_props.count = index + 1;
    return true;
}

void AllocPropsBuffers() {
    // Releasing first makes repeated calls harmless; without it each bake would overwrite pointers
    // to live buffers. It happens even when there is no device to bake with.
    ReleasePropBuffers();
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return;
    for (int index = 0; index < g_props.count; ++index) BakeProp(device, index);
}

void ReleasePropBuffers() {
    for (int index = 0; index < g_props.count && index < PROP_ROW_COUNT; ++index) {
        PropRecord& row = g_props.rows[index];
        if (row.vertexBuffer) row.vertexBuffer->Release();
        // The null pointer keeps a second release, at shutdown after a reset for instance, from
        // releasing the buffer twice.
        row.vertexBuffer = nullptr;
        row.bakedTriangles = 0;
        if (row.texture) row.texture->Clear();
    }
}

void DeleteReferenceProps() {
    WriteLog("Deleting all reference props...");
    // Goes over the whole table and not just the rows in use, since rows past the count can still
    // own models and buffers from a longer earlier load.
    for (PropRecord& row : g_props.rows) {
        std::snprintf(row.name, sizeof row.name, "NULL");
        std::snprintf(row.modelPath, sizeof row.modelPath, "NULL");
        row.propClass = PROP_CLEARED;
        row.group = PROP_CLEARED;
        if (row.vertexBuffer) row.vertexBuffer->Release();
        row.vertexBuffer = nullptr;
        row.bakedTriangles = 0;
        delete row.texture;
        row.texture = nullptr;
        delete row.model;
        row.model = nullptr;
    }
    g_props.count = 0;
}

int32_t AdvancePropCounter() {
    g_props.counter += 1;
    // The value 70 itself is still returned; the next call reaches 71 and restarts. With a
    // counterStart of 0 the sequence runs 69, 70, 0, 1.
    if (g_props.counter > PROP_COUNTER_WRAP) g_props.counter = g_props.counterStart;
    return g_props.counter;
}

// Goes to 0, not to counterStart, so the next AdvancePropCounter returns 1 unless that is past the
// wrap.
void ResetPropCounter() { g_props.counter = 0; }

void InstallPropServices() {
    // After a reset the props have no buffers until AllocPropsBuffers is called again.
    g_resetReleaseSteps[RESET_PROP_BUFFERS] = ReleasePropBuffers;
    g_shutdownReleaseSteps[SHUTDOWN_PROP_BUFFERS] = ReleaseAtShutdown;
}
