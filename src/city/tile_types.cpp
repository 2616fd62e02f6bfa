/*
 * Turns tile models into the table of tile types, with render and collision vertices computed
 * ahead for each quarter-turn. FillTileTypes empties the table and feeds the definitions in
 * ascending order to SetupTileType, which loads the model, measures it, picks a collision source
 * and copies the model's groups into meshes. The order matters because buildings borrow their
 * collision group from row 2 once that row has a model. A non-null model pointer marks a row as
 * defined. The table owns the models and the arrays, and ReleaseTileTypes frees them and makes the
 * rows definable again.
 */
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/geometry.h"
#include "base/log.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "city/tile_types.h"
#include "models/model.h"

// Static storage starts zeroed, so before the first fill each row has a null model and null
// arrays, and ReleaseTileTypes can run on it.
TileType TileTypes[TILE_TYPE_ROWS];
int32_t TileTypeCount = 0;

namespace {

constexpr double TILE_PI = 3.141592653589;
constexpr uint32_t TILE_VERTEX_WHITE = 0xFFFFFFFF;
constexpr int TILE_COLLISION_SHARED_ROW = 2;  // one-tile buildings all collide like row 2
constexpr int TILE_OPEN_WATER = 32;

// Hands the package loader's file on disk to the tile's model.
class TileModelTarget : public CModelTarget {
public:
    explicit TileModelTarget(CModel* model) : m_model(model) {}
    void LoadFromFile(const char* diskPath) override { m_model->LoadMS3D(diskPath); }
    void AdvanceAnimation() override { m_model->AdvanceAnimation(); }

private:
    // Borrowed: the table row owns the model, so the target can be a local that ends with
    // SetupTileType.
    CModel* m_model;
};

// The rotation of one quarter-turn about the vertical axis.
Matrix4x4 QuarterTurnMatrix(int quarter) {
    // The angle is given in radians, so quarter 1 becomes 90 * pi / 180 = 1.5708.
    Matrix4x4 matrix;
    MatrixIdentity(&matrix);
    Vec3 angles = {0.0f, float(quarter * 90.0 * TILE_PI / 180.0), 0.0f};
    MatrixRotationEuler(&matrix, &angles);
    return matrix;
}

// The triangle of a group, or null when the group's index leaves the model.
const ModelTriangle* GroupTriangle(const CModel& model, const ModelGroup& group, int i) {
    // Both levels of index are checked here, the triangle and its three vertices, so callers can
    // use the result without range checks of their own. They must handle null.
    int32_t index = group.m_pTriangleIndices[i];
    if (index < 0 || index >= model.m_NumTriangles) {
        return nullptr;
    }
    const ModelTriangle& triangle = model.m_pTriangles[index];
    for (int32_t vertex : triangle.m_VertexIndices) {
        if (vertex < 0 || vertex >= model.m_NumVertices) {
            return nullptr;
        }
    }
    return &triangle;
}

// Takes a triangle that GroupTriangle has accepted, because the vertex index is not checked again.
// The result is still in model units, with z not yet flipped.
Vec4 RotatedPosition(const CModel& model, const ModelTriangle& triangle, int corner, const Matrix4x4& turn) {
    const float* p = model.m_pVertices[triangle.m_VertexIndices[corner]].m_Position;
    Vec4 v = {p[0], p[1], p[2], 1.0f};
    TransformVector4(&turn, &v);
    return v;
}

// The group's triangles, pre-rotated for the four quarter-turns, as scene vertices.
void BuildRenderMesh(const CModel& model, int groupIndex, TileMesh& mesh) {
    const ModelGroup& group = model.GetGroup(groupIndex);
    const int32_t count = group.m_NumTriangles * 3;
    mesh.vertexCount = count;
    for (int q = 0; q < TILE_QUARTER_TURNS; ++q) {
        // The trailing () zeroes the array. A triangle refused by GroupTriangle therefore leaves
        // three zero vertices at the origin, and the triangles after it keep their places.
        mesh.vertices[q] = new RenderGroupVertex[count]();
        const Matrix4x4 turn = QuarterTurnMatrix(q);
        for (int i = 0; i < group.m_NumTriangles; ++i) {
            const ModelTriangle* triangle = GroupTriangle(model, group, i);
            for (int corner = 0; triangle && corner < 3; ++corner) {
                RenderGroupVertex& out = mesh.vertices[q][i * 3 + corner];
                Vec4 p = RotatedPosition(model, *triangle, corner, turn);
                const float* n = triangle->m_VertexNormals[corner];
                // w is 0 because a normal is a direction and must not pick up a translation.
                Vec4 normal = {n[0], n[1], n[2], 0.0f};
                TransformNormal(&turn, &normal);
                // Scales model units by 8 to world units and negates z after the turn: a turned
                // point (1, 2, 3) is stored as (8, 16, -24). The normal gets the same z flip but
                // no scale, so its length is kept.
                out.x = 8.0f * p.x;
                out.y = 8.0f * p.y;
                out.z = -8.0f * p.z;
                out.nx = normal.x;
                out.ny = normal.y;
                out.nz = -normal.z;
                out.colour = TILE_VERTEX_WHITE;
                out.u0 = out.u1 = out.u2 = triangle->m_S[corner];
                out.v0 = out.v1 = out.v2 = triangle->m_T[corner];
            }
        }
    }
}

// Makes one triangle list that serves the four vertex arrays, since the corner order is the same
// in each turn. Vertices are not shared between triangles: triangle 5 uses vertices 15, 16 and 17.
void BuildCollisionMesh(const CModel& model, int groupIndex, TileType& row) {
    const ModelGroup& group = model.GetGroup(groupIndex);
    const int32_t triangles = group.m_NumTriangles;
    row.collisionTriangleCount = triangles;
    row.collisionVertexCount = triangles * 3;
    row.collisionTriangles = new CollisionTriangle[triangles];
    for (int i = 0; i < triangles; ++i) {
        // An index of -1 marks a corner without a vertex. It remains for triangles that
        // GroupTriangle refuses, while their vertices stay zero.
        row.collisionTriangles[i] = {{-1, -1, -1}, {0, 0, 0}};
    }
    for (int q = 0; q < TILE_QUARTER_TURNS; ++q) {
        row.collisionVertices[q] = new CollisionVertex[triangles * 3]();
        const Matrix4x4 turn = QuarterTurnMatrix(q);
        for (int i = 0; i < triangles; ++i) {
            const ModelTriangle* triangle = GroupTriangle(model, group, i);
            for (int corner = 0; triangle && corner < 3; ++corner) {
                Vec4 p = RotatedPosition(model, *triangle, corner, turn);
                row.collisionVertices[q][i * 3 + corner] = {8.0f * p.x, 8.0f * p.y, -8.0f * p.z, 0.0f};
                row.collisionTriangles[i].vertices[corner] = i * 3 + corner;
            }
        }
    }
}

// Which group of which row's model the collision mesh comes from; false when the
// tile gets none.
bool ChooseCollisionSource(int row, const CModel& own, const CModel*& sourceModel, int& sourceGroup) {
    const TileType& tile = TileTypes[row];
    // Needs the row's category and model to be in the table already, so SetupTileType stores both
    // before it calls this. If the shared row has no model yet, the tile's own model is used
    // instead.
    int sourceRow = tile.category == TILE_BUILDING ? TILE_COLLISION_SHARED_ROW : row;
    sourceModel = TileTypes[sourceRow].model ? TileTypes[sourceRow].model : &own;
    // By default group 2 is the collision group. The render meshes leave it out for that reason:
    // they use groups 0, 1, 3 and 4.
    sourceGroup = own.m_NumGroups > 2 ? 2 : 1;
    // For these rows a group named "collision" overrides the default choice. The loop does not
    // stop at a match, so the last group of that name wins.
    if (row > TILE_EMPTY_BUILDING || row == 61 || row == 62 || row == 95 || row == 96) {
        for (int g = 0; g < own.m_NumGroups; ++g) {
            const ModelGroup& group = own.m_pGroups[g];
            ConsolePrint(&g_engineCore.m_console, "Tile %d - Mesh %d - %s / %d triangles", row, g, group.m_Name,
                         group.m_NumTriangles);
            if (std::strcmp(group.m_Name, "collision") == 0) {
                sourceModel = &own;
                sourceGroup = g;
                // The checks below go by the source row, so it has to follow the switch to the
                // tile's own model.
                sourceRow = row;
            }
        }
    }
    // Ground and road sources get a collision mesh only with a third group: a road model with 2
    // groups gets none, one with 3 uses group 2.
    uint8_t sourceCategory = TileTypes[sourceRow].category;
    if ((sourceCategory == TILE_GROUND || sourceCategory == TILE_ROAD) && sourceModel->m_NumGroups <= 2) {
        return false;
    }
    return sourceRow != TILE_OPEN_WATER;
}

void FreeMesh(TileMesh& mesh) {
    for (RenderGroupVertex*& vertices : mesh.vertices) {
        delete[] vertices;
        vertices = nullptr;
    }
    mesh.vertexCount = 0;
}

}  // namespace

