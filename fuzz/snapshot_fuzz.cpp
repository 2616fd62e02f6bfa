// The world snapshot reader: a loaded world is saved and read again (the copy
// must hold as many objects), then stepped.
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "platform/physkit/snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    phys::World* world = phys::LoadSnapshot(data, size);
    if (!world) {
        return 0;
    }
    std::ostringstream first;
    if (!phys::SaveSnapshot(world, first)) std::abort();
    const std::string bytes = first.str();
    phys::World* again = phys::LoadSnapshot(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!again) std::abort();
    if (again->BodyCount() != world->BodyCount() || again->SystemCount() != world->SystemCount() ||
        again->VehicleCount() != world->VehicleCount() || again->PhantomCount() != world->PhantomCount()) {
        std::abort();
    }
    again->RemoveReference();
    for (int i = 0; i < 4; ++i) world->Step(1.0f / 60.0f);
    world->RemoveReference();
    return 0;
}
