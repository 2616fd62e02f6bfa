/*
 * Appends a file to the caller's vector in 64 KiB pieces and leaves that vector empty on failure,
 * so partial data isn't handed out.
 */
#include "platform/audio/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/os/log_sink.h"
#include "platform/os/paths.h"

namespace audio {

bool ReadFileBytes(const char* path, size_t maxBytes, const char* what, std::vector<uint8_t>* out) {
    out->clear();
    FILE* file = os::OpenFile(path, "rb");  // a regular file only, never a pipe
    if (!file) {
        os::Log("audio: can't open %s '%s' as a file: %s", what, path, strerror(errno));
        return false;
    }
    uint8_t chunk[65536];
    size_t got;
    bool tooBig = false;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) {
        // Tested before the append, so the vector stays within maxBytes; a file of exactly that
        // size passes.
        if (out->size() + got > maxBytes) {
            tooBig = true;
            break;
        }
        out->insert(out->end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and needs the file
    // still open.
    bool readError = ferror(file) != 0;
    fclose(file);
    if (tooBig || readError) {
        os::Log("audio: %s '%s' %s", what, path, tooBig ? "is too large" : "could not be read");
        out->clear();
        return false;
    }
    return true;
}

}  // namespace audio
