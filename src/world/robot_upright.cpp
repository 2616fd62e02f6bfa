/*
 * Keeps one start time per pool row and turns those times into counts on each call of
 * WatchRobotsUpright; RobotsDown hands out a copy of the latest result.
 */
#include "world/robot_upright.h"

#include "world/game_world.h"

namespace {

constexpr float DOWN_UP_Y = 0.5f;  // cos 60 degrees
constexpr double DOWN_FOR_MS = 5000.0;

double DownSince[WORLD_ROBOT_COUNT] = {};  // world time the robot went down; below 0 while it stands
bool Watching = false;
RobotsDownCount Count;

}  // namespace

void WatchRobotsUpright(double nowMs) {
    if (!Watching) {
        // The array starts as zeros, which would read as down since time 0.
        for (double& since : DownSince) since = -1.0;
        Watching = true;
    }
    int32_t down = 0, living = 0;
    for (int32_t i = 0; i < WORLD_ROBOT_COUNT; ++i) {
        const CRobot& robot = g_world.m_robots[i];
        // Row 1 of the body matrix is the robot's up axis.
        if (!robot.m_bInUse || !robot.m_bPhysicsPosed || robot.m_mBody.m[1][1] >= DOWN_UP_Y) {
            DownSince[i] = -1.0;
        } else if (DownSince[i] < 0.0) {
            DownSince[i] = nowMs;
        }
        // A robot without a physics pose still counts as living, though not as down.
        if (!robot.m_bInUse) continue;
        ++living;
        if (DownSince[i] >= 0.0 && nowMs - DownSince[i] > DOWN_FOR_MS) ++down;
    }
    Count.down = down;
    Count.living = living;
    // Compares shares by cross-multiplying, which avoids a division: 2 of 8 against a stored 1 of
    // 4 is 8 >= 8, so a tie takes the later tick.
    if (living > 0 && int64_t(down) * Count.mostLiving >= int64_t(Count.mostDown) * living &&
        (down > 0 || Count.mostLiving == 0)) {
        Count.mostDown = down;
        Count.mostLiving = living;
    }
}

RobotsDownCount RobotsDown() { return Count; }
