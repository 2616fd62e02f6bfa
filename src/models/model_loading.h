// Models by game path ("data\models\name.ms3d"), through the package loader:
// the loose file on disk first, then the engine's archive; either way the
// joints are then posed once for the model's current animation time.
#pragma once

class CModel;

void LoadPackageModel(const char* path, CModel* model);
