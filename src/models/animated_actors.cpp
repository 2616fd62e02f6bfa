/*
 * Writes one log line per call and keeps no state.
 */
#include "models/animated_actors.h"

#include "engine/log.h"

void ResetAnimatedActors() { WriteLog("CAnimatedActor::[Reset waits for the skinned-character library; no slot to free]"); }
