// Writes a whole file at once: the bytes go to a temporary file beside the
// target, which is renamed over it only when every byte was written, so a
// failed write never leaves a half-written file in place of a good one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// Creates the parent folders as needed. On failure returns false and, when
// error is given, describes what failed.
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace content
