// The 35 generated characters: reading their ".x" files, one frame of all 35
// (animation step and frame walk), their bone palettes, and skinning their
// vertices on the processor as a measure of what the skinning effect does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "models/animated_actor.h"
#include "models/multi_anim.h"
#include "models/x_file.h"

namespace {

std::string CharacterPath(int slot) { return std::string(BX_GAME_DIR) + "/data/models/" + CharacterModelFiles[slot]; }

// Fills the shared CharacterModels table slot by slot and stops at the first file that cannot be
// read or set up. A false result can therefore leave the earlier slots loaded and the later ones
// as they were.
bool LoadAll() {
    for (int slot = 0; slot < CHARACTER_MODEL_COUNT; ++slot) {
        XFileData data;
        if (ReadXFile(CharacterPath(slot).c_str(), &data, nullptr, 0) != 0) return false;
        if (CharacterModels[slot].SetupFromData(data, slot, 0) != 0) return false;
    }
    return true;
}

// One walking actor on each model, half a second into its walk.
struct Crowd {
    // Each actor was set up with a pointer to its slot in CharacterModels, so the table has to
    // stay loaded for as long as the crowd is used.
    std::vector<std::unique_ptr<CAnimatedActor>> actors;
    // Turns true only after the last actor is in place. Both early returns in the constructor
    // leave it false, possibly with a partly filled list, so callers check it before they touch
    // the actors.
    bool ok = false;
    Crowd() {
        if (!LoadAll()) return;
        for (int slot = 0; slot < CHARACTER_MODEL_COUNT; ++slot) {
            auto actor = std::make_unique<CAnimatedActor>();
            if (actor->Setup(&CharacterModels[slot], 0.0, slot) != 0) return;
            actor->m_speed = actor->m_walkSpeed;
            // The remainder spreads the crowd over moves 0 to 7: slot 10 plays move 2, and slots
            // 0, 8 and 16 share move 0.
            actor->PlayMove(slot % 8);
            // The palette and skinning benchmarks never call Update themselves, so the frame
            // matrices they read are the ones left by this set-up.
            actor->Update(0.5);
            actors.push_back(std::move(actor));
        }
        ok = true;
    }
    // The destructor body runs before the members are destroyed, so the actors still exist during
    // the reset.
    ~Crowd() { ResetAnimatedActors(); }
};

void ReadThirtyFiveCharacterFiles(benchmark::State& state) {
    // One untimed load first, so that missing files are reported as a skip. The timed loop ignores
    // the result of LoadAll and would otherwise measure an early return.
    if (!LoadAll()) {
        state.SkipWithError("the game folder has no character files; build the game_content target");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(LoadAll());
}
BENCHMARK(ReadThirtyFiveCharacterFiles)->Unit(benchmark::kMillisecond);

void FrameUpdateOfThirtyFiveCharacters(benchmark::State& state) {
    Crowd crowd;
    if (!crowd.ok) {
        state.SkipWithError("the character files did not load");
        return;
    }
    // One iteration is one frame of the whole crowd. The steps add up, so the animations move on
    // through the run instead of repeating a single pose.
    for (auto _ : state)
        for (auto& actor : crowd.actors) actor->Update(1.0 / 30.0);
    state.counters["characters"] = double(crowd.actors.size());
    // Counts the frames of the first model only, not the sum over all the models.
    state.counters["frames"] = double(CharacterModels[0].m_frames.size());
}
BENCHMARK(FrameUpdateOfThirtyFiveCharacters)->Unit(benchmark::kMicrosecond);

// The palettes each draw uploads: bone offset × the bone's combined matrix.
void PalettesOfThirtyFiveCharacters(benchmark::State& state) {
    Crowd crowd;
    if (!crowd.ok) {
        state.SkipWithError("the character files did not load");
        return;
    }
    for (auto _ : state)
        for (auto& actor : crowd.actors) {
            CMultiAnim& model = *actor->m_model;
            // The meshes of a model share one working palette, and each mesh writes it again from
            // entry 0. Entry b pairs the mesh's own bone offset b with the model frame that
            // boneFrames[b] points to.
            for (const SkinnedMesh& mesh : model.m_meshes)
                for (uint32_t b = 0; b < mesh.paletteSize; ++b)
                    model.m_workingPalette[b] =
                        gfx::MatrixMultiply(mesh.boneOffsets[b], model.m_frames[size_t(mesh.boneFrames[b])].combined);
            benchmark::DoNotOptimize(model.m_workingPalette.data());
        }
}
BENCHMARK(PalettesOfThirtyFiveCharacters)->Unit(benchmark::kMicrosecond);

// Every vertex of all 35 characters moved by its four palette entries.
void ProcessorSkinningOfThirtyFiveCharacters(benchmark::State& state) {
    Crowd crowd;
    if (!crowd.ok) {
        state.SkipWithError("the character files did not load");
        return;
    }
    // Kept outside the loop so its memory is reused: once it has grown to the largest mesh, later
    // resizes allocate nothing.
    std::vector<gfx::Vec3> out;
    size_t vertices = 0;
    for (auto _ : state) {
        // Started again in each iteration, so the counter reports the vertices of one pass and not
        // of the whole run.
        vertices = 0;
        for (auto& actor : crowd.actors) {
            CMultiAnim& model = *actor->m_model;
            for (const SkinnedMesh& mesh : model.m_meshes) {
                // The palette has to be rebuilt just before this mesh's vertices are moved,
                // because the previous mesh has overwritten it. Its cost is part of the measured
                // time.
                for (uint32_t b = 0; b < mesh.paletteSize; ++b)
                    model.m_workingPalette[b] =
                        gfx::MatrixMultiply(mesh.boneOffsets[b], model.m_frames[size_t(mesh.boneFrames[b])].combined);
                out.resize(mesh.vertices.size());
                for (size_t v = 0; v < mesh.vertices.size(); ++v) {
                    const SkinnedVertex& sv = mesh.vertices[v];
                    // Three weights are stored and the fourth is what remains up to 1: weights of
                    // 0.5, 0.3 and 0.1 leave 0.1.
                    const float w[4] = {sv.weights[0], sv.weights[1], sv.weights[2],
                                        1.0f - sv.weights[0] - sv.weights[1] - sv.weights[2]};
                    gfx::Vec3 p{0, 0, 0};
                    const gfx::Vec3 at{sv.position[0], sv.position[1], sv.position[2]};
                    // maxInfluences must not exceed 4, the size of w. With a value of 2 only w[0]
                    // and w[1] are added, and the remainder in w[3] plays no part.
                    for (uint32_t k = 0; k < mesh.maxInfluences; ++k)
                        p = p + gfx::Vec3TransformCoord(at, model.m_workingPalette[sv.indices[k]]) * w[k];
                    out[v] = p;
                }
                vertices += mesh.vertices.size();
                benchmark::DoNotOptimize(out.data());
            }
        }
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(ProcessorSkinningOfThirtyFiveCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
