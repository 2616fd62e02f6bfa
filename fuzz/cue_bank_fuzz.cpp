// The cue-bank text: the bytes parsed as a bank file twice into one bank (as the
// three bank files add to one), then every cue's category and waves looked up and
// every curve evaluated across and beyond its points.
#include "fuzz_support.h"
#include "platform/audio/cue_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    audio::CueBank bank;
    const char* text = reinterpret_cast<const char*>(data);
    audio::ParseBankText(text, size, "fuzz.xsb", "data/audio", &bank);
    audio::ParseBankText(text, size, "fuzz2.xsb", "data/audio", &bank);
    for (const audio::CueDefinition& cue : bank.cues) {
        // A cue only ever names what the bank holds.
        if (cue.category < 0 || size_t(cue.category) >= bank.categories.size()) __builtin_trap();
        for (int wave : cue.waves) {
            if (wave < 0 || size_t(wave) >= bank.waves.size()) __builtin_trap();
        }
        audio::FindCueDefinition(bank, cue.name.c_str());
        for (const audio::Curve& curve : cue.curves) {
            for (float x : {-1e30f, -1.0f, 0.0f, 0.5f, 1.0f, 100.0f, 1e30f}) audio::EvaluateCurve(curve, x);
        }
    }
    return 0;
}
