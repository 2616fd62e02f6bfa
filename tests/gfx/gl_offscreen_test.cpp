// Draws through the OpenGL backend offscreen (EGL, Mesa's software renderer)
// and checks the pixels coarsely.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/image_file.h"
#include "support/temp_dir.h"

using namespace gfx;

namespace {

// Two techniques that run one after the other. LitTextured multiplies the texel by the summed
// light and by gain, which can pass 1.0 and so needs a floating-point target. ToneMap then reads
// that picture through hdrTexture and maps c to c / (1 + c), which stays below 1. Both samplers
// use point filtering, so texels are not blended and the expected colours can be worked out
// exactly. The GLSL declares neither uniforms nor outColor, because the effect supplies them.
const char kSceneEffect[] = R"(
struct Light
  float3 direction
  float4 color
end
param float4x4 worldViewProj
param Light lights[2]
param float gain = 4
texture diffuseTexture address=clamp filter=point mip=none
texture hdrTexture address=clamp filter=point mip=none

code common
<<<
vec3 Light0(vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 2; ++i) sum += lights[i].color.rgb * max(dot(n, -normalize(lights[i].direction)), 0.0);
  return sum;
}
>>>

technique LitTextured
  pass P0
    vertex
    <<<
    in vec3 inPosition;
    in vec3 inNormal;
    in vec2 inTexCoord0;
    out vec3 normal;
    out vec2 uv;
    void main() {
      gl_Position = worldViewProj * vec4(inPosition, 1.0);
      normal = inNormal;
      uv = inTexCoord0;
    }
    >>>
    fragment common
    <<<
    in vec3 normal;
    in vec2 uv;
    void main() {
      outColor = vec4(texture(diffuseTexture, uv).rgb * Light0(normalize(normal)) * gain, 1.0);
    }
    >>>
    state CullMode none
    state ZEnable false
  end
end

technique ToneMap
  pass P0
    vertex
    <<<
    in vec4 inPosition;
    in vec2 inTexCoord0;
    out vec2 uv;
    void main() { gl_Position = vec4(inPosition.xy, 0.5, 1.0); uv = inTexCoord0; }
    >>>
    fragment
    <<<
    in vec2 uv;
    void main() {
      vec3 c = texture(hdrTexture, uv).rgb;
      outColor = vec4(c / (1.0 + c), 1.0);
    }
    >>>
    state CullMode none
    state ZEnable false
    state AlphaBlendEnable false
  end
end
)";

// Position, normal and texture coordinate, 32 bytes with no gaps. The order must stay as kFvfXyz,
// kFvfNormal and kFvfTex1 lay it out, since the draw reads raw memory by that format.
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Matches kFvfXyzRhw with kFvfDiffuse: x and y are already pixels, so no transform is applied, and
// the colour is packed as 0xAARRGGBB.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
};

