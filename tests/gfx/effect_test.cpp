// Effect files: parsing, parameter addressing and the pass sequence, against
// the recording device (no GLSL is compiled there).
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/effect.h"
#include "platform/gfx/effect_file.h"
#include "platform/gfx/recording_device.h"

using namespace gfx;

namespace {

// The parser, addressing and pass tests all read this one text, so its order matters. Params are
// packed as floats in declaration order: worldViewProj at 0, tints at 16, lights at 28, sun at 44,
// gain at 52, mode at 53, offsets at 54, ending at 58. Adding, moving or resizing a param shifts
// the offsets expected in AddressesElementsAndMembers, and the order of the texture and stage
// lines fixes the sampler indices checked in the parse test.
const char kEffect[] = R"(# test effect
struct Light
  float3 direction
  float4 color
  float range
end
param float4x4 worldViewProj
param float4 tints[3]
param Light lights[2]
param Light sun
param float gain = 1.5
param int mode = 2
param float2 offsets[2] = 1 2 3 4
texture diffuseTexture address=clamp filter=point
cubetexture envMap
stage reflectionMap 1
code common
<<<
float Twice(float x) { return x * 2.0; }
>>>
technique Scene
  pass P0
    vertex common
    <<<
    void main() { gl_Position = vec4(Twice(1.0)); }
    >>>
    fragment
    <<<
    void main() { outColor = vec4(1.0); }
    >>>
    state AlphaBlendEnable true
    state SrcBlend srcalpha
    state DestBlend invsrcalpha
    state CullMode none
    state FogStart 2.5
  end
  pass P1
    vertex
    <<<
    void main() {}
    >>>
    fragment
    <<<
    void main() {}
    >>>
    state ZWriteEnable false
  end
end
technique Other
  pass Only
    vertex
    <<<
    void main() {}
    >>>
    fragment
    <<<
    void main() {}
    >>>
  end
end
)";

// Gives each test a fresh recording device with kEffect already loaded as "test.fx". That name
// shows up in the recorded calls the tests search for, so changing it breaks the FindCall strings.
class EffectOnRecording : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRecordingSettings();
        driver_ = CreateRecordingDriver();
        PresentParams p{};
        p.backBufferWidth = 320;
        p.backBufferHeight = 240;
        Device* d = nullptr;
        ASSERT_EQ(driver_->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &d), kOk);
        // The driver hands back a plain Device, but the tests need CountCalls and FindCall, which
        // are called through RecordingDevice. The cast holds because the driver came from
        // CreateRecordingDriver.
        device_ = static_cast<RecordingDevice*>(d);
        char* errors = nullptr;
        // The length leaves out the terminating zero that sizeof counts, so the parser sees the
        // text alone.
        ASSERT_EQ(device_->CreateEffect(kEffect, sizeof kEffect - 1, "test.fx", &fx_, &errors), kOk)
            << (errors ? errors : "");
    }
    // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so the effect and device
    // may still be null here. Release goes from the effect to the device to the driver, the
    // reverse of creation.
    void TearDown() override {
        if (fx_) fx_->Release();
        if (device_) device_->Release();
        driver_->Release();
    }
    Driver* driver_ = nullptr;
    RecordingDevice* device_ = nullptr;
    Effect* fx_ = nullptr;
};

}  // namespace

TEST(EffectFile, ParsesStructsParamsSamplersAndTechniques) {
    EffectDesc d;
    std::string errors;
    ASSERT_TRUE(ParseEffect(kEffect, sizeof kEffect - 1, "test.fx", &d, &errors)) << errors;
    ASSERT_EQ(d.structs.size(), 1u);
    // Sizes count floats, not bytes: direction 3, color 4 and range 1 make 8, with no padding
    // between the members.
    EXPECT_EQ(d.structs[0].size, 8);
    ASSERT_EQ(d.techniques.size(), 2u);
    ASSERT_EQ(d.techniques[0].passes.size(), 2u);
    const EffectPass& p0 = d.techniques[0].passes[0];
    EXPECT_NE(p0.vertexSource.find("float Twice"), std::string::npos);
    // "vertex common" puts the shared block ahead of the pass's own code. GLSL needs a function
    // declared before its use, so Twice has to come before main.
    EXPECT_LT(p0.vertexSource.find("float Twice"), p0.vertexSource.find("void main"));
    ASSERT_EQ(p0.states.size(), 5u);
    EXPECT_EQ(p0.states[1].value, uint32_t(kBlendSrcAlpha));
    EXPECT_EQ(p0.states[3].value, uint32_t(kCullNone));
    // State values are kept as 32-bit words, so a float state such as FogStart holds the bit
    // pattern of 2.5 and must go through BitsFloat to be compared.
    EXPECT_EQ(BitsFloat(p0.states[4].value), 2.5f);
    ASSERT_EQ(d.samplers.size(), 3u);
    EXPECT_EQ(d.samplers[0].addressU, uint32_t(kAddressClamp));
    EXPECT_TRUE(d.samplers[1].cube);
    // A stage line makes a sampler entry too, after the two textures, and carries the device stage
    // number it reads from.
    EXPECT_EQ(d.samplers[2].stage, 1);
    // 16 + 12 + 16 + 8 + 1 + 1 + 4 floats.
    EXPECT_EQ(d.valueCount, 58);
    std::string glsl = EffectGlslHeader(d);
    EXPECT_NE(glsl.find("uniform Light lights[2];"), std::string::npos);
    EXPECT_NE(glsl.find("uniform samplerCube envMap;"), std::string::npos);
}

