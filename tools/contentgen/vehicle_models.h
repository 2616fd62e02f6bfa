// The gang vehicles' models: for each vehicle name of data/scripts/vehicles.cfg a
// main model and its "_LOD1", "_LOD2" and "_Damage" variants, boxes for the body,
// cabin, glass and wheels, with the joints the vehicle types read: wheels
// "w1".."w4", lights "l1" "l2", rear lights "rl1" "rl2", seats "s1".."s4",
// sirens "x1" "x2" on the emergency vehicles, doors and trunk. The front lies
// towards -z in model units, +z once drawn (the drawing mirrors z).
#pragma once

#include <vector>

#include "contentgen/game_content.h"
#include "contentgen/ms3d_model.h"

namespace content {

constexpr float kVehicleModelScale = 0.18f;  // world units per model unit
constexpr int kVehicleModelNames = 14;
extern const char* const kVehicleModelNameList[kVehicleModelNames];

// One vehicle model: length, height and width in world units, the paint's colour.
Ms3dModel VehicleModel(float length, float height, float width, const float paintColour[3], bool sirens, bool damaged);

void AddVehicleContent(std::vector<GeneratedFile>& files);

}  // namespace content