// Opens a 64x64 offscreen device with a 16-bit depth buffer for each test and skips the test where
// none can be made. ReadBack and Pixel have the 64-pixel width built in, as 256 bytes per row, so
// a change of back buffer size must be carried through to them.
class GlOffscreen : public ::testing::Test {
protected:
    void SetUp() override {
        driver_ = CreateDriver(Backend::Offscreen);
        PresentParams p{};
        p.backBufferWidth = 64;
        p.backBufferHeight = 64;
        p.backBufferFormat = Format::A8R8G8B8;
        p.autoDepthStencil = true;
        p.autoDepthStencilFormat = Format::D16;
        p.windowed = true;
        if (Failed(driver_->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &device_)))
            GTEST_SKIP() << "no offscreen OpenGL here (EGL surfaceless with Mesa is needed)";
        ASSERT_TRUE(temp.Make("gfx"));
        dir_ = temp.Path();
    }
    // Runs after a skipped SetUp too, when device_ is still null.
    void TearDown() override {
        if (device_) device_->Release();
        if (driver_) driver_->Release();
    }

    // The back buffer's pixels as B, G, R, A bytes, first row at the top.
    std::vector<uint8_t> ReadBack() {
        Surface* back = nullptr;
        Surface* plain = nullptr;
        EXPECT_EQ(device_->GetBackBuffer(0, &back), kOk);
        // The back buffer is copied into a system-memory surface of the same size and format, and
        // the pixels are read by locking that copy.
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(64, 64, Format::A8R8G8B8, Pool::SystemMem, &plain), kOk);
        EXPECT_EQ(device_->GetRenderTargetData(back, plain), kOk);
        LockedRect lr;
        EXPECT_EQ(plain->LockRect(&lr, nullptr, kLockReadOnly), kOk);
        std::vector<uint8_t> out(size_t(64) * 64 * 4);
        // Rows are copied one at a time because the surface's pitch may be larger than the 256
        // bytes that 64 pixels take. The result is tightly packed, which Pixel relies on.
        for (int y = 0; y < 64; ++y)
            std::memcpy(&out[size_t(y) * 256], static_cast<uint8_t*>(lr.bits) + y * lr.pitch, 256);
        plain->UnlockRect();
        plain->Release();
        back->Release();
        return out;
    }

    // Builds 0xAARRGGBB from the B, G, R, A bytes, so results compare directly with the colours
    // used for clearing and drawing. Pixel (2, 2) starts at byte 2 * 256 + 2 * 4 = 520. There is
    // no range check; x and y must lie in 0..63.
    static uint32_t Pixel(const std::vector<uint8_t>& img, int x, int y) {
        const uint8_t* p = &img[size_t(y) * 256 + size_t(x) * 4];
        return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }

    // Draws with the plain vertex colour: texture off, and stage 0 told to pass the diffuse
    // argument through for colour and alpha. v must hold three vertices per triangle. Culling,
    // depth and lighting are left to the caller, and the settings made here stay on the device
    // afterwards.
    void DrawScreenTriangles(const ScreenVertex* v, int triangles) {
        device_->SetFvf(kFvfXyzRhw | kFvfDiffuse);
        device_->SetTexture(0, nullptr);
        device_->SetTextureStageState(0, StageState::ColorOp, kOpSelectArg1);
        device_->SetTextureStageState(0, StageState::ColorArg1, kArgDiffuse);
        device_->SetTextureStageState(0, StageState::AlphaOp, kOpSelectArg1);
        device_->SetTextureStageState(0, StageState::AlphaArg1, kArgDiffuse);
        ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, triangles, v, sizeof(ScreenVertex)), kOk);
    }

    Driver* driver_ = nullptr;
    Device* device_ = nullptr;
    TempDir temp;
    std::string dir_;
};

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

}  // namespace

