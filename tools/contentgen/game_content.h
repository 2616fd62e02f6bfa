// Everything the content generator writes into the game folder's data/ tree:
// the start-up models, the instanced-infantry model, the textures the game
// loads on entering (in every level-of-detail folder), the sky colour images,
// the cube map, the loading-screen logos, the GUI's pictures, the gang symbol,
// the sun's mesh and the start-up sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct GeneratedFile {
    std::string path;  // relative to data/, with '/' separators, in the game's letter case
    std::vector<uint8_t> bytes;
};

// The basic models start-up loads, relative to data/.
extern const char* const kBasicModelFiles[9];
constexpr const char* kMarineModelFile = "models/MarineAnimated.ms3d";
constexpr int kLevelOfDetailFolders = 5;  // textures/LOD1 .. textures/LOD5

std::vector<GeneratedFile> BuildGameContent();

// Writes every file under dataDir. Goes on past a failed file and returns
// false when any failed, with every failure in error.
bool WriteGameContent(const std::string& dataDir, std::string* error = nullptr, int* filesWritten = nullptr);

}  // namespace content
