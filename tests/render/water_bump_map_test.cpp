// The water bump map from a height texture on the recording device: each
// texel's two slopes from its wrapped neighbours, the height byte of each
// format, and a refused height texture reported as a failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gfx/types.h"
#include "render/water_bump_map.h"
#include "support/recording_device.h"

namespace {

class WaterBumpMap : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rec.Create(64, 64)); }
    void TearDown() override { rec.Release(); }

    // A managed texture of the format holding `heights` (width x height bytes)
    // in the byte a height is read from.
    gfx::Texture* HeightTexture(gfx::Format format, const uint8_t* heights, int width, int height) {
        gfx::Texture* t = nullptr;
        EXPECT_EQ(rec.device->CreateTexture(width, height, 1, 0, format, gfx::Pool::Managed, &t), gfx::kOk);
        gfx::LockedRect rect{};
        EXPECT_EQ(t->LockRect(0, &rect, nullptr, 0), gfx::kOk);
        const int bytes = gfx::FormatBytes(format);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = static_cast<uint8_t*>(rect.bits) + y * rect.pitch;
            std::memset(row, 0x77, size_t(width * bytes));  // other channels hold noise
            for (int x = 0; x < width; ++x) row[x * bytes + (bytes == 4 ? 2 : 0)] = heights[y * width + x];
        }
        t->UnlockRect(0);
        return t;
    }

    RecordingEngineDevice rec;
};

// Heights of a 4 x 3 picture: a ramp across, a step down, one peak.
const uint8_t Heights[12] = {0, 51,  102, 153,  //
                             0, 255, 102, 153,  //
                             0, 51,  102, 153};

TEST_F(WaterBumpMap, SlopesAreHalfTheNeighboursDifferencesWrappedAtTheEdges) {
    const struct {
        int x, y;
        float du, dv;
    } cases[] = {
        {1, 0, (102 - 0) / 510.0f, (255 - 51) / 510.0f},   // across the ramp; the peak below
        {0, 0, (51 - 153) / 510.0f, (0 - 0) / 510.0f},     // left edge wraps to the right
        {3, 2, (0 - 102) / 510.0f, (153 - 153) / 510.0f},  // corner wraps both ways
        {1, 1, (102 - 0) / 510.0f, (51 - 51) / 510.0f},    // on the peak: level across it
        {1, 2, (102 - 0) / 510.0f, (51 - 255) / 510.0f},   // below the peak; the top row wraps
    };
    for (const auto& c : cases) {
        float du = 0, dv = 0;
        WaterBumpSlopes(Heights, 4, 3, c.x, c.y, &du, &dv);
        EXPECT_NEAR(du, c.du, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(dv, c.dv, 1e-6f) << c.x << "," << c.y;
    }
}

TEST_F(WaterBumpMap, EveryHeightFormatGivesTheSameTwoSignedChannels) {
    for (gfx::Format format : {gfx::Format::L8, gfx::Format::A8, gfx::Format::A8R8G8B8, gfx::Format::X8R8G8B8}) {
        gfx::Texture* heights = HeightTexture(format, Heights, 4, 3);
        gfx::Texture* bump = nullptr;
        ASSERT_EQ(CreateWaterBumpMap(rec.device, heights, &bump), 1) << gfx::FormatName(format);
        gfx::SurfaceDesc desc{};
        bump->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.format, gfx::Format::G16R16F);
        EXPECT_EQ(desc.width, 4);
        EXPECT_EQ(desc.height, 3);
        gfx::LockedRect rect{};
        ASSERT_EQ(bump->LockRect(0, &rect, nullptr, gfx::kLockReadOnly), gfx::kOk);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint16_t* texel =
                    reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(rect.bits) + y * rect.pitch) + x * 2;
                float du = 0, dv = 0;
                WaterBumpSlopes(Heights, 4, 3, x, y, &du, &dv);
                EXPECT_NEAR(gfx::HalfToFloat(texel[0]), du, 1e-3f) << gfx::FormatName(format) << " " << x << "," << y;
                EXPECT_NEAR(gfx::HalfToFloat(texel[1]), dv, 1e-3f) << gfx::FormatName(format) << " " << x << "," << y;
            }
        bump->UnlockRect(0);
        bump->Release();
        heights->Release();
    }
}

TEST_F(WaterBumpMap, AHeightTextureWithNoHeightByteIsRefusedAndSaysSo) {
    gfx::Texture* floats = nullptr;
    ASSERT_EQ(rec.device->CreateTexture(4, 4, 1, 0, gfx::Format::R32F, gfx::Pool::Managed, &floats), gfx::kOk);
    for (gfx::Texture* heights : {floats, static_cast<gfx::Texture*>(nullptr)}) {
        gfx::Texture* bump = reinterpret_cast<gfx::Texture*>(&rec);  // must be cleared
        testing::internal::CaptureStdout();
        EXPECT_EQ(CreateWaterBumpMap(rec.device, heights, &bump), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Water bump map creation failed!"), std::string::npos) << out;
        EXPECT_EQ(bump, nullptr);
    }
    floats->Release();
}

}  // namespace
