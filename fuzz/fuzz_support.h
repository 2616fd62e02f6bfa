// Shared set-up of the fuzz targets: every target runs inside a private
// temporary folder that is also the working directory, so game paths such as
// "data\cities\x.map2" resolve there, and resets the engine's long-lived state
// it touches before each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Once per process: the private folder (removed at exit; in /dev/shm where it
// exists), the virtual clock and the engine timer. The log goes to standard
// output only. The console keeps no lines unless a target asks for them: its
// scroll-back moves 100 KiB a line, which would dominate every other target.
// libFuzzer reads corpus files lazily, so pass it absolute paths.
void FuzzStart(bool consoleLines = false);

// Before every input: console variables to their defaults (the log file off),
// and an empty console when it keeps lines.
void FuzzResetEngine();

// The engine's device: a recording device (no window, no drawing) made once and
// kept as g_direct3d.m_device.
void FuzzDevice();

// After every input that drew: empties the device's call log, so memory that one
// input takes is given back within it (libFuzzer runs a leak check on every input
// that ends with more allocations than releases).
void FuzzDeviceDone();

// Writes the bytes as the whole file at the game path (folders are made as needed).
// False when the file cannot be written.
bool FuzzWriteFile(const char* gamePath, const uint8_t* data, size_t size);

// The input as a zero-terminated text (bytes after a zero are kept in the
// string but are not seen by C readers).
std::string FuzzText(const uint8_t* data, size_t size);

// Cuts the input into length-framed messages (one byte of length, or 255 and two
// bytes of length high first; the last one takes what is left) and hands each to
// `each(message, length)` as a heap copy of exactly its length, so a read past
// its end is caught.
template <typename Each>
void FuzzEachFramedMessage(const uint8_t* data, size_t size, Each each) {
    size_t at = 0;
    while (at < size) {
        const bool wide = data[at] == 255 && size - at > 2;
        const size_t length = wide ? size_t(data[at + 1]) * 256 + data[at + 2] : data[at];
        at += wide ? 3 : 1;
        const size_t take = length < size - at ? length : size - at;
        std::vector<uint8_t> message(data + at, data + at + take);
        each(message.data(), uint32_t(message.size()));
        at += take;
    }
}
