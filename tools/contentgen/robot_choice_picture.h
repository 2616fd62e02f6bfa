// The robot-choice screen's picture: the battle's four chassis side by side,
// each named, under a title, with the hint that Space takes a robot.
#pragma once

#include "contentgen/image.h"

namespace content {

constexpr int kRobotChoiceSize = 512;  // the screen draws it scaled to its height

Image RobotChoicePicture();

}  // namespace content
