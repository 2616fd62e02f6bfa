/*
 * Plays keyed animation sets and blends them into one local matrix per model frame. AdvanceTime
 * moves the enabled tracks and the clock, applies the keyed events that are due, then samples each
 * contributing track and sums the weighted scales, rotations and positions before dividing by the
 * total weight. The binding maps a set's tracks to frame indices, so several models can share the
 * sets. Without frames, sets or a binding, time and events still advance but no pose is written.
 */
#include "models/anim_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "models/multi_anim.h"

namespace {

// The key before `ticks` and the fraction towards the next one. The times
// ascend (the reader refuses others); the comparisons are made in the keys'
// own precision, so a time that rounds onto the last key is the last key.
size_t FindKey(const std::vector<float>& times, double ticks, float* fraction) {
    *fraction = 0.0f;
    const float t = static_cast<float>(ticks);
    if (times.size() < 2 || t <= times.front()) return 0;
    if (t >= times.back()) return times.size() - 1;
    // upper_bound finds the first key later than t. With keys at 0, 10 and 20, t = 15 gives key 1
    // and fraction 0.5, and t = 10 gives key 1 and fraction 0.
    size_t next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    next = std::min(std::max<size_t>(next, 1), times.size() - 1);
    const size_t k = next - 1;
    const float span = times[next] - times[k];
    *fraction = span > 0.0f ? std::min(1.0f, std::max(0.0f, (t - times[k]) / span)) : 0.0f;
    return k;
}

// q and -q are the same rotation, so q is added with the sign that lies on the sum's side;
// otherwise two close poses could cancel out. The sum is left unnormalised for the caller.
gfx::Quat AlignedAdd(const gfx::Quat& sum, const gfx::Quat& q, float w) {
    const float dot = sum.x * q.x + sum.y * q.y + sum.z * q.z + sum.w * q.w;
    const float s = dot < 0.0f ? -w : w;
    return gfx::Quat{sum.x + q.x * s, sum.y + q.y * s, sum.z + q.z * s, sum.w + q.w * s};
}

}  // namespace

// Each channel has its own key times and is sampled separately; one without keys keeps the bind
// value. The index found in a channel's times is used on its values, so the times must not
// outnumber them.
void SampleAnimationTrack(const XAnimationTrack& track, double ticks, const Vec3& bindScale,
                          const gfx::Quat& bindRotation, const Vec3& bindPosition, Vec3* scale, gfx::Quat* rotation,
                          Vec3* position) {
    float f;
    *scale = bindScale;
    *rotation = bindRotation;
    *position = bindPosition;
    if (!track.scales.empty()) {
        const size_t k = FindKey(track.scaleTimes, ticks, &f);
        *scale = k + 1 < track.scales.size() ? gfx::Vec3Lerp(track.scales[k], track.scales[k + 1], f) : track.scales[k];
    }
    if (!track.rotations.empty()) {
        const size_t k = FindKey(track.rotationTimes, ticks, &f);
        *rotation = k + 1 < track.rotations.size() ? gfx::QuatSlerp(track.rotations[k], track.rotations[k + 1], f)
                                                   : track.rotations[k];
    }
    if (!track.positions.empty()) {
        const size_t k = FindKey(track.positionTimes, ticks, &f);
        *position = k + 1 < track.positions.size() ? gfx::Vec3Lerp(track.positions[k], track.positions[k + 1], f)
                                                   : track.positions[k];
    }
}

const XAnimationSet* CAnimationController::GetAnimationSet(int32_t index) const {
    // The -1 of a failed FindAnimationSet ends here as null, so its result can be passed straight
    // in.
    if (!m_sets || index < 0 || index >= GetNumAnimationSets()) return nullptr;
    return &(*m_sets)[size_t(index)];
}

int32_t CAnimationController::FindAnimationSet(const char* name) const {
    for (int32_t i = 0; i < GetNumAnimationSets(); ++i)
        if ((*m_sets)[size_t(i)].name == name) return i;
    return -1;
}

// The set index is stored unchecked; AdvanceTime skips a track whose index names no set.
void CAnimationController::SetTrackAnimationSet(int32_t track, int32_t set) {
    if (track >= 0 && track < ANIMATION_TRACKS) m_tracks[track].set = set;
}
void CAnimationController::SetTrackPosition(int32_t track, double seconds) {
    if (track >= 0 && track < ANIMATION_TRACKS) m_tracks[track].position = seconds;
}
void CAnimationController::SetTrackSpeed(int32_t track, float speed) {
    if (track >= 0 && track < ANIMATION_TRACKS) m_tracks[track].speed = speed;
}
void CAnimationController::SetTrackWeight(int32_t track, float weight) {
    if (track >= 0 && track < ANIMATION_TRACKS) m_tracks[track].weight = weight;
}
// A disabled track keeps its position, because AdvanceTime moves only enabled ones, and resumes
// from there.
void CAnimationController::SetTrackEnable(int32_t track, bool enable) {
    if (track >= 0 && track < ANIMATION_TRACKS) m_tracks[track].enabled = enable;
}