const char* TileTextureName(int type) {
    if (!TileTypeDefined(type)) {
        return "";
    }
    return TileTypes[type].model->GetMaterial(0).m_pTextureFilename;
}

void SetupTileType(int row, const char* modelPath, uint8_t flag1, uint8_t flag2, uint8_t category, const char* name,
                   int8_t extraIndex, float size1, float size2) {
    // Filling a defined row again would overwrite its model and array pointers and leak what they
    // own, so a row must be released first.
    if (row < 0 || row >= TILE_TYPE_ROWS || TileTypes[row].model) {
        WriteLog("CCity::[Tile row %d cannot be set up: outside the table or already defined]", row);
        return;
    }
    TileType& tile = TileTypes[row];
    tile.extraIndex = extraIndex;
    tile.model = new CModel();
    TileModelTarget target(tile.model);
    CPackage::LoadModel(modelPath, &g_engineCore.m_package[0], &target);
    const CModel& model = *tile.model;

    tile.flags[0] = flag1;
    tile.flags[1] = flag2;
    tile.category = category;
    tile.sizes[0] = size1;
    tile.sizes[1] = size2;
    // A longer name is cut to 63 characters plus the terminator.
    std::snprintf(tile.name, sizeof(tile.name), "%s", name);

    tile.height = 0.0f;
    for (int i = 0; i < model.m_NumVertices; ++i) {
        // Same scale of 8 as the meshes, plus a margin of 0.05: a highest vertex at 3 gives 24.05.
        // The search starts at 0, so a model lying wholly below ground level keeps height 0.
        float top = 8.0f * model.m_pVertices[i].m_Position[1] + 0.05f;
        if (top > tile.height) {
            tile.height = top;
        }
    }
    // The row keeps its model, category, name and height, but it is not counted and its mesh
    // pointers stay null.
    if (row == TILE_EMPTY_BUILDING) {
        return;
    }
    ++TileTypeCount;

    const CModel* sourceModel = nullptr;
    int sourceGroup = 0;
    if (ChooseCollisionSource(row, model, sourceModel, sourceGroup)) {
        BuildCollisionMesh(*sourceModel, sourceGroup, tile);
        ConsolePrint(&g_engineCore.m_console, "Tile %d - %d collision triangles", row, tile.collisionTriangleCount);
    }
    if (model.m_NumGroups >= 1) {
        BuildRenderMesh(model, 0, tile.meshA);
    }
    // Measures group 0 for each turn, so meshA must be built first. The box starts at zero and
    // only grows, so it always contains the model's origin, and without group 0 it stays all zero.
    for (int q = 0; q < TILE_QUARTER_TURNS; ++q) {
        float* box = tile.footprint[q];
        for (int k = 0; k < 6; ++k) {
            box[k] = 0.0f;
        }
        for (int i = 0; i < tile.meshA.vertexCount; ++i) {
            const RenderGroupVertex& v = tile.meshA.vertices[q][i];
            const float p[3] = {v.x, v.y, v.z};
            for (int axis = 0; axis < 3; ++axis) {
                // Undoes the scale of 8, so a mesh x of 12 counts as 1.5. The z flip is kept.
                float value = p[axis] * 0.125f;
                box[axis] = value < box[axis] ? value : box[axis];
                box[axis + 3] = value > box[axis + 3] ? value : box[axis + 3];
            }
        }
    }
    if (model.m_NumGroups > 1) {
        BuildRenderMesh(model, 1, tile.meshB);
    }
    if (model.m_NumGroups > 3) {
        BuildRenderMesh(model, 3, tile.meshC);
    }
    if (model.m_NumGroups > 4) {
        BuildRenderMesh(model, 4, tile.meshD);
    }
}

void FillTileTypes() {
    // SetupTileType refuses defined rows, so a second fill works only on an emptied table.
    ReleaseTileTypes();
    char path[256];
    for (int row = 0; row < TILE_TYPE_DEFINED_ROWS; ++row) {
        const TileTypeDefinition& definition = TileTypeDefinitions[row];
        std::snprintf(path, sizeof(path), "%s%s", TILE_MODEL_FOLDER, definition.modelFile);
        SetupTileType(row, path, 0, 0, definition.category, definition.name, 0, 0.0f, 0.0f);
    }
}

void ReleaseTileTypes() {
    for (TileType& tile : TileTypes) {
        if (tile.model) {
            tile.model->Free();
            delete tile.model;
        }
        for (CollisionVertex*& vertices : tile.collisionVertices) {
            delete[] vertices;
        }
        delete[] tile.collisionTriangles;
        FreeMesh(tile.meshA);
        FreeMesh(tile.meshB);
        FreeMesh(tile.meshC);
        FreeMesh(tile.meshD);
        // Sets the model pointer back to null, which makes TileTypeDefined false for the row and
        // lets SetupTileType accept it again.
        tile = TileType{};
    }
    TileTypeCount = 0;
}
