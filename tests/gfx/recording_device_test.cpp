// The device rules shared by both backends, seen through the recording device.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/recording_device.h"

using namespace gfx;

namespace {

// Gives each test its own recording device with a 320x240 back buffer and a 16-bit depth buffer.
// The creation parameters are kept so that a test can hand them to Reset, changed or as they are.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global and outlive a device, so they are put back before the driver is
        // made.
        ResetRecordingSettings();
        driver_ = CreateRecordingDriver();
        params_.backBufferWidth = 320;
        params_.backBufferHeight = 240;
        params_.backBufferFormat = Format::X8R8G8B8;
        params_.autoDepthStencil = true;
        params_.autoDepthStencilFormat = Format::D16;
        Device* d = nullptr;
        ASSERT_EQ(driver_->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &params_, &d), kOk);
        // The recording driver makes RecordingDevice objects behind the Device interface. The cast
        // gives the tests the call log and the simulated loss.
        device_ = static_cast<RecordingDevice*>(d);
    }
    void TearDown() override {
        // TearDown still runs when the assertion in SetUp fails, and then there is no device to
        // release. The device goes before the driver that made it.
        if (device_) device_->Release();
        driver_->Release();
    }
    Driver* driver_ = nullptr;
    RecordingDevice* device_ = nullptr;
    PresentParams params_{};
};

}  // namespace

TEST(VertexFormats, StridesOfTheGameLayouts) {
    // 0x352 adds up as 12 + 12 + 4 + 3 * 8 = 52 bytes, and a three-float first uv set makes it 56.
    // Four betas add 16 bytes even when the last is stored as packed bytes: 28 + 12 + 8 = 48. A
    // stride of 0 is the answer for a layout that is refused.
    struct Case {
        uint32_t fvf;
        int stride;
    } cases[] = {
        {0x352, 52},  // render-group vertex: xyz, normal, diffuse, 3 uv pairs
        {0x352 | FvfTexCoordSize3(0), 56},
        {kFvfXyzRhw | kFvfDiffuse | kFvfTex1, 28},  // screen quad
        {kFvfXyz | kFvfNormal | kFvfTex1, 32},
        {kFvfXyzRhw | kFvfTex1, 24},
        {kFvfXyzB4 | kFvfLastBetaUByte4 | kFvfNormal | kFvfTex1, 48},
        {kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfTex4 | FvfTexCoordSize4(3), 68},
        {kFvfXyzB1 | kFvfNormal | kFvfTex1, 36},
        {0, 0},                // no position
        {kFvfXyz | 0x900, 0},  // nine coordinate sets
    };
    for (const Case& c : cases) EXPECT_EQ(FvfStride(c.fvf), c.stride) << std::hex << c.fvf;
}

TEST_F(RecordingDeviceTest, BufferLocksStayInsideTheBuffer) {
    VertexBuffer* vb = nullptr;
    // 104 bytes hold exactly two vertices of 52 bytes.
    ASSERT_EQ(device_->CreateVertexBuffer(104, kUsageDynamic | kUsageWriteOnly, 0x352, Pool::Default, &vb), kOk);
    vb->SetDebugName("vb");
    void* p = nullptr;
    // A size of 0 locks from the offset to the end. 53 + 52 = 105 runs one byte over, and offset
    // 104 is already past the last byte. In 32 bits 0xFFFFFFF0 + 32 wraps to 16, so the last case
    // catches a range check that adds without guarding against overflow.
    struct Case {
        uint32_t offset, size;
        int result;
    } cases[] = {{0, 0, kOk},
                 {52, 52, kOk},
                 {52, 0, kOk},
                 {53, 52, kInvalidCall},
                 {104, 1, kInvalidCall},
                 {0xFFFFFFF0u, 32, kInvalidCall}};
    for (const Case& c : cases) {
        EXPECT_EQ(vb->Lock(c.offset, c.size, &p, kLockDiscard), c.result) << c.offset << "+" << c.size;
        if (c.result == kOk) {
            EXPECT_EQ(vb->Lock(0, 4, &p, 0), kInvalidCall);  // already locked
            EXPECT_EQ(vb->Unlock(), kOk);
        }
    }
    // The loop left the buffer unlocked, so an unlock without a lock is refused.
    EXPECT_EQ(vb->Unlock(), kInvalidCall);
    ASSERT_EQ(vb->Lock(52, 52, &p, kLockNoOverwrite), kOk);
    std::memset(p, 0xAB, 52);
    vb->Unlock();
    // The log entry names the buffer, then the locked offset and size. FindCall returns a negative
    // index when nothing matches.
    EXPECT_EQ(device_->FindCall("Unlock vb 52 52") >= 0, true);
    EXPECT_EQ(static_cast<VertexBufferImpl*>(vb)->data.bytes[52], 0xAB);
    // The locked pointer starts at the offset, so the first vertex keeps the zero bytes the buffer
    // was created with.
    EXPECT_EQ(static_cast<VertexBufferImpl*>(vb)->data.bytes[51], 0x00);
    vb->Release();
}

