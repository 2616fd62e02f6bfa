// The model table of the robot battle: robot parts, bases, environment
// buildings, vegetation and craft, addressed by row. A row without a model is
// empty; whoever loads a row owns its model.
#pragma once

#include <cstdint>

#include "world/game_world.h"

class CModel;

struct RobotModelRow {
    CModel* model;
};

extern RobotModelRow RobotModel[WORLD_ROBOT_MODEL_COUNT];

// The model of a row, or null for an empty row or an index outside the table.
CModel* RobotModelAt(int32_t row);
