// The ".x" reader and what the game does with a file it has read: the plain
// mesh placed by its frames (as the sun's sphere is), and the character model
// set up for palette skinning with its sets, an actor on it playing each set in
// turn, the frame walks, and the head re-binding of the first draw.
#include "fuzz_support.h"
#include "models/animated_actor.h"
#include "models/multi_anim.h"
#include "models/skinned_draw.h"
#include "models/x_file.h"
#include "models/x_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    XFileData file;
    if (ParseXFile(reinterpret_cast<const char*>(data), size, &file, nullptr, 0) != 0) return 0;
    MeshGeometry geometry;
    BuildMeshGeometry(file, &geometry);
    CMultiAnim& model = CharacterModels[1];
    if (model.SetupFromData(file, 1, 0) == 0) {
        CAnimatedActor actor;
        if (actor.Setup(&model, 0.0, 1) == 0) {
            actor.m_aiming = 1;
            for (int32_t set = 0; set < model.m_controller->GetNumAnimationSets() && set < 8; ++set) {
                actor.PlayAnimationSet(set, 0.2);
                actor.AdvanceTime(0.1);
                actor.AdvanceTime(0.7);
            }
        }
        for (SkinnedMesh& mesh : model.m_meshes) RebindHeadVertices(&mesh);
    }
    ResetAnimatedActors();
    model.Cleanup();
    return 0;
}
