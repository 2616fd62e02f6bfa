// The infantry's instance buffers and batched drawing on the recording device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "base/console_variables.h"
#include "game/game_engine.h"
#include "game/world_host.h"
#include "models/milkshape_model.h"
#include "physics/havok.h"
#include "render/infantry_render.h"
#include "support/recording_device.h"
#include "world/game_world.h"
#include "world/infantry.h"

namespace {

// A minimal effect with both technique names and the two parameter arrays. The shaders do no real
// work, because the tests look only at the recorded calls and the buffers. The 32 positions match
// the batch size.
const char kEffect[] =
    "param float4 gInstancedPositions[32]\n"
    "param float4x4 worldAnimationMatrices[8]\n"
    "technique InstancedHumans\n"
    "  pass P0\n"
    "    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n    >>>\n"
    "    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n"
    "  end\n"
    "end\n"
    "technique InstancedHumansLow\n"
    "  pass P0\n"
    "    vertex\n    <<<\n    void main() { gl_Position = vec4(0.0); }\n    >>>\n"
    "    fragment\n    <<<\n    void main() { outColor = vec4(1.0); }\n    >>>\n"
    "  end\n"
    "end\n";

// Sets up everything RenderInfantry asks for before it draws: the effect, settled physics and the
// humans switched on. Tests place soldiers in the global records and count the recorded draw
// calls.
class InfantryDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The working folder belongs to the whole process, so the old one is remembered and
        // TearDown goes back to it.
        ASSERT_NE(getcwd(oldDir, sizeof(oldDir)), nullptr);
        ASSERT_EQ(chdir(BX_GAME_DIR), 0);  // the generated soldier model lives in the game folder
        ASSERT_TRUE(recording.Create(320, 240));
        InstallWorldHost(&g_engine);
        g_engine.m_camPos[0] = g_engine.m_camPos[1] = g_engine.m_camPos[2] = 0.0f;
        ConsoleVariables[GV_O_HUMANS].value = 1.0f;
        // The records are global; resetting them all keeps soldiers of an earlier test out of the
        // batches.
        for (InfantryRecord& s : g_world.m_infantry) s = InfantryRecord{};
        InfantryCount = INFANTRY_RECORD_COUNT;
        // The lowest count at which drawing is allowed; one pass fewer and nothing is drawn.
        PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
        char* errors = nullptr;
        ASSERT_EQ(recording.device->CreateEffect(kEffect, sizeof kEffect - 1, "humans.fx", &effect, &errors), gfx::kOk)
            << (errors ? errors : "");
        InfantryDrawing.effect = effect;
    }
    void TearDown() override {
        // The buffers and the effect belong to the recording device, so they go before the device
        // itself.
        ReleaseHumanData();
        InfantryModel.Clear();
        // The global setup still holds the effect pointer, so it is cleared before the effect is
        // released.
        InfantryDrawing = InfantryDrawSetup{};
        // The effect is still null if SetUp stopped at an earlier check, since TearDown runs even
        // then.
        if (effect) effect->Release();
        recording.Release();
        ASSERT_EQ(chdir(oldDir), 0);
    }

    int Draws() const {
        return static_cast<gfx::RecordingDevice*>(recording.device)->CountCalls("DrawPrimitive TriangleList");
    }

    // Sets only position, team and state; the height and the other fields keep the values from the
    // reset in SetUp.
    void Place(int32_t index, int8_t team, uint8_t state, float x, float z) {
        InfantryRecord& s = g_world.m_infantry[index];
        s.m_vPosition[0] = x;
        s.m_vPosition[2] = z;
        s.m_iTeam = team;
        s.m_iState = state;
    }

    RecordingEngineDevice recording;
    gfx::Effect* effect = nullptr;
    char oldDir[4096];
};

