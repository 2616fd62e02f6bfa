// The movie played into a texture for the GUI's "Commercial Theatre" window.
// The video layer decodes the movie on its worker thread; once per frame the
// main thread takes the newest picture and the texture renderer copies it into
// a managed texture (uploads must happen on the main thread). A quad of two
// triangles carries the texture, its coordinates cut to the picture's share of
// the texture and turned so the bottom-up rows show upright.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/video/frame_texels.h"
#include "platform/video/video_stream.h"

constexpr const char* VIDEO_FILE_NAME = "data\\videos\\testvid1.mpeg";
constexpr const char* VIDEO_ERROR_TITLE = "DirectShow Texture3D9 Sample";
constexpr const char* VIDEO_RENDERER_NAME = "TEXTURERENDERER";
constexpr int VIDEO_ERROR_TEXT_LENGTH = 1022;  // characters of an error box's text
constexpr int VIDEO_QUAD_VERTEX_COUNT = 6;

// Results: 0 is success; the device's own failure codes are passed on as they come.
enum VideoResult : int {
    VIDEO_OK = 0,
    VIDEO_E_FAIL = -100,
    VIDEO_E_POINTER = -101,
    VIDEO_E_INVALIDARG = -102,
    VIDEO_E_UNEXPECTED = -103,
    VIDEO_E_NOT_FOUND = -104,
};

struct VideoQuadVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t VIDEO_QUAD_FVF = gfx::kFvfXyz | gfx::kFvfDiffuse | gfx::kFvfTex1;
constexpr uint32_t VIDEO_QUAD_BYTES = VIDEO_QUAD_VERTEX_COUNT * sizeof(VideoQuadVertex);  // 144

// What the decoder offers the renderer.
enum class VideoMajorType { Video, Audio, Other };
enum class VideoSubtype { RGB24, Other };
enum class VideoFormatBlock { VideoInfo, Other };
struct VideoMediaType {
    VideoMajorType major;
    VideoSubtype subtype;
    VideoFormatBlock formatType;
    int width;
    int height;  // negative for a top-down picture; its size is the absolute value
};

// Receives the movie's pictures and copies each into the video texture.
class CTextureRenderer {
public:
    // Accepts video in 24-bit RGB with a video-information format block only.
    int CheckMediaType(const VideoMediaType* type) const;
    // Sizes and creates the texture for the accepted type and checks its format.
    int SetMediaType(const VideoMediaType& type);
    // Copies one picture into level 0 of the texture (main thread).
    int DoRenderSample(const video::Frame* sample);

    bool m_dynamic = false;  // lock with discard
    int32_t m_videoWidth = 0;
    int32_t m_videoHeight = 0;
    int32_t m_sourcePitch = 0;
};

class CVideoTexture {
public:
    // Builds the quad and the graph and starts the movie; 0 on success, the
    // failing step's code otherwise (its error box already shown).
    int Setup();
    int BuildGraph();
    // Main thread, once per frame: the newest decoded picture into the texture.
    // 1 when a picture was copied.
    int Update();
    // The movie has played to its end (or failed) and every picture was taken.
    bool MovieFinished() const;
    // Stops the movie and releases the renderer, the texture and the quad.
    void Cleanup();
    // Draws the quad with the video texture (current transforms and states).
    int DrawQuad();

    // Device reset: the quad lives in the default pool and is made again; the
    // texture is managed and survives.
    void ReleaseQuad();
    int CreateQuad();

    std::unique_ptr<video::VideoStream> m_stream;
    CTextureRenderer* m_renderer = nullptr;
    gfx::Texture* m_texture = nullptr;
    gfx::VertexBuffer* m_quad = nullptr;
    video::TexelFormat m_textureFormat = video::TexelFormat::kX8R8G8B8;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    float m_maxU = 1.0f;  // the share of the texture the picture covers
    float m_maxV = 1.0f;
    float m_videoWidth = 0.0f;  // written by every picture copied
    float m_videoHeight = 0.0f;
    // Set when the device takes power-of-two textures only; the texture is then
    // the next powers of two and the quad shows only the picture's part of it.
    bool m_powerOfTwoTextures = false;
    video::Pacing m_pacing = video::Pacing::kRealTime;
    bool m_stepsRegistered = false;
};

extern CVideoTexture g_videoTexture;

// Shows a video error box (logged; never blocks a run without a window).
void ShowVideoError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
