// The soldiers' whole-degree headings: the shortcut that keeps a heading without
// the arc tangent, and the table of sines, give exactly the plain arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "world/infantry_heading.h"

namespace {

// A direction that is not a number faces 0.
int32_t PlainHeading(float dx, float dz) {
    const float degrees = std::atan2(dx, dz) * INFANTRY_DEGREES_PER_RADIAN;
    if (std::isnan(degrees)) return 0;
    const int32_t heading = static_cast<int32_t>(degrees);
    return ((heading % 360) + 360) % 360;
}

// Directions all round, many right at the edge between two whole degrees
// (where the shortcut must give way), from every heading a soldier might face.
TEST(InfantryHeading, KeepingAHeadingGivesWhatTheArcTangentGives) {
    uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    int32_t checked = 0;
    for (int32_t degree = -180; degree <= 180; ++degree) {
        for (float nudge : {-1e-4f, -1e-6f, 0.0f, 1e-6f, 1e-4f, 0.37f, 0.5f}) {
            const float length = 1.0f + next() * 900.0f;
            const float radians = (static_cast<float>(degree) + nudge) / INFANTRY_DEGREES_PER_RADIAN;
            const float dx = length * std::sin(radians), dz = length * std::cos(radians);
            const int32_t plain = PlainHeading(dx, dz);
            ASSERT_EQ(HeadingToward(dx, dz), plain) << dx << " " << dz;
            for (int32_t current : {plain, (plain + 1) % 360, (plain + 359) % 360, 180, 0}) {
                const int32_t got = HeadingTowardFrom(static_cast<float>(current), dx, dz);
                ASSERT_EQ(got, plain) << "facing " << current << ", toward " << dx << " " << dz;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 10000);
    // Facing no whole degree, nothing at all, or a direction of no length.
    const float odd[][3] = {{12.5f, 3, 4},     {-1, 3, 4},
                            {360, 3, 4},       {std::nanf(""), 3, 4},
                            {90, 0, 0},        {0, 0, 0},
                            {0, -0.0f, -5},    {90, std::nanf(""), 1},
                            {45, INFINITY, 1}, {270, -1e-30f, 1e30f},
                            {180, 0, -1},      {180, 1e-7f, -1}};
    for (const auto& c : odd) EXPECT_EQ(HeadingTowardFrom(c[0], c[1], c[2]), PlainHeading(c[1], c[2])) << c[0];
}

TEST(InfantryHeading, SinesOfWholeDegreesMatchTheLibrarys) {
    for (float heading = -2.0f; heading < 362.0f; heading += 0.5f) {
        volatile float angle = heading / INFANTRY_DEGREES_PER_RADIAN;
        float s = 0.0f, c = 0.0f;
        HeadingSinCos(heading, &s, &c);
        EXPECT_EQ(s, std::sin(static_cast<float>(angle))) << heading;
        EXPECT_EQ(c, std::cos(static_cast<float>(angle))) << heading;
    }
}

}  // namespace
