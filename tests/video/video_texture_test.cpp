// The game's video texture on the recording device: the movie's pictures in
// the texture, the quad that shows them, the missing movie and device resets.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "devices/video_texture.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "platform/os/message_box.h"
#include "support/temp_dir.h"
#include "video/test_movie.h"

namespace {

struct Box {
    std::string title, text;
    os::MessageBoxIcon icon;
};
std::vector<Box> g_boxes;

// Takes the place of the real message box, so a failing Setup doesn't wait for a click. The texts
// are copied into strings, which makes them outlive the call.
void KeepBox(const char* title, const char* text, os::MessageBoxIcon icon) { g_boxes.push_back({title, text, icon}); }

class VideoTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Make("videotex"));
        dir = temp.Path();
        // Setup is given no path, so the movie has to be found from the working directory, under
        // data/videos.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::filesystem::create_directories(dir + "/data/videos");
        // The headless display and the recorder's settings must be in place before Create, which
        // picks the device.
        setenv("BX_DISPLAY", "headless", 1);
        gfx::ResetRecordingSettings();
        ConsoleVariables[GV_USE_LOGFILE].value = 0;
        g_engine.m_windowed = 1;
        g_engine.m_resIndex = 0;
        ASSERT_EQ(g_direct3d.Create(), 1);
        ASSERT_EQ(g_direct3d.ChangeResolution(), 1);
        // Emptied after the device is made, so the tests count only the boxes that come from the
        // video texture.
        g_boxes.clear();
        os::SetMessageBoxPresenter(KeepBox);
        // No picture is dropped for being late, so the results don't depend on how fast the
        // machine decodes.
        g_videoTexture.m_pacing = video::Pacing::kEveryFrame;
    }
    void TearDown() override {
        // The device goes first, while the presenter can still catch its messages. The working
        // directory is left before `temp` is destroyed, which happens after TearDown.
        g_direct3d.Shutdown();
        os::SetMessageBoxPresenter(nullptr);
        EXPECT_EQ(chdir("/"), 0);
    }

    // The unchecked cast holds because SetUp asked for the headless display. With another kind of
    // device it would be undefined behaviour.
    gfx::RecordingDevice* Rec() { return static_cast<gfx::RecordingDevice*>(g_direct3d.m_device); }

    std::string MoviePath() const { return dir + "/data/videos/testvid1.mpeg"; }

    // Takes pictures until one has been copied into the texture.
    bool CopyOnePicture() {
        // Update returns 0 while no new picture is ready, so it is called again until the movie
        // ends. False means that the movie ended before a picture was copied.
        while (!g_videoTexture.MovieFinished())
            if (g_videoTexture.Update()) return true;
        return false;
    }

    // The vertices are copied out because the locked pointer is good only until Unlock. An empty
    // result means that there is no quad or that it could not be locked, so callers check the size
    // first.
    std::vector<VideoQuadVertex> QuadVertices() {
        std::vector<VideoQuadVertex> out(VIDEO_QUAD_VERTEX_COUNT);
        void* data = nullptr;
        if (!g_videoTexture.m_quad || gfx::Failed(g_videoTexture.m_quad->Lock(0, 0, &data, gfx::kLockReadOnly)))
            return {};
        std::memcpy(out.data(), data, VIDEO_QUAD_BYTES);
        g_videoTexture.m_quad->Unlock();
        return out;
    }

    TempDir temp;
    std::string dir;
};

uint32_t TexelAt(const gfx::LockedRect& locked, int x, int y) {
    uint32_t texel;
    // Rows are stepped by the pitch, which may be more than 4 bytes a texel. Read as a
    // little-endian number, a texel is 0xFFRRGGBB: blue in the low byte, red in bits 16 to 23.
    std::memcpy(&texel, static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch + 4 * x, 4);
    return texel;
}

