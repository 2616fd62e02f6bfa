// Recorded state blocks and the change-only Apply of every state block.
#include <gtest/gtest.h>

#include "platform/gfx/recording_device.h"
#include "support/recording_device.h"

namespace {

using namespace gfx;

class StateBlockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(holder.Create(640, 480)); }
    void TearDown() override { holder.Release(); }
    RecordingDevice* Rec() { return static_cast<RecordingDevice*>(holder.device); }
    Device* device() { return holder.device; }
    uint32_t Render(RenderState s) {
        uint32_t v = 0;
        device()->GetRenderState(s, &v);
        return v;
    }
    RecordingEngineDevice holder;
};

TEST_F(StateBlockTest, RecordingLeavesTheDeviceAsItWasAndTheBlockHoldsOnlyWhatWasSet) {
    device()->SetRenderState(RenderState::AlphaRef, 5);
    device()->SetRenderState(RenderState::FogEnable, 1);
    ASSERT_EQ(device()->BeginStateBlock(), kOk);
    EXPECT_EQ(device()->BeginStateBlock(), kInvalidCall);  // no nesting
    device()->SetRenderState(RenderState::AlphaRef, 99);
    device()->SetFvf(0x144);
    StateBlock* block = nullptr;
    ASSERT_EQ(device()->EndStateBlock(&block), kOk);
    EXPECT_EQ(Render(RenderState::AlphaRef), 5u);
    uint32_t fvf = 1;
    device()->GetFvf(&fvf);
    EXPECT_EQ(fvf, 0u);

    device()->SetRenderState(RenderState::FogEnable, 0);
    ASSERT_EQ(block->Apply(), kOk);
    EXPECT_EQ(Render(RenderState::AlphaRef), 99u);
    EXPECT_EQ(Render(RenderState::FogEnable), 0u);  // not recorded: left alone
    device()->GetFvf(&fvf);
    EXPECT_EQ(fvf, 0x144u);

    // Capture takes the device's values of the recorded states.
    device()->SetRenderState(RenderState::AlphaRef, 7);
    ASSERT_EQ(block->Capture(), kOk);
    device()->SetRenderState(RenderState::AlphaRef, 8);
    ASSERT_EQ(block->Apply(), kOk);
    EXPECT_EQ(Render(RenderState::AlphaRef), 7u);
    block->Release();
    StateBlock* none = nullptr;
    EXPECT_EQ(device()->EndStateBlock(&none), kInvalidCall);
}

TEST_F(StateBlockTest, ApplySendsOnlyTheStatesThatDiffer) {
    StateBlock* all = nullptr;
    ASSERT_EQ(device()->CreateStateBlock(StateBlockKind::All, &all), kOk);
    Rec()->calls.clear();
    ASSERT_EQ(all->Apply(), kOk);
    EXPECT_TRUE(Rec()->calls.empty());

    device()->SetRenderState(RenderState::CullMode, kCullNone);
    device()->SetSamplerState(1, SamplerState::MagFilter, kFilterLinear);
    Rec()->calls.clear();
    ASSERT_EQ(all->Apply(), kOk);
    EXPECT_EQ(Rec()->calls.size(), 2u);
    EXPECT_EQ(Render(RenderState::CullMode), uint32_t(kCullCCW));
    all->Release();
}

}  // namespace

namespace {

// A block recorded with AlphaRef 99, applied later.
StateBlock* AlphaRefBlock(Device* device) {
    device->BeginStateBlock();
    device->SetRenderState(RenderState::AlphaRef, 99);
    StateBlock* block = nullptr;
    device->EndStateBlock(&block);
    return block;
}

}  // namespace