TEST(EffectFile, AddressesElementsAndMembers) {
    EffectDesc d;
    std::string errors;
    ASSERT_TRUE(ParseEffect(kEffect, sizeof kEffect - 1, "test.fx", &d, &errors));
    // Offsets and sizes are in floats. For lights[1].color the array starts at 28, one Light takes
    // 8 and color sits 3 into it, giving 28 + 8 + 3 = 39 with size 4. The rows that must fail
    // cover an index past the end, a negative or huge index, a missing bracket, a member of a
    // whole array, an index on a non-array and an empty name.
    struct Case {
        const char* name;
        bool found;
        int offset, size;
    } cases[] = {
        {"worldViewProj", true, 0, 16},   {"tints", true, 16, 12},          {"tints[2]", true, 24, 4},
        {"tints[3]", false, 0, 0},        {"lights", true, 28, 16},         {"lights[1]", true, 36, 8},
        {"lights[1].color", true, 39, 4}, {"lights[0].range", true, 35, 1}, {"lights.color", false, 0, 0},
        {"sun.direction", true, 44, 3},   {"sun.nothing", false, 0, 0},     {"sun[0]", false, 0, 0},
        {"gain.x", false, 0, 0},          {"tints[-1]", false, 0, 0},       {"tints[99999999999]", false, 0, 0},
        {"tints[1", false, 0, 0},         {"nothing", false, 0, 0},         {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        ParamSlot slot{};
        EXPECT_EQ(FindParamSlot(d, c.name, &slot), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(slot.offset, c.offset) << c.name;
            EXPECT_EQ(slot.size, c.size) << c.name;
        }
    }
}

TEST(EffectFile, ReportsErrorsWithLineNumbers) {
    std::string tooMany;
    for (int i = 0; i < 33; ++i) tooMany += "texture t" + std::to_string(i) + "\n";
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"param float3 x\nparam float3 x\n", "(2): name 'x' defined twice"},
        {"param float5 x\n", "(1): unknown type 'float5'"},
        {"param float x = 1 2\n", "too many default values"},
        {"technique T\n  pass P\n    state Bogus 1\n", "(3): expected: state"},
        {"technique T\n  pass P\n    state CullMode sideways\n", "bad value 'sideways' for CullMode"},
        {"technique T\n  pass P\n    vertex\n    <<<\n    void main() {}\n", "block without closing >>>"},
        {"technique T\n  pass P\n    vertex missing\n", "unknown code block 'missing'"},
        {"technique T\nend\n", "has no passes"},
        {"struct S\nend\n", "has no members"},
        {"param float a[0]\n", "bad parameter name"},
        {"stage s 9\n", "expected: stage"},
        {"", "no techniques"},
        {tooMany.c_str(), "(33): more than 32 samplers"},
    };
    for (const Case& c : cases) {
        EffectDesc d;
        std::string errors;
        EXPECT_FALSE(ParseEffect(c.text, strlen(c.text), "bad.fx", &d, &errors)) << c.text;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << "text: " << c.text << "\nerrors: " << errors;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the file name and an opening bracket, not merely that it contains them.
        EXPECT_EQ(errors.rfind("bad.fx(", 0), 0u) << errors;
    }
}

