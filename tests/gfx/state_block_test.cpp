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