TEST_F(RecordingDeviceTest, DrawsThatWouldReadPastTheirBuffersAreRefused) {
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    // Four vertices and six 16-bit indices, enough for two triangles. The draws below go just up
    // to these limits or just over them.
    ASSERT_EQ(device_->CreateVertexBuffer(52 * 4, 0, 0x352, Pool::Managed, &vb), kOk);
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, Format::Index16, Pool::Managed, &ib), kOk);
    uint16_t* idx = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), kOk);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, indices, sizeof indices);
    ib->Unlock();
    device_->SetFvf(0x352);
    ASSERT_EQ(device_->SetStreamSource(0, vb, 0, 52), kOk);
    device_->SetIndices(ib);
    // A strip of two triangles reads 2 + 2 = 4 vertices, all there are. Starting at vertex 1 would
    // need a fifth.
    EXPECT_EQ(device_->DrawPrimitive(Primitive::TriangleStrip, 0, 2), kOk);
    EXPECT_EQ(device_->DrawPrimitive(Primitive::TriangleList, 0, 2), kInvalidCall);  // 6 vertices of 4
    EXPECT_EQ(device_->DrawPrimitive(Primitive::TriangleStrip, 1, 2), kInvalidCall);
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2), kOk);
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 1, 0, 4, 0, 2), kInvalidCall);  // index 3 + 1
    // Starting at index 3, two triangles need indices 3 to 8, but the buffer ends at 5.
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 3, 2), kInvalidCall);  // past the indices
    // Drawing no primitives at all is an error, not a silent success.
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 0), kInvalidCall);
    // An offset equal to the buffer size leaves no vertex to read, so it is refused when the
    // stream is bound, before any draw.
    EXPECT_EQ(device_->SetStreamSource(0, vb, 52 * 4, 52), kInvalidCall);
    // Instanced: stream 1 holds two 16-byte instances.
    VertexElement decl[] = {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
                            {1, 0, DeclType::Float4, DeclUsage::TexCoord, 1}};
    VertexDeclaration* d = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(decl, 2, &d), kOk);
    VertexBuffer* inst = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(32, 0, 0, Pool::Managed, &inst), kOk);
    device_->SetVertexDeclaration(d);
    device_->SetStreamSource(1, inst, 0, 16);
    // On the indexed stream the number is the count of instances; on the instance stream it is how
    // many instances share one element. Two instances read 2 * 16 = 32 bytes, the whole buffer,
    // while three would need 48.
    device_->SetStreamSourceFreq(0, StreamFreq::IndexedData, 2);
    device_->SetStreamSourceFreq(1, StreamFreq::InstanceData, 1);
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2), kOk);
    device_->SetStreamSourceFreq(0, StreamFreq::IndexedData, 3);
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2), kInvalidCall);
    // User-pointer draws: the indices must stay inside the vertices given.
    device_->SetFvf(kFvfXyzRhw | kFvfDiffuse);
    // Five floats match the layout set above: 16 bytes of position and 4 of colour, a stride of
    // 20.
    float verts[3][5] = {};
    // Three vertices are passed, so the highest usable index is 2.
    const uint16_t bad[3] = {0, 1, 3};
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(Primitive::TriangleList, 0, 3, 1, bad, Format::Index16, verts, 20),
              kInvalidCall);
    EXPECT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 1, verts, 12), kInvalidCall);  // stride under 20
    EXPECT_EQ(device_->DrawPrimitiveUP(Primitive::TriangleList, 1, verts, 20), kOk);
    d->Release();
    inst->Release();
    vb->Release();
    ib->Release();
}

