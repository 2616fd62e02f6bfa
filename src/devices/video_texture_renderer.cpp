/*
 * Accepts the movie's picture type, creates a texture to fit it and copies pictures into that
 * texture. SetMediaType must succeed before DoRenderSample has anything to fill. The texture, its
 * size and the quad's scale are kept in g_videoTexture, so a new type can also cause the quad
 * there to be made again.
 */
#include <cstdint>
#include <cstdlib>

#include "base/log.h"
#include "devices/graphics_device.h"
#include "devices/video_texture.h"

// The format block is tested before the kind of media, so audio with another block gives
// VIDEO_E_INVALIDARG, not VIDEO_E_FAIL.
int CTextureRenderer::CheckMediaType(const VideoMediaType* type) const {
    if (!type) return VIDEO_E_POINTER;
    if (type->formatType != VideoFormatBlock::VideoInfo) return VIDEO_E_INVALIDARG;
    if (type->major != VideoMajorType::Video || type->subtype != VideoSubtype::RGB24) return VIDEO_E_FAIL;
    // A picture with no rows or columns (or one too large to count) can't be shown.
    if (type->width <= 0 || type->height == 0 || type->height == INT32_MIN) return VIDEO_E_INVALIDARG;
    return VIDEO_OK;
}

int CTextureRenderer::SetMediaType(const VideoMediaType& type) {
    if (CheckMediaType(&type) != VIDEO_OK) return VIDEO_E_INVALIDARG;
    CVideoTexture& video = g_videoTexture;
    gfx::Device* device = g_direct3d.m_device;
    if (!device) return VIDEO_E_UNEXPECTED;

    m_videoWidth = type.width;
    // A top-down height of -240 gives 240 rows. INT32_MIN has no positive counterpart in an int;
    // CheckMediaType has already refused it.
    m_videoHeight = std::abs(type.height);
    m_sourcePitch = video::RowPitch(m_videoWidth);

    video::TextureFit fit = video::FitTexture(m_videoWidth, m_videoHeight, video.m_powerOfTwoTextures);
    if (fit.maxU != video.m_maxU || fit.maxV != video.m_maxV) {
        // Stored before CreateQuad, which multiplies the quad's coordinates by them. A 320x240
        // picture in a 512x256 texture gives 0.625 and 0.9375.
        video.m_maxU = fit.maxU;
        video.m_maxV = fit.maxV;
        // Only the picture's part of the texture shows on the quad.
        if (video.m_quad && video.CreateQuad() != VIDEO_OK) return VIDEO_E_FAIL;
    }

    // The texture is made in the managed pool without dynamic usage, so it must be locked without
    // discard.
    m_dynamic = false;
    if (video.m_texture) video.m_texture->Release();
    // Cleared at once, so that a failure below leaves no pointer to the released texture.
    video.m_texture = nullptr;
    int result =
        device->CreateTexture(fit.width, fit.height, 1, 0, gfx::Format::X8R8G8B8, gfx::Pool::Managed, &video.m_texture);
    if (gfx::Failed(result)) {
        video.m_texture = nullptr;
        ShowVideoError("Could not create the D3DX texture!  hr=0x%x", unsigned(result));
        return result;
    }
    video.m_texture->SetDebugName("video texture");

    gfx::SurfaceDesc desc{};
    result = video.m_texture->GetLevelDesc(0, &desc);
    if (gfx::Failed(result)) {
        ShowVideoError("Could not get level Description of D3DX texture! hr = 0x%x", unsigned(result));
        video.m_texture->Release();
        video.m_texture = nullptr;
        return result;
    }
    // The copy writes texels in this one layout, so a texture the device made in another format is
    // given up.
    if (desc.format != gfx::Format::X8R8G8B8) {
        ShowVideoError("Texture is format we can't handle! Format = 0x%x", unsigned(desc.format));
        video.m_texture->Release();
        video.m_texture = nullptr;
        return VIDEO_E_FAIL;
    }
    video.m_textureFormat = video::TexelFormat::kX8R8G8B8;
    // Taken from the device's description, not from the requested fit, because these sizes are
    // passed to the copy.
    video.m_textureWidth = desc.width;
    video.m_textureHeight = desc.height;
    return VIDEO_OK;
}

int CTextureRenderer::DoRenderSample(const video::Frame* sample) {
    if (!sample) return VIDEO_E_POINTER;
    CVideoTexture& video = g_videoTexture;
    if (!video.m_texture) return VIDEO_E_UNEXPECTED;

    gfx::LockedRect locked{};
    int result = video.m_texture->LockRect(0, &locked, nullptr, m_dynamic ? uint32_t(gfx::kLockDiscard) : 0u);
    if (gfx::Failed(result)) return result;
    video.m_videoWidth = float(sample->width);
    video.m_videoHeight = float(sample->height);
    // The outcome is held until after UnlockRect, so a skipped picture doesn't leave the texture
    // locked.
    bool copied = video::CopyFrameToTexels(*sample, video.m_textureFormat, static_cast<uint8_t*>(locked.bits),
                                           locked.pitch, video.m_textureWidth, video.m_textureHeight);
    result = video.m_texture->UnlockRect(0);
    if (!copied) {
        WriteLog("CVideoTexture::[A picture of %dx%d could not be copied and was skipped]", sample->width,
                 sample->height);
        return VIDEO_E_FAIL;
    }
    return gfx::Failed(result) ? result : VIDEO_OK;
}
