// The imposter system on the recording device: the reset the game runs with
// every world reset, the atlas laid out by Init, the index check, the recapture
// rule, a capture that paints each active imposter's cell, and the draw of the
// filled quads. Apart from the reset nothing in the game calls these.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "render/imposters.h"
#include "render/render_fixture.h"

namespace {

// Holds one imposter system and one render texture on the recording device. Tests call Init on
// what they need; the others leave it untouched.
class ImpostersTest : public RenderFixture {
protected:
    // Both objects hold device resources, so they are released before the fixture takes the device
    // down. This runs after each test, so Release also has to accept an object that was never
    // initialised.
    void TearDown() override {
        system.Release();
        target.Release();
        RenderFixture::TearDown();
    }

    // The colour of one texel of the render texture.
    uint32_t Texel(int x, int y) {
        // A render target cannot be read directly, so its top level is copied to a system memory
        // surface of the same size and format, and that copy is locked.
        gfx::Surface* level = nullptr;
        gfx::Surface* copy = nullptr;
        EXPECT_EQ(target.m_texture->GetSurfaceLevel(0, &level), gfx::kOk);
        EXPECT_EQ(device->CreateOffscreenPlainSurface(target.m_width, target.m_height, gfx::Format::A8R8G8B8,
                                                      gfx::Pool::SystemMem, &copy),
                  gfx::kOk);
        EXPECT_EQ(device->GetRenderTargetData(level, copy), gfx::kOk);
        gfx::LockedRect locked{};
        copy->LockRect(&locked, nullptr, gfx::kLockReadOnly);
        // The pitch is in bytes and a texel has four. With a pitch of 512, texel (100, 50) is
        // entry 50 * 512 / 4 + 100 = 6500.
        const uint32_t texel = static_cast<const uint32_t*>(locked.bits)[y * locked.pitch / 4 + x];
        copy->UnlockRect();
        copy->Release();
        level->Release();
        return texel;
    }

