// The server's per-player copies of what it last sent (the state messages'
// delta encoding), shared by the server's state senders.
#pragma once

#include <cstdint>

#include "net/actor_state_copy.h"
#include "net/protocol_streams.h"
#include "net/server.h"
#include "world/game_world.h"

struct SentSlotCopy {
    uint8_t sent;
    float camera[3];
    uint32_t viewA;
    float viewB;
};

struct SentCopies {
    ActorStateCopy actors[WORLD_ACTOR_COUNT];
    float actorDistance[WORLD_ACTOR_COUNT];  // from the player's point of view; 9999 not in use
    float pointOfView[3];
    SentSlotCopy slots[PROTOCOL_SLOTS];
    double lastRefresh;  // of the actors' full refresh
    uint32_t actorMessages;
    uint32_t lastStamp;  // of the last actor message
};

extern SentCopies g_sentCopies[SERVER_PLAYER_SLOTS];

// The state the actor-info message carries of one actor row.
ActorStateCopy ActorStateOf(const CActor& actor);
// Sends a message to one player and counts its bytes.
void SendStateMessage(int32_t slot, const void* data, uint32_t length);
// The actor-info messages of one player (58).
void SendActorInfo(int32_t slot, double nowMs);
