/*
 * Shrinks the rendered scene, measures its luminance, extracts the bright parts and blurs them
 * into bloom and star textures. The passes share the textures, effect and glare settings in g_hdr,
 * and each reads what an earlier one wrote: scaled scene, tone maps, adapted luminance, bright
 * pass, star source, bloom source, then bloom. Calling them out of that order filters stale
 * contents. A typical pass uploads sample offsets, sets its samplers and hands over to FilterPass,
 * which binds the target and source and draws one quad through RunQuad. The target stays bound
 * afterwards, so the caller must set its own before drawing anything else.
 */
#include "render/scene_hdr_chain.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "base/timer.h"
#include "render/hdr.h"

namespace {

constexpr float kStarGrey = 0.63f;
constexpr int kStarPasses = 3;
constexpr int kStarSamples = 8;

// Chromatic-aberration colours the spectral star lines blend towards.
const Vec4 kChromaticAberration[8] = {
    {0.5f, 0.5f, 0.5f, 0.0f}, {0.8f, 0.3f, 0.3f, 0.0f}, {1.0f, 0.2f, 0.2f, 0.0f}, {0.5f, 0.2f, 0.6f, 0.0f},
    {0.2f, 0.2f, 1.0f, 0.0f}, {0.2f, 0.3f, 0.7f, 0.0f}, {0.2f, 0.6f, 0.2f, 0.0f}, {0.3f, 0.5f, 0.3f, 0.0f},
};

struct StarLine {
    float sampleLength;
    float attenuation;
    float inclination;  // radians
};

// Surfaces taken for one pass: released when the pass ends, however it ends.
class SurfaceOf {
public:
    // A null texture leaves the surface null and the result at kFail, so callers need no separate
    // null test.
    explicit SurfaceOf(gfx::Texture* texture) {
        if (texture) result_ = texture->GetSurfaceLevel(0, &surface_);
    }
    ~SurfaceOf() {
        if (surface_) surface_->Release();
    }
    SurfaceOf(const SurfaceOf&) = delete;
    SurfaceOf& operator=(const SurfaceOf&) = delete;
    gfx::Surface* get() const { return surface_; }
    // Success means get() is non-null: a call that reports success but yields no surface is turned
    // into kFail.
    int result() const { return surface_ ? gfx::kOk : (gfx::Failed(result_) ? result_ : gfx::kFail); }

private:
    gfx::Surface* surface_ = nullptr;
    int result_ = gfx::kFail;
};

// Filters by point unless `linear` is set. Clamping makes taps that fall outside the texture
// repeat its edge texels instead of wrapping to the opposite side.
void SetPointClamp(gfx::Device* device, int sampler, bool linear) {
    const uint32_t filter = linear ? gfx::kFilterLinear : gfx::kFilterPoint;
    device->SetSamplerState(sampler, gfx::SamplerState::MinFilter, filter);
    device->SetSamplerState(sampler, gfx::SamplerState::MagFilter, filter);
    device->SetSamplerState(sampler, gfx::SamplerState::AddressU, gfx::kAddressClamp);
    device->SetSamplerState(sampler, gfx::SamplerState::AddressV, gfx::kAddressClamp);
}

// Runs every pass of the current technique over the whole target.
int RunQuad(gfx::Effect* effect, gfx::Device* device, const CoordRect& coords) {
    uint32_t passes = 0;
    int result = effect->Begin(&passes, 0);
    // Nothing was begun on this path, so End must not be called.
    if (gfx::Failed(result)) return result;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        DrawFullScreenQuad(device, coords, effect);
        effect->EndPass();
    }
    effect->End();
    return gfx::kOk;
}

