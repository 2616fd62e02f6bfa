// The physics' view of the robot model table: a row's first group as corner
// triangles, in the space the model is drawn in (the file's z axis mirrored, as
// every drawing of the model mirrors it).
#include <cstdio>
#include <vector>

#include "base/log.h"
#include "models/model.h"
#include "physics/model_collision.h"
#include "world/robot_model_table.h"

bool ReadRobotModelTriangles(int32_t model, ModelTriangles* out) {
    const CModel* source = RobotModelAt(model);
    if (!source || source->m_NumGroups < 1) {
        return false;
    }
    const ModelGroup& group = source->GetGroup(0);
    // Kept between calls: the corners stay valid until the next read.
    static std::vector<Vec3> corners;
    corners.clear();
    for (int32_t t = 0; t < group.m_NumTriangles; ++t) {
        const int32_t triangle = group.m_pTriangleIndices ? group.m_pTriangleIndices[t] : -1;
        if (triangle < 0 || triangle >= source->m_NumTriangles) {
            WriteLog("CHavok::[Model %d: group triangle %d names triangle %d of %d]", model, t, triangle,
                     source->m_NumTriangles);
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            const int32_t vertex = source->m_pTriangles[triangle].m_VertexIndices[c];
            if (vertex < 0 || vertex >= source->m_NumVertices) {
                WriteLog("CHavok::[Model %d: triangle %d names vertex %d of %d]", model, triangle, vertex,
                         source->m_NumVertices);
                return false;
            }
            const float* p = source->m_pVertices[vertex].m_Position;
            corners.push_back(Vec3{p[0], p[1], -p[2]});
        }
    }
    std::snprintf(out->groupName, sizeof(out->groupName), "%s", group.m_Name);
    out->triangleCount = group.m_NumTriangles;
    out->corners = corners.data();
    return true;
}
