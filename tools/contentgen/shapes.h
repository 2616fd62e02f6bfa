// Simple shapes added to a model as new groups. Each builder returns the new
// group's index. Faces wind counter-clockwise seen from the side the normal
// points to; texture coordinates run 0..1 over each face or around the shape.
#pragma once

#include <string>

#include "contentgen/ms3d_model.h"

namespace content {

int AddMaterial(Ms3dModel& model, const std::string& name, const std::string& texture, float r = 0.8f, float g = 0.8f,
                float b = 0.8f);

// A box between two corners; bone is the joint every vertex follows (-1 none).
int AddBox(Ms3dModel& model, const std::string& group, int material, const float min[3], const float max[3],
           int bone = -1);
int AddSphere(Ms3dModel& model, const std::string& group, int material, const float centre[3], float radius, int slices,
              int stacks, int bone = -1);
// The upper half of a sphere around the origin; inward puts the faces on the
// inside (a sky). v runs from 0 at the top to 1 at the rim, u once around.
int AddDome(Ms3dModel& model, const std::string& group, int material, float radius, int slices, int stacks,
            bool inward);
// An open cylinder wall around the y axis from bottom to top.
int AddRing(Ms3dModel& model, const std::string& group, int material, float radius, float bottom, float top, int slices,
            bool inward);
// A flat quad through four corners given in order around it.
int AddQuad(Ms3dModel& model, const std::string& group, int material, const float corners[4][3], int bone = -1);

}  // namespace content
