/*
 * Checks the positional audio maths: distance, stereo balance, emitter angle and Doppler factor
 * for one emitter and one listener. Every listener keeps its default values, so the expectations
 * rest on that default pose at the origin, with +x to the right. Place covers the cases where only
 * the position matters, and the other tests fill in an emitter themselves and recalculate after
 * each change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/spatial.h"

namespace {

audio::Spatial Place(float x, float y, float z) {
    audio::Listener listener;
    audio::Emitter emitter;
    emitter.position = {x, y, z};
    audio::Spatial spatial;
    spatial.sourceChannels = 2;
    spatial.destinationChannels = 2;
    audio::CalculateSpatial(listener, emitter, 343.5f, &spatial);
    return spatial;
}

TEST(Spatial, BalanceFollowsTheListenersRightAxis) {
    // Pan is the sideways share of the direction: (10, 10) gives 10 / sqrt(200) = 0.7071, while
    // straight ahead and straight behind both give 0.
    struct {
        float x, z, pan;
    } cases[] = {{10, 0, 1}, {-10, 0, -1}, {0, 10, 0}, {0, -10, 0}, {10, 10, 0.70710678f}};
    for (const auto& c : cases) {
        audio::Spatial spatial = Place(c.x, 0, c.z);
        float pan = 0, gain = 0;
        audio::MatrixToPan(spatial, &pan, &gain);
        EXPECT_NEAR(pan, c.pan, 0.02f) << c.x << "," << c.z;
        EXPECT_NEAR(gain, 1.0f, 1e-4f);
        EXPECT_NEAR(spatial.distance, std::sqrt(c.x * c.x + c.z * c.z), 1e-3f);
    }
}

TEST(Spatial, EmitterOnTheListenerIsCentredWithoutNaN) {
    audio::Spatial spatial = Place(0, 0, 0);
    // Pan starts at 1 so that a call that wrote nothing would fail the check.
    float pan = 1, gain = 0;
    audio::MatrixToPan(spatial, &pan, &gain);
    EXPECT_NEAR(pan, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(spatial.distance, 0.0f);
    EXPECT_FLOAT_EQ(spatial.emitterAngle, 0.0f);
    EXPECT_FLOAT_EQ(spatial.doppler, 1.0f);
}

TEST(Spatial, ApproachingEmitterRaisesThePitchAndATinyScalerSwitchesItOff) {
    audio::Listener listener;
    audio::Emitter emitter;
    emitter.position = {0, 0, 100};
    // Closing at 50 against a sound speed of 343.5 gives about 343.5 / 293.5 = 1.17 by the usual
    // formula.
    emitter.velocity = {0, 0, -50};
    audio::Spatial spatial;
    audio::CalculateSpatial(listener, emitter, 343.5f, &spatial);
    EXPECT_GT(spatial.doppler, 1.1f);
    emitter.velocity = {0, 0, 50};
    audio::CalculateSpatial(listener, emitter, 343.5f, &spatial);
    EXPECT_LT(spatial.doppler, 0.9f);
    // The smallest normal float scales the velocity, still 50 here, down to practically nothing.
    emitter.dopplerScaler = 1.17549435e-38f;
    audio::CalculateSpatial(listener, emitter, 343.5f, &spatial);
    EXPECT_FLOAT_EQ(spatial.doppler, 1.0f);
}

TEST(Spatial, EmitterAngleMeasuresFromTheEmittersFront) {
    audio::Listener listener;
    audio::Emitter emitter;
    emitter.position = {0, 0, 10};
    emitter.front = {0, 0, -1};  // facing the listener
    audio::Spatial spatial;
    audio::CalculateSpatial(listener, emitter, 343.5f, &spatial);
    EXPECT_NEAR(spatial.emitterAngle, 0.0f, 1e-3f);
    emitter.front = {0, 0, 1};
    audio::CalculateSpatial(listener, emitter, 343.5f, &spatial);
    EXPECT_NEAR(spatial.emitterAngle, 3.14159f, 1e-3f);
}

}  // namespace