TEST_F(StateBlockTest, ApplyLaterWaitsForTheDevicesNextUseAndCanBeTakenBack) {
    // Each way of using the device next sees the block applied first: reading,
    // drawing, clearing, capturing, and a set that changes only part of a state the
    // block holds. Setting a whole state leaves it waiting (the next test).
    struct Use {
        const char* name;
        void (*run)(Device*);
    } uses[] = {
        {"read a state",
         [](Device* d) {
             uint32_t v;
             d->GetRenderState(RenderState::FogEnable, &v);
         }},
        {"unset the vertex declaration (the FVF code before comes back)",
         [](Device* d) { d->SetVertexDeclaration(nullptr); }},
        {"draw",
         [](Device* d) {
             const float quad[12] = {};
             d->DrawPrimitiveUP(Primitive::TriangleList, 1, quad, 12);
         }},
        {"clear", [](Device* d) { d->Clear(0, nullptr, kClearTarget, 0, 1.0f, 0); }},
        {"capture another block",
         [](Device* d) {
             StateBlock* other = nullptr;
             d->CreateStateBlock(StateBlockKind::All, &other);
             other->Release();
         }},
    };
    device()->SetFvf(0x002);  // for the draw
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        device()->SetRenderState(RenderState::AlphaRef, 5);
        StateBlock* block = AlphaRefBlock(device());
        Rec()->calls.clear();
        ASSERT_EQ(block->ApplyLater(), kOk);
        EXPECT_TRUE(Rec()->calls.empty());
        use.run(device());
        ASSERT_FALSE(Rec()->calls.empty());
        EXPECT_EQ(Rec()->calls.front(), "SetRenderState AlphaRef 99");
        EXPECT_EQ(Render(RenderState::AlphaRef), 99u);
        EXPECT_FALSE(block->CancelApplyLater());  // already applied
        block->Release();
    }

    // Taken back while it waits: never applied.
    device()->SetRenderState(RenderState::AlphaRef, 5);
    StateBlock* block = AlphaRefBlock(device());
    block->ApplyLater();
    EXPECT_TRUE(block->CancelApplyLater());
    EXPECT_EQ(Render(RenderState::AlphaRef), 5u);

    // A second waiting block applies the first one before it waits itself.
    StateBlock* second = nullptr;
    device()->SetRenderState(RenderState::AlphaRef, 6);
    ASSERT_EQ(device()->CreateStateBlock(StateBlockKind::All, &second), kOk);
    block->ApplyLater();
    second->ApplyLater();
    EXPECT_FALSE(block->CancelApplyLater());
    EXPECT_EQ(Render(RenderState::AlphaRef), 6u);

    // A block released while it waits is applied as it goes.
    block->ApplyLater();
    block->Release();
    EXPECT_EQ(Render(RenderState::AlphaRef), 99u);
    second->Release();
}

namespace {

// The device state a waiting block and the states set meanwhile are checked on.
struct Resources {
    Texture* textures[2] = {};
    VertexBuffer* buffers[2] = {};
};

// A block holding a render, sampler and stage state, a texture, the vertex
// format and stream 0's buffer and frequency, each different from the device's.
StateBlock* WideBlock(Device* device, const Resources& r) {
    device->BeginStateBlock();
    device->SetRenderState(RenderState::AlphaRef, 99);
    device->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    device->SetTextureStageState(0, StageState::ColorOp, kOpSelectArg1);
    device->SetTexture(0, r.textures[0]);
    device->SetFvf(0x144);
    device->SetStreamSource(0, r.buffers[0], 0, 28);
    device->SetStreamSourceFreq(0, StreamFreq::IndexedData, 2);
    StateBlock* block = nullptr;
    device->EndStateBlock(&block);
    return block;
}

// What a user of the device sees of the states WideBlock holds.
struct Seen {
    uint32_t alphaRef, magFilter, colorOp, fvf;
    BaseTexture* texture;
    VertexBuffer* buffer;
    StreamFreq freq;
};

Seen Look(DeviceCore* d) {
    const DeviceState& s = d->State();
    return {s.render[size_t(RenderState::AlphaRef)],
            s.sampler[0][size_t(SamplerState::MagFilter)],
            s.stage[0][size_t(StageState::ColorOp)],
            s.fvf,
            s.textures[0],
            s.streams[0].vb,
            s.streams[0].freq};
}

bool operator==(const Seen& a, const Seen& b) {
    return a.alphaRef == b.alphaRef && a.magFilter == b.magFilter && a.colorOp == b.colorOp && a.fvf == b.fvf &&
           a.texture == b.texture && a.buffer == b.buffer && a.freq == b.freq;
}

}  // namespace

