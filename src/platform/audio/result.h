// Result codes of the sound engine. Success is 0; failures keep the numbering
// of the cue engine the game was written against, so its error table prints them.
#pragma once

#include <cstdint>

namespace audio {

enum Result : int32_t {
    kOk = 0,
    kFailed = int32_t(0x80004005u),
    kNotInitialized = int32_t(0x8AC70002u),
    kInvalidUsage = int32_t(0x8AC70006u),
    kInvalidData = int32_t(0x8AC70007u),
    kInstanceLimit = int32_t(0x8AC70008u),
    kNoGlobalSettings = int32_t(0x8AC70009u),
    kInvalidVariable = int32_t(0x8AC7000Au),
    kInvalidCategory = int32_t(0x8AC7000Bu),
    kInvalidCue = int32_t(0x8AC7000Cu),
    kInvalidWave = int32_t(0x8AC7000Du),
    kReadFile = int32_t(0x8AC70010u),
    kNoWaveBank = int32_t(0x8AC70013u),
    kNoDevice = int32_t(0x8AC70017u),
};

inline bool Failed(int32_t result) { return result < 0; }

}  // namespace audio
