/*
 * Turns listener and emitter geometry into a distance, a gain matrix, an angle and a Doppler
 * factor, and reduces such a matrix to one pan and gain. The matrix holds one row per source
 * channel with one column per output. Both functions clamp the channel counts alike, so they agree
 * on that layout.
 */
#include "platform/audio/spatial.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace audio {

namespace {

constexpr float kQuarterPi = 0.78539816f;

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
Vec3 Normalised(const Vec3& v) {
    float length = Length(v);
    // Written as a negated test so that a NaN length also gives the zero vector.
    if (!(length > 1e-20f)) return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void CalculateSpatial(const Listener& listener, const Emitter& emitter, float speedOfSound, Spatial* out) {
    // The channel counts in out are inputs: the caller sets them first, and the clamped values are
    // written back.
    int sources = std::clamp(out->sourceChannels, 1, kMaxSpatialChannels);
    int outputs = std::clamp(out->destinationChannels, 1, kMaxSpatialChannels);
    out->sourceChannels = sources;
    out->destinationChannels = outputs;

    Vec3 toEmitter = Sub(emitter.position, listener.position);
    float distance = Length(toEmitter);
    out->distance = std::isfinite(distance) ? distance : 0.0f;
    Vec3 direction = Normalised(toEmitter);

    // Balance from the emitter's direction along the listener's right axis,
    // spread with equal power between the two front outputs.
    Vec3 right = Normalised(Cross(Normalised(listener.top), Normalised(listener.front)));
    // With top (0, 1, 0) and front (0, 0, 1), right is (1, 0, 0). An emitter at the listener has
    // no direction and lands in the centre.
    float pan = std::clamp(Dot(direction, right), -1.0f, 1.0f);
    if (!std::isfinite(pan)) pan = 0.0f;
    // Maps pan -1 to 1 onto 0 to 90 degrees: pan 0 gives about 0.707 on both sides, pan 1 gives
    // left 0 and right 1.
    float angle = (pan + 1.0f) * kQuarterPi;
    float left = std::cos(angle), rightGain = std::sin(angle);
    std::fill(std::begin(out->matrix), std::end(out->matrix), 0.0f);
    for (int s = 0; s < sources; s++) {
        if (outputs == 1) {
            out->matrix[s] = 1.0f;
        } else {
            // Outputs past the first two keep the 0 from the fill.
            out->matrix[s * outputs + 0] = left;
            out->matrix[s * outputs + 1] = rightGain;
        }
    }

    // Angle between the emitter's front and the way to the listener.
    Vec3 toListener = {-direction.x, -direction.y, -direction.z};
    Vec3 front = Normalised(emitter.front);
    float cosine = std::clamp(Dot(front, toListener), -1.0f, 1.0f);
    // 0 when the emitter faces the listener, pi when it faces away.
    out->emitterAngle = (distance > 0.0f && std::isfinite(cosine)) ? std::acos(cosine) : 0.0f;

    // Doppler: speeds along the line from the listener to the emitter, scaled by
    // the emitter's scaler; approaching raises the pitch.
    out->doppler = 1.0f;
    if (emitter.dopplerScaler > 0.0f && speedOfSound > 0.0f && distance > 0.0f) {
        float c = speedOfSound;
        float limit = c * 0.5f;
        // Holding both speeds to half of c keeps the divisor at c / 2 or more and the factor
        // between 1/3 and 3. An emitter approaching at 34 with c at 340 has speed -34, giving 340
        // / 306, about 1.11.
        float listenerSpeed = std::clamp(Dot(listener.velocity, direction) * emitter.dopplerScaler, -limit, limit);
        float emitterSpeed = std::clamp(Dot(emitter.velocity, direction) * emitter.dopplerScaler, -limit, limit);
        float factor = (c + listenerSpeed) / (c + emitterSpeed);
        if (std::isfinite(factor)) out->doppler = factor;
    }
}

void MatrixToPan(const Spatial& spatial, float* pan, float* gain) {
    int sources = std::clamp(spatial.sourceChannels, 1, kMaxSpatialChannels);
    int outputs = std::clamp(spatial.destinationChannels, 1, kMaxSpatialChannels);
    float left = 0.0f, right = 0.0f;
    for (int s = 0; s < sources; s++) {
        left += spatial.matrix[s * outputs];
        if (outputs > 1) right += spatial.matrix[s * outputs + 1];
    }
    // Averaged, so two source rows with equal gains come out as loud as one.
    left /= sources;
    right /= sources;
    if (outputs == 1) {
        *pan = 0.0f;
        *gain = left;
        return;
    }
    // Reverses the equal-power spread: 0.5 on both sides gives gain 0.707 and pan 0. A silent
    // matrix has no direction, so its pan is 0.
    float power = std::sqrt(left * left + right * right);
    *gain = power;
    *pan = power > 0.0f ? std::atan2(right, left) / kQuarterPi - 1.0f : 0.0f;
}

}  // namespace audio
