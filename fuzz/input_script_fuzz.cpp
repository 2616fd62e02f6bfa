// The input-script parser (BX_INPUT_SCRIPT): the bytes read as a script file;
// every event kept has a kind the player knows and frames that never go back.
#include "fuzz_support.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    if (!FuzzWriteFile("fuzz_input.txt", data, size)) return 0;
    input::InputScript script;
    if (!script.Load("fuzz_input.txt")) return 0;
    for (int i = 1; i < script.Count(); ++i) {
        if (script.Event(i).frame < script.Event(i - 1).frame) __builtin_trap();
    }
    return 0;
}