TEST_F(VideoTextureTest, TheMoviesPicturesReachTheTextureUpsideDownOnAQuadThatTurnsThem) {
    // With powers of two the size is rounded up and the quad shows only the filled part: 320 of
    // 512 texels is u 0.625 and 240 of 256 is v 0.9375. 32 is already a power of two, so that case
    // keeps v at 1.
    struct Case {
        int width, height;
        bool powerOfTwo;
        int textureWidth, textureHeight;
        float maxU, maxV;
    } cases[] = {
        {320, 240, true, 512, 256, 0.625f, 0.9375f},
        {320, 240, false, 320, 240, 1.0f, 1.0f},
        {48, 32, true, 64, 32, 0.75f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.powerOfTwo ? " power of two" : ""));
        // Each round overwrites the movie and calls Setup again with no Cleanup between, so Setup
        // also has to replace the texture and quad of the round before.
        ASSERT_TRUE(WriteRedOverBlueMovie(MoviePath(), c.width, c.height, 3));
        g_videoTexture.m_powerOfTwoTextures = c.powerOfTwo;
        ASSERT_EQ(g_videoTexture.Setup(), VIDEO_OK);
        EXPECT_TRUE(g_boxes.empty());

        gfx::SurfaceDesc desc{};
        ASSERT_NE(g_videoTexture.m_texture, nullptr);
        ASSERT_EQ(g_videoTexture.m_texture->GetLevelDesc(0, &desc), gfx::kOk);
        EXPECT_EQ(desc.width, c.textureWidth);
        EXPECT_EQ(desc.height, c.textureHeight);
        EXPECT_EQ(desc.format, gfx::Format::X8R8G8B8);
        EXPECT_EQ(desc.pool, gfx::Pool::Managed);
        EXPECT_EQ(g_videoTexture.m_texture->GetLevelCount(), 1);
        EXPECT_EQ(g_videoTexture.m_textureFormat, video::TexelFormat::kX8R8G8B8);

        // The quad: two triangles at z 1, white, v at the top and 0 at the bottom.
        std::vector<VideoQuadVertex> quad = QuadVertices();
        ASSERT_EQ(quad.size(), size_t(VIDEO_QUAD_VERTEX_COUNT));
        // Both triangles run clockwise and share the diagonal from top left to bottom right. The
        // pictures lie bottom-up in the texture, so the top corners take the largest v and the
        // picture appears upright.
        const float positions[6][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, 1}, {1, -1}, {-1, -1}};
        const float coords[6][2] = {{0, c.maxV}, {c.maxU, c.maxV}, {c.maxU, 0}, {0, c.maxV}, {c.maxU, 0}, {0, 0}};
        for (int i = 0; i < VIDEO_QUAD_VERTEX_COUNT; i++) {
            EXPECT_EQ(quad[i].x, positions[i][0]) << i;
            EXPECT_EQ(quad[i].y, positions[i][1]) << i;
            EXPECT_EQ(quad[i].z, 1.0f) << i;
            EXPECT_EQ(quad[i].color, 0xFFFFFFFFu) << i;
            EXPECT_FLOAT_EQ(quad[i].u, coords[i][0]) << i;
            EXPECT_FLOAT_EQ(quad[i].v, coords[i][1]) << i;
        }

        ASSERT_TRUE(CopyOnePicture());
        EXPECT_EQ(g_videoTexture.m_videoWidth, float(c.width));
        EXPECT_EQ(g_videoTexture.m_videoHeight, float(c.height));
        gfx::LockedRect locked{};
        ASSERT_EQ(g_videoTexture.m_texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
        // In the 32-row movie these are rows 2 and 29, far from the colour change at row 16. The
        // margin of 60 below leaves room for what the lossy encoding does to the colours.
        uint32_t low = TexelAt(locked, c.width / 2, 2);              // texture row 2: near the picture's bottom
        uint32_t high = TexelAt(locked, c.width / 2, c.height - 3);  // near the picture's top
        EXPECT_EQ(low >> 24, 0xFFu);
        EXPECT_GT(int(low & 0xFF), int((low >> 16) & 0xFF) + 60) << std::hex << low << " should be blue";
        EXPECT_GT(int((high >> 16) & 0xFF), int(high & 0xFF) + 60) << std::hex << high << " should be red";
        // Column c.width exists only where the texture is wider than the picture, so the 320x240
        // texture skips this.
        if (c.textureWidth > c.width) {
            EXPECT_EQ(TexelAt(locked, c.width, 0), 0u) << "past the picture stays empty";
        }
        g_videoTexture.m_texture->UnlockRect(0);

        // The recorder's count runs on through the cases, so the check is on the difference and
        // not on a total.
        int draws = Rec()->CountCalls("DrawPrimitive TriangleList");
        EXPECT_EQ(g_videoTexture.DrawQuad(), gfx::kOk);
        EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList"), draws + 1);
    }
}

