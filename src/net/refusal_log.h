// Refused network messages are logged once per message id and reason, so a
// peer that floods bad messages cannot flood the log; every refusal is still
// counted.
#pragma once

#include <cstdint>

enum RefusalReason : uint8_t {
    REFUSED_EMPTY = 0,
    REFUSED_SIZE,         // not the layout's size
    REFUSED_UNKNOWN_ID,   // not a message this side reads
    REFUSED_NO_SLOT,      // the sender holds no player slot
    REFUSED_VALUE,        // a count, index or byte outside its range
    REFUSED_NOT_ALLOWED,  // the sender may not send it (phase, gang, password)
    REFUSED_REASON_COUNT,
};

struct RefusalLog {
    uint8_t logged[256][REFUSED_REASON_COUNT];
    uint32_t count;
};

// Counts the refusal and, the first time for this id and reason, writes
// "<side>::[Refused message <id> from <who>: <why>]" to the log.
void LogRefusal(RefusalLog* log, const char* side, int id, RefusalReason reason, const char* who, const char* why);
