// The map script ("data\heightmaps\<n>.map"): the bytes read as a script into
// the map settings.
#include "base/map_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    MapSettings = {};
    if (!FuzzWriteFile("data\\heightmaps\\0.map", data, size)) return 0;
    MapScript("data\\heightmaps\\0.map");
    return 0;
}