// States set while a block waits do not apply it: the later value wins and the
// block's value for it is never sent; the rest of the block still comes when the
// device is next read or drawn with. A block taken back holds what was set meanwhile.
TEST_F(StateBlockTest, StatesSetWhileABlockWaitsWinOverItAndGoIntoItWhenTakenBack) {
    Resources r;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(device()->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &r.textures[i]), kOk);
        ASSERT_EQ(device()->CreateVertexBuffer(280, 0, 0x144, Pool::Managed, &r.buffers[i]), kOk);
    }
    const Seen held{99, kFilterLinear, kOpSelectArg1, 0x144, r.textures[0], r.buffers[0], StreamFreq::IndexedData};
    struct Case {
        const char* name;
        void (*set)(Device*, const Resources&);
        const char* call;  // the one call it records
        Seen want;         // what users see after it
    } cases[] = {
        {"a state the block leaves alone",
         [](Device* d, const Resources&) { d->SetRenderState(RenderState::FogEnable, 1); },
         "SetRenderState FogEnable 1", held},
        {"a render state",
         [](Device* d, const Resources&) { d->SetRenderState(RenderState::AlphaRef, 42); },
         "SetRenderState AlphaRef 42",
         {42, kFilterLinear, kOpSelectArg1, 0x144, r.textures[0], r.buffers[0], StreamFreq::IndexedData}},
        {"a sampler state",
         [](Device* d, const Resources&) { d->SetSamplerState(0, SamplerState::MagFilter, kFilterPoint); },
         "SetSamplerState 0",
         {99, kFilterPoint, kOpSelectArg1, 0x144, r.textures[0], r.buffers[0], StreamFreq::IndexedData}},
        {"a stage state",
         [](Device* d, const Resources&) { d->SetTextureStageState(0, StageState::ColorOp, kOpModulate); },
         "SetTextureStageState 0",
         {99, kFilterLinear, kOpModulate, 0x144, r.textures[0], r.buffers[0], StreamFreq::IndexedData}},
        {"a texture",
         [](Device* d, const Resources& res) { d->SetTexture(0, res.textures[1]); },
         "SetTexture 0",
         {99, kFilterLinear, kOpSelectArg1, 0x144, r.textures[1], r.buffers[0], StreamFreq::IndexedData}},
        {"the vertex format",
         [](Device* d, const Resources&) { d->SetFvf(0x102); },
         "SetFvf 0x102",
         {99, kFilterLinear, kOpSelectArg1, 0x102, r.textures[0], r.buffers[0], StreamFreq::IndexedData}},
        // The buffer alone: the block's frequency for the stream still comes.
        {"a stream's buffer",
         [](Device* d, const Resources& res) { d->SetStreamSource(0, res.buffers[1], 0, 28); },
         "SetStreamSource 0",
         {99, kFilterLinear, kOpSelectArg1, 0x144, r.textures[0], r.buffers[1], StreamFreq::IndexedData}},
        {"a stream's frequency",
         [](Device* d, const Resources&) { d->SetStreamSourceFreq(0, StreamFreq::Vertex, 1); },
         "SetStreamSourceFreq 0",
         {99, kFilterLinear, kOpSelectArg1, 0x144, r.textures[0], r.buffers[0], StreamFreq::Vertex}},
    };
    auto* core = static_cast<DeviceCore*>(device());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool takenBack : {false, true}) {
            SCOPED_TRACE(takenBack ? "taken back" : "applied");
            device()->SetRenderState(RenderState::AlphaRef, 5);
            StateBlock* block = WideBlock(device(), r);
            ASSERT_EQ(block->ApplyLater(), kOk);
            Rec()->calls.clear();
            c.set(device(), r);
            ASSERT_EQ(Rec()->calls.size(), 1u);
            EXPECT_EQ(Rec()->calls.front().rfind(c.call, 0), 0u) << Rec()->calls.front();
            if (takenBack) {
                // Taken back, the block holds what users saw; applied on a device
                // set back to the start, it brings exactly that.
                ASSERT_TRUE(block->CancelApplyLater());
                device()->SetRenderState(RenderState::AlphaRef, 5);
                device()->SetSamplerState(0, SamplerState::MagFilter, kFilterAnisotropic);
                device()->SetTextureStageState(0, StageState::ColorOp, kOpDisable);
                device()->SetTexture(0, nullptr);
                device()->SetFvf(0x002);
                device()->SetStreamSource(0, nullptr, 0, 0);
                device()->SetStreamSourceFreq(0, StreamFreq::InstanceData, 1);
                ASSERT_EQ(block->Apply(), kOk);
            }
            EXPECT_TRUE(Look(core) == c.want);
            EXPECT_FALSE(block->CancelApplyLater());
            block->Release();
        }
    }
    // The texture and buffer set meanwhile stay alive in a block taken back.
    StateBlock* block = WideBlock(device(), r);
    block->ApplyLater();
    device()->SetTexture(0, r.textures[1]);
    ASSERT_TRUE(block->CancelApplyLater());
    device()->SetTexture(0, nullptr);
    r.textures[1]->Release();
    ASSERT_EQ(block->Apply(), kOk);
    EXPECT_EQ(Look(core).texture, r.textures[1]);
    device()->SetTexture(0, nullptr);
    block->Release();
    r.textures[0]->Release();
    device()->SetStreamSource(0, nullptr, 0, 0);
    for (VertexBuffer* b : r.buffers) b->Release();
}
