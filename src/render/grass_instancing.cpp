/*
 * Turns loaded models into vertex buffers that hold the same triangle list INSTANCE_COPIES times,
 * with each vertex stamped with its copy number. BuildInstancedBuffers sends the grass, bush, tree
 * and rock models through FillInstancedModel, which counts the triangles, checks the room, builds
 * one copy in system memory and repeats it into the locked buffer. The triangle counts per copy
 * end up in g_instancedModels, where the instanced draws read them. The models and the buffers in
 * g_terrain have to exist before the build runs.
 */
#include "render/grass_instancing.h"

#include <cstring>
#include <vector>

#include "base/geometry_triangles.h"
#include "base/log.h"
#include "city/terrain_build.h"
#include "city/terrain_vertex.h"
#include "models/model.h"
#include "world/robot_model_table.h"

InstancedModels g_instancedModels{};

namespace {

// The grass draw takes its textures from the same row number, so both constants have to change
// together.
constexpr int GRASS_MODEL_ROW = 13;

// Counting and copying both ask this function; if they disagreed, the byte size and the vertices
// written would no longer match. A group with an empty name is kept.
bool Skipped(const ModelGroup& group, bool skipStarGroups) { return skipStarGroups && group.m_Name[0] == '*'; }

int32_t CopyTriangles(const CModel* model, bool skipStarGroups) {
    int32_t triangles = 0;
    for (int g = 0; g < model->m_NumGroups; ++g) {
        const ModelGroup& group = model->GetGroup(g);
        if (!Skipped(group, skipStarGroups)) triangles += group.m_NumTriangles;
    }
    return triangles;
}

// One copy's vertices; the tangent is worked out per triangle and shared by its corners.
void CopyVertices(const CModel* model, bool skipStarGroups, std::vector<TerrainVertex>* out) {
    for (int g = 0; g < model->m_NumGroups; ++g) {
        const ModelGroup& group = model->GetGroup(g);
        if (Skipped(group, skipStarGroups)) continue;
        for (int t = 0; t < group.m_NumTriangles; ++t) {
            // A missing index list or an index out of range leaves three zeroed corners. They are
            // still pushed below, so the vertex count stays at three times what CopyTriangles
            // returned.
            const int index = group.m_pTriangleIndices ? group.m_pTriangleIndices[t] : -1;
            TerrainVertex corners[3]{};
            if (index >= 0 && index < model->m_NumTriangles) {
                const ModelTriangle& tri = model->m_pTriangles[index];
                Vec3 p[3];
                Vec2 uv[3];
                for (int c = 0; c < 3; ++c) {
                    const int v = tri.m_VertexIndices[c];
                    // A bad vertex index puts that corner at the origin instead of reading outside
                    // the vertex array.
                    const float* at = (v >= 0 && v < model->m_NumVertices) ? model->m_pVertices[v].m_Position : nullptr;
                    p[c] = at ? Vec3{at[0], at[1], at[2]} : Vec3{0.0f, 0.0f, 0.0f};
                    uv[c] = Vec2{tri.m_S[c], tri.m_T[c]};
                    std::memcpy(corners[c].position, &p[c], sizeof(corners[c].position));
                    corners[c].uv0[0] = uv[c].x;
                    corners[c].uv0[1] = uv[c].y;
                    std::memcpy(corners[c].normal, tri.m_VertexNormals[c], sizeof(corners[c].normal));
                }
                // The first corner's normal stands for the whole triangle in the tangent
                // calculation.
                const Vec3 normal{tri.m_VertexNormals[0][0], tri.m_VertexNormals[0][1], tri.m_VertexNormals[0][2]};
                Vec4 tangent{};
                ComputeTangentBinormal(&p[0], &p[1], &p[2], &uv[0], &uv[1], &uv[2], &normal, &tangent);
                for (TerrainVertex& c : corners) std::memcpy(c.tangent, &tangent, sizeof(c.tangent));
            }
            for (const TerrainVertex& c : corners) out->push_back(c);
        }
    }
}

}  // namespace

