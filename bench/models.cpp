// Model loading and joint animation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "models/model.h"

namespace {

// The largest model the content generator writes into the game folder.
const std::string LargestModel = std::string(BX_GAME_DIR) + "/data/models/referencesphere.ms3d";

void LoadLargestGeneratedModel(benchmark::State& state) {
    // A missing file ends the benchmark here with a clear message, before any timing; the probe is
    // only opened and closed, never read.
    FILE* probe = std::fopen(LargestModel.c_str(), "rb");
    if (!probe) {
        state.SkipWithError("the game folder has no generated models; build the game_content target");
        return;
    }
    std::fclose(probe);
    int triangles = 0;
    for (auto _ : state) {
        // Built and destroyed inside the loop, so each round loads into a fresh model and its
        // destruction is timed too. The triangle count is copied out because the model is gone
        // after the round.
        CModel model;
        benchmark::DoNotOptimize(model.LoadMS3D(LargestModel.c_str()));
        triangles = model.m_NumTriangles;
    }
    state.counters["triangles"] = triangles;
}
BENCHMARK(LoadLargestGeneratedModel);

// A chain of 32 joints, each with eight rotation keys over one second.
void BuildSkeleton(CModel& model, int joints) {
    model.m_NumJoints = joints;
    model.m_pJoints = new ModelJoint[joints];
    model.m_TotalTime = 1000.0;
    for (int i = 0; i < joints; ++i) {
        ModelJoint& joint = model.m_pJoints[i];
        std::snprintf(joint.m_Name, sizeof(joint.m_Name), "joint%d", i);
        // Joint 0 gets parent -1 and is the root; each later joint hangs from the one before, so
        // parents precede their children in the array.
        joint.m_Parent = i - 1;
        joint.m_LocalPosition.y = 1.0f;
        joint.m_LocalRotation.z = 0.05f * static_cast<float>(i);
        joint.m_NumRotationKeyframes = 8;
        joint.m_pRotationKeyframes = new ModelKeyframe[8];
        joint.m_pTranslationKeyframes = new ModelKeyframe[0];
        for (int k = 0; k < 8; ++k) {
            ModelKeyframe& key = joint.m_pRotationKeyframes[k];
            key.m_JointIndex = i;
            // Eight keys span seven gaps: key 0 lies at 0, key 3 at about 428.6 and key 7 at 1000,
            // equal to m_TotalTime.
            key.m_Time = static_cast<float>(k) * 1000.0f / 7.0f;
            key.m_Parameter[0] = 0.1f * static_cast<float>(k % 3);
            key.m_Parameter[1] = 0.0f;
            key.m_Parameter[2] = 0.2f * static_cast<float>(k % 2);
        }
    }
    model.SetupJoints();
}

void AdvanceAnimation32Joints(benchmark::State& state) {
    CModel model;
    BuildSkeleton(model, 32);
    model.RestartAnimation();
    for (auto _ : state) {
        model.AdvanceAnimation();
        // Joint 31 is the end of the chain BuildSkeleton made, so this index must follow the joint
        // count passed there.
        benchmark::DoNotOptimize(model.m_pJoints[31].m_Final.m[3][0]);
    }
}
BENCHMARK(AdvanceAnimation32Joints);

}  // namespace