TEST_F(VideoTextureTest, AMissingOrBrokenMovieShowsItsErrorAndLeavesNoTexture) {
    struct Case {
        const char* what;
        const char* bytes;  // null: no file
        int result;
        const char* text;
    } cases[] = {
        {"missing", nullptr, VIDEO_E_NOT_FOUND,
         "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND)\r\n\r\nThis sample reads a media file from your "
         "windows directory.\r\nThis file is missing from this machine."},
        {"not a movie", "this is no movie at all, just some words in a file", VIDEO_E_FAIL,
         "Could not add source filter to graph!  hr=0xffffff9c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what SetUp or the previous case may have left. The first case depends on there
        // being no file at all.
        std::filesystem::remove(MoviePath());
        if (c.bytes) {
            FILE* f = fopen(MoviePath().c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fputs(c.bytes, f);
            fclose(f);
        }
        g_boxes.clear();
        EXPECT_EQ(g_videoTexture.Setup(), c.result);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].title, VIDEO_ERROR_TITLE);
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_EQ(g_boxes[0].icon, os::MessageBoxIcon::Stop);
        EXPECT_EQ(g_videoTexture.m_texture, nullptr) << "the window keeps its own image";
        EXPECT_EQ(g_videoTexture.m_quad, nullptr);
        // After a failed Setup, Update must do nothing and the movie must count as finished.
        // Otherwise a loop such as CopyOnePicture would not end.
        EXPECT_EQ(g_videoTexture.Update(), 0);
        EXPECT_TRUE(g_videoTexture.MovieFinished());
    }
}

TEST_F(VideoTextureTest, TheQuadIsMadeAgainAcrossADeviceResetAndEverythingGoesAtShutdown) {
    ASSERT_TRUE(WriteRedOverBlueMovie(MoviePath(), 320, 240, 4));
    g_videoTexture.m_powerOfTwoTextures = true;
    ASSERT_EQ(g_videoTexture.Setup(), VIDEO_OK);
    gfx::Texture* texture = g_videoTexture.m_texture;
    std::vector<VideoQuadVertex> before = QuadVertices();

    // The device is first lost and then allowed to be reset, the two stages that Direct3D reports
    // as lost and not reset.
    Rec()->SimulateLoss();
    Rec()->AllowResetAfterLoss();
    g_direct3d.ResetDevice(0);  // exits the run if the default-pool quad were still held
    EXPECT_EQ(Rec()->TestCooperativeLevel(), gfx::kOk);
    EXPECT_EQ(g_videoTexture.m_texture, texture) << "the managed texture survives";
    // The new buffer starts without the old contents, so equal bytes show that the reset filled
    // the quad again and didn't merely allocate it.
    std::vector<VideoQuadVertex> after = QuadVertices();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), VIDEO_QUAD_BYTES), 0);
    // The movie goes on after the reset: the stream isn't tied to the device and need not be
    // opened again.
    EXPECT_TRUE(CopyOnePicture());

    // A second Setup (the window opened again) doesn't chain its steps twice.
    ASSERT_EQ(g_videoTexture.Setup(), VIDEO_OK);
    g_direct3d.ResetDevice(1);
    EXPECT_NE(g_videoTexture.m_quad, nullptr);

    // Releasing the device also has to release the texture and the quad and end the movie.
    // TearDown still calls Shutdown afterwards, so that must work on a device already released.
    g_direct3d.Release();
    EXPECT_EQ(g_videoTexture.m_texture, nullptr);
    EXPECT_EQ(g_videoTexture.m_quad, nullptr);
    EXPECT_TRUE(g_videoTexture.MovieFinished());
}