TEST_F(InfantryDrawingTest, EachBufferHoldsThePose32TimesWithItsInstanceNumbers) {
    // Loading fills three buffers, one for each pose, and each holds the whole figure 32 times so
    // that one call can draw 32 soldiers.
    ASSERT_EQ(LoadHumanDataOn(recording.device), 1);
    const int32_t triangles = g_humanData.triangles;
    ASSERT_GT(triangles, 0);
    for (gfx::VertexBuffer* buffer : {g_humanData.halted, g_humanData.dead, g_humanData.walk}) {
        ASSERT_NE(buffer, nullptr);
        // The size is triangles * 3 vertices * 32 copies * 52 bytes: a figure of 100 triangles
        // would take 499200 bytes.
        EXPECT_EQ(buffer->GetLength(), static_cast<uint32_t>(triangles) * 3u * 32u * 52u);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), gfx::kOk);
        const InfantryVertex* v = static_cast<const InfantryVertex*>(data);
        const int32_t perCopy = triangles * 3;
        float lowest = 1e9f, highest = -1e9f;
        // Measures the first copy only; the height range tells the poses apart without fixing
        // single vertices of the model.
        for (int32_t i = 0; i < perCopy; ++i) {
            lowest = std::min(lowest, v[i].position[1]);
            highest = std::max(highest, v[i].position[1]);
        }
        EXPECT_NEAR(lowest, 0.0f, 0.3f);  // on the ground
        if (buffer == g_humanData.dead) {
            EXPECT_LT(highest, 1.0f);  // lying down
        } else {
            EXPECT_GT(highest, 1.2f);  // standing, about 1.8 units tall
        }
        // The first and last vertex of each copy must carry its number, so a copy that starts too
        // early or too late is noticed. The position of one vertex is compared with copy 0,
        // because the copies differ only in the number.
        for (int32_t copy = 0; copy < 32; ++copy) {
            EXPECT_EQ(v[copy * perCopy].instance, static_cast<float>(copy));
            EXPECT_EQ(v[copy * perCopy + perCopy - 1].instance, static_cast<float>(copy));
            EXPECT_EQ(v[copy * perCopy + 5].position[0], v[5].position[0]);
        }
        buffer->Unlock();
    }
}

TEST_F(InfantryDrawingTest, VisibleSoldiersAreDrawnInBatchesOf32ByTeamAndState) {
    ASSERT_EQ(LoadHumanDataOn(recording.device), 1);
    int32_t next = 0;
    // Forty soldiers of one team and state do not fit in one batch and become 32 + 8. The five
    // dead of the other team form a third batch, which gives the three calls expected below.
    for (int i = 0; i < 40; ++i) Place(next++, 0, INFANTRY_ADVANCING, static_cast<float>(i), 10.0f);
    for (int i = 0; i < 5; ++i) Place(next++, 1, INFANTRY_DEAD, static_cast<float>(i), 20.0f);
    Place(next++, 1, INFANTRY_GIBBED, 0.0f, 30.0f);     // never drawn
    Place(next++, 1, INFANTRY_RAGDOLL, 0.0f, 30.0f);    // drawn as a ragdoll, not here
    Place(next++, 0, INFANTRY_HALTED, 900.0f, 900.0f);  // too far away
    // Limits the drawing to the records placed here.
    InfantryCount = next;
    EXPECT_EQ(RenderInfantry(0), 3);
    EXPECT_EQ(Draws(), 3);
    const auto* device = static_cast<gfx::RecordingDevice*>(recording.device);
    // The triangle count of a call shows its batch size: 32 figures in the full batch and 8 in the
    // rest.
    EXPECT_GE(device->FindCall(("DrawPrimitive TriangleList 0 " + std::to_string(32 * g_humanData.triangles)).c_str()),
              0);
    EXPECT_GE(device->FindCall(("DrawPrimitive TriangleList 0 " + std::to_string(8 * g_humanData.triangles)).c_str()),
              0);
    // The last record is the soldier at (900, 900). His distance from the camera is updated even
    // though he is too far away to be drawn.
    EXPECT_GT(g_world.m_infantry[next - 1].m_fCameraDistance2, 1000.0f);
}

// Takes away one condition at a time and puts it back before the next, so each zero has a single
// cause.
TEST_F(InfantryDrawingTest, NothingIsDrawnBeforeThePhysicsSettlesWithoutEffectOrWithHumansOff) {
    ASSERT_EQ(LoadHumanDataOn(recording.device), 1);
    Place(0, 0, INFANTRY_ADVANCING, 1.0f, 1.0f);
    InfantryCount = 1;
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING - 1;
    EXPECT_EQ(RenderInfantry(0), 0);
    PhysicsPassCount = PHYSICS_PASSES_BEFORE_DRAWING;
    ConsoleVariables[GV_O_HUMANS].value = 0.0f;
    EXPECT_EQ(RenderInfantry(0), 0);
    ConsoleVariables[GV_O_HUMANS].value = 1.0f;
    InfantryDrawing.effect = nullptr;
    EXPECT_EQ(RenderInfantry(0), 0);
    InfantryDrawing.effect = effect;
    // With everything restored the same soldier is drawn, which proves that the zeros above came
    // from the conditions and not from his placement.
    EXPECT_EQ(RenderInfantry(0), 1);
    // The recording is not cleared in this test, so a total of one also shows that the refused
    // calls drew nothing.
    EXPECT_EQ(Draws(), 1);
}

}  // namespace
