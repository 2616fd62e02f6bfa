// The battle's content: the infantry's blue and red ragdoll models, the drawn
// rocket, the three loose gib models (human, dirt, robot) with the textures
// their model rows open in every level-of-detail folder, and the gib model of
// the debris pieces.
#pragma once

#include <vector>

#include "contentgen/game_content.h"

namespace content {

// Relative to data/.
constexpr const char* kDebrisGibModelFile = "models/GangsterGibs.ms3d";
constexpr int kDebrisGibPieces = 13;

void AddCombatContent(std::vector<GeneratedFile>& files);

}  // namespace content
