/*
 * Runs a fixed ring of flying pieces held in g_world.m_debris. SpawnDebris takes the slot at
 * DebrisWriteIndex, whatever it holds, and UpdateDebris then moves each piece under gravity,
 * bounce and drag until it settles and its lifetime ends. The two part numbers of a piece select a
 * model group through DebrisPieceShape, and that group's joint shifts the starting point. The
 * matrix is a copy of the position and has to be rebuilt after every move.
 */
#include "world/debris.h"

#include <cstring>

#include "base/random_seed.h"
#include "city/terrain.h"
#include "models/model.h"
#include "world/game_world.h"
#include "world/robot_life.h"
#include "world/robot_model_table.h"
#include "world/world_links.h"
#include "world/world_outputs.h"

int32_t DebrisWriteIndex = 0;
CModel* DebrisGibModel = nullptr;

namespace {

constexpr float RESTING_SPEED = 0.01f;
constexpr float DEBRIS_SETTLE_HEIGHT = 0.5f;
constexpr float BOUNCE = -0.4f;
constexpr float BOUNCE_SLIDE = 0.64f;
constexpr float DRAG = 0.98f;
constexpr double SMOKE_FADE_MS = 6000.0;
constexpr float SMOKE_COLOUR[4] = {0.117647f, 0.117647f, 0.117647f, 1.0f};

// The translation sits in elements 12 to 14; a null position leaves the matrix at the origin.
void SetIdentityAt(float matrix[16], const float position[3]) {
    std::memset(matrix, 0, sizeof(float) * 16);
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
    if (position) {
        matrix[12] = position[0];
        matrix[13] = position[1];
        matrix[14] = position[2];
    }
}

// The model-space position of the joint that moves a group: the joint of the
// first vertex of the group's first triangle. False when the model has no such
// group, triangle, vertex or joint.
bool GroupJointPosition(const CModel* model, int32_t group, float out[3]) {
    // Also catches the null model and group -1 that DebrisPieceShape returns for a piece without a
    // shape.
    if (!model || group < 0 || group >= model->m_NumGroups || !model->m_pGroups) return false;
    const ModelGroup& g = model->m_pGroups[group];
    if (g.m_NumTriangles <= 0 || !g.m_pTriangleIndices) return false;
    int32_t triangle = g.m_pTriangleIndices[0];
    if (triangle < 0 || triangle >= model->m_NumTriangles) return false;
    int32_t vertex = model->m_pTriangles[triangle].m_VertexIndices[0];
    if (vertex < 0 || vertex >= model->m_NumVertices) return false;
    int32_t joint = model->m_pVertices[vertex].m_BoneIndex;
    if (joint < 0 || joint >= model->m_NumJoints || !model->m_pJoints) return false;
    // Row 3 of the joint's absolute matrix holds its translation.
    for (int k = 0; k < 3; ++k) out[k] = model->m_pJoints[joint].m_Absolute.m[3][k];
    return true;
}

void EmitTrailSmoke(const DebrisPiece& piece, double now) {
    ParticleDesc p{};
    for (int k = 0; k < 3; ++k) {
        // Scatters each puff by -0.4 to 0.392 units around the piece on each axis.
        p.position[k] = piece.position[k] + static_cast<float>(CosmeticRandom() % 100 - 50) * 0.008f;
        p.colour[k] = SMOKE_COLOUR[k];
    }
    p.colour[3] = SMOKE_COLOUR[3];
    p.velocity[0] = static_cast<float>(CosmeticRandom() % 50 - 26) * -0.5f;
    p.velocity[1] = static_cast<float>(CosmeticRandom() % 50) * 1.5f;
    p.velocity[2] = static_cast<float>(CosmeticRandom() % 50 - 25) * -0.5f;
    p.kind = 2;
    p.size = static_cast<float>(CosmeticRandom() % 50) / 1010.0f + 0.018f;
    // The random 2 or 3 is scaled by the time left: at an age of 3000 ms it gives 1.0 or 1.5, and
    // at 6000 ms it gives 0.
    p.fade = static_cast<float>((CosmeticRandom() % 2 + 2) * (1.0 - (now - piece.spawnTime) / SMOKE_FADE_MS));
    EmitWorldParticle(p);
}

}  // namespace

