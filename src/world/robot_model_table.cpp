/*
 * Keeps the robot models in a table indexed by model number and handles their loading and release.
 * InitRobots goes through the fixed row list and LoadRobotModel fills one record per row, with an
 * optional low-detail model. Graphics work goes through the RobotModelGpu hooks, each tested
 * before use, so the table also works with none installed. The records own their models:
 * ReleaseRobotModel deletes them and returns the record to its empty state, which is also the
 * state set at start-up.
 */
#include "world/robot_model_table.h"

#include <cstdio>
#include <initializer_list>

#include "base/console.h"
#include "base/loading_progress.h"
#include "base/log.h"
#include "models/model.h"
#include "models/model_loading.h"
#include "world/world_links.h"

// Indexed by model number, not by position in the list above. Numbers without a row, such as 6,
// stay empty with kind ROBOT_KIND_NONE.
RobotModelRecord RobotModel[WORLD_ROBOT_MODEL_COUNT] = {};
RobotModelGpuHooks RobotModelGpu{};

// clang-format off
const RobotModelRow RobotModelRows[ROBOT_MODEL_TABLE_ROWS] = {
    {0, "ShellCasing.ms3d", nullptr, "_c.tga", 1, 1.0f, ROBOT_KIND_GIB},
    {1, "Flamethrower.ms3d", nullptr, "_d.tga", 1, 1.0f, ROBOT_KIND_WEAPON},
    {2, "MultipleRocketLauncher.ms3d", nullptr, "_d.tga", 1, 1.0f, ROBOT_KIND_WEAPON},
    {3, "LightChassis_Wheels.ms3d", "LightChassis_Wheels_LOD.ms3d", "_d.tga", 1, 1.0f, ROBOT_KIND_CHASSIS},
    {4, "TankChassis_Treads.ms3d", "TankChassis_Treads_LOD.ms3d", "_d.tga", 1, 1.0f, ROBOT_KIND_CHASSIS},
    {5, "HeavyMechWheels.ms3d", "HeavyMechWheels_LOD.ms3d", "_d.tga", 1, 1.0f, ROBOT_KIND_CHASSIS},
    {7, "Hovercraft.ms3d", "Hovercraft_LOD.ms3d", "_d.tga", 1, 1.0f, ROBOT_KIND_CHASSIS},
    {8, "respawnbunker_i.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_BUNKER},
    {10, "Environment_DesertBush1.ms3d", nullptr, "_d.tga", 1, 0.0f, ROBOT_KIND_VEGETATION},
    {11, "Environment_DesertTree1.ms3d", nullptr, "_d.tga", 0, 0.0f, ROBOT_KIND_VEGETATION},
    {12, "Environment_DesertRock1.ms3d", nullptr, "_d.tga", 0, 0.0f, ROBOT_KIND_VEGETATION},
    {13, "Environment_Grasspatch.ms3d", nullptr, "_c.tga", 0, 1.0f, ROBOT_KIND_GRASS},
    {14, "respawnbunker_e.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_BUNKER},
    {17, "SingleBarrelMachineGun.ms3d", nullptr, "_d.tga", 1, 1.0f, ROBOT_KIND_WEAPON},
    {18, "SingleRocketLauncher.ms3d", nullptr, "_d.tga", 1, 1.0f, ROBOT_KIND_WEAPON},
    {19, "Radar.ms3d", nullptr, "_d.tga", 1, 1.0f, ROBOT_KIND_WEAPON},
    {26, "RobotDebris.ms3d", nullptr, "_c.tga", 1, 1.0f, ROBOT_KIND_DEBRIS},
    {27, "Environment_DesertTree1.ms3d", nullptr, "_d.tga", 0, 0.0f, ROBOT_KIND_VEGETATION},
    {30, "windturbine.ms3d", "windturbine_LOD.ms3d", "_c.tga", 1, 0.0f, ROBOT_KIND_BUILDING},
    {31, "warehouse.ms3d", "warehouse_LOD.ms3d", "_c.tga", 1, 0.0f, ROBOT_KIND_BUILDING},
    {32, "powerline.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_BUILDING},
    {33, "radarbuilding.ms3d", "radarbuilding_LOD.ms3d", "_c.tga", 1, 0.0f, ROBOT_KIND_BUILDING},
    {34, "Silo_Closed.ms3d", "Silo_Closed_LOD.ms3d", "_c.tga", 1, 0.0f, ROBOT_KIND_BUILDING},
    {35, "Silo_Open.ms3d", "Silo_Open_LOD.ms3d", "_c.tga", 1, 0.0f, ROBOT_KIND_BUILDING},
    {36, "RespawnBunker_FF.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_FORCE_FIELD},
    {38, "icbm.ms3d", "icbm_lod.ms3d", "_c.tga", 1, 0.0f, ROBOT_KIND_MISSILE},
    {39, "MarineBlueRagdoll.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_RAGDOLL},
    {40, "MarineRedRagdoll.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_RAGDOLL},
    {41, "Flag.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_FLAG},
    {42, "Rocket.ms3d", nullptr, "_d.tga", 1, 0.0f, ROBOT_KIND_ROCKET},
    {43, "Transport_Ship.ms3d", nullptr, "_c.tga", 1, 0.0f, ROBOT_KIND_BUILDING},
    {44, "HumanGib.ms3d", nullptr, "_c.tga", 1, 1.0f, ROBOT_KIND_GIB},
    {45, "DirtGib.ms3d", nullptr, "_c.tga", 1, 1.0f, ROBOT_KIND_GIB},
    {46, "RobotGib.ms3d", nullptr, "_c.tga", 1, 1.0f, ROBOT_KIND_GIB},
};
// clang-format on
const RobotModelRow TitleTextModelRow = {TITLE_TEXT_MODEL, "BrontaxText.ms3d", nullptr, "_d.tga", 1, 0.0f,
                                         ROBOT_KIND_TITLE};

namespace {

// Empty part slots hold -1, so the lookups below must accept numbers outside the table.
bool ValidRow(int32_t row) { return row >= 0 && row < WORLD_ROBOT_MODEL_COUNT; }

// The caller owns the returned model. Each call makes a new one, so rows 11 and 27, which name the
// same file, hold separate models and each can be deleted on its own.
CModel* LoadModelFile(const char* file) {
    char path[160];
    // A path longer than the buffer is cut off, not written past its end.
    std::snprintf(path, sizeof(path), "data\\models\\%s", file);
    CModel* model = new CModel();
    model->RestartAnimation();
    LoadPackageModel(path, model);
    return model;
}

// Overwrites the model pointers without freeing them, so it may only be used on a record that was
// never filled or whose models are already deleted.
void EmptyRecord(RobotModelRecord* record) {
    *record = RobotModelRecord{};
    record->m_iKind = ROBOT_KIND_NONE;
    // Joints start as identity matrices, so a model without a pose is not collapsed to a point by
    // zero matrices.
    for (Matrix4x4& joint : record->m_mJoints) {
        joint = Matrix4x4{};
        for (int i = 0; i < 4; ++i) joint.m[i][i] = 1.0f;
    }
}

// Its constructor empties the whole table during static initialisation. It is defined after
// RobotModel in the same source, which guarantees that the table is initialised first.
struct EmptyRowsAtStart {
    EmptyRowsAtStart() {
        for (RobotModelRecord& record : RobotModel) EmptyRecord(&record);
    }
} EmptyRows;

}  // namespace

// Null for a number outside the table as well as for a row with no model loaded.
CModel* RobotModelAt(int32_t row) { return ValidRow(row) ? RobotModel[row].m_pModel : nullptr; }

// The robot tick passes a chassis slot's model number straight in; an empty slot's -1 yields
// ROBOT_KIND_NONE and so fails its chassis test.
int32_t RobotModelKind(int32_t row) { return ValidRow(row) ? RobotModel[row].m_iKind : ROBOT_KIND_NONE; }

void ReleaseRobotModel(RobotModelRecord* record) {
    if (!record) return;
    // The hook runs first, while the record still holds its models and can be read.
    if (RobotModelGpu.release) RobotModelGpu.release(record);
    for (CModel* model : {record->m_pModel, record->m_pModelLod}) {
        if (!model) continue;
        model->Free();
        delete model;
    }
    // Clears the deleted pointers, so releasing the same record again finds no model to delete.
    EmptyRecord(record);
}

// The row argument alone decides which record is filled; source.index is not looked at here.
void LoadRobotModel(int32_t row, const RobotModelRow& source) {
    if (!ValidRow(row)) return;
    RobotModelRecord* record = &RobotModel[row];
    // Releasing first lets a row be loaded again without leaking the models it held.
    ReleaseRobotModel(record);
    ShowLoadingProgress("[25%] Loading robots...");
    record->m_pModel = LoadModelFile(source.file);
    // With no low-detail file the pointer stays null, as the release above left it.
    if (source.lodFile) record->m_pModelLod = LoadModelFile(source.lodFile);
    record->m_bLuminous = source.luminous;
    record->m_fAlphaMode = source.alphaMode;
    record->m_iKind = source.kind;
    // Called last, so the hook finds the models, flags and kind already in the record.
    if (RobotModelGpu.build) RobotModelGpu.build(row, source);
    const CModel* full = record->m_pModel;
    ConsolePrint(WorldConsole(), "Loaded robot part '%s' with %d triangles, %d verts, %d materials, %d joints!",
                 source.file, full->m_NumTriangles, full->m_NumVertices, full->m_NumMaterials, full->m_NumJoints);
    if (const CModel* lod = record->m_pModelLod) {
        ConsolePrint(WorldConsole(), "Loaded robot LOD part '%s' with %d triangles, %d verts, %d materials, %d joints!",
                     source.lodFile, lod->m_NumTriangles, lod->m_NumVertices, lod->m_NumMaterials, lod->m_NumJoints);
    }
}

void InitRobots() {
    // The effect is loaded before the loop, so it comes ahead of each row's build hook.
    if (RobotModelGpu.loadEffect) RobotModelGpu.loadEffect();
    // The target is row.index because the list has gaps: the hovercraft is the seventh entry but
    // belongs in row 7, not 6.
    for (const RobotModelRow& row : RobotModelRows) LoadRobotModel(row.index, row);
    WriteLog("CGameWorld::[Robot model table loaded: %d rows]", ROBOT_MODEL_TABLE_ROWS);
}

void ReleaseRobotResources() {
    if (RobotModelGpu.releaseEffect) RobotModelGpu.releaseEffect();
    // Covers the whole table; rows that were never loaded have null models and are simply reset.
    for (RobotModelRecord& record : RobotModel) ReleaseRobotModel(&record);
    // Goes over the full pool, not just RobotCount, so maps held by rows outside the current game
    // are dropped too. The robot records themselves remain.
    for (CRobot& robot : g_world.m_robots) ReleaseRobotShadowMap(&robot);
}