// Walks the device through its states: working, lost, waiting for a reset, working again. A reset
// is refused while the device is lost and while the test still holds a default-pool resource, and
// it can be tried again after each refusal.
TEST_F(RecordingDeviceTest, SimulatedLossAndResetNeedEveryDefaultPoolResourceReleased) {
    Texture* rt = nullptr;
    Texture* managed = nullptr;
    ASSERT_EQ(device_->CreateTexture(64, 64, 1, kUsageRenderTarget, Format::A16B16G16R16F, Pool::Default, &rt), kOk);
    ASSERT_EQ(device_->CreateTexture(64, 64, 0, 0, Format::A8R8G8B8, Pool::Managed, &managed), kOk);
    // From 64 down to 1 by halves makes seven levels.
    EXPECT_EQ(managed->GetLevelCount(), 7);
    rt->SetDebugName("hdr target");
    Surface* level = nullptr;
    // The level surface is a separate reference into the texture, so it has to be released as well
    // before a reset can succeed.
    ASSERT_EQ(rt->GetSurfaceLevel(0, &level), kOk);
    ASSERT_EQ(device_->SetRenderTarget(0, level), kOk);
    // The texture stays bound as target and as texture right up to the reset. What the device
    // itself has bound doesn't block a reset; references held by the caller do.
    device_->SetTexture(0, rt);

    EXPECT_EQ(device_->TestCooperativeLevel(), kOk);
    device_->SimulateLoss();
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device_->Present(), kDeviceLost);
    // Refused with the lost code rather than the invalid-call code: the device can't be reset
    // until the loss itself is over.
    EXPECT_EQ(device_->Reset(params_), kDeviceLost);
    device_->AllowResetAfterLoss();
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceNotReset);
    // The target is still held by the game: refused, and the device stays waiting.
    EXPECT_EQ(device_->Reset(params_), kInvalidCall);
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceNotReset);
    level->Release();
    rt->Release();
    PresentParams bigger = params_;
    bigger.backBufferWidth = 640;
    bigger.backBufferHeight = 480;
    EXPECT_EQ(device_->Reset(bigger), kOk);
    EXPECT_EQ(device_->TestCooperativeLevel(), kOk);
    Surface* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, &back), kOk);
    SurfaceDesc desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.width, 640);
    Viewport vp;
    // The test sets no viewport, so a height of 480 shows that the reset fitted it to the new back
    // buffer.
    device_->GetViewport(&vp);
    EXPECT_EQ(vp.height, 480);
    back->Release();
    // Managed resources live through a reset.
    LockedRect lr;
    EXPECT_EQ(managed->LockRect(2, &lr, nullptr, 0), kOk);
    EXPECT_EQ(managed->UnlockRect(2), kOk);
    managed->Release();
    // The target's destruction comes before the reset in the log, as a default-pool resource must
    // be gone by then.
    EXPECT_EQ(device_->FindCall("Destroy hdr target") < device_->FindCall("Reset 640x480"), true);
}

TEST_F(RecordingDeviceTest, FailedResetLeavesTheDeviceWaiting) {
    // The settings are shared by reference, so the change reaches a device that already exists.
    RecordingDriverSettings().failReset = true;
    EXPECT_EQ(device_->Reset(params_), kFail);
    // The device wasn't lost before, yet a failed reset leaves it waiting for one. A later reset
    // that works brings it back, with no need to create a new device.
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceNotReset);
    RecordingDriverSettings().failReset = false;
    EXPECT_EQ(device_->Reset(params_), kOk);
    EXPECT_EQ(device_->TestCooperativeLevel(), kOk);
}