// One filter pass from `source` into level 0 of `dest`; a scissor rectangle
// limits the drawing when given.
int FilterPass(const char* technique, gfx::Texture* source, const gfx::Rect* sourceRect, gfx::Texture* dest,
               const gfx::Rect* destRect, const gfx::Rect* scissor) {
    // Binds only texture stage 0. Sample offsets, sampler states and any texture for stage 1 must
    // be set by the caller beforehand.
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect || !source || !dest) return gfx::kFail;
    SurfaceOf target(dest);
    if (gfx::Failed(target.result())) return target.result();
    CoordRect coords = GetTextureCoords(source, sourceRect, dest, destRect);
    effect->SetTechnique(technique);
    device->SetRenderTarget(0, target.get());
    device->SetTexture(0, source);
    if (scissor) {
        device->SetScissorRect(*scissor);
        device->SetRenderState(gfx::RenderState::ScissorTestEnable, 1);
    }
    int result = RunQuad(effect, device, coords);
    // Switched off even when the quad failed, otherwise later drawing would stay clipped to this
    // rectangle.
    if (scissor) device->SetRenderState(gfx::RenderState::ScissorTestEnable, 0);
    return result;
}

void SetOffsets(gfx::Effect* effect, const Vec2* offsets) {
    // Uploads all 16 entries whatever the filter's tap count, so the array must be full size, with
    // unused entries initialised.
    effect->SetValue("g_avSampleOffsets", offsets, sizeof(Vec2) * HDR_MAX_SAMPLES);
}

// A null texture gives an empty rectangle. Offsets computed from it are not finite, but FilterPass
// then refuses the null texture before drawing.
gfx::Rect DescRect(gfx::Texture* texture) {
    gfx::SurfaceDesc desc{};
    if (texture) texture->GetLevelDesc(0, &desc);
    return {0, 0, desc.width, desc.height};
}

}  // namespace

void GetSampleOffsetsDownScale4x4(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES]) {
    const float tu = 1.0f / float(width), tv = 1.0f / float(height);
    int index = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) offsets[index++] = {(float(x) - 1.5f) * tu, (float(y) - 1.5f) * tv};
}

void GetSampleOffsetsDownScale2x2(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES]) {
    const float tu = 1.0f / float(width), tv = 1.0f / float(height);
    int index = 0;
    // Taps lie half a texel either side of the centre; entries from index 4 on are left untouched.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) offsets[index++] = {(float(x) - 0.5f) * tu, (float(y) - 0.5f) * tv};
}

void GetSampleOffsetsLuminance3x3(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES]) {
    // The size passed in is that of the target, so the nine taps lie a third of a target pixel
    // apart and spread over that pixel's footprint. A 64-wide target gives steps of 1/192. Entries
    // run column by column, since x is the outer loop.
    const float tu = 1.0f / (3.0f * float(width)), tv = 1.0f / (3.0f * float(height));
    int index = 0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y) offsets[index++] = {float(x) * tu, float(y) * tv};
}

float GaussianDistribution(float x, float y, float rho) {
    const float pi = 3.14159265f;
    // The factor is the one-dimensional one, so weights along a line sum to roughly 1 but weights
    // over a plane do not; the 5 x 5 blur therefore normalises its own. `rho` must not be zero.
    float g = 1.0f / std::sqrt(2.0f * pi * rho * rho);
    return g * std::exp(-(x * x + y * y) / (2.0f * rho * rho));
}

int GetSampleOffsetsGaussBlur5x5(int width, int height, Vec2 offsets[HDR_MAX_SAMPLES], Vec4 weights[HDR_MAX_SAMPLES],
                                 float multiplier) {
    const float tu = 1.0f / float(width), tv = 1.0f / float(height);
    float total = 0.0f;
    int index = 0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            // Drops the corners of the square, leaving 13 of the 25 positions, which fits the
            // 16-entry arrays.
            if (std::abs(x) + std::abs(y) > 2) continue;
            offsets[index] = {float(x) * tu, float(y) * tv};
            float g = GaussianDistribution(float(x), float(y), 1.0f);
            weights[index] = {g, g, g, g};
            total += g;
            ++index;
        }
    // Dividing by the total keeps brightness unchanged at multiplier 1. The centre tap then weighs
    // about 0.184, its direct neighbours 0.112, the diagonals 0.068 and the four outermost 0.025.
    // Entries past the returned count are not written, so callers clear the arrays first.
    for (int i = 0; i < index; ++i) {
        Vec4& w = weights[i];
        w = {w.x / total * multiplier, w.y / total * multiplier, w.z / total * multiplier, w.w / total * multiplier};
    }
    return index;
}