TEST_F(EffectOnRecording, SetsParametersByNameIncludingArraysAndMembers) {
    float gain = 0;
    ASSERT_EQ(fx_->GetFloat("gain", &gain), kOk);
    EXPECT_EQ(gain, 1.5f);
    Vec4 v{};
    // Defaults fill the array in order, two floats per element: offsets[0] gets 1 and 2,
    // offsets[1] gets 3 and 4.
    ASSERT_EQ(fx_->GetVector("offsets[1]", &v), kOk);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 4.0f);

    Matrix m = MatrixTranslation(1, 2, 3);
    ASSERT_EQ(fx_->SetMatrix("worldViewProj", m), kOk);
    Matrix back{};
    ASSERT_EQ(fx_->GetMatrix("worldViewProj", &back), kOk);
    // Translation sits in the fourth row, so m[3][2] is the z offset of 3. Reading it back also
    // shows the matrix was not transposed on the way through the effect.
    EXPECT_EQ(back.m[3][2], 3.0f);

    const Vec4 tints[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {9, 9, 9, 9}};
    // More elements than the array holds: the extra one is dropped, not written past it.
    ASSERT_EQ(fx_->SetVectorArray("tints", tints, 4), kOk);
    ASSERT_EQ(fx_->GetVector("tints[2]", &v), kOk);
    EXPECT_EQ(v.z, 1.0f);
    // lights[0].direction starts at float 28, right after the last float of tints. Had the fourth
    // vector been written, its 9 would show up here.
    ASSERT_EQ(fx_->GetVector("lights[0].direction", &v), kOk);
    EXPECT_EQ(v.x, 0.0f);

    ASSERT_EQ(fx_->SetVector("lights[1].color", {0.5f, 0.25f, 0.125f, 1}), kOk);
    ASSERT_EQ(fx_->SetFloat("lights[1].range", 40.0f), kOk);
    ASSERT_EQ(fx_->GetVector("lights[1].color", &v), kOk);
    EXPECT_EQ(v.y, 0.25f);
    float range = 0;
    ASSERT_EQ(fx_->GetFloat("lights[1].range", &range), kOk);
    EXPECT_EQ(range, 40.0f);
    // A vector into a float3 member writes three floats and leaves the next member alone.
    ASSERT_EQ(fx_->SetVector("sun.direction", {1, 2, 3, 4}), kOk);
    ASSERT_EQ(fx_->GetVector("sun.color", &v), kOk);
    EXPECT_EQ(v.x, 0.0f);

    // One whole Light in member order: 1s for direction, 2s for color and 7 for range. SetValue
    // takes the size in bytes. The check on lights[1].color afterwards shows that the write
    // stopped at the end of the first element, since 0.5 was stored there earlier.
    const float raw[8] = {1, 1, 1, 2, 2, 2, 2, 7};
    ASSERT_EQ(fx_->SetValue("lights[0]", raw, sizeof raw), kOk);
    ASSERT_EQ(fx_->GetFloat("lights[0].range", &range), kOk);
    EXPECT_EQ(range, 7.0f);
    ASSERT_EQ(fx_->GetVector("lights[1].color", &v), kOk);
    EXPECT_EQ(v.x, 0.5f);

    EXPECT_EQ(fx_->SetFloat("missing", 1.0f), kInvalidCall);
    EXPECT_EQ(fx_->SetFloat("tints[3]", 1.0f), kInvalidCall);
    // The name is valid and one matrix fits, so the null pointer is what has to be refused.
    EXPECT_EQ(fx_->SetMatrixArray("worldViewProj", nullptr, 1), kInvalidCall);
}

TEST_F(EffectOnRecording, TexturesMustMatchTheirSamplerKind) {
    Texture* flat = nullptr;
    CubeTexture* cube = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &flat), kOk);
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, Format::A8R8G8B8, Pool::Managed, &cube), kOk);
    EXPECT_EQ(fx_->SetTexture("diffuseTexture", flat), kOk);
    EXPECT_EQ(fx_->SetTexture("envMap", cube), kOk);
    EXPECT_EQ(fx_->SetTexture("diffuseTexture", cube), kInvalidCall);
    EXPECT_EQ(fx_->SetTexture("reflectionMap", flat), kInvalidCall);  // read from the device's stage
    // The effect holds its own reference: releasing ours leaves the texture alive for it.
    flat->SetDebugName("flat");
    flat->Release();
    cube->Release();
    // This also shows that the refused cube texture did not displace the flat one: had the failed
    // call dropped it, our Release would have been the last and destroyed it.
    EXPECT_EQ(device_->CountCalls("Destroy flat"), 0);
    fx_->Release();
    // Cleared so that TearDown does not release the effect a second time.
    fx_ = nullptr;
    EXPECT_EQ(device_->CountCalls("Destroy flat"), 1);
}