TEST_F(GlOffscreen, LitTexturedQuadThroughHdrTargetToneMappedToScreenshot) {
    // A 2x2 texture: top row red, bottom row blue.
    Texture* tex = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &tex), kOk);
    LockedRect lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), kOk);
    uint32_t texels[2][2] = {{0xFFFF0000, 0xFFFF0000}, {0xFF0000FF, 0xFF0000FF}};
    // Each row is 8 bytes, two texels of four, but the next row starts a pitch further on, so the
    // array cannot be copied in one go.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, texels[y], 8);
    ASSERT_EQ(tex->UnlockRect(0), kOk);

    Texture* hdr = nullptr;
    // A 16-bit float format, since the lit value of 4.0 would be cut to 1.0 in an 8-bit target and
    // the tone-mapped result would come out as 0.5 instead of 0.8.
    ASSERT_EQ(device_->CreateTexture(64, 64, 1, kUsageRenderTarget, Format::A16B16G16R16F, Pool::Default, &hdr), kOk);
    Surface* hdrSurface = nullptr;
    ASSERT_EQ(hdr->GetSurfaceLevel(0, &hdrSurface), kOk);

    Effect* fx = nullptr;
    char* errors = nullptr;
    ASSERT_EQ(device_->CreateEffect(kSceneEffect, sizeof kSceneEffect - 1, "scene", &fx, &errors), kOk)
        << (errors ? errors : "");

    // The quad faces the camera, which looks down +z; the light shines along +z onto it.
    Matrix view = MatrixLookAtLH({0, 0, -3}, {0, 0, 0}, {0, 1, 0});
    // A 60 degree view from 3 units away shows 3 * tan(30) = 1.73 units each way, so the quad's
    // edge at 1 lands 0.577 * 32 = 18 pixels from the centre. It covers about 14 to 50, which is
    // why rows 26 and 38 hit it and pixel (2, 2) does not.
    Matrix proj = MatrixPerspectiveFovLH(3.14159265f / 3, 1.0f, 0.1f, 100.0f);
    // These matrices act on row vectors, so the view comes first and the projection second.
    ASSERT_EQ(fx->SetMatrix("worldViewProj", MatrixMultiply(view, proj)), kOk);
    // With the normal at (0, 0, -1) the shader's dot(n, -direction) is exactly 1, so the light
    // arrives at full strength and gain alone sets the level: 1 * 1 * 4 = 4.0.
    ASSERT_EQ(fx->SetVector("lights[0].direction", {0, 0, 1, 0}), kOk);
    ASSERT_EQ(fx->SetVector("lights[0].color", {1, 1, 1, 1}), kOk);
    ASSERT_EQ(fx->SetVector("lights[1].color", {0, 0, 0, 0}), kOk);
    ASSERT_EQ(fx->SetTexture("diffuseTexture", tex), kOk);

    const LitVertex quad[6] = {
        {-1, 1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 1, 0},  {-1, -1, 0, 0, 0, -1, 0, 1},
        {1, 1, 0, 0, 0, -1, 1, 0},  {1, -1, 0, 0, 0, -1, 1, 1}, {-1, -1, 0, 0, 0, -1, 0, 1},
    };
    // The target has to be set before Clear, which works on whatever target is current.
    ASSERT_EQ(device_->SetRenderTarget(0, hdrSurface), kOk);
    ASSERT_EQ(device_->BeginScene(), kOk);
    ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0), kOk);
    device_->SetFvf(kFvfXyz | kFvfNormal | kFvfTex1);
    ASSERT_EQ(fx->SetTechnique("LitTextured"), kOk);
    uint32_t passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), kOk);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(fx->BeginPass(0), kOk);
    ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, quad, sizeof(LitVertex)), kOk);
    fx->EndPass();
    fx->End();

    // Tone-map the floating-point picture into the back buffer.
    Surface* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, &back), kOk);
    // The floating-point texture must stop being the render target before the next pass samples
    // it; reading and writing the same texture in one draw has no defined result.
    ASSERT_EQ(device_->SetRenderTarget(0, back), kOk);
    ASSERT_EQ(fx->SetTexture("hdrTexture", hdr), kOk);
    ASSERT_EQ(fx->SetTechnique("ToneMap"), kOk);
    // x, y, z, w, u, v per vertex. The corners are already in clip space and cover the whole
    // target, so the back buffer needs no clear of its own. v is 0 at y = +1, which keeps the top
    // of the picture at the top.
    const float screen[6][6] = {
        {-1, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 1, 0},  {-1, -1, 0, 1, 0, 1},
        {1, 1, 0, 1, 1, 0},  {1, -1, 0, 1, 1, 1}, {-1, -1, 0, 1, 0, 1},
    };
    device_->SetFvf(kFvfXyzW | kFvfTex1);
    ASSERT_EQ(fx->Begin(&passes, 0), kOk);
    ASSERT_EQ(fx->BeginPass(0), kOk);
    ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, screen, sizeof screen[0]), kOk);
    fx->EndPass();
    fx->End();
    ASSERT_EQ(device_->EndScene(), kOk);
    ASSERT_EQ(device_->Present(), kOk);

    std::string shot = dir_ + "/shot.bmp";
    ASSERT_EQ(SaveSurfaceToFile(device_, back, shot.c_str(), ImageFileKind::Bmp), kOk);
    FILE* f = std::fopen(shot.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    // A BMP has 54 bytes of headers, then three bytes per pixel here. Rows are padded to a
    // multiple of four, but 64 * 3 = 192 already is one, so the size is 54 + 12288 = 12342.
    EXPECT_EQ(std::ftell(f), 54 + 64 * 64 * 3);
    std::fclose(f);

    std::vector<uint8_t> img = ReadBack();
    // The quad covers the middle: red above (the texture's top row), blue below,
    // both lit to 4.0 and tone-mapped to 0.8; the corners stay black.
    uint32_t top = Pixel(img, 32, 26), bottom = Pixel(img, 32, 38), corner = Pixel(img, 2, 2);
    // 4 / (1 + 4) = 0.8, and 0.8 * 255 = 204. The tolerance leaves room for rounding in the float
    // target and the rasterizer.
    EXPECT_NEAR(Red(top), 204, 12) << std::hex << top;
    EXPECT_LT(Blue(top), 20);
    EXPECT_NEAR(Blue(bottom), 204, 12) << std::hex << bottom;
    EXPECT_LT(Red(bottom), 20);
    EXPECT_LT(Red(corner) + Green(corner) + Blue(corner), 10) << std::hex << corner;

    back->Release();
    hdrSurface->Release();
    hdr->Release();
    tex->Release();
    fx->Release();
}

