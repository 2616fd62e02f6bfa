// The client's handlers of the running game's state messages: player update
// (54), gang table (56), actor info (58), game over (60), actor killed (62),
// actor speech (72), territory (80), time sync (83), hit (84) and gang status
// (87). Every index and float a message carries is checked before use; a
// message or entry that fails is refused with a log line and changes nothing.
#pragma once

#include <cstdint>

#include "net/refusal_log.h"

// Handles a state message whose id the dispatch has checked; false for an id
// that is not one of these.
bool ClientHandleStateMessage(int id, const uint8_t* data, uint32_t length);
// The state of a new game: the game-over text cleared. The actor mirror is
// emptied by a game over and by the client's reset, never by the start: the
// server may send its first actor message before the start arrives.
void ClientStartGameState();
// The refusal hook of the state handlers (the dispatch's own).
void ClientRefuse(int id, RefusalReason reason, const char* why);
