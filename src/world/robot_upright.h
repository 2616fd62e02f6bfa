// Watches for robots lying on their side or back: a robot whose up axis leans
// more than 60 degrees from the world's up is down. Fed once a tick while the
// world hash is logged, it counts the living robots down for more than five
// seconds, now and at the worst tick so far, for the line beside the hash.
#pragma once

#include <cstdint>

struct RobotsDownCount {
    int32_t down = 0, living = 0;          // this tick
    int32_t mostDown = 0, mostLiving = 0;  // the tick with the largest share down so far
};

// One tick of the watch at world time `nowMs`.
void WatchRobotsUpright(double nowMs);
RobotsDownCount RobotsDown();
