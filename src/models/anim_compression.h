// Compressed copies of animation sets. A key is dropped when interpolating
// between the keys kept around it (linear for scales and positions, spherical
// for rotations) reproduces it within a tolerance; the first and last key of
// every channel, the set's name, ticks per second, period and track order stay,
// so a compressed set plays in place of its source with the same binding.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "models/x_file.h"

using AnimationSetList = std::shared_ptr<const std::vector<XAnimationSet>>;
using AnimationSetFilter = bool (*)(const std::string& setName);

// The tolerances for a lossiness (clamped to 0..1): rotations within
// lossiness × pi radians, scales and positions within lossiness × the length of
// the largest key of their channel. A lossiness of 0 (or less) keeps every key.
XAnimationSet CompressAnimationSet(const XAnimationSet& set, float lossiness);

// The sets with those the filter picks compressed and the others as they are.
// The copy made from one list for one lossiness and filter is kept and handed
// to every later caller (the sets are shared by many instances). A lossiness of
// 0 or less gives the list itself; null when memory runs out.
AnimationSetList CompressedAnimationSets(const AnimationSetList& sets, float lossiness, AnimationSetFilter filter);

// Forgets the copies made from that list (its model is being cleaned up).
void ReleaseCompressedAnimationSets(const std::vector<XAnimationSet>* sets);