int GetSampleOffsetsBloom(int size, float offsets[HDR_MAX_SAMPLES], Vec4 weights[HDR_MAX_SAMPLES], float deviation,
                          float multiplier) {
    const float texel = 1.0f / float(size);
    // These weights are not normalised, so `multiplier` acts as a gain. With deviation 3 and
    // multiplier 2 the centre weighs about 0.27 and the 15 colour weights sum to nearly 2. Alpha
    // weights are a flat 1 per tap.
    float w = multiplier * GaussianDistribution(0.0f, 0.0f, deviation);
    offsets[0] = 0.0f;
    weights[0] = {w, w, w, 1.0f};
    for (int i = 1; i < 8; ++i) {
        w = multiplier * GaussianDistribution(float(i), 0.0f, deviation);
        offsets[i] = float(i) * texel;
        weights[i] = {w, w, w, 1.0f};
    }
    // Mirrors taps 1 to 7 to the negative side: entry 8 copies entry 1 with its offset negated,
    // and entry 14 copies entry 7.
    for (int i = 8; i < 15; ++i) {
        offsets[i] = -offsets[i - 7];
        weights[i] = weights[i - 7];
    }
    return HDR_BLOOM_TAPS;
}

gfx::Rect GetTextureRect(gfx::Texture* texture) { return DescRect(texture); }

gfx::Rect ShrinkRect(gfx::Rect rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

CoordRect GetTextureCoords(gfx::Texture* source, const gfx::Rect* sourceRect, gfx::Texture* dest,
                           const gfx::Rect* destRect) {
    CoordRect c{0.0f, 0.0f, 1.0f, 1.0f};
    if (source && sourceRect) {
        gfx::Rect whole = DescRect(source);
        float w = float(whole.right), h = float(whole.bottom);
        if (w > 0.0f && h > 0.0f) {
            // Starting from 0..1, these steps leave left / w, top / h, right / w and bottom / h of
            // the source rectangle.
            c.left += float(sourceRect->left) / w;
            c.top += float(sourceRect->top) / h;
            c.right -= (w - float(sourceRect->right)) / w;
            c.bottom -= (h - float(sourceRect->bottom)) / h;
        }
    }
    if (dest && destRect) {
        gfx::Rect whole = DescRect(dest);
        float w = float(whole.right), h = float(whole.bottom);
        if (w > 0.0f && h > 0.0f) {
            // The quad covers the whole target, not just destRect, so the coordinates are pushed
            // outwards to compensate. Equal rectangles on equally sized textures cancel: a
            // one-texel border at width 64 gives 1/64 - 1/64 = 0, and the result is 0..1 again.
            // Keeping pixels outside destRect untouched is the scissor's job.
            c.left -= float(destRect->left) / w;
            c.top -= float(destRect->top) / h;
            c.right += (w - float(destRect->right)) / w;
            c.bottom += (h - float(destRect->bottom)) / h;
        }
    }
    return c;
}

void DrawFullScreenQuad(gfx::Device* device, const CoordRect& c, gfx::Effect* effect) {
    gfx::Surface* target = nullptr;
    gfx::SurfaceDesc desc{};
    if (gfx::Failed(device->GetRenderTarget(0, &target)) || !target) return;
    target->GetDesc(&desc);
    // GetRenderTarget added a reference, which has to be given back once the size is known.
    target->Release();
    if (effect) {
        const Vec2 size{float(desc.width), float(desc.height)};
        effect->SetValue("gTargetSize", &size, sizeof size);
        // The value changes inside an open effect pass, so it must be committed to reach this
        // draw.
        effect->CommitChanges();
    }
    // Vertices are already in screen space. The half-pixel shift lines texel centres up with pixel
    // centres: a 256-wide target spans -0.5 to 255.5.
    const float w = float(desc.width) - 0.5f, h = float(desc.height) - 0.5f;
    struct QuadVertex {
        float x, y, z, rhw, u, v;
    };
    const QuadVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, c.left, c.top},
                                {w, -0.5f, 0.5f, 1.0f, c.right, c.top},
                                {-0.5f, h, 0.5f, 1.0f, c.left, c.bottom},
                                {w, h, 0.5f, 1.0f, c.right, c.bottom}};
    device->SetFvf(gfx::kFvfXyzRhw | gfx::kFvfTex1);
    device->SetRenderState(gfx::RenderState::CullMode, gfx::kCullNone);
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->DrawPrimitiveUP(gfx::Primitive::TriangleStrip, 2, quad, sizeof(QuadVertex));
    // Depth testing is turned on whatever it was before, while the cull mode stays at none;
    // callers that need other settings must set them again.
    device->SetRenderState(gfx::RenderState::ZEnable, 1);
}