TEST_F(GlOffscreen, PretransformedVerticesHitWholePixelsAndCullFollowsScreenWinding) {
    Surface* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, &back), kOk);
    back->Release();
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->SetRenderState(RenderState::ZEnable, 0);
    ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0), kOk);
    // Pixels 16..47, written the way the game writes screen quads (edges at -0.5).
    const ScreenVertex quad[6] = {
        {15.5f, 15.5f, 0.5f, 1, 0xFFFF0000}, {47.5f, 15.5f, 0.5f, 1, 0xFFFF0000}, {15.5f, 47.5f, 0.5f, 1, 0xFFFF0000},
        {47.5f, 15.5f, 0.5f, 1, 0xFFFF0000}, {47.5f, 47.5f, 0.5f, 1, 0xFFFF0000}, {15.5f, 47.5f, 0.5f, 1, 0xFFFF0000},
    };
    device_->SetRenderState(RenderState::CullMode, kCullCCW);  // keeps triangles clockwise on screen
    DrawScreenTriangles(quad, 2);
    std::vector<uint8_t> img = ReadBack();
    // The mask drops alpha, so only the colour counts.
    EXPECT_EQ(Pixel(img, 16, 16) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(img, 47, 47) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(img, 15, 16) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(img, 48, 47) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(img, 16, 15) & 0xFFFFFF, 0u);

    // The same clockwise triangles vanish when clockwise faces are culled.
    ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0), kOk);
    device_->SetRenderState(RenderState::CullMode, kCullCW);
    DrawScreenTriangles(quad, 2);
    img = ReadBack();
    EXPECT_EQ(Pixel(img, 32, 32) & 0xFFFFFF, 0u);
}

TEST_F(GlOffscreen, DepthRunsZeroToOneAndStretchRectAndColorFillWork) {
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->SetRenderState(RenderState::CullMode, kCullNone);
    ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0), kOk);
    // Fills six vertices that cover the whole 64x64 target at depth z. Taking 0.5 off each
    // coordinate lines the edges up with the pixel borders.
    auto quad = [](float z, uint32_t c, ScreenVertex* v) {
        const float xy[6][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 0}, {64, 64}, {0, 64}};
        for (int i = 0; i < 6; ++i) v[i] = {xy[i][0] - 0.5f, xy[i][1] - 0.5f, z, 1, c};
    };
    ScreenVertex near[6], far[6];
    quad(0.25f, 0xFF00FF00, near);
    quad(0.75f, 0xFF0000FF, far);
    // The nearer quad goes first, so drawing order alone would leave blue on top. Green survives
    // only if 0.75 is rejected against the stored 0.25. ZEnable is not set in this test, so it
    // relies on the depth test being on from device creation.
    DrawScreenTriangles(near, 2);
    DrawScreenTriangles(far, 2);  // behind: hidden by the depth test
    std::vector<uint8_t> img = ReadBack();
    EXPECT_EQ(Pixel(img, 10, 10) & 0xFFFFFF, 0x00FF00u);

    // A render-target texture filled, then stretched into the left half of the back buffer.
    Texture* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &rt), kOk);
    Surface* rts = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &rts), kOk);
    ASSERT_EQ(device_->ColorFill(rts, nullptr, 0xFFFF00FF), kOk);
    Surface* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, &back), kOk);
    // Half of the 64-pixel width. The 8x8 source is enlarged 4 times across and 8 times down, and
    // column 40 on the right must keep the green of the earlier quad.
    Rect left{0, 0, 32, 64};
    ASSERT_EQ(device_->StretchRect(rts, nullptr, back, &left, TextureFilter::Point), kOk);
    img = ReadBack();
    EXPECT_EQ(Pixel(img, 5, 60) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(Pixel(img, 40, 60) & 0xFFFFFF, 0x00FF00u);
    back->Release();
    rts->Release();
    rt->Release();
}

