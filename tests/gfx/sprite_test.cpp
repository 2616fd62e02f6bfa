/*
 * Checks on a recording device that a sprite batch sends one draw call per run of quads with the
 * same texture, that a render state set before the batch has its value again afterwards, and that
 * a single point is refused as a line.
 */
#include <gtest/gtest.h>

#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"

using namespace gfx;

TEST(SpriteBatch, OneDrawPerTextureRunAndStatesComeBack) {
    ResetRecordingSettings();
    Driver* driver = CreateRecordingDriver();
    PresentParams p{};
    p.backBufferWidth = 320;
    p.backBufferHeight = 240;
    Device* d = nullptr;
    ASSERT_EQ(driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &d), kOk);
    auto* rec = static_cast<RecordingDevice*>(d);
    Texture* a = nullptr;
    Texture* b = nullptr;
    ASSERT_EQ(d->CreateTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, &a), kOk);
    ASSERT_EQ(d->CreateTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, &b), kOk);
    d->SetRenderState(RenderState::ZEnable, 1);
    {
        Sprite sprite(d);
        EXPECT_EQ(sprite.Draw(a, nullptr, nullptr, nullptr, 0xFFFFFFFF), kInvalidCall);  // before Begin
        ASSERT_EQ(sprite.Begin(kSpriteAlphaBlend), kOk);
        Vec3 at{10, 20, 0};
        Rect src{4, 4, 8, 8};
        ASSERT_EQ(sprite.Draw(a, nullptr, nullptr, &at, 0xFFFFFFFF), kOk);
        ASSERT_EQ(sprite.Draw(a, &src, nullptr, &at, 0x80FFFFFF), kOk);
        ASSERT_EQ(sprite.Draw(b, nullptr, nullptr, &at, 0xFFFFFFFF), kOk);
        ASSERT_EQ(sprite.Draw(a, nullptr, nullptr, &at, 0xFFFFFFFF), kOk);
        // All four quads are still queued here, in the order a, a, b, a.
        EXPECT_EQ(sprite.QueuedQuads(), 4);
        int before = rec->CountCalls("DrawPrimitiveUP TriangleList 4 ");
        ASSERT_EQ(sprite.End(), kOk);
        // A quad is two triangles, so the run a, a gives one call with 4, and b and the last a
        // give two calls with 2. Merging the last a into the first run would draw it before b and
        // break both counts.
        EXPECT_EQ(rec->CountCalls("DrawPrimitiveUP TriangleList 4 28"), before + 1);
        EXPECT_EQ(rec->CountCalls("DrawPrimitiveUP TriangleList 2 28"), 2);
    }
    uint32_t z = 0;
    d->GetRenderState(RenderState::ZEnable, &z);
    EXPECT_EQ(z, 1u);
    Line line(d);
    line.SetWidth(3);
    const Vec2 pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(line.Draw(pts, 3, 0xFFFF0000), kOk);
    EXPECT_EQ(line.Draw(pts, 1, 0xFFFF0000), kInvalidCall);
    a->Release();
    b->Release();
    d->Release();
    driver->Release();
}
