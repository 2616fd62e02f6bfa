// Character models for tests: the content generator's bodies read through the
// game's own ".x" reader into all 35 model slots (slot 0 with every
// animation, the others with one set each, so they take slot 0's sets).
#pragma once

#include <string>

#include "contentgen/character_models.h"
#include "models/animated_actor.h"
#include "models/multi_anim.h"
#include "models/skinned_draw.h"
#include "models/x_file.h"

namespace testing_support {

// 0 when all 35 models loaded.
inline int LoadTestCharacterModels() {
    XFileData master, single;
    const content::CharacterLook look{1.0f, 1.0f, {0.5f, 0.4f, 0.3f}};
    const std::string all = content::BuildCharacterX(look, true), one = content::BuildCharacterX(look, false);
    if (ParseXFile(all.data(), all.size(), &master, nullptr, 0) != 0) return -1;
    if (ParseXFile(one.data(), one.size(), &single, nullptr, 0) != 0) return -1;
    for (int slot = 0; slot < CHARACTER_MODEL_COUNT; ++slot)
        if (CharacterModels[slot].SetupFromData(slot == 0 ? master : single, slot, 0) != 0) return -1;
    return 0;
}

// Models, instances, caches and the character slots emptied again.
inline void ClearTestCharacterModels() {
    ResetAnimatedActors();
    ReleaseCharacterDrawing();
    for (CMultiAnim& model : CharacterModels) {
        model.Cleanup();
        for (AnimationCacheBlock& block : model.m_cache) block = AnimationCacheBlock{};
    }
}

}  // namespace testing_support
