// The network library's own message ids (below 48). They arrive in the receive
// queue as the first byte of a message like any game message.
#pragma once

#include <cstdint>

namespace netlib {

enum MessageId : uint8_t {
    // Reply to an unconnected ping: after the id, uint32 milliseconds from the
    // ping to the reply. The sender is the answering peer's address and port.
    ID_PONG = 10,
    ID_REMOTE_DISCONNECTION_NOTIFICATION = 12,
    ID_REMOTE_CONNECTION_LOST = 13,
    ID_REMOTE_NEW_INCOMING_CONNECTION = 14,
    ID_REMOTE_EXISTING_CONNECTION = 15,
    // Our connect request got no answer, or the handshake never finished.
    ID_CONNECTION_ATTEMPT_FAILED = 16,
    ID_CONNECTION_BANNED = 17,
    // On the connecting side, once the other side accepted us and its static
    // data arrived (ID_RECEIVED_STATIC_DATA comes first).
    ID_CONNECTION_REQUEST_ACCEPTED = 18,
    // On the accepting side, once the newcomer's static data arrived.
    ID_NEW_INCOMING_CONNECTION = 19,
    ID_NO_FREE_INCOMING_CONNECTIONS = 20,
    // The other side closed the connection on purpose.
    ID_DISCONNECTION_NOTIFICATION = 21,
    // The other side stopped answering.
    ID_CONNECTION_LOST = 22,
    // A message that starts with this id carries a uint32 time at bytes 1 to 4
    // and its real id at byte 5.
    ID_TIMESTAMP = 23,
    // The remote side's static data block follows the id.
    ID_RECEIVED_STATIC_DATA = 24,
    // The other side sent a library message that does not parse.
    ID_MODIFIED_PACKET = 26,
    ID_REMOTE_PORT_REFUSED = 27,
};

// The master server's messages (query, delist, list update, own record, relayed
// connection) have ids of the library's range, since the library defines them;
// they travel as ordinary messages between peers.
constexpr uint8_t ID_MASTER_FIRST = 37;
constexpr uint8_t ID_MASTER_LAST = 41;

// Whether a peer may send a message starting with this id (the library's own
// events come only from the library itself).
constexpr bool IsPeerMessageId(uint8_t id) {
    return id >= 48 || id == ID_TIMESTAMP || (id >= ID_MASTER_FIRST && id <= ID_MASTER_LAST);
}

// First id free for the game's own messages.
constexpr uint8_t ID_USER_PACKET_ENUM = 48;

}  // namespace netlib
