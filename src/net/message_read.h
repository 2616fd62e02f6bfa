// The first checks of every received game message, shared by the client and the
// server: an id this side reads, stamped as its row says, and for a fixed
// message exactly its layout's size. Each refusal goes to the caller's
// `refuse(id, reason, why)`, which logs it once per kind.
#pragma once

#include <cstdint>
#include <cstring>

#include "net/protocol_messages.h"
#include "net/refusal_log.h"

// The message's id when this side (TO_SERVER or TO_CLIENT) reads it, else -1.
template <typename Refuse>
int IncomingMessageId(const uint8_t* data, uint32_t length, uint8_t direction, Refuse refuse) {
    if (!data || length == 0) {
        refuse(0, REFUSED_EMPTY, "an empty message");
        return -1;
    }
    const bool stamped = data[0] == TIMESTAMP_PREFIX;
    if (stamped && length < STAMP_HEADER_SIZE) {
        refuse(TIMESTAMP_PREFIX, REFUSED_SIZE, "a stamped message too short for its id");
        return -1;
    }
    const uint8_t id = stamped ? data[5] : data[0];
    const GameMessageRow* row = FindGameMessage(id);
    if (!row || !(row->direction & direction) || bool(row->stamped) != stamped) {
        refuse(id, REFUSED_UNKNOWN_ID, "not a message this side reads");
        return -1;
    }
    return id;
}

// Copies a fixed message of exactly its layout's size, its texts terminated
// within their fields; any other size is refused.
template <typename T, typename Refuse>
bool ReadExactMessage(const uint8_t* data, uint32_t length, T* out, Refuse refuse) {
    if (length != sizeof(T)) {
        refuse(T::kId, REFUSED_SIZE, "not the size of its layout");
        return false;
    }
    std::memcpy(out, data, sizeof(T));
    if constexpr (requires(T & t) { TerminateTexts(t); }) TerminateTexts(*out);
    return true;
}