// A transition under way is dropped too, leaving the speed or weight at the value it had reached.
void CAnimationController::UnkeyAllTrackEvents(int32_t track) {
    m_events.erase(
        std::remove_if(m_events.begin(), m_events.end(), [track](const Event& e) { return e.track == track; }),
        m_events.end());
}

// Events are applied in the order they were keyed, so of two that overlap on the same value the
// later call wins. A negative duration becomes 0, a switch at `start`.
void CAnimationController::KeyTrack(int32_t track, Keyed what, float value, double start, double duration) {
    if (track < 0 || track >= ANIMATION_TRACKS) return;
    m_events.push_back(Event{track, what, 0.0f, value, start, duration < 0.0 ? 0.0 : duration, false});
}

// An event from 2 lasting 4 seconds, reset at clock 3, then starts at -1 and is still a quarter
// done.
void CAnimationController::ResetTime() {
    // The clock restarts; keyed events keep their places relative to it.
    for (Event& e : m_events) e.start -= m_time;
    m_time = 0.0;
}

void CAnimationController::ApplyEvents() {
    for (Event& e : m_events) {
        if (m_time < e.start) continue;
        AnimationTrackState& t = m_tracks[e.track];
        if (e.what == Keyed::Enable) {
            t.enabled = e.to != 0.0f;
            continue;
        }
        float& value = e.what == Keyed::Speed ? t.speed : t.weight;
        // The starting value is read when the event first applies, not when it is keyed, so a
        // transition continues from whatever earlier ones left.
        if (!e.begun) {
            e.from = value;
            e.begun = true;
        }
        // A weight going from 1 to 0 over 0.5 seconds from clock 2 stands at 0.5 at clock 2.25.
        const double f = e.duration > 0.0 ? std::min(1.0, (m_time - e.start) / e.duration) : 1.0;
        value = e.from + (e.to - e.from) * static_cast<float>(f);
    }
    // Removal follows the loop so that an event that a long step runs past still sets its final
    // value.
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                  [this](const Event& e) { return m_time >= e.start + e.duration; }),
                   m_events.end());
}

void CAnimationController::AdvanceTime(double seconds, std::vector<CharacterFrame>* frames) {
    // The negated test turns NaN into 0 as well as negative steps.
    if (!(seconds >= 0.0)) seconds = 0.0;
    // Positions move before the events apply, so a new speed first counts in the next step.
    for (AnimationTrackState& t : m_tracks)
        if (t.enabled) t.position += seconds * t.speed;
    m_time += seconds;
    ApplyEvents();
    if (!frames || !m_sets || !m_binding) return;

    struct Blend {
        float weight;
        Vec3 scale, position;
        gfx::Quat rotation;
    };
    // One accumulator per frame, kept between calls (the game runs on one thread).
    static std::vector<Blend> blend;
    blend.assign(frames->size(), Blend{0.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}});
    for (const AnimationTrackState& t : m_tracks) {
        const XAnimationSet* set = GetAnimationSet(t.set);
        if (!t.enabled || !set || t.weight <= 0.0f || size_t(t.set) >= m_binding->size()) continue;
        const std::vector<int32_t>& outputs = (*m_binding)[size_t(t.set)];
        double ticks = t.position * set->ticksPerSecond;
        // The position itself is not wrapped, only the ticks. With a period of 100, 250 ticks
        // become 50, and -30, from a negative speed, become 70.
        if (set->periodTicks > 0.0) {
            ticks = std::fmod(ticks, set->periodTicks);
            if (ticks < 0.0) ticks += set->periodTicks;
        }
        for (size_t k = 0; k < set->tracks.size() && k < outputs.size(); ++k) {
            const int32_t f = outputs[k];
            if (f < 0 || size_t(f) >= frames->size()) continue;
            const CharacterFrame& frame = (*frames)[size_t(f)];
            Vec3 s, p;
            gfx::Quat r;
            SampleAnimationTrack(set->tracks[k], ticks, frame.bindScale, frame.bindRotation, frame.bindPosition, &s, &r,
                                 &p);
            Blend& b = blend[size_t(f)];
            b.weight += t.weight;
            b.scale = b.scale + s * t.weight;
            b.position = b.position + p * t.weight;
            b.rotation = AlignedAdd(b.rotation, r, t.weight);
        }
    }
    for (size_t f = 0; f < frames->size(); ++f) {
        const Blend& b = blend[f];
        // A frame that received no weight keeps its earlier transform, which also avoids dividing
        // by zero.
        if (b.weight <= 0.0f) continue;
        // Weights need not add up to one: 0.5 and 1.5 are divided by 2.
        const float inv = 1.0f / b.weight;
        const Vec3 s = b.scale * inv, p = b.position * inv;
        const gfx::Matrix m = gfx::MatrixMultiply(gfx::MatrixScaling(s.x, s.y, s.z),
                                                  gfx::MatrixRotationQuaternion(gfx::QuatNormalize(b.rotation)));
        (*frames)[f].transform = gfx::MatrixMultiply(m, gfx::MatrixTranslation(p.x, p.y, p.z));
    }
}
