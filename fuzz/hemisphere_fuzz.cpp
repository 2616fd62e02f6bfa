// The hemisphere-points file: the bytes read as the direction list, then one
// sky-visibility sample cast along every direction read.
#include "city/lightmap.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    if (!FuzzWriteFile("data\\heightmaps\\HemispherePoints19.txt", data, size)) return 0;
    LoadHemispherePoints("data\\heightmaps\\HemispherePoints19.txt");
    float fraction = -1.0f;
    SampleSkyVisibility(Vec3{0.0f, 300.0f, 0.0f}, nullptr, &fraction);
    if (!(fraction >= 0.0f && fraction <= 1.0f)) __builtin_trap();
    HemispherePoints.clear();
    return 0;
}
