/*
 * Turns one private 32-bit state, seeded on the first call, into a screenshot number on each call.
 */
#include "game/screenshot_names.h"

#include "base/random_seed.h"
#include "platform/os/clock.h"

namespace {

constexpr int32_t SCREENSHOT_NUMBERS = 9999;

uint32_t State = 0;

}  // namespace

int32_t NextScreenshotNumber() {
    if (State == 0) {
        uint32_t seed = 0;
        if (!FixedRandomSeed(&seed)) seed = os::TickCount();
        // Mixed, so that neighbouring seeds start far apart; never 0.
        State = (seed ^ 0x5C7E2B1Du) * 2654435761u;
        // Only seed 0x5C7E2B1D gives 0 here, a state the shifts below could not leave.
        if (State == 0) State = 0x5C7E2B1Du;
    }
    // xorshift32.
    uint32_t x = State;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    State = x;
    return static_cast<int32_t>((x >> 8) % SCREENSHOT_NUMBERS);
}
