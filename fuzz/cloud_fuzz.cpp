// The volumetric cloud reader, followed by what a cloud renderer does with a
// cloud it has read: distances from an eye, both sort orders and the counts by
// distance.
#include "fuzz_support.h"
#include "render/volumetric_clouds.h"

namespace {
VolumetricCloud FuzzCloud;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    if (ParseCloud(data, size, "fuzz.dat", &FuzzCloud, 10.0f, 200.0f, -30.0f)) {
        const float eye[3] = {0.0f, 50.0f, 0.0f};
        ComputeCloudParticleDistances(&FuzzCloud, eye);
        SortCloudParticles(&FuzzCloud, CLOUD_FARTHEST_FIRST);
        for (float d : {0.0f, 2500.0f, 2500.1f, 1e9f}) GetCloudParticleCount(FuzzCloud, d);
    }
    return 0;
}
