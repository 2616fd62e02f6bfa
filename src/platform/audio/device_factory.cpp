/*
 * Chooses the sound output from the BX_AUDIO environment variable: unset, empty and unknown values
 * all give OpenAL, and an unknown one is logged first.
 */
#include <cstdlib>
#include <cstring>

#include "platform/audio/device.h"
#include "platform/os/log_sink.h"

namespace audio {

std::unique_ptr<Device> CreateDevice() {
    const char* choice = getenv("BX_AUDIO");
    if (!choice || !*choice || strcmp(choice, "openal") == 0) return CreateOpenALDevice();
    if (strcmp(choice, "recording") == 0) return CreateRecordingDevice();
    os::Log("audio: unknown BX_AUDIO '%s' (openal | recording); using openal", choice);
    return CreateOpenALDevice();
}

}  // namespace audio