// A state block holds its own reference to each texture it captured. The test drops the other
// references to show that the texture survives, then drops the block's to show that it is
// destroyed once.
TEST_F(RecordingDeviceTest, StateBlocksRestoreCapturedStateAndKeepTheirTexturesAlive) {
    Texture* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOk);
    t->SetDebugName("kept");
    device_->SetTexture(2, t);
    device_->SetRenderState(RenderState::AlphaRef, 136);
    device_->SetTransform(TransformKind::View, MatrixTranslation(1, 2, 3));
    StateBlock* sb = nullptr;
    ASSERT_EQ(device_->CreateStateBlock(StateBlockKind::All, &sb), kOk);
    // Unbinding and releasing leave the state block as the last holder, so no destruction may be
    // logged yet.
    device_->SetTexture(2, nullptr);
    t->Release();
    EXPECT_EQ(device_->CountCalls("Destroy kept"), 0);
    device_->SetRenderState(RenderState::AlphaRef, 0);
    device_->SetTransform(TransformKind::View, MatrixIdentity());
    ASSERT_EQ(sb->Apply(), kOk);
    uint32_t ref = 0;
    device_->GetRenderState(RenderState::AlphaRef, &ref);
    EXPECT_EQ(ref, 136u);
    Matrix view;
    device_->GetTransform(TransformKind::View, &view);
    // Row 3, column 1 is the y translation of the captured view matrix.
    EXPECT_EQ(view.m[3][1], 2.0f);
    BaseTexture* bound = nullptr;
    device_->GetTexture(2, &bound);
    // Comparing with t is valid after its release because the block has kept the same object
    // alive.
    EXPECT_EQ(bound, t);
    // GetTexture hands out a reference that the caller must release, or the texture would outlive
    // the test.
    bound->Release();
    // Applying the block bound the texture again, so the stage and the block each hold it. Both
    // have to let go before it is destroyed.
    device_->SetTexture(2, nullptr);
    sb->Release();
    EXPECT_EQ(device_->CountCalls("Destroy kept"), 1);
}

TEST_F(RecordingDeviceTest, ColorFillStretchAndReadBackOnTheCpuCopies) {
    Surface* a = nullptr;
    Surface* b = nullptr;
    Surface* plain = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(4, 4, Format::A8R8G8B8, &a), kOk);
    ASSERT_EQ(device_->CreateRenderTarget(8, 8, Format::A8R8G8B8, &b), kOk);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, Format::A8R8G8B8, Pool::SystemMem, &plain), kOk);
    // Right and bottom are exclusive: this covers columns 0 and 1 of all four rows.
    Rect half{0, 0, 2, 4};
    ASSERT_EQ(device_->ColorFill(a, &half, 0xFFFF0000), kOk);
    // One column too wide for a 4x4 surface. Fills and stretches refuse such a rectangle rather
    // than clip it.
    Rect outside{0, 0, 5, 4};
    EXPECT_EQ(device_->ColorFill(a, &outside, 0), kInvalidCall);
    ASSERT_EQ(device_->StretchRect(a, nullptr, b, nullptr, TextureFilter::Point), kOk);
    EXPECT_EQ(device_->StretchRect(a, &outside, b, nullptr, TextureFilter::Point), kInvalidCall);
    ASSERT_EQ(device_->GetRenderTargetData(b, plain), kOk);
    LockedRect lr;
    EXPECT_EQ(a->LockRect(&lr, nullptr, 0), kInvalidCall);  // targets can't be locked
    ASSERT_EQ(plain->LockRect(&lr, nullptr, kLockReadOnly), kOk);
    // Reads through lr, so it may be called only while the surface is locked.
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, 4);
        return v;
    };
    // Doubling the size maps target column 3 to source column 1, which is red, and column 4 to
    // source column 2, which was never filled and still holds its initial zero.
    EXPECT_EQ(pixel(3, 7), 0xFFFF0000u);
    EXPECT_EQ(pixel(4, 0), 0u);
    plain->UnlockRect();
    a->Release();
    b->Release();
    plain->Release();
}

