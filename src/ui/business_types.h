// The kinds of illegal business a building tile can hold, by index.
#pragma once

#include <cstdint>

constexpr int BUSINESS_TYPE_COUNT = 10;
constexpr int32_t BUSINESS_TYPE_HEADQUARTERS = 4;
constexpr int32_t BUSINESS_TYPE_NONE = 9;

// The type's name; "No Illegal Business" for any index outside the table.
const char* BusinessTypeName(int32_t type);
