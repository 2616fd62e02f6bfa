// Writes MilkShape 3D files, versions 3 and 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contentgen/ms3d_model.h"

namespace content {

// Fails (with a reason) when a count does not fit the format's 16-bit fields.
bool BuildMs3d(const Ms3dModel& model, std::vector<uint8_t>& out, std::string* error = nullptr);
bool SaveMs3d(const std::string& path, const Ms3dModel& model, std::string* error = nullptr);

}  // namespace content