TEST(RecordingDriver, RefusedModesAndAttemptsAreRecorded) {
    ResetRecordingSettings();
    // The listed pairs are turned down by CreateDevice, here hardware with hardware vertex
    // processing. The mixed mode isn't listed, so the second try succeeds, as a caller falling
    // back from one mode to the next would expect.
    RecordingDriverSettings().refused = {{DeviceKind::Hardware, VertexProcessing::Hardware}};
    Driver* driver = CreateRecordingDriver();
    PresentParams p{};
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    Device* d = nullptr;
    EXPECT_EQ(driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &d), kNotAvailable);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Mixed, &p, &d), kOk);
    ASSERT_NE(d, nullptr);
    d->Release();
    // The refused attempt is recorded too, in order, so the one that worked is the second entry.
    ASSERT_EQ(RecordingDriverSettings().attempts.size(), 2u);
    EXPECT_EQ(RecordingDriverSettings().attempts[1], "Hardware/Mixed");
    driver->Release();
}

TEST_F(RecordingDeviceTest, CallLogKeepsOnlyTheLatestCalls) {
    // Many frames' worth of calls: the log stays at its limit, newest last, and
    // the lookups see the calls it still holds.
    const size_t limit = DeviceCore::kCallLogLimit;
    device_->calls.clear();
    // Each frame logs limit / 2 + 1 calls, so three frames overrun the log. What remains is the
    // whole last frame and the end of the second, which includes its Present. The first frame's
    // Present has been dropped, so two are left.
    for (size_t frame = 0; frame < 3; ++frame) {
        for (size_t i = 0; i < limit / 2; ++i) device_->SetFvf(kFvfXyz);
        device_->Present();
    }
    EXPECT_EQ(device_->calls.size(), limit);
    EXPECT_EQ(device_->calls.back(), "Present");
    EXPECT_EQ(device_->CountCalls("Present"), 2);
    // The second argument is the index to start from; one past the first hit finds the next.
    int lastPresent = device_->FindCall("Present", device_->FindCall("Present") + 1);
    EXPECT_EQ(lastPresent, int(limit) - 1);
    // Clearing the log restarts the indices at 0.
    device_->calls.clear();
    device_->Present();
    EXPECT_EQ(device_->FindCall("Present"), 0);
}

TEST_F(RecordingDeviceTest, RewrittenIndicesAreCheckedAgainOnTheNextDraw) {
    // A range drawn once is remembered; writing the buffer again forgets it, so
    // indices rewritten past the vertices are refused on the very next draw.
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(52 * 4, 0, 0x352, Pool::Managed, &vb), kOk);
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, Format::Index16, Pool::Managed, &ib), kOk);
    // Size 0 locks the whole index buffer. Locking and unlocking it is what must make the device
    // forget ranges it has already checked.
    auto write = [&](const uint16_t(&values)[6]) {
        uint16_t* idx = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), kOk);
        std::memcpy(idx, values, sizeof values);
        ib->Unlock();
    };
    write({0, 1, 2, 2, 1, 3});
    device_->SetFvf(0x352);
    ASSERT_EQ(device_->SetStreamSource(0, vb, 0, 52), kOk);
    device_->SetIndices(ib);
    // The first pass checks the indices and later passes may use what was remembered. The answers
    // must stay the same: base vertex 1 reaches vertex 3 + 1 = 4 and is refused each time, even
    // though the same range passed with base 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2), kOk);
        EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 1, 0, 4, 0, 2), kInvalidCall);
        EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 3, 1), kOk);
    }
    write({0, 1, 2, 2, 1, 4});
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2), kInvalidCall);
    // The first triangle uses indices 0, 1 and 2, so the bad index in the second doesn't affect
    // it.
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 1), kOk);
    // A negative base vertex may not reach below the lowest index.
    write({2, 3, 2, 3, 2, 3});
    // The lowest index is 2: a base of -2 brings it to vertex 0, and -3 would bring it to -1.
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, -2, 0, 4, 0, 2), kOk);
    EXPECT_EQ(device_->DrawIndexedPrimitive(Primitive::TriangleList, -3, 0, 4, 0, 2), kInvalidCall);
    vb->Release();
    ib->Release();
}

