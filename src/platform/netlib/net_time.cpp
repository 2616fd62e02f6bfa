/*
 * Folds the monotonic clock's seconds and nanoseconds into 32-bit milliseconds, which wrap to zero
 * after about 49.7 days.
 */
#include "platform/netlib/net_time.h"

#include <ctime>

namespace netlib {

uint32_t GetTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

}  // namespace netlib
