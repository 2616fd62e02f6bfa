// The animation controller of a character: the animation sets (shared by
// every model and instance that plays them), two tracks that each play one set
// at a position, speed and weight, and linear transitions keyed on the
// controller's clock. Advancing it writes the blended pose into the local
// matrices of the model's frames.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "models/x_file.h"

constexpr int ANIMATION_TRACKS = 2;

struct AnimationTrackState {
    int32_t set;
    double position;  // seconds into the set
    float speed, weight;
    bool enabled;
};

// The frames of one model that each track of each set drives (-1: no frame).
using AnimationBinding = std::vector<std::vector<int32_t>>;

struct CharacterFrame;

class CAnimationController {
public:
    enum class Keyed : uint8_t { Speed, Weight, Enable };

    std::shared_ptr<const std::vector<XAnimationSet>> m_sets;
    std::shared_ptr<const AnimationBinding> m_binding;
    AnimationTrackState m_tracks[ANIMATION_TRACKS]{};
    double m_time = 0.0;

    int32_t GetNumAnimationSets() const { return m_sets ? static_cast<int32_t>(m_sets->size()) : 0; }
    const XAnimationSet* GetAnimationSet(int32_t index) const;
    // The first set of that name, or -1.
    int32_t FindAnimationSet(const char* name) const;

    // Track settings; an index outside 0..1 is ignored.
    void SetTrackAnimationSet(int32_t track, int32_t set);
    void SetTrackPosition(int32_t track, double seconds);
    void SetTrackSpeed(int32_t track, float speed);
    void SetTrackWeight(int32_t track, float weight);
    void SetTrackEnable(int32_t track, bool enable);
    void UnkeyAllTrackEvents(int32_t track);
    // A linear change of speed or weight to `value` from `start` over `duration`
    // seconds of the controller's clock; an enable key switches at `start`.
    void KeyTrack(int32_t track, Keyed what, float value, double start, double duration);
    void ResetTime();

    // Moves the clock and the enabled tracks on, then writes the blended pose
    // into the frames the sets drive (frames no enabled track drives keep theirs).
    void AdvanceTime(double seconds, std::vector<CharacterFrame>* frames);

private:
    struct Event {
        int32_t track;
        Keyed what;
        float from, to;
        double start, duration;
        bool begun;
    };
    std::vector<Event> m_events;
    void ApplyEvents();
};

// The local pose of one track of a set at a time in ticks.
void SampleAnimationTrack(const XAnimationTrack& track, double ticks, const Vec3& bindScale,
                          const gfx::Quat& bindRotation, const Vec3& bindPosition, Vec3* scale, gfx::Quat* rotation,
                          Vec3* position);
