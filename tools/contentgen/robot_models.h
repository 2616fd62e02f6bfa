// The robot battle's models: every row of the robot model table (chassis with
// their mount and wheel joints, weapons with turret and barrel joints, bases,
// buildings, missiles, craft, gibs, debris, the title text) and their colour,
// normal and specular textures in every level-of-detail folder.
#pragma once

#include <vector>

#include "contentgen/game_content.h"
#include "contentgen/ms3d_model.h"

namespace content {

// The model of a table row's file; lowDetail gives the simpler variant.
Ms3dModel BuildRobotModel(int row, bool lowDetail);
void AddRobotContent(std::vector<GeneratedFile>& files);

}  // namespace content