TEST_F(GlOffscreen, BrokenGlslIsReportedWithTheCompilerText) {
    // The effect syntax is complete, so parsing gets through and the failure has to come from the
    // GLSL compiler. Finding the undeclared name in the message shows the compiler's own text
    // reaches the caller.
    const char text[] = R"(
technique T
  pass P
    vertex
    <<<
    void main() { gl_Position = vec4(0.0); }
    >>>
    fragment
    <<<
    void main() { outColor = undefinedThing; }
    >>>
  end
end
)";
    Effect* fx = nullptr;
    char* errors = nullptr;
    EXPECT_EQ(device_->CreateEffect(text, sizeof text - 1, "broken", &fx, &errors), kFail);
    EXPECT_EQ(fx, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(errors).find("undefinedThing"), std::string::npos) << errors;
    // The caller owns the error text and hands it back through FreeEffectErrors.
    FreeEffectErrors(errors);
}

TEST_F(GlOffscreen, FixedFunctionLightsFogAndAlphaTest) {
    // Laid out as kFvfXyz, kFvfNormal and kFvfDiffuse expect: six floats and then the packed
    // colour, 28 bytes.
    struct LitColored {
        float x, y, z, nx, ny, nz;
        uint32_t color;
    };
    // Four quads side by side in a 64-wide orthographic view, each 16 pixels wide.
    auto quad = [](float left, uint32_t color, LitColored* v) {
        const float xy[6][2] = {{0, 0}, {16, 0}, {0, 64}, {16, 0}, {16, 64}, {0, 64}};
        for (int i = 0; i < 6; ++i) v[i] = {left + xy[i][0], xy[i][1], 10.0f, 0, 0, -1, color};
    };
    // Top is 0 and bottom is 64, so y runs downwards and one unit equals one pixel.
    device_->SetTransform(TransformKind::Projection, MatrixOrthoOffCenterLH(0, 64, 64, 0, 1, 100));
    device_->SetRenderState(RenderState::CullMode, kCullNone);
    device_->SetRenderState(RenderState::ZEnable, 0);
    device_->SetFvf(kFvfXyz | kFvfNormal | kFvfDiffuse);
    device_->SetTextureStageState(0, StageState::ColorOp, kOpSelectArg1);
    device_->SetTextureStageState(0, StageState::ColorArg1, kArgDiffuse);
    device_->SetTextureStageState(0, StageState::AlphaOp, kOpSelectArg1);
    device_->SetTextureStageState(0, StageState::AlphaArg1, kArgDiffuse);
    ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0), kOk);
    LitColored v[6];

    // 1: lit by a white light shining into the screen, half-grey vertex colour as material.
    Light sun{};
    sun.type = LightType::Directional;
    sun.diffuse = {1, 1, 1, 1};
    sun.direction = {0, 0, 1};
    // The light points straight at the quad, giving a factor of 1, so 0x80 grey comes out as 128.
    // A light that was ignored would give black, and lighting left off could not turn the second
    // quad dark.
    device_->SetLight(0, sun);
    device_->LightEnable(0, true);
    device_->SetRenderState(RenderState::Lighting, 1);
    device_->SetRenderState(RenderState::Ambient, 0);
    quad(0, 0xFF808080, v);
    ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, v, sizeof(LitColored)), kOk);
    // 2: the light turned away: only the (black) ambient is left.
    sun.direction = {0, 0, -1};
    // Changing sun alone does nothing to the device; the new direction counts only once it is
    // passed in again. The light stays enabled from before. The first quad is not affected, as it
    // was drawn under the old direction.
    device_->SetLight(0, sun);
    quad(16, 0xFF808080, v);
    ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, v, sizeof(LitColored)), kOk);
    // The last two quads test other stages, so they use the vertex colour without lighting.
    device_->SetRenderState(RenderState::Lighting, 0);
    // 3: alpha 0x40 fails the game's alpha test (>= 0x88).
    device_->SetRenderState(RenderState::AlphaTestEnable, 1);
    // 0x40 is 64 and the reference 0x88 is 136, so the comparison fails and the black from the
    // clear stays. If the test were not applied, the quad would show up white.
    device_->SetRenderState(RenderState::AlphaRef, 0x88);
    device_->SetRenderState(RenderState::AlphaFunc, kCmpGreaterEqual);
    quad(32, 0x40FFFFFF, v);
    ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, v, sizeof(LitColored)), kOk);
    device_->SetRenderState(RenderState::AlphaTestEnable, 0);
    // 4: linear fog ending before the quad's depth turns it into the fog colour.
    device_->SetRenderState(RenderState::FogEnable, 1);
    device_->SetRenderState(RenderState::FogColor, 0x0000FF);
    device_->SetRenderState(RenderState::FogVertexMode, kFogLinear);
    // Render states take 32-bit integers, so float values are passed as their bit patterns.
    device_->SetRenderState(RenderState::FogStart, FloatBits(1.0f));
    // Linear fog keeps (end - depth) / (end - start) of the original colour: (5 - 10) / (5 - 1) =
    // -1.25, clamped to 0. Nothing of the red is left and the pixel must be exactly the fog's
    // blue.
    device_->SetRenderState(RenderState::FogEnd, FloatBits(5.0f));
    quad(48, 0xFFFF0000, v);
    ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, v, sizeof(LitColored)), kOk);

    std::vector<uint8_t> img = ReadBack();
    uint32_t lit = Pixel(img, 8, 32), dark = Pixel(img, 24, 32), tested = Pixel(img, 40, 32),
             fogged = Pixel(img, 56, 32);
    EXPECT_NEAR(Red(lit), 128, 3) << std::hex << lit;
    EXPECT_LT(Red(dark) + Green(dark) + Blue(dark), 6) << std::hex << dark;
    EXPECT_EQ(tested & 0xFFFFFF, 0u) << std::hex << tested;
    EXPECT_EQ(fogged & 0xFFFFFF, 0x0000FFu) << std::hex << fogged;
}

