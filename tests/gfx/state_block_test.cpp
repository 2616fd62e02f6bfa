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
    // Each way of using the device next sees the block applied first.
    struct Use {
        const char* name;
        void (*run)(Device*);
    } uses[] = {
        {"read a state",
         [](Device* d) {
             uint32_t v;
             d->GetRenderState(RenderState::FogEnable, &v);
         }},
        {"set another state", [](Device* d) { d->SetRenderState(RenderState::FogEnable, 1); }},
        {"draw",
         [](Device* d) {
             const float quad[12] = {};
             d->SetFvf(0x002);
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