TEST_F(RecordingDeviceTest, WholeSurfaceFillsShowWhenThePixelsAreRead) {
    // A clear or fill of the whole target is written only when the pixels are
    // read; what is read is the same as if it had been written at once, and later
    // partial fills and stretches land on top of it.
    Surface* target = nullptr;
    Surface* plain = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(8, 8, Format::A8R8G8B8, &target), kOk);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, Format::A8R8G8B8, Pool::SystemMem, &plain), kOk);
    // Copies the whole target into the plain surface on each call, which brings out any fill still
    // waiting to be written.
    auto read = [&](int x, int y) {
        EXPECT_EQ(device_->GetRenderTargetData(target, plain), kOk);
        LockedRect lr{};
        EXPECT_EQ(plain->LockRect(&lr, nullptr, kLockReadOnly), kOk);
        uint32_t v = 0;
        // A failed EXPECT doesn't stop the lambda, so a failed lock must not lead to a read
        // through null; the value stays 0.
        if (lr.bits) std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, 4);
        plain->UnlockRect();
        return v;
    };
    ASSERT_EQ(device_->ColorFill(target, nullptr, 0xFF00FF00), kOk);
    ASSERT_EQ(device_->ColorFill(target, nullptr, 0xFF0000FF), kOk);  // the later fill wins
    // Covers columns and rows 6 and 7. The blue fill has to be in place before this partial one,
    // or it would later paint over the red corner. (5, 7) lies just outside it and stays blue.
    Rect corner{6, 6, 8, 8};
    ASSERT_EQ(device_->ColorFill(target, &corner, 0xFFFF0000), kOk);
    EXPECT_EQ(read(0, 0), 0xFF0000FFu);
    EXPECT_EQ(read(5, 7), 0xFF0000FFu);
    EXPECT_EQ(read(7, 7), 0xFFFF0000u);
    // Cleared through the device as a frame does, then stretched into another target.
    Surface* before = nullptr;
    // Clear works on the bound target, so the current one is saved, swapped out and put back.
    // GetRenderTarget adds a reference, which is released once the surface is bound again.
    ASSERT_EQ(device_->GetRenderTarget(0, &before), kOk);
    ASSERT_EQ(device_->SetRenderTarget(0, target), kOk);
    ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF123456, 1.0f, 0), kOk);
    ASSERT_EQ(device_->SetRenderTarget(0, before), kOk);
    before->Release();
    Surface* copy = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(8, 8, Format::A8R8G8B8, &copy), kOk);
    // Gives the destination a waiting fill of its own. The stretch has to land after it, or the
    // black would cover the copied pixels.
    ASSERT_EQ(device_->ColorFill(copy, nullptr, 0xFF000000), kOk);
    // The source has a waiting clear at this point, and the stretch must copy the cleared colour,
    // not the blue and red from before.
    ASSERT_EQ(device_->StretchRect(target, nullptr, copy, nullptr, TextureFilter::Point), kOk);
    ASSERT_EQ(device_->GetRenderTargetData(copy, plain), kOk);
    LockedRect lr{};
    ASSERT_EQ(plain->LockRect(&lr, nullptr, kLockReadOnly), kOk);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint32_t v;
            std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, 4);
            // Checking all 64 pixels also shows that the clear replaced the red corner.
            EXPECT_EQ(v, 0xFF123456u) << x << "," << y;
        }
    }
    plain->UnlockRect();
    copy->Release();
    target->Release();
    plain->Release();
}