TEST_F(GlOffscreen, EffectPassesKeepTheAlphaTest) {
    // The pass sets blending, culling and depth but says nothing about the alpha test, so the
    // values set on the device must still apply while the effect's own shaders run.
    const char text[] = R"(
param float alpha = 0.25
technique T
  pass P
    vertex
    <<<
    in vec4 inPosition;
    void main() { gl_Position = vec4(inPosition.xy, 0.5, 1.0); }
    >>>
    fragment
    <<<
    void main() { outColor = vec4(1.0, 1.0, 1.0, alpha); }
    >>>
    state AlphaBlendEnable false
    state CullMode none
    state ZEnable false
  end
end
)";
    Effect* fx = nullptr;
    char* errors = nullptr;
    ASSERT_EQ(device_->CreateEffect(text, sizeof text - 1, "alpha", &fx, &errors), kOk) << (errors ? errors : "");
    const float screen[6][4] = {{-1, 1, 0, 1}, {1, 1, 0, 1},  {-1, -1, 0, 1},
                                {1, 1, 0, 1},  {1, -1, 0, 1}, {-1, -1, 0, 1}};
    device_->SetFvf(kFvfXyzW);
    device_->SetRenderState(RenderState::AlphaTestEnable, 1);
    device_->SetRenderState(RenderState::AlphaRef, 0x88);
    device_->SetRenderState(RenderState::AlphaFunc, kCmpGreaterEqual);
    // 0.25 becomes about 64 and 0.75 about 191, one on each side of the reference 136. The first
    // must leave the black clear colour and the second must draw. Blending is off, so a pixel that
    // passes is full white, not white mixed with black.
    for (float alpha : {0.25f, 0.75f}) {
        ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0), kOk);
        // Set before Begin, so the pass starts with the new value and no CommitChanges is needed.
        fx->SetFloat("alpha", alpha);
        uint32_t passes = 0;
        ASSERT_EQ(fx->Begin(&passes, 0), kOk);
        ASSERT_EQ(fx->BeginPass(0), kOk);
        ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, screen, sizeof screen[0]), kOk);
        fx->EndPass();
        fx->End();
        std::vector<uint8_t> img = ReadBack();
        EXPECT_EQ(Pixel(img, 32, 32) & 0xFFFFFF, alpha < 0.5f ? 0u : 0xFFFFFFu) << alpha;
    }
    fx->Release();
}

