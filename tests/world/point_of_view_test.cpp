// The one point-of-view rule: the vehicle a player's gangster sits in, else that
// gangster, else minus the camera vector; always finite and inside the city.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "city/city.h"
#include "world/point_of_view.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PointOfView : public ::testing::Test {
protected:
    void SetUp() override {
        saved = CitySize;
        CitySize = 48;  // the city spans -192 .. 184 on both ground axes
    }
    void TearDown() override { CitySize = saved; }
    int32_t saved = 0;
};

TEST_F(PointOfView, TheVehicleComesFirstThenTheGangsterThenTheNegatedCamera) {
    const float gangster[3] = {10.0f, 1.2f, -20.0f};
    const float vehicle[3] = {12.0f, 1.5f, -22.0f};
    const float camera[3] = {-30.0f, -60.0f, 40.0f};  // the eye at (30, 60, -40)
    struct Case {
        const float* gangster;
        const float* vehicle;
        float x, y, z;
    } cases[] = {
        {gangster, vehicle, 12.0f, 1.5f, -22.0f},
        {gangster, nullptr, 10.0f, 1.2f, -20.0f},
        {nullptr, nullptr, 30.0f, 60.0f, -40.0f},
    };
    for (const Case& c : cases) {
        float out[3];
        PlayerPointOfView(c.gangster, c.vehicle, camera, out);
        EXPECT_FLOAT_EQ(out[0], c.x);
        EXPECT_FLOAT_EQ(out[1], c.y);
        EXPECT_FLOAT_EQ(out[2], c.z);
    }
}

TEST_F(PointOfView, APointOffTheCityOrNotFiniteIsBroughtInside) {
    struct Case {
        float camera[3];
        float x, y, z;
    } cases[] = {
        {{-1e6f, 0.0f, 1e6f}, 184.0f, 0.0f, -192.0f},  // the far corners
        {{kNaN, kInf, -kInf}, 0.0f, 0.0f, 0.0f},       // not finite: the centre; height 0
        {{1e6f, -5.0f, -1e6f}, -192.0f, 5.0f, 184.0f},
    };
    for (const Case& c : cases) {
        float out[3];
        PlayerPointOfView(nullptr, nullptr, c.camera, out);
        EXPECT_FLOAT_EQ(out[0], c.x);
        EXPECT_FLOAT_EQ(out[1], c.y);
        EXPECT_FLOAT_EQ(out[2], c.z);
    }
}

}  // namespace
