// Where the camera stands never changes what the world does: two runs of one
// seed, robots fighting and dying in both, the camera beside the wrecks in one
// and far away in the other. Only the picture differs (debris is thrown near the
// camera); the world's state, the shots fired and the shared random sequence
// stay the same.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/random_seed.h"
#include "robot_fixture.h"
#include "world/debris.h"
#include "world/game_world.h"
#include "world/world_hash.h"

namespace {

class CameraIndependence : public RobotFixture {
protected:
    struct Outcome {
        uint64_t hash;
        size_t shots;
        int nextRandom;
        int debris;
    };

    // Eight robots, four a team, face each other 40 units apart; two of them
    // lose their energy at the 40th tick and are wrecked where they stand.
    Outcome Run(float cameraX, float cameraZ) {
        SeedRandom(11);
        timer->Reset();  // both runs on the same clock readings
        Advance(100000.0);
        ClearAllDebris();
        g_shots.clear();
        for (int i = 0; i < 8; ++i) Live(i, int8_t(i % 2), 500.0f + 5.0f * float(i / 2), 500.0f + 40.0f * float(i % 2));
        RobotCount = 8;
        g_engine.m_camPos[0] = -cameraX;
        g_engine.m_camPos[1] = -(GROUND + 10.0f);
        g_engine.m_camPos[2] = -cameraZ;
        for (int tick = 0; tick < 200; ++tick) {
            if (tick == 40) g_world.m_robots[2].m_fEnergy = g_world.m_robots[5].m_fEnergy = 0.0f;
            Advance(33.333);
            RobotAITick();
        }
        Outcome out{WorldStateHash(), g_shots.size(), std::rand(), 0};
        for (const DebrisPiece& piece : g_world.m_debris) out.debris += piece.inUse;
        return out;
    }
};

TEST_F(CameraIndependence, TheCameraBesideTheWrecksChangesOnlyThePicture) {
    unsetenv("BX_SEED");
    const Outcome near = Run(505.0f, 520.0f);
    const Outcome far = Run(-1800.0f, -1800.0f);
    EXPECT_EQ(g_world.m_robots[2].m_iDeaths, 1);
    EXPECT_GT(near.debris, 0) << "wrecks near the camera throw debris";
    EXPECT_EQ(far.debris, 0) << "wrecks far from it throw none";
    EXPECT_GT(near.shots, 0u);
    EXPECT_EQ(far.shots, near.shots);
    EXPECT_EQ(far.hash, near.hash);
    EXPECT_EQ(far.nextRandom, near.nextRandom);
}

}  // namespace