TEST_F(GlOffscreen, InstancedDrawPlacesEveryCopy) {
    // The position is the vertex plus a per-instance offset that arrives as texture coordinate 1.
    // The two attributes come from separate buffers, which the vertex declaration further down
    // ties to these names.
    const char text[] = R"(
technique T
  pass P
    vertex
    <<<
    in vec3 inPosition;
    in vec4 inTexCoord1;
    void main() { gl_Position = vec4(inPosition.xy + inTexCoord1.xy, 0.5, 1.0); }
    >>>
    fragment
    <<<
    void main() { outColor = vec4(1.0); }
    >>>
    state CullMode none
    state ZEnable false
    state AlphaBlendEnable false
  end
end
)";
    Effect* fx = nullptr;
    char* errors = nullptr;
    ASSERT_EQ(device_->CreateEffect(text, sizeof text - 1, "instances", &fx, &errors), kOk) << (errors ? errors : "");
    VertexBuffer* geometry = nullptr;
    VertexBuffer* instances = nullptr;
    IndexBuffer* indices = nullptr;
    // Sizes are in bytes: four corners of three floats, three instances of four floats, and six
    // 16-bit indices.
    ASSERT_EQ(device_->CreateVertexBuffer(4 * 12, 0, 0, Pool::Managed, &geometry), kOk);
    ASSERT_EQ(device_->CreateVertexBuffer(3 * 16, kUsageDynamic, 0, Pool::Default, &instances), kOk);
    ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, 0, Format::Index16, Pool::Managed, &indices), kOk);
    const float quad[4][3] = {{-0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}, {-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}};
    const float offsets[3][4] = {{-0.5f, 0, 0, 0}, {0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}};
    const uint16_t idx[6] = {0, 1, 2, 1, 3, 2};
    void* p = nullptr;
    ASSERT_EQ(geometry->Lock(0, 0, &p, 0), kOk);
    std::memcpy(p, quad, sizeof quad);
    geometry->Unlock();
    // Instance data written at an offset, as dynamic buffers are filled.
    ASSERT_EQ(instances->Lock(16, 32, &p, kLockNoOverwrite), kOk);
    std::memcpy(p, offsets[1], 32);
    instances->Unlock();
    ASSERT_EQ(instances->Lock(0, 16, &p, kLockNoOverwrite), kOk);
    std::memcpy(p, offsets[0], 16);
    instances->Unlock();
    ASSERT_EQ(indices->Lock(0, 0, &p, 0), kOk);
    std::memcpy(p, idx, sizeof idx);
    indices->Unlock();
    // Stream 0 feeds inPosition; stream 1 feeds usage TexCoord with index 1, which is inTexCoord1
    // in the shader. The strides given to SetStreamSource, 12 and 16, are the sizes of a Float3
    // and a Float4.
    const VertexElement elements[] = {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
                                      {1, 0, DeclType::Float4, DeclUsage::TexCoord, 1}};
    VertexDeclaration* decl = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, 2, &decl), kOk);

    ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0), kOk);
    device_->SetVertexDeclaration(decl);
    device_->SetStreamSource(0, geometry, 0, 12);
    device_->SetStreamSource(1, instances, 0, 16);
    // Stream 0 is repeated for 3 instances, while stream 1 moves on by one element per instance.
    // The 3 must not exceed the number of instances in the buffer.
    device_->SetStreamSourceFreq(0, StreamFreq::IndexedData, 3);
    device_->SetStreamSourceFreq(1, StreamFreq::InstanceData, 1);
    device_->SetIndices(indices);
    uint32_t passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), kOk);
    ASSERT_EQ(fx->BeginPass(0), kOk);
    // The counts describe a single copy: 4 vertices and 2 triangles. The stream frequency
    // multiplies them, so 6 triangles are drawn.
    ASSERT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2), kOk);
    fx->EndPass();
    fx->End();
    // Stream frequencies stay on the device until changed, so they are put back to ordinary
    // per-vertex reading after the draw.
    device_->SetStreamSourceFreq(0, StreamFreq::Vertex, 1);
    device_->SetStreamSourceFreq(1, StreamFreq::Vertex, 1);
    std::vector<uint8_t> img = ReadBack();
    // Clip x maps to (x + 1) / 2 * 64, so -0.5 lands on column 16 and 0.5 on column 48. Each copy
    // reaches only 0.1 * 32 = 3.2 pixels from its middle, so the copies stay well apart.
    EXPECT_EQ(Pixel(img, 16, 32) & 0xFFFFFF, 0xFFFFFFu);  // x -0.5
    EXPECT_EQ(Pixel(img, 48, 32) & 0xFFFFFF, 0xFFFFFFu);  // x +0.5
    EXPECT_EQ(Pixel(img, 32, 16) & 0xFFFFFF, 0xFFFFFFu);  // y +0.5 is the upper half
    // The middle stays black only if the offsets are applied, as a copy without one would cover
    // it. The next check, in the lower half, catches a picture that is upside down.
    EXPECT_EQ(Pixel(img, 32, 32) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(img, 32, 48) & 0xFFFFFF, 0u);
    // The buffers and declaration are unbound before our references go, so the device is not left
    // pointing at them.
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetStreamSource(1, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    device_->SetVertexDeclaration(nullptr);
    decl->Release();
    geometry->Release();
    instances->Release();
    indices->Release();
    fx->Release();
}

