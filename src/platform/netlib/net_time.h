// The network library's millisecond clock, used for timestamps and pings.
// It is monotonic and shared by every process on the machine, so stamps from a
// peer on the same host compare directly.
#pragma once

#include <cstdint>

namespace netlib {

uint32_t GetTime();

}  // namespace netlib
