#include "models/anim_compression.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float PI = 3.14159265358979f;
// The longest run of keys one interpolation may stand for: it bounds the work
// of a long channel (each candidate run is checked key by key).
constexpr size_t MAX_DROPPED_RUN = 256;
constexpr int COMPRESSED_LIST_SLOTS = 36;

struct CompressedList {
    bool inUse;
    AnimationSetList source, copy;
    float lossiness;
    AnimationSetFilter filter;
};
CompressedList CompressedLists[COMPRESSED_LIST_SLOTS];
int nextReplaced = 0;  // the slot taken when every slot is in use

float QuatAngle(const gfx::Quat& a, const gfx::Quat& b) {
    const gfx::Quat p = gfx::QuatNormalize(a), q = gfx::QuatNormalize(b);
    const float dot = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
    return 2.0f * std::acos(std::min(1.0f, dot));
}

float VecError(const Vec3& a, const Vec3& b) { return gfx::Vec3Length(a - b); }

// True when the keys strictly between a and b are reproduced within the
// tolerance by interpolating a and b (with the sampler's own float fraction).
template <typename V, typename Lerp, typename Error>
bool RunFits(const std::vector<float>& times, const std::vector<V>& values, size_t a, size_t b, float tolerance,
             Lerp lerp, Error error) {
    const float span = times[b] - times[a];
    if (!(span > 0.0f)) return false;
    for (size_t i = a + 1; i < b; ++i) {
        const float f = (times[i] - times[a]) / span;
        // Written so that a NaN anywhere keeps the key.
        if (!(error(lerp(values[a], values[b], f), values[i]) <= tolerance)) return false;
    }
    return true;
}

// Keeps the first key, then repeatedly the furthest key that the keys since
// the last kept one can be interpolated towards, and the last key.
template <typename V, typename Lerp, typename Error>
void CompressChannel(std::vector<float>* times, std::vector<V>* values, float tolerance, Lerp lerp, Error error) {
    const size_t n = std::min(times->size(), values->size());
    if (n <= 2) return;
    std::vector<float> keptTimes{(*times)[0]};
    std::vector<V> keptValues{(*values)[0]};
    size_t a = 0;
    for (size_t b = 2; b < n; ++b) {
        if (b - a <= MAX_DROPPED_RUN && RunFits(*times, *values, a, b, tolerance, lerp, error)) continue;
        a = b - 1;
        keptTimes.push_back((*times)[a]);
        keptValues.push_back((*values)[a]);
    }
    keptTimes.push_back((*times)[n - 1]);
    keptValues.push_back((*values)[n - 1]);
    *times = std::move(keptTimes);
    *values = std::move(keptValues);
}

float LargestLength(const std::vector<Vec3>& values) {
    float largest = 0.0f;
    for (const Vec3& v : values) largest = std::max(largest, gfx::Vec3Length(v));
    return largest;
}

}  // namespace

XAnimationSet CompressAnimationSet(const XAnimationSet& set, float lossiness) {
    XAnimationSet out = set;
    if (!(lossiness > 0.0f)) return out;
    lossiness = std::min(lossiness, 1.0f);
    const auto lerp = [](const Vec3& a, const Vec3& b, float f) { return gfx::Vec3Lerp(a, b, f); };
    const auto slerp = [](const gfx::Quat& a, const gfx::Quat& b, float f) { return gfx::QuatSlerp(a, b, f); };
    for (XAnimationTrack& track : out.tracks) {
        CompressChannel(&track.rotationTimes, &track.rotations, lossiness * PI, slerp, QuatAngle);
        CompressChannel(&track.scaleTimes, &track.scales, lossiness * LargestLength(track.scales), lerp, VecError);
        CompressChannel(&track.positionTimes, &track.positions, lossiness * LargestLength(track.positions), lerp,
                        VecError);
    }
    return out;
}

AnimationSetList CompressedAnimationSets(const AnimationSetList& sets, float lossiness, AnimationSetFilter filter) {
    if (!sets || !(lossiness > 0.0f)) return sets;
    for (const CompressedList& entry : CompressedLists)
        if (entry.inUse && entry.source == sets && entry.lossiness == lossiness && entry.filter == filter)
            return entry.copy;

    std::vector<XAnimationSet>* copy = new (std::nothrow) std::vector<XAnimationSet>();
    if (!copy) return nullptr;
    AnimationSetList shared(copy);
    copy->reserve(sets->size());
    for (const XAnimationSet& set : *sets)
        copy->push_back(filter && filter(set.name) ? CompressAnimationSet(set, lossiness) : set);

    CompressedList* slot = nullptr;
    for (CompressedList& entry : CompressedLists)
        if (!entry.inUse) {
            slot = &entry;
            break;
        }
    if (!slot) {
        slot = &CompressedLists[nextReplaced];
        nextReplaced = (nextReplaced + 1) % COMPRESSED_LIST_SLOTS;
    }
    *slot = CompressedList{true, sets, shared, lossiness, filter};
    return shared;
}

void ReleaseCompressedAnimationSets(const std::vector<XAnimationSet>* sets) {
    for (CompressedList& entry : CompressedLists)
        if (entry.inUse && entry.source.get() == sets) entry = CompressedList{};
}