TEST_F(EffectOnRecording, LostDeviceDropsDefaultPoolTexturesSoTheResetCanGoAhead) {
    Texture* target = nullptr;
    Texture* managed = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A16B16G16R16F, Pool::Default, &target), kOk);
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, &managed), kOk);
    target->SetDebugName("scene target");
    managed->SetDebugName("managed");
    ASSERT_EQ(fx_->SetTexture("diffuseTexture", target), kOk);
    // Null is accepted for a cube sampler as well, as it has no kind to mismatch.
    ASSERT_EQ(fx_->SetTexture("envMap", nullptr), kOk);
    // From here the effect holds the last reference to the target. Without this Release,
    // OnLostDevice could not destroy it and Reset would go on failing.
    target->Release();
    PresentParams p{};
    p.backBufferWidth = 320;
    p.backBufferHeight = 240;
    EXPECT_EQ(device_->Reset(p), kInvalidCall);  // the effect still holds the target
    ASSERT_EQ(fx_->OnLostDevice(), kOk);
    EXPECT_EQ(device_->CountCalls("Destroy scene target"), 1);
    EXPECT_EQ(device_->Reset(p), kOk);
    ASSERT_EQ(fx_->SetTexture("diffuseTexture", managed), kOk);
    managed->Release();
    ASSERT_EQ(fx_->OnLostDevice(), kOk);
    // Our reference is gone by now, so the texture lives only because the effect kept its own
    // through OnLostDevice.
    EXPECT_EQ(device_->CountCalls("Destroy managed"), 0);  // managed textures stay
}

TEST_F(EffectOnRecording, PassesSetTheirStatesAndEndRestoresThem) {
    // Set to a value other than the pass's kCullNone before Begin, so that the check after End can
    // tell a restored state from one left behind by the pass.
    device_->SetRenderState(RenderState::CullMode, kCullCW);
    ASSERT_EQ(fx_->SetTechnique("Nope"), kInvalidCall);
    ASSERT_EQ(fx_->SetTechnique("Scene"), kOk);
    uint32_t passes = 0;
    ASSERT_EQ(fx_->Begin(&passes, 0), kOk);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(fx_->SetTechnique("Other"), kInvalidCall);  // not between Begin and End
    // Valid pass indices are 0 and 1; 2 equals the count and is the first one out of range.
    EXPECT_EQ(fx_->BeginPass(2), kInvalidCall);
    ASSERT_EQ(fx_->BeginPass(0), kOk);
    uint32_t v = 0;
    device_->GetRenderState(RenderState::CullMode, &v);
    EXPECT_EQ(v, uint32_t(kCullNone));
    device_->GetRenderState(RenderState::AlphaBlendEnable, &v);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(fx_->BeginPass(1), kInvalidCall);  // the first pass is still open
    ASSERT_EQ(fx_->CommitChanges(), kOk);
    ASSERT_EQ(fx_->EndPass(), kOk);
    ASSERT_EQ(fx_->BeginPass(1), kOk);
    ASSERT_EQ(fx_->EndPass(), kOk);
    ASSERT_EQ(fx_->End(), kOk);
    device_->GetRenderState(RenderState::CullMode, &v);
    EXPECT_EQ(v, uint32_t(kCullCW));
    device_->GetRenderState(RenderState::ZWriteEnable, &v);
    // Pass P1 turned depth writes off, so 1 here means End put back a state that only the second
    // pass had changed.
    EXPECT_EQ(v, 1u);
    int begin = device_->FindCall("Begin test.fx Scene");
    int pass0 = device_->FindCall("BeginPass test.fx Scene 0");
    int commit = device_->FindCall("CommitChanges test.fx");
    int pass1 = device_->FindCall("BeginPass test.fx Scene 1");
    int end = device_->FindCall("End test.fx");
    // Only the first index needs the check against 0. Each later one must be greater than the one
    // before, so a negative index for a call that was not found would break the chain.
    ASSERT_GE(begin, 0);
    EXPECT_LT(begin, pass0);
    EXPECT_LT(pass0, commit);
    EXPECT_LT(commit, pass1);
    EXPECT_LT(pass1, end);

    // Without saving, the pass states stay after End.
    ASSERT_EQ(fx_->Begin(&passes, kEffectDontSaveState), kOk);
    ASSERT_EQ(fx_->BeginPass(0), kOk);
    ASSERT_EQ(fx_->EndPass(), kOk);
    ASSERT_EQ(fx_->End(), kOk);
    device_->GetRenderState(RenderState::CullMode, &v);
    EXPECT_EQ(v, uint32_t(kCullNone));
}

TEST_F(EffectOnRecording, BadTextGivesErrorsAndNoEffect) {
    const char text[] = "technique T\n  pass P\n";
    Effect* fx = nullptr;
    char* errors = nullptr;
    EXPECT_EQ(device_->CreateEffect(text, sizeof text - 1, "broken.fx", &fx, &errors), kFail);
    EXPECT_EQ(fx, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(errors).find("broken.fx(2)"), std::string::npos) << errors;
    FreeEffectErrors(errors);
    // The caller may pass null for the error text when it does not want it; null source of length
    // 0 must fail without writing there.
    EXPECT_EQ(device_->CreateEffect(nullptr, 0, "none.fx", &fx, nullptr), kFail);
}
