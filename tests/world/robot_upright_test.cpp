// The watch for robots on their side or back: a robot counts once it has lain
// over for more than five seconds of world time, a dead one not at all, and the
// worst share of the living seen stays.
#include <gtest/gtest.h>

#include "world/game_world.h"
#include "world/robot_upright.h"

namespace {

// The body matrix of a robot turned about its forward axis until its up axis
// has `upY` left in the world's up.
void Lean(CRobot& robot, float upY) {
    robot.m_mBody = Matrix4x4{};
    robot.m_mBody.m[0][0] = 1.0f;
    robot.m_mBody.m[1][1] = upY;
    robot.m_mBody.m[2][2] = 1.0f;
    robot.m_mBody.m[3][3] = 1.0f;
}

}  // namespace

TEST(RobotUprightWatch, CountsLivingRobotsDownForMoreThanFiveSeconds) {
    for (CRobot& robot : g_world.m_robots) {
        robot.m_bInUse = 0;
        robot.m_bPhysicsPosed = 0;
    }
    for (int i = 0; i < 10; ++i) {
        g_world.m_robots[i].m_bInUse = 1;
        g_world.m_robots[i].m_bPhysicsPosed = 1;
        Lean(g_world.m_robots[i], 1.0f);
    }
    Lean(g_world.m_robots[3], 0.0f);   // on its side
    Lean(g_world.m_robots[4], -1.0f);  // on its back
    Lean(g_world.m_robots[5], 0.6f);   // leaning, still on its wheels
    struct Step {
        double now;
        int down, living;
    } steps[] = {{0.0, 0, 10}, {4000.0, 0, 10}, {5001.0, 2, 10}};
    for (const Step& s : steps) {
        WatchRobotsUpright(s.now);
        EXPECT_EQ(RobotsDown().down, s.down) << s.now;
        EXPECT_EQ(RobotsDown().living, s.living) << s.now;
    }
    // One stands again, the other dies: none down now, the worst stays.
    Lean(g_world.m_robots[3], 1.0f);
    g_world.m_robots[4].m_bInUse = 0;
    WatchRobotsUpright(6000.0);
    EXPECT_EQ(RobotsDown().down, 0);
    EXPECT_EQ(RobotsDown().living, 9);
    EXPECT_EQ(RobotsDown().mostDown, 2);
    EXPECT_EQ(RobotsDown().mostLiving, 10);
    // Back in play on its back, its five seconds start anew.
    g_world.m_robots[4].m_bInUse = 1;
    WatchRobotsUpright(6500.0);
    WatchRobotsUpright(11000.0);
    EXPECT_EQ(RobotsDown().down, 0);
    WatchRobotsUpright(11600.0);
    EXPECT_EQ(RobotsDown().down, 1);
}
