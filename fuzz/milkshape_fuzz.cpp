// The MilkShape 3D readers: the static models' CModel::LoadMS3D and the skinned
// infantry's CMilkshapeModel::Load, each followed by what the game does with a
// model it has read (joints set up, posed and animated).
#include <cstdio>

#include "fuzz_support.h"
#include "models/milkshape_model.h"
#include "models/model.h"

namespace {
CModel FuzzModel;
CMilkshapeModel FuzzSkinned;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    if (!FuzzWriteFile("fuzz.ms3d", data, size)) return 0;

    if (FuzzModel.LoadMS3D("fuzz.ms3d")) {
        FuzzModel.SetupJoints();
        FuzzModel.RestartAnimation();
        for (int step = 0; step < 3; ++step) FuzzModel.AdvanceAnimation();
        for (int g = 0; g < FuzzModel.m_NumGroups; ++g) FuzzModel.GetMaterial(FuzzModel.GetGroup(g).m_MaterialIndex);
    }
    FuzzModel.Free();

    FILE* file = std::fopen("fuzz.ms3d", "rb");
    if (file && FuzzSkinned.Load(file)) {
        FuzzSkinned.SetupJoints();
        for (float frame : {-1.0f, 0.0f, 1.5f, 1000.0f}) {
            FuzzSkinned.SetFrame(frame);
            float out[3];
            for (int v = 0; v < FuzzSkinned.GetVertexCount() && v < 64; ++v) {
                FuzzSkinned.GetSkinnedVertex(FuzzSkinned.GetVertex(v), out);
            }
        }
    }
    FuzzSkinned.Clear();
    return 0;
}
