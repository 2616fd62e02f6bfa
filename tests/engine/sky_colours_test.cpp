// Sky colour lookup by time of day and weather.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/sky_colours.h"

// The expected columns match the minutes since 6:00 times 255 / 1440, rounded down. Noon is 360
// minutes on, which gives 63.75 and so column 63; 5:59 is the last minute of the cycle, at 254.
TEST(SkyColours, TimeOfDayPicksItsColumn) {
    struct Case {
        int hours, minutes, column;
    };
    const Case cases[] = {{6, 0, 0}, {12, 0, 63}, {5, 59, 254}, {18, 0, 127}, {0, 0, 191}, {23, 59, 191}};
    for (const Case& c : cases) {
        EXPECT_EQ(SkyColumnForTime(c.hours, c.minutes), c.column) << c.hours << ":" << c.minutes;
    }
}

TEST(SkyColours, CurrentColoursComeFromRowEightOfTheColumn) {
    auto colours = std::make_unique<SkyColours>();
    std::vector<uint32_t> texels(256 * 16, 0);
    // Texels are stored row by row, so row 8, column 63 is at 8 * 256 + 63. Column 63 is the one
    // for 12:00, the time asked for below.
    texels[8 * 256 + 63] = 0x80FF4020;  // alpha 0x80, red 0xFF, green 0x40, blue 0x20
    texels[7 * 256 + 63] = 0xFFFFFFFF;  // a neighbouring row that must not be read
    FillSkyTable(colours.get(), SKY_TEXTURE_SUN, texels.data(), 256, 16, 256);
    PickDayNightColours(colours.get(), 12, 0, 0.0f);
    // The packed colour is unpacked into red, green, blue, alpha order and scaled by 1 / 255, so
    // 0x40 becomes 64 / 255.
    EXPECT_FLOAT_EQ(colours->currentSun[0], 1.0f);
    EXPECT_FLOAT_EQ(colours->currentSun[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(colours->currentSun[2], 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(colours->currentSun[3], 128.0f / 255.0f);
}

// At full weather the fog reaches a grey of 0.282353, which is 72 / 255, with alpha 0.6. At zero
// weather all four components are 0.
TEST(SkyColours, FullWeatherTurnsFogTowardsGrey) {
    auto colours = std::make_unique<SkyColours>();
    PickDayNightColours(colours.get(), 12, 0, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(colours->currentWeatherFog[i], 0.282353f, 1e-5);
    EXPECT_NEAR(colours->currentWeatherFog[3], 0.6f, 1e-6);
    PickDayNightColours(colours.get(), 12, 0, 0.0f);
    for (float c : colours->currentWeatherFog) EXPECT_FLOAT_EQ(c, 0.0f);
}

// The table holds 16 rows of 256 columns. A 300 by 20 texture has to be clipped in both
// directions, or it would run on into the next table.
TEST(SkyColours, LargerTexturesFillOnlyWhatFits) {
    auto colours = std::make_unique<SkyColours>();
    std::vector<uint32_t> texels(300 * 20, 0xFFFFFFFF);
    FillSkyTable(colours.get(), SKY_TEXTURE_CLOUD, texels.data(), 300, 20, 300);
    EXPECT_FLOAT_EQ(colours->cloud[15][255][0], 1.0f);
    // The next table in memory stays untouched.
    EXPECT_FLOAT_EQ(colours->ambient[0][0][0], 0.0f);
    // Neither call may change the fog table: the first has no texels, and the second has a row
    // pitch of 10, less than its width of 300.
    FillSkyTable(colours.get(), SKY_TEXTURE_FOG, nullptr, 300, 20, 300);
    FillSkyTable(colours.get(), SKY_TEXTURE_FOG, texels.data(), 300, 20, 10);
    EXPECT_FLOAT_EQ(colours->fog[0][0][0], 0.0f);
}