int32_t FillInstancedModel(const CModel* model, gfx::VertexBuffer* buffer, bool skipStarGroups) {
    if (!model || !buffer) return -1;
    const int32_t triangles = CopyTriangles(model, skipStarGroups);
    // Widened to 64 bits before multiplying so a large model cannot wrap past the size check. With
    // 56-byte vertices, 100 triangles need 100 * 3 * 64 * 56 = 1,075,200 bytes.
    const uint64_t bytes = uint64_t(triangles) * 3u * INSTANCE_COPIES * sizeof(TerrainVertex);
    if (bytes > buffer->GetLength()) {
        WriteLog("CGameEngine::[Instanced model of %d triangles does not fit its vertex buffer (%u bytes)]", triangles,
                 buffer->GetLength());
        return -1;
    }
    std::vector<TerrainVertex> copy;
    copy.reserve(size_t(triangles) * 3);
    CopyVertices(model, skipStarGroups, &copy);
    // No triangles left is not a failure: 0 is returned without locking, and the draws skip counts
    // below 1.
    if (copy.empty()) return 0;
    void* data = nullptr;
    if (gfx::Failed(buffer->Lock(0, uint32_t(bytes), &data, 0)) || !data) {
        WriteLog("CGameEngine::[%s]", skipStarGroups ? "Failed to lock instanced tree vertex buffer."
                                                     : "Failed to lock instanced grass vertex buffer.");
        return -1;
    }
    TerrainVertex* out = static_cast<TerrainVertex*>(data);
    // Copies lie one after another, so a draw of the first n copies starts at vertex 0. With 100
    // triangles, copy 2 begins at vertex 600 and carries 2 in uv1[0].
    for (int k = 0; k < INSTANCE_COPIES; ++k) {
        for (const TerrainVertex& v : copy) {
            *out = v;
            out->uv1[0] = float(k);
            out->uv1[1] = 0.0f;
            ++out;
        }
    }
    buffer->Unlock();
    return triangles;
}

// The log gives totals over the 64 copies, while the return value is for one copy.
int32_t BuildInstancedGrass(const CModel* model, gfx::VertexBuffer* buffer) {
    const int32_t triangles = FillInstancedModel(model, buffer, false);
    if (triangles >= 0)
        WriteLog("Built instanced grass goemetry %d triangles, %d vertices!", triangles * INSTANCE_COPIES,
                 triangles * 3 * INSTANCE_COPIES);
    return triangles;
}

int32_t BuildInstancedTreeVB(const CModel* model, gfx::VertexBuffer* buffer) {
    const int32_t triangles = FillInstancedModel(model, buffer, true);
    // A null model gives -1, so the model is not dereferenced in that case.
    if (triangles >= 0)
        WriteLog("Built model (%d triangles, %d vertices) goemetry VB (%d triangles, %d vertices)!",
                 model->m_NumTriangles, model->m_NumVertices, triangles * INSTANCE_COPIES,
                 triangles * 3 * INSTANCE_COPIES);
    return triangles;
}

void BuildInstancedBuffers() {
    InstancedModels& m = g_instancedModels;
    // Cleared first, so a rebuild that fails cannot leave counts from the previous build.
    m = InstancedModels{};
    const CModel* grass = RobotModelAt(GRASS_MODEL_ROW);
    if (grass) {
        m.grassTriangles = BuildInstancedGrass(grass, g_terrain.environment[ENVIRONMENT_GRASS]);
    } else {
        static bool told = false;
        if (!told) WriteLog("CGameEngine::[Instanced grass skipped: model row 13 is not loaded]");
        told = true;
    }
    // The two lists run in parallel, and their order is also the type number used by
    // objectTriangles and RenderInstancedTrees.
    const EnvironmentBuffer buffers[3] = {ENVIRONMENT_BUSHES, ENVIRONMENT_TREES, ENVIRONMENT_ROCKS};
    const EnvironmentModel models[3] = {ENVIRONMENT_MODEL_BUSH, ENVIRONMENT_MODEL_TREE, ENVIRONMENT_MODEL_ROCK};
    for (int type = 0; type < 3; ++type) {
        const CModel* model = g_terrain.environmentModels[models[type]];
        if (model) m.objectTriangles[type] = BuildInstancedTreeVB(model, g_terrain.environment[buffers[type]]);
    }
    // Failures were logged where they happened; from here on, -1 and an empty model both read as
    // 0.
    for (int32_t& t : m.objectTriangles)
        if (t < 0) t = 0;
    if (m.grassTriangles < 0) m.grassTriangles = 0;
}