TEST_F(VideoTextureTest, TheRendererAcceptsRgbVideoOnlyAndCopiesOddWidthsWhole) {
    using M = VideoMajorType;
    using S = VideoSubtype;
    using F = VideoFormatBlock;
    // The error tells the kind of mismatch: FAIL for a wrong major type or subtype, INVALIDARG for
    // a wrong format block or a zero size. A negative height is valid and is stored as its
    // absolute value, as the -2 below shows.
    struct Case {
        VideoMediaType type;
        int result;
    } cases[] = {
        {{M::Video, S::RGB24, F::VideoInfo, 320, 240}, VIDEO_OK},
        {{M::Video, S::RGB24, F::VideoInfo, 320, -240}, VIDEO_OK},
        {{M::Video, S::RGB24, F::Other, 320, 240}, VIDEO_E_INVALIDARG},
        {{M::Video, S::Other, F::VideoInfo, 320, 240}, VIDEO_E_FAIL},
        {{M::Audio, S::RGB24, F::VideoInfo, 320, 240}, VIDEO_E_FAIL},
        {{M::Video, S::RGB24, F::VideoInfo, 0, 240}, VIDEO_E_INVALIDARG},
        {{M::Video, S::RGB24, F::VideoInfo, 320, 0}, VIDEO_E_INVALIDARG},
    };
    CTextureRenderer renderer;
    EXPECT_EQ(renderer.CheckMediaType(nullptr), VIDEO_E_POINTER);
    for (const Case& c : cases)
        EXPECT_EQ(renderer.CheckMediaType(&c.type), c.result) << c.type.width << "x" << c.type.height;

    video::Frame frame;
    // Both faults are present in this call, a null picture and no texture, and the null is
    // reported. With a real picture the missing texture is what is left to report.
    EXPECT_EQ(renderer.DoRenderSample(nullptr), VIDEO_E_POINTER);
    EXPECT_EQ(renderer.DoRenderSample(&frame), VIDEO_E_UNEXPECTED) << "no texture yet";

    // 321 pixels: 964 bytes a row, and the last pixel copied on its own.
    ASSERT_EQ(renderer.SetMediaType({M::Video, S::RGB24, F::VideoInfo, 321, -2}), VIDEO_OK);
    EXPECT_EQ(renderer.m_videoWidth, 321);
    EXPECT_EQ(renderer.m_videoHeight, 2);
    // 321 * 3 is 963 bytes, padded to 964, so the rows of the source are one byte longer than
    // their pixels.
    EXPECT_EQ(renderer.m_sourcePitch, 964);
    EXPECT_FALSE(renderer.m_dynamic);
    frame.width = 321;
    frame.height = 2;
    frame.pitch = 964;
    frame.pixels.assign(964 * 2, 0);
    // Pixel 320 begins at byte 960. Its bytes 11, 22, 33 come out as 0xFF332211, with the top byte
    // filled in by the copy. The same column of the other row was left black and so reads
    // 0xFF000000.
    frame.pixels[320 * 3] = 0x11;  // blue, green, red of the last pixel of the bottom row
    frame.pixels[320 * 3 + 1] = 0x22;
    frame.pixels[320 * 3 + 2] = 0x33;
    ASSERT_EQ(renderer.DoRenderSample(&frame), VIDEO_OK);
    gfx::LockedRect locked{};
    ASSERT_EQ(g_videoTexture.m_texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(TexelAt(locked, 320, 0), 0xFF332211u);
    EXPECT_EQ(TexelAt(locked, 320, 1), 0xFF000000u);
    g_videoTexture.m_texture->UnlockRect(0);

    // A picture shorter than it claims is refused, not read past its end.
    frame.pixels.resize(964);
    // Two rows of 964 bytes need 1928, but the buffer now holds one row.
    EXPECT_EQ(renderer.DoRenderSample(&frame), VIDEO_E_FAIL);
    // The renderer is a local, but SetMediaType put its texture into the global g_videoTexture, so
    // it has to be released there before TearDown shuts the device down.
    g_videoTexture.Cleanup();
}

}  // namespace
