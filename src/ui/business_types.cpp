/*
 * Looks up the display name of a business type in a fixed table.
 */
#include "ui/business_types.h"

namespace {

// Position is the type index, so entries 4 and 9 must agree with the header's constants.
const char kNames[BUSINESS_TYPE_COUNT][32] = {"Gambling",     "Prostitution",       "Warehouse", "Numbers Racket",
                                              "Headquarters", "Safehouse",          "Brewery",   "Counterfeit Press",
                                              "Loan Shark",   "No Illegal Business"};

}  // namespace

const char* BusinessTypeName(int32_t type) {
    if (type < 0 || type >= BUSINESS_TYPE_COUNT) return kNames[BUSINESS_TYPE_NONE];
    return kNames[type];
}