int SceneToSceneScaled() {
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect || !g_hdr.scene) return gfx::kFail;
    gfx::Rect whole = DescRect(g_hdr.scene);
    Vec2 offsets[HDR_MAX_SAMPLES] = {};
    GetSampleOffsetsDownScale4x4(whole.right, whole.bottom, offsets);
    SetOffsets(effect, offsets);
    // Centres the crop in the scene texture: 1030 wide with a crop of 1024 starts at 3, leaving 3
    // texels on either side.
    const int left = (whole.right - g_hdr.cropWidth) / 2, top = (whole.bottom - g_hdr.cropHeight) / 2;
    const gfx::Rect source{left, top, left + g_hdr.cropWidth, top + g_hdr.cropHeight};
    SetPointClamp(device, 0, false);
    device->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::kFilterPoint);
    return FilterPass("DownScale4x4", g_hdr.scene, &source, g_hdr.scaledScene, nullptr, nullptr);
}

int MeasureLuminance() {
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return gfx::kFail;
    Vec2 offsets[HDR_MAX_SAMPLES] = {};
    // The chain starts at the highest index, whose own size sets the spacing of the 3 x 3 taps.
    gfx::Rect last = DescRect(g_hdr.toneMaps[HDR_TONE_MAP_COUNT - 1]);
    GetSampleOffsetsLuminance3x3(last.right, last.bottom, offsets);
    SetOffsets(effect, offsets);
    SetPointClamp(device, 0, true);
    SetPointClamp(device, 1, true);
    int result = FilterPass("SampleAvgLum", g_hdr.scaledScene, nullptr, g_hdr.toneMaps[HDR_TONE_MAP_COUNT - 1], nullptr,
                            nullptr);
    if (gfx::Failed(result)) return result;
    // Walks down to tone map 0, each step averaging the map just written. Offsets are recomputed
    // because they depend on that source's size. The step into map 0 uses its own technique, and
    // CalculateAdaptation reads that map.
    for (int i = HDR_TONE_MAP_COUNT - 2; i >= 0; --i) {
        gfx::Texture* source = g_hdr.toneMaps[i + 1];
        gfx::Rect size = DescRect(source);
        GetSampleOffsetsDownScale4x4(size.right, size.bottom, offsets);
        SetOffsets(effect, offsets);
        SetPointClamp(device, 0, false);
        result = FilterPass(i > 0 ? "ResampleAvgLum" : "ResampleAvgLumExp", source, nullptr, g_hdr.toneMaps[i], nullptr,
                            nullptr);
        if (gfx::Failed(result)) return result;
    }
    return gfx::kOk;
}

int CalculateAdaptation() {
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return gfx::kFail;
    // The previous result becomes the input and the older texture is overwritten, so no texture is
    // read and written at once. The swap happens even if the pass then fails. An extra call within
    // a frame would apply the elapsed time twice.
    std::swap(g_hdr.adaptedLuminanceCurrent, g_hdr.adaptedLuminanceLast);
    effect->SetFloat("g_fElapsedTime", FrameClock.elapsedTime);
    device->SetTexture(1, g_hdr.toneMaps[0]);
    SetPointClamp(device, 0, false);
    SetPointClamp(device, 1, false);
    return FilterPass("CalculateAdaptedLum", g_hdr.adaptedLuminanceLast, nullptr, g_hdr.adaptedLuminanceCurrent,
                      nullptr, nullptr);
}

