// Placing a sound in 3D: from a listener and an emitter, the gains that carry
// each source channel to each output channel, the Doppler pitch factor, the
// angle between the emitter's front and the listener, and the distance.
// Left-handed coordinates, y up: the listener's right is top × front.
// Distance attenuation is left to the cue's "Distance" curve.
#pragma once

#include "platform/vectors.h"

namespace audio {

constexpr int kMaxSpatialChannels = 8;

using ::Vec3;

struct Listener {
    Vec3 front{0, 0, 1};
    Vec3 top{0, 1, 0};
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
};

struct Emitter {
    Vec3 front{0, 0, 1};
    Vec3 top{0, 1, 0};
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    int channelCount = 1;
    float dopplerScaler = 1.0f;  // 0 switches the Doppler shift off
};

struct Spatial {
    int sourceChannels = 1;       // set by the caller, 1 .. kMaxSpatialChannels
    int destinationChannels = 2;  // set by the caller, 1 .. kMaxSpatialChannels
    // Gain of source channel s into output channel d at [s * destinationChannels + d].
    float matrix[kMaxSpatialChannels * kMaxSpatialChannels] = {};
    float doppler = 1.0f;
    float emitterAngle = 0.0f;  // radians, 0 .. pi
    float distance = 0.0f;
};

// Fills the matrix, Doppler factor, angle and distance of `out`. Channel
// counts outside 1 .. kMaxSpatialChannels are clamped into that range.
void CalculateSpatial(const Listener& listener, const Emitter& emitter, float speedOfSound, Spatial* out);

// The left-right balance (-1 .. 1) and overall gain that a two-output matrix
// amounts to; a one-output matrix has balance 0.
void MatrixToPan(const Spatial& spatial, float* pan, float* gain);

}  // namespace audio
