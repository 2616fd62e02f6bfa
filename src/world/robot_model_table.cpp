#include "world/robot_model_table.h"

RobotModelRow RobotModel[WORLD_ROBOT_MODEL_COUNT] = {};

CModel* RobotModelAt(int32_t row) {
    if (row < 0 || row >= WORLD_ROBOT_MODEL_COUNT) {
        return nullptr;
    }
    return RobotModel[row].model;
}