int SceneScaledToBrightPass() {
    gfx::Device* device = g_hdr.device;
    if (!device || !g_hdr.effect) return gfx::kFail;
    // The one-texel border is left out on both sides. The scissor keeps the target's outer texels
    // from being written here, so they hold whatever they held before.
    gfx::Rect source = ShrinkRect(DescRect(g_hdr.scaledScene), 1);
    gfx::Rect dest = ShrinkRect(DescRect(g_hdr.brightPass), 1);
    // Uses this frame's adapted luminance, so CalculateAdaptation has to run first.
    device->SetTexture(1, g_hdr.adaptedLuminanceCurrent);
    SetPointClamp(device, 0, false);
    SetPointClamp(device, 1, false);
    return FilterPass("BrightPassFilter", g_hdr.scaledScene, &source, g_hdr.brightPass, &dest, &dest);
}

int BrightPassToStarSource() {
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return gfx::kFail;
    gfx::Rect size = DescRect(g_hdr.brightPass);
    Vec2 offsets[HDR_MAX_SAMPLES] = {};
    Vec4 weights[HDR_MAX_SAMPLES] = {};
    // Offsets follow the bright pass, the texture being sampled, while the rectangle below follows
    // the target.
    GetSampleOffsetsGaussBlur5x5(size.right, size.bottom, offsets, weights, 1.0f);
    SetOffsets(effect, offsets);
    effect->SetValue("g_avSampleWeights", weights, sizeof weights);
    gfx::Rect dest = ShrinkRect(DescRect(g_hdr.starSource), 1);
    SetPointClamp(device, 0, false);
    return FilterPass("GaussBlur5x5", g_hdr.brightPass, nullptr, g_hdr.starSource, &dest, &dest);
}

int StarSourceToBloomSource() {
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return gfx::kFail;
    gfx::Rect size = DescRect(g_hdr.starSource);
    Vec2 offsets[HDR_MAX_SAMPLES] = {};
    // Fills 4 of the 16 entries; the others stay zero from the initialiser.
    GetSampleOffsetsDownScale2x2(size.right, size.bottom, offsets);
    SetOffsets(effect, offsets);
    gfx::Rect source = ShrinkRect(size, 1);
    gfx::Rect dest = ShrinkRect(DescRect(g_hdr.bloomSource), 1);
    SetPointClamp(device, 0, false);
    return FilterPass("DownScale2x2", g_hdr.starSource, &source, g_hdr.bloomSource, &dest, &dest);
}

int RenderBloom() {
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect) return gfx::kFail;
    {
        SurfaceOf bloom0(g_hdr.blooms[0]);
        if (gfx::Failed(bloom0.result())) return bloom0.result();
        device->ColorFill(bloom0.get(), nullptr, 0x00000000);
    }
    if (g_hdr.currentGlare.glareLuminance <= 0.0f || g_hdr.currentGlare.bloomLuminance <= 0.0f) return gfx::kOk;

    Vec2 offsets[HDR_MAX_SAMPLES] = {};
    Vec4 weights[HDR_MAX_SAMPLES] = {};
    gfx::Rect sourceSize = DescRect(g_hdr.bloomSource);
    GetSampleOffsetsGaussBlur5x5(sourceSize.right, sourceSize.bottom, offsets, weights, 1.0f);
    SetOffsets(effect, offsets);
    effect->SetValue("g_avSampleWeights", weights, sizeof weights);
    gfx::Rect bloom2 = ShrinkRect(DescRect(g_hdr.blooms[2]), 1);
    SetPointClamp(device, 0, false);
    // First of three steps: a small blur into bloom 2, then a horizontal line blur into bloom 1,
    // then a vertical one into bloom 0.
    int result = FilterPass("GaussBlur5x5", g_hdr.bloomSource, &bloom2, g_hdr.blooms[2], &bloom2, &bloom2);
    if (gfx::Failed(result)) return result;

    float line[HDR_MAX_SAMPLES] = {};
    gfx::Rect bloom2Size = DescRect(g_hdr.blooms[2]);
    GetSampleOffsetsBloom(bloom2Size.right, line, weights, 3.0f, 2.0f);
    // Taps lie along u only; the second line blur puts them along v. Two blurs of 15 taps stand in
    // for one of 15 x 15, that is 30 samples per pixel instead of 225.
    for (int i = 0; i < HDR_MAX_SAMPLES; ++i) offsets[i] = {line[i], 0.0f};
    SetOffsets(effect, offsets);
    effect->SetValue("g_avSampleWeights", weights, sizeof weights);
    result = FilterPass("Bloom", g_hdr.blooms[2], &bloom2, g_hdr.blooms[1], &bloom2, &bloom2);
    if (gfx::Failed(result)) return result;

    gfx::Rect bloom1Size = DescRect(g_hdr.blooms[1]);
    GetSampleOffsetsBloom(bloom1Size.bottom, line, weights, 3.0f, 2.0f);
    for (int i = 0; i < HDR_MAX_SAMPLES; ++i) offsets[i] = {0.0f, line[i]};
    SetOffsets(effect, offsets);
    effect->SetValue("g_avSampleWeights", weights, sizeof weights);
    gfx::Rect bloom1 = ShrinkRect(bloom1Size, 1);
    // With no destination rectangle or scissor this pass writes all of bloom 0, border included.
    return FilterPass("Bloom", g_hdr.blooms[1], &bloom1, g_hdr.blooms[0], nullptr, nullptr);
}

