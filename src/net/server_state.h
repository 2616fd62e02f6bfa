// The game server's state messages: what the running game mirrors to every
// player (player update 54, gang table 56, actor info 58, territory 80, time
// sync 83, hit 84, gang status 87). The delta-encoded ones are written against
// the copy last sent to that player. UpdateServer calls ServerSendStateMessages
// once per server frame while a game runs; the spawning clears the copies.
//
// Cadence (server frames at 30 a second):
//   54, 58  every third frame (100 ms), the changed fields only; 58 sends whole
//           every actor in use every 9000 ms
//   56      every 1000 ms, whole (a fixed message)
//   87      every 500 ms: the player's gang figures and its changed paths
//   80      every 500 ms when a tile's owner or kind changed
//   83      every 2000 ms
// (The hit, 84, goes out from the server's game when an actor is hit.)
#pragma once

#include <cstdint>

constexpr int32_t SERVER_STATE_FRAME_STRIDE = 3;
constexpr double SERVER_ACTOR_REFRESH_MS = 9000.0;
constexpr float SERVER_ACTOR_NEAR_DISTANCE = 300.0f;
constexpr double SERVER_GANG_TABLE_MS = 1000.0;
constexpr double SERVER_GANG_STATUS_MS = 500.0;
constexpr double SERVER_TERRITORY_MS = 500.0;
constexpr double SERVER_TIME_SYNC_MS = 2000.0;
constexpr float SERVER_UNIT_NOT_IN_USE = 9999.0f;

// Sends the state messages that are due at `nowMs` (the server's clock).
void ServerSendStateMessages(double nowMs);
// Forgets what was sent to every player (a new game): the next messages send
// everything whole.
void ServerClearSentCopies();
// Forgets what was sent to one player (it joined or left).
void ServerClearSentCopiesOf(int32_t slot);
// The hash of the actor copies last sent to a player: every row, or (near set)
// only those within 300 units of the point of view used for that player.
uint32_t ServerMirrorHash(int32_t slot, bool nearOnly);
