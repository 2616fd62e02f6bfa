// The effect-file parser through the game's effect loader onto the recording
// device; a created effect runs every technique's passes and takes a value for
// every parameter.
#include <string>
#include <vector>

#include "base/package.h"
#include "fuzz_support.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/effect_file.h"
#include "render/effects.h"

// A null `effect` after the load means the loader refused the bytes, and the input ends there with
// the call log emptied.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    FuzzDevice();
    if (!FuzzWriteFile("data\\shaders\\fuzz.fx", data, size)) return 0;
    gfx::Effect* effect = nullptr;
    CEffectFile target(&effect);
    CPackage::LoadEffect("data\\shaders\\fuzz.fx", nullptr, &target);
    if (!effect) {
        FuzzDeviceDone();
        return 0;
    }

    gfx::EffectDesc desc;
    std::string errors;
    // The text is parsed a second time here because the loader hands back a created effect and no
    // description; this one supplies the parameter and technique names.
    if (gfx::ParseEffect(reinterpret_cast<const char*>(data), size, "fuzz.fx", &desc, &errors)) {
        std::vector<float> values;
        for (const gfx::EffectParam& param : desc.params) {
            // An arraySize of 0 counts as one element. With elementSize 4 the vector holds 4 + 16
            // = 20 floats, and all 20 are offered, more than the parameter declares.
            values.assign(size_t(param.elementSize) * size_t(param.arraySize > 0 ? param.arraySize : 1) + 16, 0.5f);
            effect->SetFloatArray(param.name.c_str(), values.data(), int(values.size()));
            effect->SetFloat(param.name.c_str(), 1.0f);
        }
        for (const gfx::EffectTechnique& technique : desc.techniques) {
            if (effect->SetTechnique(technique.name.c_str()) != gfx::kOk) continue;
            uint32_t passes = 0;
            if (effect->Begin(&passes, 0) != gfx::kOk) continue;
            // One pass beyond the reported count is tried: with 2 passes the indices are 0, 1 and
            // 2. A refused BeginPass skips EndPass, so the pair stays matched.
            for (uint32_t pass = 0; pass < passes + 1; ++pass) {
                if (effect->BeginPass(pass) != gfx::kOk) continue;
                effect->CommitChanges();
                effect->EndPass();
            }
            effect->End();
        }
    }
    effect->Release();
    FuzzDeviceDone();
    return 0;
}