DebrisShape DebrisPieceShape(const DebrisPiece& piece) {
    if (piece.drawPart == ROBOT_DEBRIS_MODEL) {
        const CModel* model = RobotModelAt(ROBOT_DEBRIS_MODEL);
        if (!model || model->m_NumGroups <= 0) return DebrisShape{nullptr, -1};
        // Robot parts wrap around the group count, so part 7 of a model with 5 groups shows group
        // 2. A gib part beyond the count gets no shape instead.
        return DebrisShape{model, piece.jointPart % model->m_NumGroups};
    }
    if (!DebrisGibModel || piece.jointPart >= DebrisGibModel->m_NumGroups) return DebrisShape{nullptr, -1};
    return DebrisShape{DebrisGibModel, piece.jointPart};
}

void ClearDebrisPiece(DebrisPiece* piece) {
    *piece = DebrisPiece{};
    SetIdentityAt(piece->matrix, nullptr);
}

void ClearAllDebris() {
    DebrisWriteIndex = 0;
    for (DebrisPiece& piece : g_world.m_debris) ClearDebrisPiece(&piece);
}

void SpawnDebris(float x, float y, float z, float vx, float vy, float vz, int32_t drawPart, int32_t jointPart) {
    // The index is a global that other code can write, so it is brought into range before it is
    // used.
    if (DebrisWriteIndex < 0 || DebrisWriteIndex >= DEBRIS_PIECE_COUNT) DebrisWriteIndex = 0;
    DebrisPiece& piece = g_world.m_debris[DebrisWriteIndex];
    // Once the ring is full, the slot still holds the oldest piece; clearing it keeps its old
    // values out of the new one.
    ClearDebrisPiece(&piece);
    piece.inUse = 1;
    piece.position[0] = x;
    piece.position[1] = y;
    piece.position[2] = z;
    piece.velocity[0] = vx;
    piece.velocity[1] = vy;
    piece.velocity[2] = vz;
    piece.drawPart = static_cast<uint8_t>(drawPart);
    piece.jointPart = static_cast<uint8_t>(jointPart);
    piece.spawnTime = WorldNow();
    float offset[3];
    // Reads drawPart and jointPart from the piece, so both must be stored before this call.
    const DebrisShape shape = DebrisPieceShape(piece);
    if (GroupJointPosition(shape.model, shape.group, offset)) {
        for (int k = 0; k < 3; ++k) piece.position[k] += offset[k];
    }
    // The drop applies with or without a joint offset, and comes before the matrix is built so
    // that the matrix includes it.
    piece.position[1] -= DEBRIS_DROP;
    SetIdentityAt(piece.matrix, piece.position);
    DebrisWriteIndex = DebrisWriteIndex + 1 >= DEBRIS_PIECE_COUNT ? 0 : DebrisWriteIndex + 1;
}

void UpdateDebris() {
    const double now = WorldNow();
    const float t = WorldFrameFactor();
    for (DebrisPiece& piece : g_world.m_debris) {
        if (!piece.inUse) continue;
        float* p = piece.position;
        float* v = piece.velocity;
        const bool slow = v[1] <= RESTING_SPEED && v[1] >= -RESTING_SPEED;
        // A piece thrown with no vertical speed at all stays where it was thrown.
        // A slow one settles only near the ground: at the top of its arc it is
        // merely turning, and snapping it to the ground there would teleport it.
        if (v[1] == 0.0f || (slow && p[1] <= GetTerrainHeight(p[0], p[2]) + DEBRIS_SETTLE_HEIGHT)) {
            // A settled piece has a vertical speed of exactly 0, so later frames enter this branch
            // again but skip the height and leave it where it lies.
            if (v[1] != 0.0f) p[1] = GetTerrainHeight(p[0], p[2]);
            v[0] = v[1] = v[2] = 0.0f;
        } else {
            for (int k = 0; k < 3; ++k) p[k] += v[k] * t;
            // Read after the move, because the ground has to be the one under the new x and z.
            float ground = GetTerrainHeight(p[0], p[2]);
            if (ground >= p[1]) {
                p[1] = ground;
                // The fall is turned round at 40 percent: -10 becomes 4, and the drag below leaves
                // 3.92. Gravity is left out on the frame of the bounce.
                v[1] *= BOUNCE;
                v[2] *= BOUNCE_SLIDE;
            } else {
                v[1] -= t * DEBRIS_GRAVITY;
            }
            // Drag takes 2 percent per call and is not scaled by the frame factor.
            for (int k = 0; k < 3; ++k) v[k] *= DRAG;
            EmitTrailSmoke(piece, now);
        }
        SetIdentityAt(piece.matrix, p);
        // Comes last, since clearing resets the matrix to the origin. Settled pieces expire here
        // too.
        if (now - piece.spawnTime > DEBRIS_LIFETIME_MS) ClearDebrisPiece(&piece);
    }
}
