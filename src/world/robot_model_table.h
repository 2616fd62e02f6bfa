// The model table of the robot battle: robot chassis and weapons, bases,
// environment buildings, vegetation, missiles, craft, gibs and rockets, addressed
// by row. InitRobots loads the rows' models at entry to the game and after a device
// reset; the meshes and kinds need no graphics device (the AI and physics read
// them), the drawing's buffers and textures are added by the robot renderer.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "world/game_world.h"

class CModel;
namespace gfx {
class VertexBuffer;
class Texture;
}  // namespace gfx

constexpr int ROBOT_MODEL_MATERIALS = 24;
constexpr int ROBOT_MODEL_JOINTS = 32;
constexpr int ROBOT_MODEL_TABLE_ROWS = 34;
constexpr int32_t TITLE_TEXT_MODEL = 29;

// Model kinds.
enum RobotModelKind : int32_t {
    ROBOT_KIND_CHASSIS = 0,
    ROBOT_KIND_WEAPON = 1,
    ROBOT_KIND_BUILDING = 3,
    ROBOT_KIND_VEGETATION = 4,
    ROBOT_KIND_DEBRIS = 5,
    ROBOT_KIND_TITLE = 7,
    ROBOT_KIND_BUNKER = 8,
    ROBOT_KIND_FORCE_FIELD = 9,
    ROBOT_KIND_MISSILE = 10,
    ROBOT_KIND_RAGDOLL = 11,
    ROBOT_KIND_GRASS = 12,
    ROBOT_KIND_FLAG = 13,
    ROBOT_KIND_ROCKET = 14,
    ROBOT_KIND_GIB = 16,
    ROBOT_KIND_NONE = -1,
};

struct RobotTexturePair {
    gfx::Texture* nearLevel;
    gfx::Texture* farLevel;
};

struct RobotModelRecord {
    uint8_t m_bLuminous;
    float m_fAlphaMode;  // 1: alpha-test reference 255, otherwise 1
    int32_t m_iKind;     // ROBOT_KIND_NONE for an empty row
    CModel* m_pModel;
    CModel* m_pModelLod;
    gfx::VertexBuffer* m_pVB[ROBOT_MODEL_MATERIALS];
    int32_t m_iTriangles[ROBOT_MODEL_MATERIALS];
    Matrix4x4 m_mJoints[ROBOT_MODEL_JOINTS];
    gfx::VertexBuffer* m_pVBLod[ROBOT_MODEL_MATERIALS];
    int32_t m_iTrianglesLod[ROBOT_MODEL_MATERIALS];
    RobotTexturePair m_Textures[ROBOT_MODEL_MATERIALS];
    RobotTexturePair m_Normals[ROBOT_MODEL_MATERIALS];
    RobotTexturePair m_Speculars[ROBOT_MODEL_MATERIALS];
};

// One row of the table as InitRobots loads it; files are under "data\models\".
struct RobotModelRow {
    int32_t index;
    const char* file;
    const char* lodFile;  // null: no low-detail model
    const char* colourSuffix;
    uint8_t luminous;
    float alphaMode;
    int32_t kind;
};
extern const RobotModelRow RobotModelRows[ROBOT_MODEL_TABLE_ROWS];
// The title-text row, loaded on demand by the robots pass.
extern const RobotModelRow TitleTextModelRow;

extern RobotModelRecord RobotModel[WORLD_ROBOT_MODEL_COUNT];

// The model of a row, or null for an empty row or an index outside the table.
CModel* RobotModelAt(int32_t row);
// The kind of a row, or ROBOT_KIND_NONE.
int32_t RobotModelKind(int32_t row);

// What the robot renderer adds to a loaded row (vertex buffers, textures), and
// what it releases; unset while there is no renderer. Set by the renderer at start-up.
struct RobotModelGpuHooks {
    void (*build)(int32_t row, const RobotModelRow& source);
    void (*release)(RobotModelRecord* record);
    void (*loadEffect)();
    void (*releaseEffect)();
};
extern RobotModelGpuHooks RobotModelGpu;

// Replaces a row's contents with the model files of `source`.
void LoadRobotModel(int32_t row, const RobotModelRow& source);
// Frees a row's models and GPU resources, leaving an empty row.
void ReleaseRobotModel(RobotModelRecord* record);
// Loads the robot effect (through the renderer) and the table's rows in order.
void InitRobots();
// Before a device reset and at shutdown: every row released and every robot's self-shadow map.
void ReleaseRobotResources();