TEST_F(GlOffscreen, TextureLevelOfDetailChoosesTheLevelDrawn) {
    // Level 0 red, level 1 green.
    Texture* tex = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 2, 0, Format::A8R8G8B8, Pool::Managed, &tex), kOk);
    const uint32_t colours[2] = {0xFFFF0000u, 0xFF00FF00u};
    for (int level = 0; level < 2; ++level) {
        LockedRect lr;
        ASSERT_EQ(tex->LockRect(level, &lr, nullptr, 0), kOk);
        // A level is 2 >> level texels wide and high: 2x2 for level 0 and 1x1 for level 1. Giving
        // each level its own colour lets one pixel tell which level was sampled.
        for (int y = 0; y < 2 >> level; ++y)
            for (int x = 0; x < 2 >> level; ++x)
                static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch))[x] =
                    colours[level];
        tex->UnlockRect(level);
    }
    struct TexturedVertex {
        float x, y, z, rhw, u, v;
    };
    // Covers the whole target, so the 2x2 texture is enlarged and level 0 would be chosen by
    // itself. Green can therefore only come from the level set with SetLOD.
    const TexturedVertex quad[6] = {
        {-0.5f, -0.5f, 0.5f, 1, 0, 0}, {63.5f, -0.5f, 0.5f, 1, 1, 0}, {-0.5f, 63.5f, 0.5f, 1, 0, 1},
        {63.5f, -0.5f, 0.5f, 1, 1, 0}, {63.5f, 63.5f, 0.5f, 1, 1, 1}, {-0.5f, 63.5f, 0.5f, 1, 0, 1},
    };
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->SetRenderState(RenderState::ZEnable, 0);
    device_->SetRenderState(RenderState::CullMode, kCullNone);
    device_->SetFvf(kFvfXyzRhw | kFvfTex1);
    device_->SetTexture(0, tex);
    device_->SetTextureStageState(0, StageState::ColorOp, kOpSelectArg1);
    device_->SetTextureStageState(0, StageState::ColorArg1, kArgTexture);
    device_->SetTextureStageState(0, StageState::AlphaOp, kOpSelectArg1);
    device_->SetTextureStageState(0, StageState::AlphaArg1, kArgTexture);
    // The rows run in order, because previous is the value the row before left behind. Asking for
    // 5 on a two-level texture is cut to the last level, 1: it draws green, and the final row gets
    // 1 back, not 5.
    struct Case {
        int lod, previous;
        uint32_t colour;
    } cases[] = {{0, 0, 0xFF0000u}, {1, 0, 0x00FF00u}, {5, 1, 0x00FF00u}, {0, 1, 0xFF0000u}};
    for (const Case& c : cases) {
        EXPECT_EQ(tex->SetLOD(c.lod), c.previous) << c.lod;
        ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0), kOk);
        ASSERT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 2, quad, sizeof(TexturedVertex)), kOk);
        EXPECT_EQ(Pixel(ReadBack(), 32, 32) & 0xFFFFFF, c.colour) << "level of detail " << c.lod;
    }
    // Stage 0 lets go of the texture before our reference is released.
    device_->SetTexture(0, nullptr);
    tex->Release();
}
