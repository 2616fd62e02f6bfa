// The physics text file (".tk") readers: a point list, and a mesh file made
// into a mesh shape and a fixed body as the game's kit makes them.
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "physics/tk_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Vec3> points;
    std::istringstream list(text);
    ReadPointList(list, Vec3{1.0f, 2.0f, 0.5f}, "fuzz.tk", &points);
    std::istringstream forShape(text);
    if (phys::Shape* shape = LoadTkMeshShape(forShape, Vec3{1.0f, 1.0f, 1.0f}, 0.0f, "fuzz.tk"))
        shape->RemoveReference();
    std::istringstream forBody(text);
    if (phys::Body* body = CreateTkMeshBody(forBody, Vec3{1.0f, 1.0f, 1.0f}, Vec3{0.0f, 1.0f, 0.0f}, "fuzz.tk"))
        body->RemoveReference();
    return 0;
}
