/*
 * Moves nothing in the world: the call writes one log line and returns.
 */
#include "world/environment_placement.h"

#include "base/log.h"

void PlaceEnvironmentBuildings(int32_t full) {
    WriteLog("CGameWorld::[Placing environment buildings (%s) waits for the robots' world objects]",
             full ? "full" : "heights");
}
