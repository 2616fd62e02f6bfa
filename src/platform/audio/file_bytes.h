// Whole small files read into memory with a size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

// False (logged, naming the file as `what`) when the file can't be opened or
// read, or is larger than `maxBytes`.
bool ReadFileBytes(const char* path, size_t maxBytes, const char* what, std::vector<uint8_t>* out);

}  // namespace audio
