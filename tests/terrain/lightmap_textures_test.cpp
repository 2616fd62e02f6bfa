// The lightmap pair on the device: loaded when the pair changes, released with
// the terrain buffers, and a blend that never divides by zero.
#include <cmath>
#include <filesystem>
#include <string>

#include "contentgen/file_output.h"
#include "contentgen/image_writers.h"
#include "terrain/terrain_device_fixture.h"

namespace {

// Writes a small grey lightmap for every entry of the time table, under the names CacheLightmaps
// builds for map 3, so whichever pair a test asks for can be loaded. A failed write in SetUp keeps
// the test body from running.
class LightmapSlots : public TerrainDeviceFixture {
protected:
    void SetUp() override {
        TerrainDeviceFixture::SetUp();
        Lightmaps = LightmapSelection{};
        MapSettings.index = 3;
        for (const LightmapTime& time : LightmapTimes) {
            std::string name =
                "data/heightmaps/3_LM_" + std::to_string(time.hour) + "_" + std::to_string(time.minute) + ".tga";
            ASSERT_TRUE(content::SaveTga(dir + "/" + name, content::Image(8, 8, 0xFF808080u)));
        }
    }
};

// Moving from 7:45 to 7:50 stays between entries 3 and 4, so only the blend may change and the two
// textures are kept. Releasing the terrain buffers must also reset the loaded flag; otherwise the
// next call would see an unchanged pair and leave both slots empty.
TEST_F(LightmapSlots, ThePairAroundTheTimeIsLoadedOnceAndReleasedWithTheTerrain) {
    CacheLightmaps(7, 45);
    EXPECT_EQ(Lightmaps.earlier, 3);
    EXPECT_EQ(Lightmaps.later, 4);
    ASSERT_NE(LightmapTextures[0].Get(), nullptr);
    ASSERT_NE(LightmapTextures[1].Get(), nullptr);
    const int created = Rec()->CountCalls("CreateTexture");
    EXPECT_EQ(created, 2);

    CacheLightmaps(7, 50);  // same pair: nothing reloaded
    EXPECT_EQ(Rec()->CountCalls("CreateTexture"), created);

    ReleaseTerrainBuffers();
    EXPECT_EQ(LightmapTextures[0].Get(), nullptr);
    EXPECT_EQ(LightmapTextures[1].Get(), nullptr);
    EXPECT_EQ(Lightmaps.loaded, 0);
    CacheLightmaps(7, 50);  // after a lost device the same pair loads again
    EXPECT_NE(LightmapTextures[0].Get(), nullptr);
    ReleaseLightmapTextures();
}

// Before the first entry and from the last one on, both indices are the same and the span between
// them is zero minutes. The blend is then fixed at 0 on the early side and 1 on the late side
// instead of being divided.
TEST_F(LightmapSlots, EqualEntriesGiveAFiniteBlend) {
    struct Case {
        int hour, minute;
        int entry;
        float blend;
    };
    const Case cases[] = {{18, 30, 11, 1.0f}, {23, 59, 11, 1.0f}, {4, 0, 0, 0.0f}, {0, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        CacheLightmaps(c.hour, c.minute);
        EXPECT_EQ(Lightmaps.earlier, c.entry) << c.hour << ":" << c.minute;
        EXPECT_EQ(Lightmaps.later, c.entry) << c.hour << ":" << c.minute;
        EXPECT_TRUE(std::isfinite(Lightmaps.blend));
        EXPECT_FLOAT_EQ(Lightmaps.blend, c.blend) << c.hour << ":" << c.minute;
        // The second and fourth cases repeat the pair before them, so this also checks that a
        // skipped reload keeps the texture.
        EXPECT_NE(LightmapTextures[0].Get(), nullptr);
    }
    ReleaseLightmapTextures();
}

}  // namespace
