/*
 * Counts each refusal, then checks a per-id, per-reason flag so that only the first one is logged.
 */
#include "net/refusal_log.h"

#include "base/log.h"

void LogRefusal(RefusalLog* log, const char* side, int id, RefusalReason reason, const char* who, const char* why) {
    ++log->count;
    const int row = id < 0 || id > 255 ? 0 : id;
    if (log->logged[row][reason]) return;
    log->logged[row][reason] = 1;
    WriteLog("%s::[Refused message %d from %s: %s]", side, id, who, why);
}