int RenderStar() {
    gfx::Device* device = g_hdr.device;
    gfx::Effect* effect = g_hdr.effect;
    if (!device || !effect || !g_hdr.stars[0]) return gfx::kFail;
    {
        SurfaceOf first(g_hdr.stars[0]);
        if (gfx::Failed(first.result())) return first.result();
        // Opaque black, so the early returns below leave a star texture that adds no light.
        device->ColorFill(first.get(), nullptr, 0xFF000000);
    }
    const GlareDefinition& glare = g_hdr.currentGlare;
    if (glare.glareLuminance <= 0.0f || glare.starLuminance <= 0.0f) return gfx::kOk;

    // The star definition rows: line count, attenuation, rotation with the glare.
    struct StarRow {
        int lines;
        float attenuation;
        float inclination;
        bool rotates;
    };
    static const StarRow kRows[6] = {{0, 0.0f, 0.0f, false},   {4, 0.85f, 0.0f, true},  {4, 0.95f, 0.0f, true},
                                     {6, 0.96f, 0.349f, true}, {2, 0.96f, 0.0f, false}, {8, 0.95f, 0.0f, false}};
    // An unknown star type falls back to row 0, which has no lines, and the function ends with the
    // star texture black.
    const int type = glare.starType >= 0 && glare.starType < 6 ? glare.starType : 0;
    const StarRow& row = kRows[type];
    if (row.lines <= 0) return gfx::kOk;

    gfx::Rect size = DescRect(g_hdr.starSource);
    const float aspect = size.bottom > 0 ? float(size.right) / float(size.bottom) : 1.0f;
    const float radOffset = row.inclination + (row.rotates ? glare.starInclination : 0.0f);
    Vec4 lineColour[kStarPasses][kStarSamples];
    for (int p = 0; p < kStarPasses; ++p)
        for (int s = 0; s < kStarSamples; ++s) {
            // Two blends from grey: a third, two thirds, then all of the way by pass, and after
            // that by the glare's aberration amount. At amount 0 all samples are plain grey. At
            // amount 1, sample 2 in the first pass has red 0.63 + 0.37 / 3, about 0.753.
            float ratio = float(p + 1) / float(kStarPasses);
            const Vec4& a = kChromaticAberration[s];
            Vec4 c{kStarGrey + (a.x - kStarGrey) * ratio, kStarGrey + (a.y - kStarGrey) * ratio,
                   kStarGrey + (a.z - kStarGrey) * ratio, 1.0f};
            float t = glare.chromaticAberration;
            lineColour[p][s] = {kStarGrey + (c.x - kStarGrey) * t, kStarGrey + (c.y - kStarGrey) * t,
                                kStarGrey + (c.z - kStarGrey) * t, 1.0f};
        }

    // Caps the count so that the index d + 2 stays inside the star array.
    const int lines = row.lines < HDR_STAR_COUNT - 1 ? row.lines : HDR_STAR_COUNT - 2;
    effect->SetTechnique("Star");
    for (int d = 0; d < lines; ++d) {
        // Lines are spread evenly over a full turn: four lines lie 90 degrees apart, starting at
        // radOffset. Type 5 alternates 0.95 and 0.88 instead of using its row's attenuation.
        StarLine line{1.0f, type == 5 ? (d % 2 ? 0.88f : 0.95f) : row.attenuation,
                      6.2831853f / float(row.lines) * float(d) + radOffset};
        gfx::Texture* source = g_hdr.starSource;
        float stepU = 0.3f * std::sin(line.inclination) / float(size.right) * line.sampleLength;
        float stepV = 0.3f * std::cos(line.inclination) / float(size.bottom) * line.sampleLength * aspect;
        float attnPowScale = 1.0f;
        for (int p = 0; p < kStarPasses; ++p) {
            gfx::Texture* dest = p == kStarPasses - 1 ? g_hdr.stars[d + 2] : g_hdr.stars[1 + (p % 2)];
            Vec2 offsets[HDR_MAX_SAMPLES] = {};
            Vec4 weights[HDR_MAX_SAMPLES] = {};
            for (int s = 0; s < kStarSamples; ++s) {
                // Sample 0 keeps full strength, since any attenuation to the power 0 is 1.
                // Dividing by the line count below keeps the total brightness from growing with
                // the number of lines.
                float lum = std::pow(line.attenuation, attnPowScale * float(s));
                float scale = lum * (p + 1.0f) * 0.5f * glare.starLuminance / float(lines);
                const Vec4& c = lineColour[p][s];
                weights[s] = {c.x * scale, c.y * scale, c.z * scale, c.w * scale};
                offsets[s] = {stepU * float(s), stepV * float(s)};
                // Samples reaching 0.9 of the texture or further away are dropped; the remaining
                // weights are not raised to make up for them.
                if (std::fabs(offsets[s].x) >= 0.9f || std::fabs(offsets[s].y) >= 0.9f) weights[s] = {};
            }
            SetOffsets(effect, offsets);
            effect->SetValue("g_avSampleWeights", weights, sizeof weights);
            SurfaceOf target(dest);
            if (gfx::Failed(target.result())) return target.result();
            device->SetRenderTarget(0, target.get());
            device->SetTexture(0, source);
            SetPointClamp(device, 0, true);
            int result = RunQuad(effect, device, CoordRect{0.0f, 0.0f, 1.0f, 1.0f});
            if (gfx::Failed(result)) return result;
            // Spacing and exponent grow by eight together, so the falloff still follows distance.
            // Samples lie 1, 8 and 64 steps apart in the three passes, and chained they reach 7 +
            // 56 + 448 = 511 steps with eight reads per pass.
            stepU *= kStarSamples;
            stepV *= kStarSamples;
            attnPowScale *= kStarSamples;
            source = dest;
        }
    }

    // Merge the lines into the first star texture.
    char technique[32];
    // The technique is chosen by line count, so the effect needs a MergeTextures_ technique for
    // every count that can occur here.
    std::snprintf(technique, sizeof technique, "MergeTextures_%d", lines);
    SurfaceOf first(g_hdr.stars[0]);
    if (gfx::Failed(first.result())) return first.result();
    device->SetRenderTarget(0, first.get());
    for (int i = 0; i < lines && i < 8; ++i) {
        device->SetTexture(i, g_hdr.stars[i + 2]);
        SetPointClamp(device, i, true);
    }
    effect->SetTechnique(technique);
    int result = RunQuad(effect, device, CoordRect{0.0f, 0.0f, 1.0f, 1.0f});
    // Unbinds the star textures so that none is still bound for sampling when it next becomes a
    // render target.
    for (int i = 0; i < lines && i < 8; ++i) device->SetTexture(i, nullptr);
    return result;
}
