/*
 * Plays a movie into a texture and draws it on a quad. Setup registers the device steps, makes the
 * quad, then opens the stream and has the renderer create the texture; after that Update moves at
 * most one picture per call into the texture, and DrawQuad shows it. The renderer and the device
 * steps work on g_videoTexture directly, so that global is the object to set up. A device reset
 * drops and remakes the quad alone, while Cleanup takes everything down.
 */
#include "devices/video_texture.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "base/log.h"
#include "devices/graphics_device.h"
#include "devices/graphics_device_steps.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"

CVideoTexture g_videoTexture;

namespace {

// Two triangles facing the camera at z 1; the picture is stored bottom-up, so
// v runs from 1 at the top to 0 at the bottom.
constexpr VideoQuadVertex kQuad[VIDEO_QUAD_VERTEX_COUNT] = {
    {-1.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
    {1.0f, -1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f}, {-1.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
    {1.0f, -1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f}, {-1.0f, -1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
};

// Six vertices of 24 bytes: three floats, a colour and two floats. VIDEO_QUAD_FVF describes the
// same layout, so a new or padded field would shift what the device reads.
static_assert(VIDEO_QUAD_BYTES == 144, "the quad's vertex layout");

void ResetReleaseStep() { g_videoTexture.ReleaseQuad(); }

int RestoreStep() {
    // Only a movie that is set up has a quad to make again. Without it the
    // theatre window still shows the texture, so the sequence goes on.
    if (g_videoTexture.m_renderer && g_videoTexture.CreateQuad() != VIDEO_OK)
        WriteLog("CVideoTexture::[Quad not re-created]");
    // After a failed CreateQuad the quad stays null, and DrawQuad returns VIDEO_E_UNEXPECTED
    // instead of drawing.
    return 1;
}

void ShutdownReleaseStep() { g_videoTexture.Cleanup(); }

void RegisterDeviceSteps(CVideoTexture* video) {
    // Setup may run many times, but the step tables need filling only once; Cleanup leaves the
    // flag set.
    if (video->m_stepsRegistered) return;
    g_resetReleaseSteps[RESET_VIDEO_TEXTURE] = ResetReleaseStep;
    g_restoreSteps[RESTORE_VIDEO_TEXTURE] = RestoreStep;
    g_shutdownReleaseSteps[SHUTDOWN_VIDEO_TEXTURE] = ShutdownReleaseStep;
    video->m_stepsRegistered = true;
}

// Takes the pointer by reference, so the caller's own variable becomes null and a second release
// does nothing.
template <class T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

void ShowVideoError(const char* fmt, ...) {
    // One byte more than the text length, for the terminator; vsnprintf cuts longer texts to fit.
    char text[VIDEO_ERROR_TEXT_LENGTH + 1];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    os::ShowMessageBox(VIDEO_ERROR_TITLE, text, os::MessageBoxIcon::Stop);
}

int CVideoTexture::Setup() {
    // Starting from nothing makes a repeated Setup possible without leaking the previous movie.
    Cleanup();
    RegisterDeviceSteps(this);
    m_maxU = 1.0f;
    m_maxV = 1.0f;
    // The quad comes before the graph because SetMediaType makes it again when the picture fills
    // only part of the texture. A failure in either step ends in Cleanup, so nothing half built
    // remains.
    int result = CreateQuad();
    if (result == VIDEO_OK) result = BuildGraph();
    if (result != VIDEO_OK) Cleanup();
    return result;
}

int CVideoTexture::CreateQuad() {
    gfx::Device* device = g_direct3d.m_device;
    if (!device) {
        ShowVideoError("Could not create a vertex buffer!  hr=0x%x", unsigned(VIDEO_E_UNEXPECTED));
        return VIDEO_E_UNEXPECTED;
    }
    // SetMediaType calls this while a quad exists; without the release that buffer would be lost.
    ReleaseQuad();
    int result = device->CreateVertexBuffer(VIDEO_QUAD_BYTES, 0, VIDEO_QUAD_FVF, gfx::Pool::Default, &m_quad);
    if (gfx::Failed(result)) {
        m_quad = nullptr;
        ShowVideoError("Could not create a vertex buffer!  hr=0x%x", unsigned(result));
        return result;
    }
    m_quad->SetDebugName("video quad");
    void* data = nullptr;
    result = m_quad->Lock(0, 0, &data, 0);
    if (gfx::Failed(result) || !data) {
        ShowVideoError("Could not lock the vertex buffer!  hr=0x%x", unsigned(result));
        ReleaseQuad();
        // A lock that succeeds but yields no memory has no failure code of its own, so
        // VIDEO_E_FAIL stands in.
        return gfx::Failed(result) ? result : VIDEO_E_FAIL;
    }
    VideoQuadVertex* vertices = static_cast<VideoQuadVertex*>(data);
    for (int i = 0; i < VIDEO_QUAD_VERTEX_COUNT; i++) {
        vertices[i] = kQuad[i];
        // Scales the full-texture coordinates to the picture's share: 320 columns in a 512-wide
        // texture give m_maxU 0.625, so the right edge moves from u 1 to 0.625.
        vertices[i].u *= m_maxU;
        vertices[i].v *= m_maxV;
    }
    m_quad->Unlock();
    return VIDEO_OK;
}

void CVideoTexture::ReleaseQuad() { ReleaseAndClear(m_quad); }

// Returns at the first failure and leaves what it has made in the members; Setup's Cleanup frees
// it.
int CVideoTexture::BuildGraph() {
    m_stream = video::CreateVideoStream();
    if (!m_stream) return VIDEO_E_FAIL;

    m_renderer = new (std::nothrow) CTextureRenderer;
    if (!m_renderer) {
        ShowVideoError("Could not create texture renderer object!  hr=0x%x", unsigned(VIDEO_E_FAIL));
        return VIDEO_E_FAIL;
    }

    if (!os::FileExists(VIDEO_FILE_NAME)) {
        ShowVideoError(
            "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND)\r\n\r\n"
            "This sample reads a media file from your windows directory.\r\n"
            "This file is missing from this machine.");
        return VIDEO_E_NOT_FOUND;
    }
    std::string path = os::ResolvePath(VIDEO_FILE_NAME);
    if (!m_stream->Open(path.c_str(), m_pacing)) {
        ShowVideoError("Could not add source filter to graph!  hr=0x%x", unsigned(VIDEO_E_FAIL));
        return VIDEO_E_FAIL;
    }

    // Connecting the decoder's output to the renderer: the renderer must accept
    // the pictures' type and make its texture for them.
    VideoMediaType type{VideoMajorType::Video, VideoSubtype::RGB24, VideoFormatBlock::VideoInfo, m_stream->Width(),
                        m_stream->Height()};
    // Checked here first to keep the exact code, since SetMediaType turns each refusal into
    // VIDEO_E_INVALIDARG.
    int result = m_renderer->CheckMediaType(&type);
    if (result == VIDEO_OK) result = m_renderer->SetMediaType(type);
    if (result != VIDEO_OK) {
        ShowVideoError("Could not render source output pin!  hr=0x%x", unsigned(result));
        return result;
    }
    WriteLog("CVideoTexture::[Playing %s in a %dx%d texture]", VIDEO_FILE_NAME, m_textureWidth, m_textureHeight);
    return VIDEO_OK;
}

// Returns 0 when no movie is set up, when no new picture is ready and when the copy fails.
int CVideoTexture::Update() {
    if (!m_stream || !m_renderer || !m_texture) return 0;
    video::Frame frame;
    if (!m_stream->TakeFrame(&frame)) return 0;
    return m_renderer->DoRenderSample(&frame) == VIDEO_OK ? 1 : 0;
}

// No stream counts as finished, so the answer is also true before Setup and after Cleanup.
bool CVideoTexture::MovieFinished() const { return !m_stream || m_stream->Finished(); }

// Can be called in any state, as each step copes with a null pointer.
void CVideoTexture::Cleanup() {
    if (m_stream) m_stream->Close();
    m_stream.reset();
    delete m_renderer;
    m_renderer = nullptr;
    ReleaseAndClear(m_texture);
    ReleaseQuad();
    m_textureWidth = 0;
    m_textureHeight = 0;
}

int CVideoTexture::DrawQuad() {
    gfx::Device* device = g_direct3d.m_device;
    if (!device || !m_quad || !m_texture) return VIDEO_E_UNEXPECTED;
    device->SetTexture(0, m_texture);
    device->SetStreamSource(0, m_quad, 0, sizeof(VideoQuadVertex));
    device->SetFvf(VIDEO_QUAD_FVF);
    return device->DrawPrimitive(gfx::Primitive::TriangleList, 0, 2);
}
