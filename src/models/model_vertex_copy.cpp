/*
 * Expands a model's groups into a flat array of vertices, three per triangle. Each corner is first
 * posed by its joint when skinning is on, then placed by PlaceModelCorner, then given its colour
 * and texture pairs. The caller's count says where writing starts and moves on only after a whole
 * group is written.
 */
#include "models/model_vertex_copy.h"

#include "base/log.h"
#include "models/model.h"
#include "models/model_matrix.h"

void CopyModelToVertexArray(const CModel* model, RenderGroupVertex* vertices, int* count, int capacity, float tx,
                            float ty, float tz, float sx, float sy, float sz, int groupIndex, uint8_t skin,
                            const Matrix4x4* matrix, float r, float g, float b, float a) {
    if (!model || !vertices || !count || !matrix) return;
    const uint32_t colour = PackModelColour(r, g, b, a);
    const ModelPlacement placement = {{tx, ty, tz}, {sx, sy, sz}, matrix};
    for (int i = 0; i < model->m_NumGroups; ++i) {
        const ModelGroup& group = model->m_pGroups[i];
        if (group.m_Name[0] == '_' || (groupIndex != -1 && groupIndex != i)) continue;
        // Three vertices per triangle must fit below the capacity.
        const long projected = static_cast<long>(*count) + 3L * group.m_NumTriangles;
        // Exactly reaching the capacity is allowed. With a count of 90 and a capacity of 100, 3
        // triangles project to 99 and fit, while 4 project to 102 and end the copy. Groups copied
        // before that stay in the array and in the count.
        if (*count < 0 || projected > capacity) {
            WriteLog("Hit vertex array size limit %d | projected size %d, max verts |", *count,
                     static_cast<int>(projected));
            return;
        }
        for (int t = 0; t < group.m_NumTriangles; ++t) {
            const ModelTriangle& tri = model->m_pTriangles[group.m_pTriangleIndices[t]];
            for (int c = 0; c < 3; ++c) {
                const ModelVertex& vertex = model->m_pVertices[tri.m_VertexIndices[c]];
                Vec4 p = {vertex.m_Position[0], vertex.m_Position[1], vertex.m_Position[2], 1.0f};
                Vec4 n = {tri.m_VertexNormals[c][0], tri.m_VertexNormals[c][1], tri.m_VertexNormals[c][2], 1.0f};
                // Posing has to come before placement, since the joint matrix works on model-space
                // corners. A vertex with a bone index outside the joints keeps its unposed
                // position.
                if (skin == 1 && vertex.m_BoneIndex >= 0 && vertex.m_BoneIndex < model->m_NumJoints) {
                    const Matrix4x4* pose = &model->m_pJoints[vertex.m_BoneIndex].m_Final;
                    TransformVector4(pose, &p);
                    TransformNormal(pose, &n);
                }
                RenderGroupVertex& out = vertices[*count + t * 3 + c];
                PlaceModelCorner(placement, p, n, true, out);
                out.colour = colour;
                out.u0 = out.u2 = tri.m_S[c];
                out.v0 = out.v1 = out.v2 = tri.m_T[c];
                // This slot carries the bone index instead of a texture coordinate, whether or not
                // skin is set.
                out.u1 = static_cast<float>(vertex.m_BoneIndex);
            }
        }
        *count += 3 * group.m_NumTriangles;
    }
}
