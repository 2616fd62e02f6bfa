// The 35 character models as text ".x" files: a biped skeleton of "Bip01"
// frames, a skinned body of boxes around its bones, and animation sets. The
// first file holds every named animation; the others hold one set each and
// play the first file's sets once loaded.
#pragma once

#include <string>
#include <vector>

#include "contentgen/game_content.h"

namespace content {

struct CharacterLook {
    float bulk;    // width of the body's boxes
    float height;  // scale of the skeleton's lengths
    float colour[3];
};

// A character file; with allAnimations false it holds only "Idle_Generic".
std::string BuildCharacterX(const CharacterLook& look, bool allAnimations);
// The character files under "models/" (each distinct file once).
void AddCharacterModels(std::vector<GeneratedFile>& files);

}  // namespace content
