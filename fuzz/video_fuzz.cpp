// The video reader's input: the bytes as the game's movie file, played through
// the video texture (decoder worker, picture hand-over, texture copy) until the
// movie ends or a bounded number of updates has passed.
#include <unistd.h>

#include "devices/video_texture.h"
#include "fuzz_support.h"

namespace {
constexpr int kMaxUpdates = 400;
constexpr int kMaxPictures = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    FuzzDevice();
    if (!FuzzWriteFile(VIDEO_FILE_NAME, data, size)) return 0;
    g_videoTexture.m_pacing = video::Pacing::kEveryFrame;
    if (g_videoTexture.Setup() == VIDEO_OK) {
        int pictures = 0;
        for (int update = 0; update < kMaxUpdates && pictures < kMaxPictures; ++update) {
            pictures += g_videoTexture.Update();
            if (g_videoTexture.MovieFinished()) break;
            usleep(200);
        }
    }
    g_videoTexture.Cleanup();
    FuzzDeviceDone();
    return 0;
}