    CImposterSystem system;
    CRenderTexture target;
};

// Reset has to work in two states: before Init, when there are only the instances, and after it,
// when the atlas entries must be cleared as well.
TEST_F(ImpostersTest, ResetTouchesOnlyTheInstancesUntilAnAtlasExists) {
    // Dirties one instance in each kind of field, so the checks after Reset can tell a cleared
    // value from one that was never set.
    system.m_instances[5].inUse = 1;
    system.m_instances[5].values[2] = 4.0f;
    system.m_instances[5].world.m[3][0] = 9.0f;
    CImposterSystem::Reset(&system);
    EXPECT_EQ(system.m_count, 0);
    EXPECT_EQ(system.m_imposters, nullptr);
    EXPECT_EQ(system.m_instances[5].inUse, 0);
    EXPECT_EQ(system.m_instances[5].values[2], 0.0f);
    EXPECT_EQ(system.m_instances[5].world.m[3][0], 0.0f);
    // The world matrix goes back to identity, not to all zeros, so its last diagonal element is 1.
    EXPECT_EQ(system.m_instances[5].world.m[3][3], 1.0f);

    ASSERT_EQ(system.Init(4, 2), gfx::kOk);
    const uint8_t alive = 1;
    const float centre[3] = {1, 2, 3};
    // The address of alive is stored as the imposter's owner and read again later, so the variable
    // has to live as long as the imposter is in use.
    system.Place(6, &alive, centre, 2.0f);
    EXPECT_EQ(system.ActiveCount(), 1);
    CImposterSystem::Reset(&system);
    EXPECT_EQ(system.ActiveCount(), 0);
    // Losing the owner matters as much as becoming inactive: the pointer would otherwise outlive
    // the object it refers to.
    EXPECT_EQ(system.GetImposter(6)->owner, nullptr);
}

TEST_F(ImpostersTest, InitLaysTheCellsOutColumnByColumn) {
    ASSERT_EQ(system.Init(4, 2), gfx::kOk);
    EXPECT_EQ(system.m_count, 8);
    // Four columns by two rows make 8 imposters. Each takes 144 bytes, which is two triangles, or
    // six vertices, of 24 bytes.
    EXPECT_EQ(system.m_vertexBuffer->GetLength(), 8u * 144u);
    EXPECT_EQ(system.m_vertexBuffer->GetFvf(), IMPOSTER_FVF);
    // The index runs down a column first: with two rows, index 7 is column 3, row 1, and so starts
    // at u = 3 / 4 and v = 1 / 2.
    const struct {
        int index;
        float u, v;
    } cells[] = {{0, 0.0f, 0.0f}, {1, 0.0f, 0.5f}, {2, 0.25f, 0.0f}, {7, 0.75f, 0.5f}};
    for (const auto& c : cells) {
        const Imposter* imposter = system.GetImposter(c.index);
        EXPECT_FLOAT_EQ(imposter->cellU, c.u) << c.index;
        EXPECT_FLOAT_EQ(imposter->cellV, c.v) << c.index;
        EXPECT_EQ(imposter->needsCapture, 1);
        EXPECT_EQ(imposter->active, 0);
        // The lows start at the top of the range and the highs at the bottom, so the first vertex
        // replaces them. Afterwards they span the quad's texture area, which must be exactly its
        // cell.
        float lowU = 1, highU = 0, lowV = 1, highV = 0;
        for (const ImposterVertex& v : imposter->vertices) {
            EXPECT_EQ(v.colour, 0xffffffffu);
            lowU = std::min(lowU, v.uv[0]);
            highU = std::max(highU, v.uv[0]);
            lowV = std::min(lowV, v.uv[1]);
            highV = std::max(highV, v.uv[1]);
        }
        EXPECT_FLOAT_EQ(lowU, c.u);
        EXPECT_FLOAT_EQ(highU, c.u + 0.25f);
        EXPECT_FLOAT_EQ(lowV, c.v);
        EXPECT_FLOAT_EQ(highV, c.v + 0.5f);
    }
    Logged([&] {
        // Index 8 is one past the last imposter. An invalid index is logged and answered with
        // imposter 0, so the caller gets a usable pointer instead of null.
        EXPECT_EQ(system.GetImposter(8), system.GetImposter(0));
        EXPECT_EQ(system.GetImposter(-1), system.GetImposter(0));
    });
    EXPECT_STREQ(g_engine.m_console.m_lines[0], "ERROR: Invalid GetImposter() Index!");
}

// A new capture is due when the view has turned too far or the picture is too old. Each case
// changes one of the two, and a dead owner overrules both.
TEST_F(ImpostersTest, RecaptureFollowsTheOwnerTheAgeAndTheTurnOfTheView) {
    ASSERT_EQ(system.Init(2, 2), gfx::kOk);
    uint8_t alive = 1;
    const float centre[3] = {0, 0, 0};
    system.Place(0, &alive, centre, 1.0f);
    Imposter* imposter = system.GetImposter(0);
    imposter->needsCapture = 0;
    imposter->captureTime = 1000.0;
    imposter->capturedFrom[0] = 10.0f;  // seen from +x
    // Only the direction counts, not the distance, so the eye at 20 matches the capture from 10.
    // The other two have cosines of 10 / sqrt(116) = 0.93 and 10 / sqrt(125) = 0.89, on either
    // side of the 0.9 limit.
    const float straight[3] = {20.0f, 0, 0}, slightly[3] = {10.0f, 0, 4.0f}, aside[3] = {10.0f, 0, 5.0f};
    const struct {
        const char* name;
        const float* eye;
        double now;
        bool expected;
    } cases[] = {
        {"same direction, fresh", straight, 2000.0, false},
        {"turned a little", slightly, 2000.0, false},  // cosine 0.93
        {"turned past 0.9", aside, 2000.0, true},      // cosine 0.89
        {"exactly 6 s old", straight, 7000.0, false},
        {"older than 6 s", straight, 7000.5, true},
    };
    for (const auto& c : cases) {
        // The flag is cleared for each case, so a case that asked for a capture cannot decide the
        // next one.
        imposter->needsCapture = 0;
        EXPECT_EQ(system.UpdateNeedsCapture(imposter, c.eye, c.now), c.expected) << c.name;
    }
    // Death is noticed through the stored owner pointer. The imposter then asks for no capture and
    // is switched off.
    alive = 0;
    EXPECT_FALSE(system.UpdateNeedsCapture(imposter, straight, 2000.0));
    EXPECT_EQ(imposter->active, 0);
}

TEST_F(ImpostersTest, CapturePaintsEachActiveCellAndTheDrawTakesTheirQuads) {
    // An ASSERT inside a lambda only leaves the lambda, so the test itself would go on to the
    // checks below.
    Logged([&] { ASSERT_EQ(target.Init(128, 64), gfx::kOk); });
    EXPECT_STREQ(g_engine.m_console.m_lines[0], "CRenderTexture::[Initialized imposter texture...128x64 pixels]");
    EXPECT_EQ(Texel(5, 5), 0xff00ff00u);  // cleared green once

    ASSERT_EQ(system.Init(2, 2), gfx::kOk);
    const uint8_t alive = 1;
    const float a[3] = {50, 0, 0}, b[3] = {0, 0, 50};
    system.Place(0, &alive, a, 2.0f);
    // Imposters 0 and 3 lie in opposite corners of the two by two atlas, so painting outside a
    // cell would show up in the two left empty.
    system.Place(3, &alive, b, 2.0f);
    gfx::Surface* before = nullptr;
    // GetRenderTarget adds a reference to the surface it hands out, which is why both surfaces are
    // released after the comparison.
    device->GetRenderTarget(0, &before);
    const float eye[3] = {0, 10, 0};
    ASSERT_EQ(system.CaptureImposter(eye, &target, 500.0), gfx::kOk);
    gfx::Surface* after = nullptr;
    device->GetRenderTarget(0, &after);
    EXPECT_EQ(before, after);  // the device's target is back
    before->Release();
    after->Release();

    // Cell 0 is the top-left quarter, cell 3 the bottom-right; the others stay green.
    const uint32_t first = Texel(10, 10), last = Texel(100, 50);
    EXPECT_EQ(first >> 24, 0xffu);
    EXPECT_EQ(last >> 24, 0xffu);
    EXPECT_NE(first, 0xff00ff00u);
    EXPECT_NE(last, 0xff00ff00u);
    EXPECT_EQ(Texel(100, 10), 0xff00ff00u);
    EXPECT_EQ(Texel(10, 50), 0xff00ff00u);
    const Imposter* captured = system.GetImposter(0);
    EXPECT_EQ(captured->visible, 1);
    EXPECT_EQ(captured->needsCapture, 0);
    EXPECT_EQ(captured->captureTime, 500.0);
    EXPECT_EQ(system.GetImposter(1)->visible, 0);

    ASSERT_EQ(system.FillVertexBuffer(), gfx::kOk);
    // Only captured imposters are filled in: two quads of two triangles each.
    EXPECT_EQ(system.m_triangleCount, 4);
    // The capture has drawn on the same device, so its calls are removed before those of Draw are
    // counted.
    Rec()->calls.clear();
    ASSERT_EQ(system.Draw(device, target.m_texture), gfx::kOk);
    EXPECT_EQ(Rec()->CountCalls("SetRenderState AlphaRef 136"), 1);
    EXPECT_EQ(Rec()->CountCalls("DrawPrimitive TriangleList 0 4"), 1);
    const int draw = Rec()->FindCall("DrawPrimitive TriangleList");
    EXPECT_GT(Rec()->FindCall("SetFvf 0x352", draw), draw);  // the render groups' format again
}

}  // namespace
