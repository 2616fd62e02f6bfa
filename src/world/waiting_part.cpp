/*
 * Logs a notice once for a flag the caller keeps.
 */
#include "world/waiting_part.h"

#include "base/log.h"

void LogWaitingOnce(bool* told, const char* what) {
    if (*told) return;
    *told = true;
    WriteLog("CGameWorld::[%s: not yet]", what);
}