TEST(RecordingDriver, DevicesMadeWithoutACallLogOnlyCountTheirCalls) {
    ResetRecordingSettings();
    // Whether a device keeps a log is settled when it is created, so this is set before
    // CreateDevice.
    RecordingDriverSettings().keepCallLog = false;
    Driver* driver = CreateRecordingDriver();
    PresentParams p{};
    p.backBufferWidth = 64;
    p.backBufferHeight = 64;
    Device* d = nullptr;
    ASSERT_EQ(driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &d), kOk);
    auto* device = static_cast<RecordingDevice*>(d);
    // The count is compared as a difference, so calls recorded while the device was being created
    // don't matter.
    const uint64_t before = device->recordedCalls;
    device->SetFvf(kFvfXyz);
    device->Present();
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(device->recordedCalls - before, 2u);
    d->Release();
    // The same driver is used again: the restored setting applies to the next device it makes.
    ResetRecordingSettings();
    ASSERT_EQ(driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &d), kOk);
    d->Present();
    // The first Present found is also the last entry, so the log is being kept again and ends with
    // that call.
    EXPECT_EQ(static_cast<RecordingDevice*>(d)->FindCall("Present"),
              int(static_cast<RecordingDevice*>(d)->calls.size()) - 1);
    d->Release();
    driver->Release();
}

// Follows two occlusion queries through their states: never issued, counting, ended. One query
// counts at a time, and its result can be read after it has ended.
TEST_F(RecordingDeviceTest, QueriesCountOnlyBetweenBeginAndEndAndOneAtATime) {
    Query* a = nullptr;
    Query* b = nullptr;
    ASSERT_EQ(device_->CreateQuery(QueryKind::Occlusion, &a), kOk);
    ASSERT_EQ(device_->CreateQuery(QueryKind::Occlusion, &b), kOk);
    uint32_t count = 99;
    EXPECT_EQ(a->GetData(&count), kInvalidCall);   // never issued
    EXPECT_EQ(a->Issue(kIssueEnd), kInvalidCall);  // not begun
    const float triangle[3][4] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}};
    device_->SetFvf(kFvfXyzRhw);
    device_->DrawPrimitiveUP(Primitive::TriangleList, 1, triangle, 16);  // before: not counted
    // Each later draw is one triangle, so the expected counts can be read off the draw calls: one
    // while a is active, two for b.
    ASSERT_EQ(a->Issue(kIssueBegin), kOk);
    device_->DrawPrimitiveUP(Primitive::TriangleList, 1, triangle, 16);
    EXPECT_EQ(a->GetData(&count), kInvalidCall);  // still counting
    // Beginning b ends a: what follows is b's alone.
    ASSERT_EQ(b->Issue(kIssueBegin), kOk);
    device_->DrawPrimitiveUP(Primitive::TriangleList, 1, triangle, 16);
    device_->DrawPrimitiveUP(Primitive::TriangleList, 1, triangle, 16);
    ASSERT_EQ(b->Issue(kIssueEnd), kOk);
    // a was never ended by hand, yet its result can be read because beginning b ended it.
    ASSERT_EQ(a->GetData(&count), kOk);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(b->GetData(&count), kOk);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(b->GetKind(), QueryKind::Occlusion);
    // Released while counting: the device forgets it and counts on for no one.
    ASSERT_EQ(a->Issue(kIssueBegin), kOk);
    // A return of 0 means that the device held no reference to the query it was counting for.
    EXPECT_EQ(a->Release(), 0u);
    // b is used a second time: beginning again starts from zero, and with nothing drawn the old
    // count of 2 must not remain.
    ASSERT_EQ(b->Issue(kIssueBegin), kOk);
    ASSERT_EQ(b->Issue(kIssueEnd), kOk);
    ASSERT_EQ(b->GetData(&count), kOk);
    EXPECT_EQ(count, 0u);
    b->Release();
}
